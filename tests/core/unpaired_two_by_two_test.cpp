// The unpaired 2x2 table on plain counts.
#include "stats/unpaired_two_by_two.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stats/ln_factorial.h"

namespace {

UnpairedTwoByTwo compute(int a, int b, int c, int d) {
    build_ln_factorial();
    return compute_unpaired_two_by_two({a, b, c, d}, ln_factorial, LN_FACTORIAL_MAX);
}

// Fisher's sum is this system's: single-precision terms from the float32
// ln(k!) table, so at N near 1000 it departs from R in the 5th digit.
// References: R fisher.test(matrix(c(a, c, b, d), 2))$p.value and
// chisq.test(..., correct = TRUE)$statistic.
TEST(UnpairedTwoByTwoTest, ChiSquareAndFisherAgainstR) {
    struct Case {
        int a, b, c, d;
        double chi_square;
        double fisher;
        double tolerance;
    };
    const Case cases[] = {
        {3, 1, 1, 3, 0.5, 0.4857142857, 1e-6},
        {40, 20, 20, 40, 12.03333333, 0.00047159, 1e-8},  // the table's own sum; R: 0.00047164
        // Yates' term clipped at 0: a table at independence gives 0, not 0.09.
        {11, 11, 11, 11, 0.0, 1.0, 1e-5},
        {0, 2, 2, 38, 0.0, 1.0, 1e-5},  // 1.90 without the clip
        // Ties decided in double: the tables with 2 and 9 'Yes' are equally
        // likely; the single-precision terms alone gave 0.53846.
        {2, 0, 7, 4, 0.03693181818, 1.0, 1e-5},
        // Below float32's range: the sum is shown from its double (the
        // table's rounding at ln(320!) leaves 1.0908e-64).
        {150, 10, 10, 150, 241.5125, 1.091220247e-64, 5e-68},
    };
    for (const Case& c : cases) {
        const UnpairedTwoByTwo r = compute(c.a, c.b, c.c, c.d);
        EXPECT_NEAR(r.chi_square, c.chi_square, 1e-4 * (1 + c.chi_square)) << c.a << " " << c.b;
        ASSERT_TRUE(r.has_fisher);
        EXPECT_NEAR(r.fisher_p, c.fisher, c.tolerance) << c.a << " " << c.b;
    }
}

// The worked table 40 20 20 40; the difference, RR and OR limits against
// the textbook formulas computed in R: 100 (p1 - p2) +- 196 se with se =
// sqrt(p1 (1 - p1) / n1 + p2 (1 - p2) / n2); exp(log RR +- z sqrt(1/a -
// 1/n1 + 1/c - 1/n2)); exp(log OR +- z sqrt(1/a + 1/b + 1/c + 1/d)).
TEST(UnpairedTwoByTwoTest, WorkedTableWithEveryLine) {
    const UnpairedTwoByTwo r = compute(40, 20, 20, 40);
    EXPECT_EQ(r.n, 120);
    EXPECT_TRUE(r.has_likelihood_ratio);
    EXPECT_NEAR(r.likelihood_ratio, 894, 1);
    EXPECT_TRUE(r.has_chi_square_line);
    ASSERT_TRUE(r.has_effects);
    EXPECT_NEAR(r.difference, 33.3333, 1e-3);
    EXPECT_NEAR(r.difference_se, 0.08606629658, 1e-7);
    EXPECT_NEAR(r.difference_95.lower, 16.4643392, 1e-4);
    EXPECT_NEAR(r.difference_95.upper, 50.2023275, 1e-4);
    EXPECT_NEAR(r.difference_99.lower, 11.1626553, 1e-4);
    EXPECT_NEAR(r.difference_99.upper, 55.5040113, 1e-4);
    EXPECT_NEAR(r.relative_risk, 2, 1e-6);
    EXPECT_NEAR(r.relative_risk_95.lower, 1.340528388, 1e-5);
    EXPECT_NEAR(r.relative_risk_95.upper, 2.983898017, 1e-5);
    EXPECT_NEAR(r.relative_risk_99.lower, 1.182136486, 1e-5);
    EXPECT_NEAR(r.relative_risk_99.upper, 3.383704038, 1e-5);
    EXPECT_NEAR(r.odds_ratio, 4, 1e-6);
    EXPECT_NEAR(r.odds_ratio_95.lower, 1.872341198, 1e-5);
    EXPECT_NEAR(r.odds_ratio_95.upper, 8.545451020, 1e-5);
    EXPECT_NEAR(r.odds_ratio_99.lower, 1.474934897, 1e-5);
    EXPECT_NEAR(r.odds_ratio_99.upper, 10.84793643, 1e-4);
}

TEST(UnpairedTwoByTwoTest, GatesOfTheLines) {
    // N 40 has no chi-square line, 41 has one.
    EXPECT_FALSE(compute(10, 10, 10, 10).has_chi_square_line);
    EXPECT_TRUE(compute(10, 10, 10, 11).has_chi_square_line);
    // N 1000 still has Fisher's test, 1001 not.
    EXPECT_TRUE(compute(250, 250, 250, 250).has_fisher);
    EXPECT_FALSE(compute(250, 250, 250, 251).has_fisher);
    // The stored 1/3 times 30 is just above 10: the effects are shown.
    const UnpairedTwoByTwo at_ten = compute(10, 20, 10, 20);
    ASSERT_TRUE(at_ten.has_effects);
    EXPECT_NEAR(at_ten.difference_se, 0.1217161239, 1e-7);
    EXPECT_NEAR(at_ten.relative_risk_95.lower, 0.4888542904, 1e-5);
    EXPECT_NEAR(at_ten.relative_risk_95.upper, 2.0455993116, 1e-5);
    // 9 'Yes' of 30: below the gate.
    EXPECT_FALSE(compute(9, 21, 10, 20).has_effects);
    // A zero count: no likelihood ratio and no effects, the tests stay.
    const UnpairedTwoByTwo zero = compute(0, 25, 10, 15);
    EXPECT_FALSE(zero.has_likelihood_ratio);
    EXPECT_FALSE(zero.has_effects);
    EXPECT_TRUE(zero.has_fisher);
    EXPECT_TRUE(zero.has_chi_square_line);
}

// The product of the four powers overflows for counts near a million;
// from a sum of logarithms it is exp(2e6 ln(p1/p0) ...) = 7.39.
TEST(UnpairedTwoByTwoTest, LikelihoodRatioOfHugeCountsStaysFinite) {
    const UnpairedTwoByTwo r = compute(1000000, 1000000, 1002000, 998000);
    ASSERT_TRUE(r.has_likelihood_ratio);
    EXPECT_TRUE(std::isfinite(r.likelihood_ratio));
    EXPECT_NEAR(r.likelihood_ratio, 7.39, 0.01);
    EXPECT_FALSE(r.has_fisher);
    // Where the product is finite it is the product itself.
    EXPECT_NEAR(compute(3, 1, 1, 3).likelihood_ratio, 2.85, 0.005);
}

}  // namespace
