#include "stats/correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// References, from R on the float32 values of x and y:
//   ties          table(x): runs of more than one, sum(t^3 - t)
//   sum_d2, rs    sum((rank(x) - rank(y))^2), 1 - 6 sum_d2 / (n (n^2 - 1))
//   rs_corrected  cor(rank(x), rank(y))
//   spearman_t    the t of cor.test(x, y, method = "spearman", exact = FALSE),
//                 |rs| sqrt((n - 2) / (1 - rs^2))
//   r, t          cor.test(x, y): estimate and |statistic|
//   a, b          coef(lm(y ~ x))
//   limits        tanh(atanh(r) -/+ c / sqrt(n - 3)) with c = 1.96 and 2.576,
//                 each rounded to float32; cor.test(x, y, conf.level = 0.95 /
//                 0.99)$conf.int (from qnorm) stands beside them.
//   p             this system's t tail (its approximation, float32 stores
//                 emulated in R); R's exact cor.test p beside it.
struct Case {
    std::string name;
    std::vector<float> x;
    std::vector<float> y;
    RankTies x_ties;
    RankTies y_ties;
    double sum_d2;
    double rs;
    double rs_corrected;
    bool spearman_test;
    double spearman_t;
    double spearman_p;
    double r;
    double t;
    double p;
    bool regression;
    double a;
    double b;
    bool limits;
    CorrelationLimits limits_95;
    CorrelationLimits limits_99;
};

const Case CASES[] = {
    // Spearman p: R 1.24999e-06; Pearson p: R 4.50186e-06; limits: R
    // (0.802800, 0.984093), (0.716857, 0.989421).
    {"ties, rising", {1, 2, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9}, {2, 1, 3, 3, 5, 4, 6, 6, 8, 7, 9, 9},
     {2, 30}, {3, 18}, 12.5, 0.9562937063, 0.9556797676,
     true, 10.26508396, 2.0274882e-05,
     0.94247613839228928, 8.915967995, 3.7754632e-05,
     true, 0.3956043956, 1.021978022,
     true, {0.8027955f, 0.9840934f}, {0.7168296f, 0.9894223f}},
    // Falling with ties: the tie term lowers the numerator of rs for a
    // negative relation too.  Spearman p: R 9.09878e-08; Pearson p: R
    // 4.07167e-07; limits: R (-0.993463, -0.900376), (-0.995766, -0.850085).
    {"ties, falling", {1, 2, 2, 3, 4, 4, 4, 5, 6, 7, 8}, {9, 8, 8, 7, 7, 5, 6, 4, 3, 3, 1},
     {2, 30}, {3, 18}, 428, -0.9454545455, -0.9814919999,
     true, 15.37560137, 8.3292295e-06,
     -0.97411745494162949, 12.92833498, 1.4285674e-05,
     true, 10.29389313, -1.135496183,
     true, {-0.9934636f, -0.9003736f}, {-0.9957668f, -0.8500687f}},
    // Spearman p: R 4.54326e-06; Pearson p: R 1.35983e-06; limits: R
    // (-0.942391, -0.668637), (-0.956948, -0.577634).  Data: set.seed(7);
    // x <- round(rnorm(20, 50, 10)); y <- round(100 - 0.8 x + rnorm(20, 0, 8)).
    {"twenty rows",
     {73, 38, 43, 46, 40, 41, 57, 49, 52, 72, 54, 77, 73, 53, 69, 55, 41, 47, 50, 60},
     {48, 75, 76, 52, 78, 69, 60, 66, 51, 40, 50, 44, 42, 57, 41, 52, 75, 54, 59, 55},
     {2, 12}, {2, 12}, 2437.5, -0.8327067669, -0.8354668675,
     true, 6.450086313, 3.3938689e-05,
     -0.85745057560361337, 7.069748778, 1.7733531e-05,
     true, 103.4810031, -0.8491927173,
     true, {-0.9423918f, -0.6686325f}, {-0.9569514f, -0.5776069f}},
    // The intercept is exactly 0.  N <= 10: no Spearman test, p stays 1.
    // Pearson p: R 0.104088; limits: R (-0.279640, 0.986196), (-0.618625,
    // 0.994199).
    {"intercept 0", {-2, -1, 0, 1, 2}, {-1, -2, 0, 2, 1},
     {0, 0}, {0, 0}, 4, 0.8, 0.8,
     false, 0, 1,
     0.8, 2.309401077, 0.10457919,
     true, 0, 0.8,
     true, {-0.2796635f, 0.9861969f}, {-0.6186992f, 0.9942006f}},
    // Three pairs: the line, but no limits (1 / sqrt(n - 3)); R's cor.test
    // gives no interval either.  Pearson p: R 0.0959902.
    {"three pairs", {1, 2, 3}, {1, 2.2f, 2.9f},
     {0, 0}, {0, 0}, 0, 1, 1,
     false, 0, 1,
     0.988654047338416, 6.581793399, 0.12084383,
     true, 0.1333332856, 0.9500000477,
     false, {}, {}},
    // p >= 0.5: no line.  Spearman p: R 0.784108; Pearson p: R 0.804726.
    {"weak", {1, 2, 3, 4, 5, 6}, {3, 1, 4, 1, 5, 2},
     {0, 0}, {1, 6}, 29.5, 0.1571428571, 0.1449427589,
     false, 0, 1,
     0.13093073414159542, 0.2641352719, 1,
     false, 0, 0,
     false, {}, {}},
    // Tied ranks in exact reverse order: corrected rs is -1 (adding the tie
    // term for a negative relation gave -0.778), and r = -1: no test, no line.
    {"ties, reversed", {1, 2, 2, 3}, {3, 2, 2, 1},
     {1, 6}, {1, 6}, 18, -0.8, -1,
     false, 0, 1,
     -1, 0, 1,
     false, 0, 0,
     false, {}, {}},
    // A perfect line in float32 whose r rounds to 1.0000000000000002: taken
    // as 1, so no t, p or z is computed from 1 - r^2 < 0.  R: cor 1.
    {"r past 1", {0.1f, 0.2f, 0.3f, 0.4f}, {0.121f, 0.242f, 0.363f, 0.484f},
     {0, 0}, {0, 0}, 0, 1, 1,
     false, 0, 1,
     1, 0, 1,
     false, 0, 0,
     false, {}, {}},
    // The float32 values of 0.1..0.6 and 0.13..0.28 are not quite on a line:
    // r = 1 - 7.8e-16 as in R, t as R's 50729533 (our p: 8.75e-05 from the
    // approximation; R's 9.06e-31), limits +1.00 to +1.00.  The one-pass sums
    // gave r = 1.0000000000000009 and nan.
    {"nearly perfect", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, {0.13f, 0.16f, 0.19f, 0.22f, 0.25f, 0.28f},
     {0, 0}, {0, 0}, 0, 1, 1,
     false, 0, 1,
     0.99999999999999922, 50729532.83, 8.7518676e-05,
     true, 0.09999999464, 0.3000000036,
     true, {1.0f, 1.0f}, {1.0f, 1.0f}},
};

void expect_relative(double actual, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

TEST(CorrelationTest, AgainstReference) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const Correlation k = compute_correlation(c.x, c.y);
        EXPECT_EQ(k.n, static_cast<int>(c.x.size()));
        EXPECT_FALSE(k.constant());
        EXPECT_EQ(k.x_ties.runs, c.x_ties.runs);
        EXPECT_EQ(k.x_ties.sum, c.x_ties.sum);
        EXPECT_EQ(k.y_ties.runs, c.y_ties.runs);
        EXPECT_EQ(k.y_ties.sum, c.y_ties.sum);
        EXPECT_EQ(k.sum_d2, c.sum_d2);
        expect_relative(k.rs, c.rs, 1e-9, "rs");
        expect_relative(k.rs_corrected, c.rs_corrected, 1e-9, "rs corrected");
        EXPECT_EQ(k.spearman_test, c.spearman_test);
        expect_relative(k.spearman_t, c.spearman_t, 1e-7, "Spearman t");
        expect_relative(k.spearman_p, c.spearman_p, 1e-6, "Spearman p");
        expect_relative(k.r, c.r, 1e-12, "r");
        expect_relative(k.t, c.t, 1e-7, "t");
        expect_relative(k.p, c.p, 1e-6, "p");
        EXPECT_EQ(k.regression, c.regression);
        expect_relative(k.a, c.a, 1e-7, "a");
        expect_relative(k.b, c.b, 1e-7, "b");
        EXPECT_EQ(k.limits, c.limits);
        EXPECT_NEAR(k.limits_95.lower, c.limits_95.lower, 1e-6);
        EXPECT_NEAR(k.limits_95.upper, c.limits_95.upper, 1e-6);
        EXPECT_NEAR(k.limits_99.lower, c.limits_99.lower, 1e-6);
        EXPECT_NEAR(k.limits_99.upper, c.limits_99.upper, 1e-6);
        EXPECT_EQ(k.df(), k.n - 2);
    }
}

TEST(CorrelationTest, RangesOfTheValues) {
    // All X negative: the largest is -1, not a starting value near zero.
    const std::vector<float> x = {-5, -3, -4, -1, -2};
    const std::vector<float> y = {0.5f, 0.25f, 2, 1, 8};
    const Correlation k = compute_correlation(x, y);
    EXPECT_EQ(k.x_min, -5.0f);
    EXPECT_EQ(k.x_max, -1.0f);
    EXPECT_EQ(k.y_min, 0.25f);
    EXPECT_EQ(k.y_max, 8.0f);
}

// A variable with one value has no spread to correlate: only N, the ties,
// sum(D^2) and the ranges are figures.
TEST(CorrelationTest, AConstantVariableGivesNoCoefficient) {
    struct ConstantCase {
        std::vector<float> x;
        std::vector<float> y;
        bool x_constant;
        bool y_constant;
        double sum_d2;
    };
    const ConstantCase cases[] = {
        {{0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}, true, false, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, std::vector<float>(12, -7.5f), false, true, 143},
        {{2, 2}, {3, 3}, true, true, 0},
    };
    for (const ConstantCase& c : cases) {
        const Correlation k = compute_correlation(c.x, c.y);
        EXPECT_EQ(k.x_constant, c.x_constant);
        EXPECT_EQ(k.y_constant, c.y_constant);
        EXPECT_EQ(k.sum_d2, c.sum_d2);
        EXPECT_FALSE(k.spearman_test);
        EXPECT_EQ(k.spearman_p, 1.0f);
        EXPECT_FALSE(k.regression);
        EXPECT_FALSE(k.limits);
        EXPECT_TRUE(std::isfinite(k.rs_corrected) && std::isfinite(k.r) && std::isfinite(k.t));
    }
}

TEST(CorrelationTest, FewerThanTwoPairsGiveNothing) {
    const std::vector<float> one = {4};
    const Correlation k = compute_correlation(one, one);
    EXPECT_EQ(k.n, 1);
    EXPECT_FALSE(k.spearman_test || k.regression || k.limits);
    EXPECT_EQ(compute_correlation(std::vector<float>{}, std::vector<float>{}).n, 0);
}

// From eleven pairs on a perfect rank relation has no t (1 - rs^2 = 0),
// while the values' own r may still be tested.
TEST(CorrelationTest, APerfectRankRelationHasNoSpearmanTest) {
    std::vector<float> x;
    std::vector<float> y;
    for (int i = 1; i <= 12; ++i) {
        x.push_back(static_cast<float>(i));
        y.push_back(static_cast<float>(i * i));
    }
    const Correlation k = compute_correlation(x, y);
    EXPECT_EQ(k.rs_corrected, 1.0);
    EXPECT_FALSE(k.spearman_test);
    EXPECT_EQ(k.spearman_p, 1.0f);
    EXPECT_TRUE(k.regression);
    EXPECT_NEAR(k.r, 0.9734801238, 1e-9);  // R: cor(1:12, (1:12)^2)
}

TEST(CorrelationTest, ItemsEndAsRanksInTheirOrder) {
    std::vector<RankItem> x = {{0, 3}, {1, 1}, {2, 3}, {3, 2}};
    std::vector<RankItem> y = {{0, 10}, {1, 20}, {2, 30}, {3, 40}};
    compute_correlation(std::span<RankItem>(x), std::span<RankItem>(y));
    const float x_ranks[] = {3.5f, 1, 3.5f, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(x[i].key, i);
        EXPECT_EQ(x[i].value, x_ranks[i]);
        EXPECT_EQ(y[i].value, static_cast<float>(i + 1));
    }
}

}  // namespace
