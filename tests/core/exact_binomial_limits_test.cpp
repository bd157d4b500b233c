#include "stats/exact_binomial_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "stats/exact_test.h"
#include "stats/ln_factorial.h"

namespace {

// The term the tests sum: C(n, i) t^i (1 - t)^(n - i), the coefficient
// from the float32 table.
double table_term(int i, int n, double t) {
    return std::exp(table_log_choose(n, i, ln_factorial)) * std::pow(t, i) * std::pow(1 - t, n - i);
}

// Exact ln P(X = i) for X ~ binomial(n, t), as the tie decision takes it.
double log_binomial_probability(int i, int n, double t) { return log_choose(n, i) + BinomialLogPowers(n, t)(i); }

class ExactBinomialLimits : public ::testing::Test {
protected:
    void SetUp() override { build_ln_factorial(); }
    BinomialLimits limits(int x, int n, float alpha) {
        const float p = static_cast<float>(static_cast<double>(x) / n);
        return compute_exact_binomial_limits(x, n, p, alpha, ln_factorial);
    }
};

std::string five_decimals(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

// The bisection's own figures: the worked table of the method, then the
// same method run independently in R with every float32 store emulated
// (writeBin size 4), the ln(k!) table accumulated the same way.  R's
// Clopper-Pearson limits (binom.test, conf.level = 1 - 2 alpha) beside them
// show how far the bisection's tolerance leaves it.
struct LimitCase {
    int x;
    int n;
    float alpha;
    float lower;
    float upper;
};
const LimitCase LIMIT_CASES[] = {
    {5, 20, 0.025f, 0.0865478516f, 0.49105835f},        // R: 0.08657 0.49105
    {0, 10, 0.025f, 0.0f, 0.30859375f},                 // R: 0       0.30850
    {10, 10, 0.025f, 0.69140625f, 1.0f},                // R: 0.69150 1
    {1, 100, 0.025f, 0.000253295875f, 0.0544726551f},   // R: 0.00025 0.05446
    {50, 100, 0.005f, 0.368896484f, 0.631103516f},      // R: 0.36886 0.63114
    {3, 7, 0.05f, 0.128749296f, 0.774693131f},          // R: 0.12876 0.77468
    {500, 1000, 0.025f, 0.468551636f, 0.531448364f},    // R: 0.46855 0.53145
    {1, 1000, 0.025f, 2.53295912e-05f, 0.00555781554f}, // R: 0.0000253 0.00556
    {999, 1000, 0.005f, 0.992597759f, 0.999994993f},    // R: 0.99259 0.99999
    {0, 1000, 0.005f, 0.0f, 0.00527954102f},            // R: 0       0.00528
    {30, 100, 0.025f, 0.212402359f, 0.399804682f},      // R: 0.21241 0.39981
    {7, 13, 0.2f, 0.387019277f, 0.68404448f},           // R: 0.38700 0.68404
};

TEST_F(ExactBinomialLimits, WorkedTableToTheLastDigit) {
    struct Printed {
        int x, n;
        float alpha;
        const char* lower;
        const char* upper;
    };
    const Printed table[] = {
        {5, 20, 0.025f, "0.08655", "0.49106"},    {0, 10, 0.025f, "0.00000", "0.30859"},
        {10, 10, 0.025f, "0.69141", "1.00000"},   {1, 100, 0.025f, "0.00025", "0.05447"},
        {50, 100, 0.005f, "0.36890", "0.63110"},  {3, 7, 0.05f, "0.12875", "0.77469"},
        {500, 1000, 0.025f, "0.46855", "0.53145"},
    };
    for (const Printed& c : table) {
        const BinomialLimits got = limits(c.x, c.n, c.alpha);
        EXPECT_EQ(five_decimals(got.lower), c.lower) << c.x << "/" << c.n;
        EXPECT_EQ(five_decimals(got.upper), c.upper) << c.x << "/" << c.n;
    }
}

TEST_F(ExactBinomialLimits, EveryFloatAsTheMethodRunIndependently) {
    for (const LimitCase& c : LIMIT_CASES) {
        const BinomialLimits got = limits(c.x, c.n, c.alpha);
        EXPECT_EQ(got.lower, c.lower) << c.x << "/" << c.n << " at " << c.alpha;
        EXPECT_EQ(got.upper, c.upper) << c.x << "/" << c.n << " at " << c.alpha;
    }
}

TEST_F(ExactBinomialLimits, EndsWithoutBisectionExactlyAtZeroAndOne) {
    for (int n : {1, 2, 37, 1000}) {
        EXPECT_EQ(limits(0, n, 0.025f).lower, 0.0f);
        EXPECT_EQ(limits(n, n, 0.025f).upper, 1.0f);
    }
}

// Each limit leaves the tail sum within the tolerance of alpha: the
// bisection stopped because it was met, not because the midpoint froze.
// Every x of the small n, and a spread of x at the largest (the benchmark
// sweeps every x <= n <= 1000).
TEST_F(ExactBinomialLimits, TailSumAtEachLimitMeetsTheTolerance) {
    auto check = [&](int x, int n, float alpha) {
        const BinomialLimits got = limits(x, n, alpha);
        double upper_tail = 0;
        double lower_tail = 0;
        for (int i = x; i <= n; ++i) upper_tail += table_term(i, n, got.lower);
        for (int i = 0; i <= x; ++i) lower_tail += table_term(i, n, got.upper);
        if (x > 0) {
            EXPECT_NEAR(upper_tail, alpha, 1.01 * EXACT_LIMIT_TOLERANCE) << x << "/" << n;
        }
        if (x < n) {
            EXPECT_NEAR(lower_tail, alpha, 1.01 * EXACT_LIMIT_TOLERANCE) << x << "/" << n;
        }
        EXPECT_LE(got.lower, got.upper) << x << "/" << n;
    };
    for (float alpha : {0.005f, 0.025f, 0.2f}) {
        for (int n = 1; n <= 40; ++n)
            for (int x = 0; x <= n; ++x) check(x, n, alpha);
        for (int x : {0, 1, 2, 3, 50, 333, 500, 997, 998, 999, 1000}) check(x, 1000, alpha);
    }
}

// The method stated plainly: each midpoint decided by the float32 sum of
// its terms of at least e^-50, each from its own exp.  The routine decides
// most midpoints by a faster bound and must land on the same floats.
float plain_tail(int from, int to, int n, float t) {
    const BinomialLogPowers powers(n, t);
    float sum = 0.0f;
    for (int i = from; i <= to; ++i) {
        const double log_term = table_log_choose(n, i, ln_factorial) + powers(i);
        if (log_term >= -50) sum = static_cast<float>(sum + std::exp(log_term));
    }
    return sum;
}

template <typename Tail>
float plain_bisect(float a, float b, float alpha, bool tail_rises, Tail tail) {
    float midpoint = a;
    for (;;) {
        const float next = static_cast<float>((static_cast<double>(a) + b) / 2);
        if (next == midpoint) return midpoint;
        midpoint = next;
        const float sum = tail(midpoint);
        if ((alpha >= sum) == tail_rises)
            a = midpoint;
        else
            b = midpoint;
        if (std::fabs(static_cast<double>(sum) - alpha) <= EXACT_LIMIT_TOLERANCE) return midpoint;
    }
}

BinomialLimits plain_limits(int x, int n, float alpha) {
    const float p = static_cast<float>(static_cast<double>(x) / n);
    BinomialLimits limits{0.0f, 1.0f};
    if (x > 0) limits.lower = plain_bisect(0.0f, p, alpha, true, [&](float t) { return plain_tail(x, n, n, t); });
    if (x < n) limits.upper = plain_bisect(p, 1.0f, alpha, false, [&](float t) { return plain_tail(0, x, n, t); });
    return limits;
}

// Every x of the small n and a spread at the largest, at levels from the
// widest the procedures allow to the narrowest.
TEST_F(ExactBinomialLimits, SameFloatsAsTheSumAtEveryMidpoint) {
    auto check = [&](int x, int n, float alpha) {
        const BinomialLimits want = plain_limits(x, n, alpha);
        const BinomialLimits got = limits(x, n, alpha);
        EXPECT_EQ(got.lower, want.lower) << x << "/" << n << " at " << alpha;
        EXPECT_EQ(got.upper, want.upper) << x << "/" << n << " at " << alpha;
    };
    for (float alpha : {0.245f, 0.1f, 0.025f, 0.005f}) {
        for (int n = 1; n <= 90; ++n)
            for (int x = 0; x <= n; ++x) check(x, n, alpha);
        for (int x = 0; x <= 1000; x += 37) check(x, 1000, alpha);
        for (int x : {1, 2, 998, 999}) check(x, 1000, alpha);
    }
}

// Outside its domain (a level above the whole tail) the routine still returns.
TEST_F(ExactBinomialLimits, ReturnsOutsideTheDomain) {
    const BinomialLimits got = compute_exact_binomial_limits(3, 10, 0.3f, 0.9f, ln_factorial);
    EXPECT_GE(got.lower, 0.0f);
    EXPECT_LE(got.upper, 1.0f);
}

TEST(ExactTestTies, EqualTermsTieWhateverTheirFloat32Rounding) {
    // binomial(7, 0.125): P(0) = P(1) = 0.875^7 exactly, yet the table's
    // float32 terms differ in their last unit.
    build_ln_factorial();
    const float p0 = static_cast<float>(table_term(0, 7, 0.125));
    const float p1 = static_cast<float>(table_term(1, 7, 0.125));
    EXPECT_NE(p0, p1);
    EXPECT_TRUE(as_or_less_likely(log_binomial_probability(1, 7, 0.125), log_binomial_probability(0, 7, 0.125)));
    EXPECT_TRUE(as_or_less_likely(log_binomial_probability(0, 7, 0.125), log_binomial_probability(1, 7, 0.125)));
    // P(2) = 0.1445 against P(0) = 0.3927: less likely, and not the other way.
    EXPECT_TRUE(as_or_less_likely(log_binomial_probability(2, 7, 0.125), log_binomial_probability(0, 7, 0.125)));
    EXPECT_FALSE(as_or_less_likely(log_binomial_probability(0, 7, 0.125), log_binomial_probability(2, 7, 0.125)));
}

TEST(ExactTestTies, ToleranceIsRelative) {
    const double observed = std::log(1e-200);
    EXPECT_TRUE(as_or_less_likely(std::log(1e-200 * (1 + 0.9e-7)), observed));
    EXPECT_FALSE(as_or_less_likely(std::log(1e-200 * (1 + 1.1e-7)), observed));
}

TEST(ExactTestTies, LogProbabilitiesAgainstR) {
    // R: lchoose(1000, 500) = 689.4672615679; dbinom(3, 10, 0.3) = 0.266827932
    EXPECT_NEAR(log_choose(1000, 500), 689.4672615679, 1e-9);
    EXPECT_NEAR(log_choose(10, 0), 0.0, 1e-12);
    EXPECT_NEAR(log_binomial_probability(3, 10, 0.3), std::log(0.266827932), 1e-8);
}

}  // namespace
