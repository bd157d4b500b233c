#include "stats/probability.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "stats/ln_factorial.h"

namespace {

// The probabilities are printed to five decimals: a value must round to the
// worked figure.
constexpr double PRINTED = 0.5e-5;

struct TailCase {
    float value;
    int df;
    double p;
};

TEST(ProbabilityTest, ChiSquareWorkedValues) {
    const TailCase cases[] = {
        {3.84f, 1, 0.05004},  {6.63f, 1, 0.01003},   {5.99f, 2, 0.05004},
        {7.81f, 3, 0.05011},  {18.31f, 10, 0.04995}, {43.77f, 30, 0.05003},
        {1.0f, 1, 0.31731},   {0.999f, 5, 1.0},      {0.9999f, 1, 1.0},
        {250.5f, 1, 0.0},
    };
    for (const TailCase& c : cases) {
        EXPECT_NEAR(compute_chi_square_p(c.value, c.df), c.p, PRINTED) << c.value << " df " << c.df;
    }
}

TEST(ProbabilityTest, ChiSquareAtTheUpperCutIsComputedAndTiny) {
    const double p = compute_chi_square_p(250.0f, 1);
    EXPECT_GE(p, 0.0);
    EXPECT_LT(p, 1e-12);
}

TEST(ProbabilityTest, TWorkedValues) {
    const TailCase cases[] = {
        {2.228f, 10, 0.04807},  {2.0f, 30, 0.05184},    {-2.0f, 30, 0.05184},
        {3.182f, 3, 0.05108},   {4.303f, 2, 0.05492},   {12.706f, 1, 0.08011},
        {1.96f, 2000, 0.04716}, {2.576f, 2000, 0.00983}, {1.0f, 10, 1.0},
        {-1.0f, 10, 1.0},
    };
    for (const TailCase& c : cases) {
        EXPECT_NEAR(compute_t_two_tailed_p(c.value, c.df), c.p, PRINTED) << c.value << " df " << c.df;
    }
}

// The callers print p with five (or four) decimals after a float32 store; the
// arithmetic between the stores runs in double, and where it did not, these
// printed figures came out one off in the last digit.  Reference: the steps
// evaluated in Python doubles with struct-packed float32 roundings.
TEST(ProbabilityTest, TPrintedAsTheCallersPrintIt) {
    const struct {
        float t;
        int df;
        const char* printed;
    } cases[] = {{3.645f, 3, "0.03691"}, {1.6125f, 4, "0.18142"}, {2.17f, 1, "0.28321"}, {1.72f, 3, "0.18393"},
                 // df 3 takes the small-df correction (0.05942 without it), df 4 not.
                 {3.0f, 3, "0.05863"}, {3.0f, 4, "0.04028"}};
    for (const auto& c : cases) {
        char text[16];
        std::snprintf(text, sizeof text, "%07.5f", static_cast<float>(compute_t_two_tailed_p(c.t, c.df)));
        EXPECT_STREQ(text, c.printed) << c.t << " df " << c.df;
    }
}

TEST(ProbabilityTest, TJustAboveTheCut) {
    EXPECT_NEAR(compute_t_two_tailed_p(1.0001f, 10), 0.34, 0.01);
}

TEST(ProbabilityTest, TWithoutDegreesOfFreedomGivesOne) {
    EXPECT_EQ(compute_t_two_tailed_p(5.0f, 0), 1.0);
}

// Degrees of freedom beyond 16 bits neither wrap nor overflow the leading
// factor.  References: R 2*pnorm(-1.96) = 0.04999579; pchisq(200, 300,
// lower.tail=FALSE) = 0.9999981; pchisq(249, 240, lower.tail=FALSE) =
// 0.3313793.
TEST(ProbabilityTest, LargeDegreesOfFreedom) {
    EXPECT_NEAR(compute_t_two_tailed_p(1.96f, 40000), 0.0500, 0.003);
    EXPECT_NEAR(compute_chi_square_p(200.0f, 300), 0.9999981, 1e-6);
    EXPECT_NEAR(compute_chi_square_p(249.0f, 240), 0.3313793, 1e-6);
    const double far = compute_chi_square_p(249.0f, 40000);
    EXPECT_NEAR(far, 1.0, 1e-9);
}

// The chi-square tail the plain way, one division per series term, kept as
// the reference for every bit of the computed p.
double plain_chi_square_p(float x, int df) {
    if (x < 1.0f) return 1.0;
    if (x > 250.0f) return 0.0;
    const double xd = x;
    const int m = (df + 1) / 2;
    double power = std::pow(xd, static_cast<double>(m));
    double den = 1.0;
    double ln_den = 0.0;
    for (int factor = df; factor >= 2; factor -= 2) {
        den *= factor;
        ln_den += std::log(static_cast<double>(factor));
    }
    const double g = std::isfinite(power) && std::isfinite(den) ? power * std::exp(-xd / 2) / den
                                                                : std::exp(m * std::log(xd) - xd / 2 - ln_den);
    const double h = (df % 2 != 0) ? std::sqrt(2 / (xd * 3.141592653589793)) : 1.0;
    double term = 1.0;
    double sum = 1.0;
    int k = df;
    do {
        k += 2;
        term *= xd / k;
        sum += term;
    } while (term > 1e-9);
    const double r = 1 - h * g * sum;
    return r < 0 ? 0.0 : r;
}

// Every bit of p against the reference from below the lower cut to above
// the upper, at the degrees of freedom of 2 x 2 to 7 x 7 tables and far
// beyond, where the series runs from a few terms to hundreds.
TEST(ProbabilityTest, ChiSquareSameBitsAsThePlainSeries) {
    const int dfs[] = {1, 2, 3, 4, 5, 6, 8, 9, 12, 15, 16, 20, 24, 25, 30, 36, 100, 240, 300};
    for (int df : dfs)
        for (float x = 0.99f; x <= 251.0f; x = std::nextafter(x * 1.0007f, 300.0f)) {
            const double got = compute_chi_square_p(x, df);
            const double expected = plain_chi_square_p(x, df);
            ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << "x " << x << " df " << df;
        }
}

class MedianRankTest : public ::testing::Test {
protected:
    void SetUp() override { build_ln_factorial(); }
};

TEST_F(MedianRankTest, WorkedValues) {
    struct Case {
        int n;
        int ranks[4];  // alpha 0.005, 0.025, 0.05, 0.10
    };
    const Case cases[] = {
        {0, {-1, -1, -1, -1}},       {1, {-1, -1, -1, -1}},      {6, {-1, 0, 0, 0}},
        {20, {3, 5, 5, 6}},          {100, {36, 39, 41, 43}},    {1000, {458, 468, 473, 479}},
        {1001, {-1, -1, -1, -1}},
    };
    const float alphas[4] = {0.005f, 0.025f, 0.05f, 0.10f};
    for (const Case& c : cases) {
        int together[4];
        find_median_ranks(c.n, alphas, 4, together);
        for (int a = 0; a < 4; ++a) {
            EXPECT_EQ(find_median_rank(c.n, alphas[a]), c.ranks[a]) << "n " << c.n << " alpha " << alphas[a];
            EXPECT_EQ(together[a], c.ranks[a]) << "n " << c.n << " alpha " << alphas[a] << ", levels together";
        }
    }
}

// The walk for several levels stops where each level's own walk would,
// over every n the table holds.
TEST_F(MedianRankTest, LevelsTogetherAsEachAlone) {
    const float alphas[4] = {0.005f, 0.025f, 0.05f, 0.10f};
    for (int n = 0; n <= LN_FACTORIAL_MAX; ++n) {
        int together[4];
        find_median_ranks(n, alphas, 4, together);
        for (int a = 0; a < 4; ++a)
            ASSERT_EQ(together[a], find_median_rank(n, alphas[a])) << "n " << n << " alpha " << alphas[a];
    }
}

}  // namespace
