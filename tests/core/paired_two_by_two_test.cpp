// The paired 2x2 table on plain counts.
#include "stats/paired_two_by_two.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stats/ln_factorial.h"

namespace {

PairedTests tests_of(int a, int b, int c, int d) {
    build_ln_factorial();
    return compute_paired_tests({a, b, c, d}, ln_factorial, LN_FACTORIAL_MAX);
}

// Kappa by the textbook formula: 20 5 3 30 gives po = 50/58, pe = (25 x 23
// + 33 x 35) / 58^2 = 0.51427, kappa = (po - pe) / (1 - pe) = 0.71603.
TEST(PairedTwoByTwoTest, RatesAndKappa) {
    const PairedRates r = compute_paired_rates({20, 5, 3, 30});
    EXPECT_EQ(r.false_positive.numerator, 5);
    EXPECT_EQ(r.false_positive.denominator, 25);
    EXPECT_EQ(r.specificity.numerator, 30);
    EXPECT_EQ(r.specificity.denominator, 35);
    EXPECT_EQ(r.observed.numerator, 50);
    ASSERT_TRUE(r.has_kappa);
    EXPECT_NEAR(r.chance, 0.514268728, 1e-6);
    EXPECT_NEAR(r.kappa, 0.716034, 1e-5);
    EXPECT_LT(r.kappa_p, 1e-4);

    // Only one off-diagonal cell: a chance agreement of 0 leaves kappa
    // without a standard error; no evidence instead of 0/0.
    const PairedRates off = compute_paired_rates({0, 5, 0, 0});
    ASSERT_TRUE(off.has_kappa);
    EXPECT_EQ(off.chance, 0.0f);
    EXPECT_EQ(off.kappa_p, 1.0f);
    // Perfect agreement of one class only: pe = 1, no kappa line.
    EXPECT_FALSE(compute_paired_rates({7, 0, 0, 0}).has_kappa);
    // An empty row: its rate has no denominator.
    EXPECT_EQ(compute_paired_rates({0, 0, 4, 6}).false_positive.denominator, 0);
}

// References: R binom.test(min(b, c), b + c)$p.value.
TEST(PairedTwoByTwoTest, SignTestAgainstR) {
    struct Case {
        int b, c;
        double p;
        double tolerance;
    };
    const Case cases[] = {
        {80, 120, 0.005685155997, 2e-6},
        {100, 100, 1.0, 0},  // the sum above 1 is clipped
        {60, 41, 0.07275700688, 2e-6},
        // Below float32's range: shown from the double sum.
        {195, 5, 3.238044553e-51, 5e-54},
    };
    for (const Case& c : cases) {
        const PairedTests t = tests_of(100, c.b, c.c, 100);
        ASSERT_TRUE(t.has_sign_test);
        EXPECT_NEAR(t.sign_test_p, c.p, c.tolerance) << c.b << " " << c.c;
    }
    EXPECT_TRUE(tests_of(0, 500, 500, 0).has_sign_test);
    EXPECT_FALSE(tests_of(0, 501, 500, 0).has_sign_test);
}

TEST(PairedTwoByTwoTest, ExactOrMcNemarBySizeAndBalance) {
    EXPECT_EQ(tests_of(10, 50, 50, 10).branch, PairedBranch::Exact);    // n = 100
    EXPECT_EQ(tests_of(10, 60, 41, 10).branch, PairedBranch::McNemar);  // 10 x 41 > 101
    EXPECT_EQ(tests_of(10, 95, 6, 10).branch, PairedBranch::Exact);     // 60 <= 101
    EXPECT_EQ(tests_of(0, 996, 5, 0).branch, PairedBranch::McNemar);    // n = 1001
}

// R: mcnemar.test(matrix(c(a, c, b, d), 2), correct = TRUE)$statistic; the
// test-based limits OR^(1 -+ z / sqrt(X²)), smaller first.
TEST(PairedTwoByTwoTest, McNemarWithOrderedTestBasedLimits) {
    const PairedTests t = tests_of(300, 80, 120, 500);
    ASSERT_EQ(t.branch, PairedBranch::McNemar);
    EXPECT_NEAR(t.chi_square, 7.605, 1e-5);
    EXPECT_NEAR(t.odds_ratio, 0.6666667, 1e-6);
    ASSERT_TRUE(t.has_odds_ratio_limits);
    EXPECT_NEAR(t.odds_ratio_95.lower, 0.4999, 1e-3);
    EXPECT_NEAR(t.odds_ratio_95.upper, 0.8893, 1e-3);
    EXPECT_NEAR(t.odds_ratio_99.lower, 0.4568, 1e-3);
    EXPECT_NEAR(t.odds_ratio_99.upper, 0.9735, 1e-3);
    EXPECT_LT(t.odds_ratio_95.lower, t.odds_ratio_95.upper);

    // X² = 0: the limits would run from 0 to infinity, so none.
    const PairedTests even = tests_of(200, 51, 50, 300);
    EXPECT_EQ(even.chi_square, 0.0f);
    EXPECT_TRUE(even.has_odds_ratio);
    EXPECT_FALSE(even.has_odds_ratio_limits);
    // c = 0: no odds ratio in either branch.
    EXPECT_FALSE(tests_of(10, 5, 0, 10).has_odds_ratio);
    EXPECT_FALSE(tests_of(0, 1001, 0, 0).has_odds_ratio);
}

// The exact branch: limits of b / n from the bisection of the binomial
// tails (this system's method, a few 1e-4 from Clopper-Pearson), scaled to
// the difference, 100 f (2 L - 1), and to the odds ratio, L / (1 - L).
// R: binom.test(12, 16, conf.level = 0.95 / 0.99)$conf.int, then the same
// scalings with f = 16 / 66.
TEST(PairedTwoByTwoTest, ExactBranchLimits) {
    const PairedTests t = tests_of(20, 12, 4, 30);
    ASSERT_EQ(t.branch, PairedBranch::Exact);
    EXPECT_NEAR(t.difference, 100.0 * 8 / 66, 1e-9);
    EXPECT_NEAR(t.difference_95.lower, -1.152524601, 0.01);
    EXPECT_NEAR(t.difference_95.upper, 20.71941633, 0.01);
    EXPECT_NEAR(t.difference_99.lower, -4.806283531, 0.03);  // L99 2.4e-4 below R
    EXPECT_NEAR(t.difference_99.upper, 22.03873122, 0.01);
    EXPECT_NEAR(t.odds_ratio, 3, 1e-6);
    EXPECT_NEAR(t.odds_ratio_95.lower, 0.9092319809, 2e-3);
    EXPECT_NEAR(t.odds_ratio_95.upper, 12.76234447, 0.05);
    EXPECT_NEAR(t.odds_ratio_99.lower, 0.6690879630, 2e-3);
    EXPECT_NEAR(t.odds_ratio_99.upper, 21.00163448, 0.1);
}

}  // namespace
