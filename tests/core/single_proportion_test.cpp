#include "stats/single_proportion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stats/exact_binomial_limits.h"
#include "stats/ln_factorial.h"

namespace {

// The normal line's figures as printed: 100 p, the 95% and 99% limits in
// percent, SE.
std::string printed_normal(const SingleProportion& r) {
    char text[128];
    std::snprintf(text, sizeof text, "%.1f %.0f %.0f %.0f %.0f %.4f", 100.0 * r.p, 100 * r.lower_95,
                  100 * r.upper_95, 100 * r.lower_99, 100 * r.upper_99, static_cast<double>(r.se));
    return text;
}

// The Wald limits computed in R in double, p = x / n:
//   se <- if (p < 0.1) sqrt(x) / n else sqrt(p * (1 - p) / n)
//   sprintf("%.1f %.0f %.0f %.0f %.0f %.4f", 100*p, 100*(p - 1.96*se), ...)
TEST(SingleProportion, NormalLimitsWhereBothExpectedCountsExceedTen) {
    struct Case {
        int x, n;
        const char* printed;
    };
    const Case cases[] = {
        {30, 100, "30.0 21 39 18 42 0.0458"},
        // The stored p lies just above 0.1: N p > 10 and the binomial SE.
        {10, 100, "10.0 4 16 2 18 0.0300"},
        // p < 0.1: SE = sqrt(11) / 120.
        {11, 120, "9.2 4 15 2 16 0.0276"},
        // N (1 - p) just above 10 with the stored p.
        {90, 100, "90.0 84 96 82 98 0.0300"},
    };
    for (const Case& c : cases) {
        const SingleProportion got = compute_single_proportion(c.x, c.n);
        EXPECT_TRUE(got.normal_shown) << c.x << "/" << c.n;
        EXPECT_EQ(printed_normal(got), c.printed) << c.x << "/" << c.n;
    }
}

TEST(SingleProportion, NoNormalLineAtTenExpectedOrFewer) {
    for (auto [x, n] : {std::pair{10, 40}, {30, 40}, {0, 1000}, {1000, 1000}, {5, 5}, {0, 1}})
        EXPECT_FALSE(compute_single_proportion(x, n).normal_shown) << x << "/" << n;
    EXPECT_EQ(compute_single_proportion(10, 40).p, 0.25f);
}

TEST(SingleProportion, LevelToAlpha) {
    EXPECT_EQ(exact_alpha_for_level(90), 0.05f);
    EXPECT_EQ(exact_alpha_for_level(95), DEFAULT_EXACT_ALPHA);
    EXPECT_EQ(exact_alpha_for_level(99), 0.005f);
    EXPECT_LT(exact_alpha_for_level(51), EXACT_ALPHA_BOUND);
    EXPECT_GE(exact_alpha_for_level(50), EXACT_ALPHA_BOUND);
    EXPECT_GE(exact_alpha_for_level(0), EXACT_ALPHA_BOUND);
    EXPECT_GE(exact_alpha_for_level(-9), EXACT_ALPHA_BOUND);
}

// The exact limits of 30/100 at the three usual levels, by the bisection
// run independently in R with float32 stores emulated; R's binom.test
// limits beside.
TEST(SingleProportion, ExactLimitsAtNinetyNinetyFiveAndNinetyNine) {
    build_ln_factorial();
    struct Case {
        long level;
        float lower, upper;
    };
    const Case cases[] = {
        {90, 0.22492677f, 0.384210169f},   // R: 0.2249 0.3842
        {95, 0.212402359f, 0.399804682f},  // R: 0.2124 0.3998
        {99, 0.188964844f, 0.43056637f},   // R: 0.1890 0.4306
    };
    const float p = compute_single_proportion(30, 100).p;
    for (const Case& c : cases) {
        const BinomialLimits got =
            compute_exact_binomial_limits(30, 100, p, exact_alpha_for_level(c.level), ln_factorial);
        EXPECT_EQ(got.lower, c.lower) << c.level;
        EXPECT_EQ(got.upper, c.upper) << c.level;
    }
}

}  // namespace
