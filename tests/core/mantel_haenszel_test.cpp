#include "stats/mantel_haenszel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Strata = std::vector<StratumCounts>;

MantelHaenszelResult run(const Strata& strata) { return compute_mantel_haenszel(strata); }

void expect_relative(double actual, double expected, double tolerance = 2e-7) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << "expected " << expected;
}

void expect_limits(const std::optional<LimitPair>& limits, double lower, double upper, double tolerance) {
    ASSERT_TRUE(limits.has_value());
    expect_relative(limits->lower, lower, tolerance);
    expect_relative(limits->upper, upper, tolerance);
}

// X², the pooled odds ratio and p from R:
//   x <- array(0, c(2, 2, K)); x[, , k] <- matrix(c(a, c, b, d), 2)
//   mantelhaen.test(x, correct = TRUE)
// The sums E, Max and Min are the figures the examples quote.  p is this
// system's chi-square tail, which agrees with R's pchisq to the printed
// digits; below X² = 1 it is 1 by that function's rule (R's p beside).
struct ReferenceCase {
    const char* name;
    Strata strata;
    float n, a, e, max, min;
    double chi_square;
    double odds_ratio;
    double p;
    double tolerance = 1e-6;  // relative, of X² and the odds ratio
};

const ReferenceCase REFERENCE_CASES[] = {
    {"first example", {{10, 20, 5, 25}, {8, 12, 4, 16}}, 100, 18, 13.5f, 27, 0,
     3.191055061, 2.569767442, 0.07404221014},
    {"second example (R p 0.3224)", {{2, 1, 1, 2}, {3, 1, 1, 3}}, 14, 5, 3.5f, 7, 0,
     0.979020979, 6.142857143, 1.0},
    {"third example (R p 0.5624)", {{0, 5, 3, 7}, {4, 6, 2, 8}, {6, 4, 3, 7}}, 55, 10, 8.5f, 18, 0,
     0.3356466877, 1.681818182, 1.0},
    // |A - E| = 0.143 is below 0.5: no correction (taking 0.5 off anyway
    // would give 0.03739).  R p 0.9384.  E kept as float32 leaves |A - E|
    // 6 correct digits: the float32 emulation in R gives 0.005981549155.
    {"correction never overshoots", {{10, 10, 10, 10}, {2, 3, 4, 5}}, 54, 12, 12.1428566f, 25, 0,
     0.005981595092, 0.9574468085, 1.0, 1e-5},
    // Margins of 5e9 to 7e9: their product leaves the float32 range.  R p 0.
    {"huge margins", {{3e9f, 2e9f, 1e9f, 4e9f}, {2e9f, 2e9f, 1e9f, 3e9f}}, 1.8e10f, 5e9f, 3.5e9f, 7e9f, 0,
     2105263156, 4.333333333, 0.0},
};

TEST(MantelHaenszelTest, AgainstMantelhaenTest) {
    for (const ReferenceCase& c : REFERENCE_CASES) {
        SCOPED_TRACE(c.name);
        const MantelHaenszelResult r = run(c.strata);
        EXPECT_FALSE(r.refused_count.has_value());
        EXPECT_EQ(r.strata.size(), c.strata.size());
        expect_relative(r.sums.n, c.n, 1e-7);
        EXPECT_EQ(r.sums.a, c.a);
        EXPECT_EQ(r.sums.e, c.e);
        EXPECT_EQ(r.sums.max, c.max);
        EXPECT_EQ(r.sums.min, c.min);
        ASSERT_TRUE(r.chi_square.has_value());
        expect_relative(*r.chi_square, c.chi_square, c.tolerance);
        ASSERT_TRUE(r.pooled_odds_ratio.has_value());
        expect_relative(*r.pooled_odds_ratio, c.odds_ratio, c.tolerance);
        EXPECT_NEAR(r.p, c.p, 5e-7);
    }
}

TEST(MantelHaenszelTest, RuleOfFive) {
    EXPECT_FALSE(run(REFERENCE_CASES[0].strata).rule_of_5_violated);  // E 13.5, Max 27, Min 0
    EXPECT_TRUE(run(REFERENCE_CASES[1].strata).rule_of_5_violated);   // E 3.5 within 5 of Max 7
    // E 5 lies exactly 5 from Max 10 and Min 0: no violation.  With d 5.0005
    // E falls to 4.99988, within 5 of Min.
    EXPECT_FALSE(run({{5, 5, 5, 5}}).rule_of_5_violated);
    EXPECT_TRUE(run({{5, 5, 5, 5.0005f}}).rule_of_5_violated);
}

// Each stratum's odds ratio and limits exp(log(OR) -+ 1.96 sqrt(1/a + 1/b +
// 1/c + 1/d)), and the pooled Woolf-type limits exp(log(ORmh) -+ 1.96 /
// sqrt(W)), W the sum of the inverse variances: computed in R from these
// formulas with the float32 stores emulated (readBin(writeBin(x, raw(),
// size = 4), "double", size = 4)).  R's mantelhaen.test gives the
// Robins-Breslow-Greenland limits instead: 1.018 to 6.484 and 0.610 to
// 61.86 for the two examples.
TEST(MantelHaenszelTest, WoolfTypeLimits) {
    const MantelHaenszelResult first = run(REFERENCE_CASES[0].strata);
    ASSERT_EQ(first.strata.size(), 2u);
    EXPECT_EQ(first.strata[0].total, 60.0f);
    EXPECT_EQ(first.strata[0].odds_ratio, 2.5f);
    expect_limits(first.strata[0].limits, 0.7351146013, 8.502075716, 1e-6);
    EXPECT_EQ(first.strata[1].total, 40.0f);
    EXPECT_EQ(first.strata[1].odds_ratio, 8.0f / 3);
    expect_limits(first.strata[1].limits, 0.6481204029, 10.9718989, 1e-6);
    expect_relative(first.sums.w, 4.484102726, 1e-7);
    expect_limits(first.pooled_limits, 1.018393295, 6.484434754, 1e-6);

    const MantelHaenszelResult second = run(REFERENCE_CASES[1].strata);
    expect_limits(second.pooled_limits, 0.5983752714, 63.06191924, 1e-6);
}

// ORmh^(1 -+ 1.96 / sqrt(X²)), from R as above with the float32 stores
// emulated; always the smaller first (for ORmh below 1 the upper exponent
// gives the smaller).
TEST(MantelHaenszelTest, TestBasedLimitsInOrder) {
    struct Case {
        const char* name;
        Strata strata;
        double lower, upper;
    };
    const Case cases[] = {
        {"first example", REFERENCE_CASES[0].strata, 0.9123365503, 7.238234097},
        {"second example", REFERENCE_CASES[1].strata, 0.1685374247, 223.895086},
        {"third example", REFERENCE_CASES[2].strata, 0.2896982557, 9.763649447},
        {"odds ratio below 1", REFERENCE_CASES[3].strata, 0.3180624567, 2.882151815},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_limits(run(c.strata).test_based_limits, c.lower, c.upper, 2e-5);
    }
}

TEST(MantelHaenszelTest, StratumWithoutOddsRatioOrLimitsTurnsPooledLimitsOff) {
    const MantelHaenszelResult r = run(REFERENCE_CASES[2].strata);
    EXPECT_EQ(r.strata[0].odds_ratio, 0.0f);  // (0, 5, 3, 7): a count of 0
    EXPECT_FALSE(r.strata[0].limits.has_value());
    EXPECT_TRUE(r.strata[1].limits.has_value());
    EXPECT_FALSE(r.pooled_limits.has_value());
    EXPECT_TRUE(r.test_based_limits.has_value());

    const MantelHaenszelResult no_bc = run({{10, 20, 5, 25}, {3, 0, 2, 4}});
    EXPECT_FALSE(no_bc.strata[1].odds_ratio.has_value());  // b·c = 0
    EXPECT_FALSE(no_bc.pooled_limits.has_value());
    EXPECT_TRUE(no_bc.pooled_odds_ratio.has_value());
}

// Strata of total 0 and 1 are listed but change none of E, V, R and S (R's
// mantelhaen.test refuses them: "sample size in each stratum must be > 1");
// the first example's test is unchanged, A and E both one higher.
TEST(MantelHaenszelTest, StrataOfTotalZeroAndOneAddNothingToTheTest) {
    const MantelHaenszelResult plain = run(REFERENCE_CASES[0].strata);
    const MantelHaenszelResult r = run({{10, 20, 5, 25}, {0, 0, 0, 0}, {1, 0, 0, 0}, {8, 12, 4, 16}});
    ASSERT_EQ(r.strata.size(), 4u);
    EXPECT_EQ(r.strata[1].total, 0.0f);
    EXPECT_EQ(r.strata[2].total, 1.0f);
    EXPECT_EQ(r.sums.n, 101.0f);
    EXPECT_EQ(r.sums.a, plain.sums.a + 1);
    EXPECT_EQ(r.sums.e, plain.sums.e + 1);
    EXPECT_EQ(r.sums.v, plain.sums.v);
    EXPECT_EQ(r.sums.r, plain.sums.r);
    EXPECT_EQ(r.sums.s, plain.sums.s);
    EXPECT_EQ(r.chi_square, plain.chi_square);
    EXPECT_EQ(r.pooled_odds_ratio, plain.pooled_odds_ratio);
    EXPECT_FALSE(r.pooled_limits.has_value());
    EXPECT_EQ(r.test_based_limits->lower, plain.test_based_limits->lower);
}

// What is undefined is left out; the rest stays.  References: R
// mantelhaen.test gives X² 2.692 with an estimate of Inf for the first
// case, and X² 0.7711 with an estimate of 0 for the third; a single stratum
// (1, 1, 1, 5) has |A - E| exactly 0.5, so X² is 0 (R: 0).
TEST(MantelHaenszelTest, UndefinedFiguresAreLeftOut) {
    struct Case {
        const char* name;
        Strata strata;
        bool odds_ratio, chi_square, test_based_limits;
    };
    const Case cases[] = {
        {"S = 0: every b·c is 0", {{3, 0, 2, 4}, {5, 2, 0, 1}}, false, true, false},
        {"V = 0: every stratum has a zero margin", {{2, 3, 0, 0}, {0, 4, 0, 5}}, false, false, false},
        {"ORmh = 0", {{0, 3, 2, 5}, {4, 2, 3, 0}}, true, true, false},
        {"X² exactly 0", {{1, 1, 1, 5}}, true, true, false},
        // X² 3e-9: ORmh^(1 + 1.96 / sqrt(X²)) leaves the double range.
        {"a limit not finite", {{1, 1, 1, 5.0005f}}, true, true, false},
        {"no stratum", {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MantelHaenszelResult r = run(c.strata);
        EXPECT_EQ(r.pooled_odds_ratio.has_value(), c.odds_ratio);
        EXPECT_EQ(r.chi_square.has_value(), c.chi_square);
        EXPECT_EQ(r.test_based_limits.has_value(), c.test_based_limits);
        EXPECT_TRUE(r.rule_of_5_violated);
    }
    const MantelHaenszelResult s_zero = run(cases[0].strata);
    expect_relative(*s_zero.chi_square, 2.692307692, 1e-6);
    EXPECT_EQ(run(cases[3].strata).chi_square, 0.0f);
    EXPECT_EQ(run(cases[3].strata).p, 1.0);
    EXPECT_EQ(run(cases[2].strata).pooled_odds_ratio, 0.0f);
    expect_relative(*run(cases[2].strata).chi_square, 0.7711370262, 1e-6);
}

TEST(MantelHaenszelTest, CountsWithinAToleranceOfWholeNumbers) {
    struct Case {
        float count;
        bool accepted;
    };
    // 1.001 is stored slightly above 1.001 and 5.001 slightly below 5.001.
    const Case cases[] = {{0, true},      {3, true},       {3.0005f, true}, {5.001f, true},
                          {1.001f, false}, {2.9995f, false}, {-1, false},    {-0.0005f, false}};
    for (const Case& c : cases) EXPECT_EQ(count_accepted(c.count), c.accepted) << c.count;
}

TEST(MantelHaenszelTest, RefusedCountEndsTheListingWithoutPooledResults) {
    const MantelHaenszelResult r =
        run({{2, 1, 3.0005f, 4}, {10, 20, 5, 25}, {1, 2.9995f, -1, 4}, {8, 12, 4, 16}});
    ASSERT_EQ(r.strata.size(), 2u);
    EXPECT_EQ(r.strata[0].total, 10.0005f);  // used as it is, not rounded
    EXPECT_EQ(r.refused_count, 2.9995f);     // the first refused count of its stratum
    EXPECT_FALSE(r.pooled_odds_ratio.has_value());
    EXPECT_FALSE(r.chi_square.has_value());
}

TEST(MantelHaenszelTest, NegativeZeroCountsAsZero) {
    const MantelHaenszelResult r = run({{-0.0f, 5, 3, 7}});
    EXPECT_FALSE(std::signbit(r.strata[0].counts.a));
    EXPECT_FALSE(std::signbit(*r.strata[0].odds_ratio));
}

}  // namespace
