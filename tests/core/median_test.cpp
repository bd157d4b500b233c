#include "stats/median.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "stats/ln_factorial.h"

namespace {

constexpr double EMPTY = std::numeric_limits<double>::quiet_NaN();

// Positions by the rule itself: nearest index to m / D, both neighbours
// exactly half-way.
TEST(MedianPercentilesPosition, NearestIndexAndExactHalves) {
    const struct {
        int m;
        int divisor;
        PercentilePair pair;
    } cases[] = {
        {2, 2, {1, 1}},     {2, 4, {0, 1}},      // n = 3: the 25% position 0.5 is half-way, lo 0
        {100, 200, {0, 1}}, {100, 4, {25, 25}},  // n = 101
        {100, 40, {2, 3}},  {19, 2, {9, 10}},    // exact halves: both neighbours
        {19, 20, {1, 1}},   {6, 10, {1, 1}},     // 0.95 and 0.6 round to 1
        {749, 200, {4, 4}}, {749, 40, {19, 19}}, // 3.745 and 18.725
    };
    for (const auto& c : cases) {
        const PercentilePair got = percentile_pair(c.m, c.divisor);
        EXPECT_EQ(got.lo, c.pair.lo) << c.m << " / " << c.divisor;
        EXPECT_EQ(got.hi, c.pair.hi) << c.m << " / " << c.divisor;
    }
}

class MedianPercentilesSummary : public ::testing::Test {
protected:
    void SetUp() override { build_ln_factorial(); }
};

// 0..100 taken 37 at a time modulo 101, then floor(k / 3)^2 / 4: runs of
// three tied values, in no particular row order.
std::vector<float> hundred_and_one_values() {
    std::vector<float> values;
    for (int i = 0; i <= 100; ++i) {
        const int k = 37 * i % 101;
        values.push_back(static_cast<float>((k / 3) * (k / 3)) / 4);
    }
    return values;
}

struct SummaryCase {
    const char* name;
    std::vector<float> values;
    double percentiles[PERCENTILE_ROWS];  // min, 0.5 .. 99.5 %, max
    double limits[MEDIAN_LIMIT_LEVELS][2];  // 99, 95, 90, 80 %
    double mean, sd, se;
};

// References: R, the rule written out independently (sort; m = n - 1;
// lo = trunc(m/D + 0.5 - 1e-8), hi = trunc(m/D + 0.5 + 1e-8); the value
// (x[lo+1] + x[hi+1]) / 2, empty when lo = 0; mirrored m - lo, m - hi
// above the median); limits at the exact binomial rank
// j = sum(pbinom(0:n, n, 0.5) < alpha) - 1, x[j+1] and x[n-j]; mean(x),
// sd(x), sd(x) / sqrt(n).  No quantile type of R follows this rule: for
// the seven negative values quantile(x, c(.1, .25, .75, .9), type = 1)
// gives -8 -6.75 -1.25 -0.5, type = 3 gives -8 -6.75 -2 -1.25, type = 7
// gives -7.25 -5.375 -1.625 -0.95 (the rule: -6.75 -5.375 -1.625 -1.25).
const SummaryCase SUMMARY_CASES[] = {
    {"n = 3: only the ends and the median",
     {5, -1, 2},
     {-1, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, 2, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, 5},
     {{EMPTY, EMPTY}, {EMPTY, EMPTY}, {EMPTY, EMPTY}, {EMPTY, EMPTY}},
     2, 3, 1.732050808},
    {"negative values, no 99% limits at n = 7",
     {-3.5f, -1.25f, -8, -0.5f, -2, -6.75f, -4},
     {-8, EMPTY, EMPTY, EMPTY, -6.75, -5.375, -3.5, -1.625, -1.25, EMPTY, EMPTY, EMPTY, -0.5},
     {{EMPTY, EMPTY}, {-8, -0.5}, {-8, -0.5}, {-6.75, -1.25}},
     -3.714285714, 2.800403882, 1.058453178},
    {"twenty values with ties, an even median between two equal values",
     {12.5f, 7.25f, 9, 7.25f, 15.75f, 3.5f, 9, 11, 7.25f, 20.5f, 6, 9, 13.25f, 4.75f, 8.5f, 10, 9, 17, 5.5f, 11},
     {3.5, EMPTY, EMPTY, 4.75, 5.5, 7.25, 9, 11, 15.75, 17, EMPTY, EMPTY, 20.5},
     {{6, 13.25}, {7.25, 11}, {7.25, 11}, {7.25, 11}},
     9.85, 4.265374667, 0.9537667706},
    {"n = 101: the 0.5% position 0.5 is half-way and stays empty, 25% is x[25]",
     hundred_and_one_values(),
     {0, EMPTY, 0.125, 0.25, 2.25, 16, 64, 156.25, 225, 240.25, 256, EMPTY, 272.25},
     {{36, 110.25}, {42.25, 100}, {42.25, 90.25}, {49, 90.25}},
     90.34158416, 82.61727061, 8.220725681},
};

void expect_figure(const std::optional<double>& got, double expected, const char* what, int index) {
    if (std::isnan(expected)) {
        EXPECT_FALSE(got.has_value()) << what << " " << index;
    } else {
        ASSERT_TRUE(got.has_value()) << what << " " << index;
        EXPECT_DOUBLE_EQ(*got, expected) << what << " " << index;
    }
}

TEST_F(MedianPercentilesSummary, AgainstTheRuleAndTheExactBinomialRanks) {
    for (const SummaryCase& c : SUMMARY_CASES) {
        SCOPED_TRACE(c.name);
        const std::optional<MedianSummary> s = summarize_median(c.values);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->n, static_cast<int>(c.values.size()));
        EXPECT_NEAR(s->mean, c.mean, 1e-8);
        EXPECT_NEAR(s->standard_deviation, c.sd, 1e-8);
        EXPECT_NEAR(s->standard_error, c.se, 1e-8);
        for (int row = 0; row < PERCENTILE_ROWS; ++row)
            expect_figure(s->percentiles[row], c.percentiles[row], "row", row);
        EXPECT_EQ(s->median, c.percentiles[MEDIAN_ROW]);
        for (int level = 0; level < MEDIAN_LIMIT_LEVELS; ++level) {
            const std::optional<MedianLimits>& got = s->limits[level];
            const std::optional<double> lower = got ? std::optional<double>(got->lower) : std::nullopt;
            const std::optional<double> upper = got ? std::optional<double>(got->upper) : std::nullopt;
            expect_figure(lower, c.limits[level][0], "lower", level);
            expect_figure(upper, c.limits[level][1], "upper", level);
        }
        EXPECT_TRUE(std::is_sorted(s->sorted.begin(), s->sorted.end()));
        EXPECT_EQ(s->sorted.size(), c.values.size());
    }
}

// The one-pass variance printed a standard deviation of about 4.9e-08 for
// seven values of 3.3, and a nan for a hundred values of 0.1 (a negative
// variance).  Two passes give exactly 0.
TEST_F(MedianPercentilesSummary, EqualValuesHaveNoSpread) {
    for (const std::vector<float>& values : {std::vector<float>(7, 3.3f), std::vector<float>(100, 0.1f),
                                             std::vector<float>(750, -123456.7f)}) {
        const std::optional<MedianSummary> s = summarize_median(values);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->mean, values[0]);
        EXPECT_EQ(s->standard_deviation, 0.0);
        EXPECT_EQ(s->standard_error, 0.0);
        for (const std::optional<double>& p : s->percentiles)
            if (p) {
                EXPECT_EQ(*p, values[0]);
            }
        // Seven values have no 99% limits; every other level has both.
        for (const std::optional<MedianLimits>& l : s->limits) {
            if (!l) continue;
            EXPECT_EQ(l->lower, values[0]);
            EXPECT_EQ(l->upper, values[0]);
        }
        EXPECT_TRUE(s->limits[1].has_value());
    }
}

TEST_F(MedianPercentilesSummary, FewerThanThreeValuesGiveNoSummary) {
    EXPECT_FALSE(summarize_median({}).has_value());
    EXPECT_FALSE(summarize_median({4}).has_value());
    EXPECT_FALSE(summarize_median({4, 9}).has_value());
}

}  // namespace
