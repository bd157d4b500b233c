#include "stats/one_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Rows of equal length, flattened row after row.
struct Table {
    std::vector<float> values;
    int n = 0;
    int k = 0;
};

Table table_of(const std::vector<std::vector<float>>& rows) {
    Table t;
    t.n = static_cast<int>(rows.size());
    t.k = t.n == 0 ? 0 : static_cast<int>(rows[0].size());
    for (const auto& row : rows) t.values.insert(t.values.end(), row.begin(), row.end());
    return t;
}

OneSampleTest run(const Table& t) { return compute_one_sample_test(t.values.data(), t.n, t.k); }

// Two columns: second, and second + d.
Table pairs_of(const std::vector<float>& d, const std::vector<float>& second) {
    std::vector<std::vector<float>> rows;
    for (std::size_t i = 0; i < d.size(); ++i) rows.push_back({second[i] + d[i], second[i]});
    return table_of(rows);
}

// R: crit(n, a) = the largest t with 2 * psignrank(t, n) <= a, -1 when none,
// for n = 6..50 and a = 0.10, 0.05, 0.01.
TEST(WilcoxonCriticalTable, EqualsTheExactCriticalValues) {
    const int exact[45][3] = {
        {2, 0, -1},      {3, 2, -1},      {5, 3, 0},       {8, 5, 1},       {10, 8, 3},      {13, 10, 5},
        {17, 13, 7},     {21, 17, 9},     {25, 21, 12},    {30, 25, 15},    {35, 29, 19},    {41, 34, 23},
        {47, 40, 27},    {53, 46, 32},    {60, 52, 37},    {67, 58, 42},    {75, 65, 48},    {83, 73, 54},
        {91, 81, 61},    {100, 89, 68},   {110, 98, 75},   {119, 107, 83},  {130, 116, 91},  {140, 126, 100},
        {151, 137, 109}, {163, 147, 118}, {175, 159, 128}, {187, 170, 138}, {200, 182, 148}, {213, 195, 159},
        {227, 208, 171}, {241, 221, 182}, {256, 235, 194}, {271, 249, 207}, {286, 264, 220}, {302, 279, 233},
        {319, 294, 247}, {336, 310, 261}, {353, 327, 276}, {371, 343, 291}, {389, 361, 307}, {407, 378, 322},
        {426, 396, 339}, {446, 415, 355}, {466, 434, 373},
    };
    for (int16_t n = 6; n <= 50; ++n)
        for (int16_t level = 0; level < 3; ++level)
            EXPECT_EQ(lookup_wilcoxon_critical(n, level), exact[n - 6][level]) << "n " << n << " level " << level;
    for (int16_t n : {0, 5, 51, 255}) EXPECT_EQ(lookup_wilcoxon_critical(n, 0), -1) << n;
}

TEST(FriedmanRowRanks, TiesShareTheirAverageRank) {
    const float row[] = {4, 1, 4, 4, 2};
    float rank_sums[5] = {};
    EXPECT_EQ(add_row_ranks(row, 5, rank_sums), 24.0);  // one run of 3: 27 - 3
    const float expected[] = {4, 1, 4, 4, 2};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(rank_sums[j], expected[j]) << j;
}

// References: R friedman.test(m) for (X2R)t and its p; X2R = (X2R)t * (1 -
// T / (N (k^3 - k))); W = (X2R)t / (N (k - 1)); rank sums
// colSums(t(apply(m, 1, rank))); the pairs |Rj - Rl| against
// sqrt(N k (k + 1) / 6) * qnorm(1 - 0.05 / (k (k - 1))).
struct FriedmanCase {
    const char* name;
    std::vector<std::vector<float>> rows;
    float rank_sums[3];
    double x2r;
    double x2rt;
    double w;
    double p;
    Pairs pairs;
};

const FriedmanCase FRIEDMAN_CASES[] = {
    // Ten blocks with ties inside three of them: significant (R p 0.000624613;
    // with df 2 the system's chi-square tail is the exact one), one pair
    // beyond the critical 10.706.
    {"ties inside rows",
     {{1, 3, 5}, {2, 2, 6}, {1, 4, 4}, {3, 5, 7}, {2, 6, 8}, {4, 4, 9}, {1, 2, 3}, {5, 3, 8}, {2, 7, 6}, {3, 5, 9}},
     {12, 19.5f, 28.5f},
     13.65,
     14.75675676,
     0.7378378378,
     0.000624613,
     {{0, 2}}},
    // A fully tied row among six: (X2R)t 0.947 is below the tail's cut at 1,
    // so p is 1 (R: 0.6227039); no pairs are compared.
    {"a fully tied row",
     {{5, 5, 5}, {1, 2, 3}, {3, 1, 2}, {2, 2, 1}, {4, 6, 5}, {7, 9, 8}},
     {10.5f, 13.5f, 12},
     0.75,
     0.9473684211,
     0.07894736842,
     1.0,
     {}},
};

TEST(FriedmanTest, AgainstReference) {
    for (const FriedmanCase& c : FRIEDMAN_CASES) {
        SCOPED_TRACE(c.name);
        const OneSampleTest test = run(table_of(c.rows));
        ASSERT_TRUE(test.friedman.has_value());
        EXPECT_FALSE(test.signed_rank.has_value());
        for (int j = 0; j < 3; ++j) EXPECT_EQ(test.rank_sums[j], c.rank_sums[j]) << j;
        const FriedmanTest& f = *test.friedman;
        EXPECT_NEAR(f.x2r, c.x2r, 1e-5);
        EXPECT_NEAR(f.x2rt, c.x2rt, 1e-5);
        EXPECT_NEAR(f.w, c.w, 1e-6);
        EXPECT_EQ(f.df, 2);
        EXPECT_NEAR(f.p, c.p, 1e-7);
        EXPECT_EQ(test.p, f.p);
        EXPECT_EQ(f.pairs_compared, c.p < 0.05);
        EXPECT_EQ(f.differing_pairs, c.pairs);
    }
}

TEST(FriedmanTest, ColumnMediansOverTheMatchedRows) {
    const OneSampleTest test = run(table_of(FRIEDMAN_CASES[0].rows));
    const std::vector<float> expected = {2, 4, 6.5f};  // R: apply(m, 2, median)
    EXPECT_EQ(test.medians, expected);
}

// Every row tied throughout: (X2R)t and W would be 0 / 0 (R's friedman.test
// gives NaN); as for all-tied data in the n-sample test they are 0, p 1.
TEST(FriedmanTest, EveryRowTiedGivesZeroStatisticsAndNoEvidence) {
    const OneSampleTest test = run(table_of({{2, 2, 2}, {5, 5, 5}, {1, 1, 1}, {7, 7, 7}}));
    ASSERT_TRUE(test.friedman.has_value());
    EXPECT_EQ(test.friedman->x2r, 0.0f);
    EXPECT_EQ(test.friedman->x2rt, 0.0f);
    EXPECT_EQ(test.friedman->w, 0.0f);
    EXPECT_EQ(test.friedman->p, 1.0f);
    EXPECT_FALSE(test.friedman->pairs_compared);
    EXPECT_EQ(test.rank_sums, (std::vector<float>{8, 8, 8}));
}

// 750 rows ranking 11 columns alike: 3 N^2 k (k + 1)^2 = 2.67e9 overflows
// 32 bits.  Perfect concordance: X2R = N (k - 1) = 7500, W = 1.
TEST(FriedmanTest, LargeProductsStayExact) {
    std::vector<std::vector<float>> rows(750);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int j = 0; j < 11; ++j) rows[r].push_back(static_cast<float>(j * 3 + r % 2));
    const OneSampleTest test = run(table_of(rows));
    ASSERT_TRUE(test.friedman.has_value());
    EXPECT_NEAR(test.friedman->x2r, 7500.0, 0.01);
    EXPECT_NEAR(test.friedman->x2rt, 7500.0, 0.01);
    EXPECT_NEAR(test.friedman->w, 1.0, 1e-6);
    EXPECT_EQ(test.friedman->p, 0.0f);
    EXPECT_EQ(test.friedman->differing_pairs.size(), 55u);  // 750 apart at least, beyond 426
}

// 500 rows ranking 10 columns up and down in turn: every rank sum is 2750,
// so X2R is 0; the single-precision sum S of the squared rank sums
// (2750^2 is not a float32) left it at -0.0017, printed "-0.002".
TEST(FriedmanTest, EqualRankSumsGiveZeroNotANegativeStatistic) {
    std::vector<std::vector<float>> rows(500);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int j = 0; j < 10; ++j) rows[r].push_back(static_cast<float>(r % 2 == 0 ? j : 9 - j));
    const OneSampleTest test = run(table_of(rows));
    ASSERT_TRUE(test.friedman.has_value());
    EXPECT_EQ(test.rank_sums, std::vector<float>(10, 2750.0f));
    EXPECT_EQ(test.friedman->x2r, 0.0f);
    EXPECT_FALSE(std::signbit(test.friedman->x2r));
    EXPECT_EQ(test.friedman->x2rt, 0.0f);
    EXPECT_EQ(test.friedman->w, 0.0f);
    EXPECT_EQ(test.friedman->p, 1.0f);
}

TEST(FriedmanTest, NoPairsBeyondTwelveColumns) {
    std::vector<std::vector<float>> rows(20);
    for (auto& row : rows)
        for (int j = 0; j < 13; ++j) row.push_back(static_cast<float>(j));
    const OneSampleTest test = run(table_of(rows));
    ASSERT_TRUE(test.friedman.has_value());
    EXPECT_LT(test.friedman->p, 0.05f);
    EXPECT_FALSE(test.friedman->pairs_compared);
    EXPECT_TRUE(test.friedman->differing_pairs.empty());
}

// Fewer than three rows, or fewer than two columns: no test, p 1.
TEST(OneSampleTest, TooFewRowsOrColumnsRunNoTest) {
    const OneSampleTest two_rows = run(table_of({{1, 2, 3}, {3, 2, 1}}));
    EXPECT_EQ(two_rows.n, 2);
    EXPECT_TRUE(two_rows.rank_sums.empty());
    EXPECT_FALSE(two_rows.friedman.has_value());
    EXPECT_EQ(two_rows.p, 1.0f);
    const OneSampleTest one_column = run(table_of({{4}, {1}, {3}, {2}}));
    EXPECT_EQ(one_column.rank_sums, (std::vector<float>{4}));
    EXPECT_EQ(one_column.medians, (std::vector<float>{2.5f}));
    EXPECT_FALSE(one_column.friedman.has_value());
    EXPECT_FALSE(one_column.signed_rank.has_value());
    EXPECT_EQ(one_column.p, 1.0f);
}

// ---- Wilcoxon --------------------------------------------------------------

// 12 untied differences.  R: wilcox.test(x, y, paired = TRUE, exact = TRUE,
// conf.int = TRUE, conf.level = 0.90 / 0.95 / 0.99): V 71, p 0.009277,
// estimate 2.8125, limits (1.25, 4.5), (0.875, 4.875), (0.25, 5.5).
const std::vector<float> UNTIED_D = {-0.25f, -0.5f, 1.25f, -1.5f, 2, 2.75f, 3, 3.5f, 4.25f, 5.5f, 6.25f, 7.75f};
const std::vector<float> UNTIED_SECOND = {10, 12, 9, 11, 14, 8, 13, 10, 12, 15, 9, 11};
// Two zeros and tied |d|.  R: wilcox.test(..., exact = FALSE, correct =
// FALSE)$statistic 48 (p 0.0357; with its corrections 0.0404).  The table
// at n' = 10 (10, 8, 3) puts Tw = 7 at "p < 0.05".
const std::vector<float> TIED_D = {0, 0, 1, 1, -1, 2, 2, 3, 4, -2, 5, 6};
const std::vector<float> TIED_SECOND = {20, 21, 22, 20, 23, 24, 20, 21, 22, 25, 20, 21};
// 64 differences, 62 of them non-zero: d = ((i * 7) %% 23) - 9, i = 1..64.
std::vector<float> many_differences() {
    std::vector<float> d;
    for (int i = 1; i <= 64; ++i) d.push_back(static_cast<float>((i * 7) % 23 - 9));
    return d;
}
std::vector<float> many_seconds() {
    std::vector<float> y;
    for (int i = 1; i <= 64; ++i) y.push_back(static_cast<float>(30 + i % 5));
    return y;
}

const std::vector<float> ZEROS_12(12, 0.0f);

struct SignedRankCase {
    const char* name;
    Table table;
    float r_plus;
    float r_minus;
    int nonzero;
    SignedRankLevel level;
    float p;
};

TEST(SignedRankTest, ByTheCriticalTable) {
    const SignedRankCase cases[] = {
        {"untied, p < 0.01", pairs_of(UNTIED_D, UNTIED_SECOND), 71, 7, 12, SignedRankLevel::Below01, 0.01f},
        {"zeros and ties, p < 0.05", pairs_of(TIED_D, TIED_SECOND), 48, 7, 10, SignedRankLevel::Below05, 0.05f},
        // n' = 12, entries 17, 13, 7: Tw at an entry counts at that level.
        {"Tw 17", pairs_of({1, 2, 3, 4, 5, 6, 7, -8, -9, 10, 11, 12}, ZEROS_12), 61, 17, 12,
         SignedRankLevel::Below10, 0.10f},
        {"Tw 18", pairs_of({1, 2, 3, 4, 5, 6, 7, -8, 9, -10, 11, 12}, ZEROS_12), 60, 18, 12,
         SignedRankLevel::NotBelow10, 1.0f},
        {"Tw 13", pairs_of({1, 2, 3, 4, 5, -6, -7, 8, 9, 10, 11, 12}, ZEROS_12), 65, 13, 12,
         SignedRankLevel::Below05, 0.05f},
        {"Tw 14", pairs_of({1, 2, 3, 4, 5, -6, 7, -8, 9, 10, 11, 12}, ZEROS_12), 64, 14, 12,
         SignedRankLevel::Below10, 0.10f},
        // n' = 6: Tw = 0 reaches 0.05 but never 0.01; n' = 5 reaches nothing.
        {"six differences", pairs_of({1, 2, 3, 4, 5, 6}, std::vector<float>(6, 0)), 21, 0, 6,
         SignedRankLevel::Below05, 0.05f},
        {"five differences", pairs_of({1, 2, 3, 4, 5}, std::vector<float>(5, 0)), 15, 0, 5,
         SignedRankLevel::NotBelow10, 1.0f},
        {"every difference zero", pairs_of({0, 0, 0}, {1, 2, 3}), 0, 0, 0, SignedRankLevel::NotBelow10, 1.0f},
    };
    for (const SignedRankCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OneSampleTest test = run(c.table);
        ASSERT_TRUE(test.signed_rank.has_value());
        const SignedRankTest& s = *test.signed_rank;
        EXPECT_EQ(s.r_plus, c.r_plus);
        EXPECT_EQ(s.r_minus, c.r_minus);
        EXPECT_EQ(s.nonzero, c.nonzero);
        EXPECT_EQ(s.tw, std::min(c.r_plus, c.r_minus));
        EXPECT_FALSE(s.normal_form);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(s.p, c.p);
        EXPECT_EQ(test.p, c.p);
        // The bell for "p < 0.05" too: compared in single precision.
        EXPECT_EQ(s.rings, c.p <= 0.05f);
    }
}

// 62 non-zero differences: the normal form without tie or continuity
// correction, read as t with 61 df.  Reference, R: n' 62, R+ 1315.5,
// R- 637.5, z = (n'(n'+1)/4 - Tw) / sqrt(n'(n'+1)(2n'+1)/24) = 2.376753779;
// p is the system's t tail at 61 df, evaluated in R with its float32
// stores: 0.0194772 (R 2 * pt(-z, 61): 0.02062; wilcox.test with its
// corrections: 0.01753).
TEST(SignedRankTest, NormalFormAboveFiftyDifferences) {
    const OneSampleTest test = run(pairs_of(many_differences(), many_seconds()));
    ASSERT_TRUE(test.signed_rank.has_value());
    const SignedRankTest& s = *test.signed_rank;
    EXPECT_EQ(s.nonzero, 62);
    EXPECT_EQ(s.r_plus, 1315.5f);
    EXPECT_EQ(s.r_minus, 637.5f);
    EXPECT_TRUE(s.normal_form);
    EXPECT_NEAR(s.z, 2.376753779, 1e-6);
    EXPECT_EQ(s.df, 61);
    EXPECT_NEAR(s.p, 0.0194772, 1e-6);
    EXPECT_TRUE(s.rings);
}

// ---- median of the Walsh averages --------------------------------------------

struct WalshCase {
    const char* name;
    std::vector<float> d;
    double median;
    double limits[3][2];
};

TEST(WalshEstimateTest, MedianAndLimitsAgainstReference) {
    const WalshCase cases[] = {
        // R: wilcox.test(..., exact = TRUE, conf.int = TRUE) as above.
        {"untied", UNTIED_D, 2.8125, {{1.25, 4.5}, {0.875, 4.875}, {0.25, 5.5}}},
        // Zeros included, K from the table at N = 12 (17, 13, 7).  R: the
        // sorted Walsh averages w at w[K + 1], w[M - K] (1-based).
        {"zeros and ties", TIED_D, 1.5, {{0.5, 3}, {0, 3.5}, {-0.5, 4}}},
        // N = 64: K = trunc((M - 1) / 2 - s z), s = sqrt(N (N + 1) (2N + 1) / 24),
        // 793, 746, 654.  R: w[K + 1], w[M - K]; wilcox.test(d, conf.int =
        // TRUE) by its normal approximation: (0.50004, 3.50002), (0.49998,
        // 4.00005), (-0.000007, 4.50003), estimate 2.00003.
        {"sixty-four", many_differences(), 2.0, {{0.5, 3.5}, {0.5, 4}, {0, 4.5}}},
    };
    for (const WalshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.d.size());
        std::vector<float> averages(static_cast<std::size_t>(walsh_average_count(n)));
        const WalshEstimate e = compute_walsh_estimate(c.d.data(), n, averages.data());
        EXPECT_TRUE(std::is_sorted(averages.begin(), averages.end()));
        EXPECT_NEAR(e.median, c.median, 1e-6);
        for (int level = 0; level < 3; ++level) {
            ASSERT_TRUE(e.limits[level].has_value()) << level;
            EXPECT_NEAR(e.limits[level]->first, c.limits[level][0], 1e-6) << level;
            EXPECT_NEAR(e.limits[level]->second, c.limits[level][1], 1e-6) << level;
        }
    }
}

TEST(WalshEstimateTest, LimitIndexes) {
    EXPECT_EQ(walsh_limit_index(12, 0), 17);
    EXPECT_EQ(walsh_limit_index(64, 0), 793);
    EXPECT_EQ(walsh_limit_index(64, 1), 746);
    EXPECT_EQ(walsh_limit_index(64, 2), 654);
    // Six differences have no 99% limits.
    EXPECT_LT(walsh_limit_index(6, 2), 0);
    std::vector<float> averages(21);
    const float d[] = {1, 2, 3, 4, 5, 6};
    const WalshEstimate e = compute_walsh_estimate(d, 6, averages.data());
    EXPECT_TRUE(e.limits[0].has_value());
    EXPECT_FALSE(e.limits[2].has_value());
}

TEST(WalshEstimateTest, OfferedOnlyWithinItsGates) {
    EXPECT_TRUE(walsh_median_offered(12, 0.05f));
    EXPECT_FALSE(walsh_median_offered(12, 0.10f));  // "p < 0.10" does not go on
    EXPECT_FALSE(walsh_median_offered(12, 1.0f));
    EXPECT_TRUE(walsh_median_offered(255, 0.01f));
    EXPECT_FALSE(walsh_median_offered(256, 0.01f));
    EXPECT_EQ(walsh_average_count(255), 32640);
}

// Cells holding -0 give differences of -0: no average, limit or median is
// a negative zero (it would print as "-0").
TEST(WalshEstimateTest, NegativeZeroDifferencesAverageToZero) {
    const float d[] = {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 3};
    std::vector<float> averages(36);
    const WalshEstimate e = compute_walsh_estimate(d, 8, averages.data());
    for (float w : averages) EXPECT_FALSE(std::signbit(w)) << w;
    EXPECT_FALSE(std::signbit(e.median));
    const OneSampleTest test = run(table_of({{-0.0f, 1}, {-0.0f, 2}, {-0.0f, 3}}));
    EXPECT_FALSE(std::signbit(test.medians[0]));
}

TEST(WalshEstimateTest, DifferencesKeepTheirZeros) {
    const Table t = pairs_of(TIED_D, TIED_SECOND);
    EXPECT_EQ(paired_differences(t.values.data(), t.n), TIED_D);
}

}  // namespace
