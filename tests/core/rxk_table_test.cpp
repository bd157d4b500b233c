// The r x k analysis on plain tables: the chi-square and its rules, the
// partition and the trend test.
#include "stats/rxk_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "stats/probability.h"

namespace {

// rows: r rows of k counts.
ContingencyTable table_of(const std::vector<std::vector<int>>& rows) {
    ContingencyTable table{};
    for (auto& row : table.count)
        for (int32_t& cell : row) cell = CELL_NOT_ENTERED;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) table.count[i + 1][j + 1] = rows[i][j];
    return table;
}

RxkAnalysis analyse(const std::vector<std::vector<int>>& rows) {
    return analyse_rxk_table(table_of(rows), static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
}

// References: R chisq.test(matrix(..., byrow = TRUE), correct = ...)$statistic.
TEST(RxkChiSquare, AgainstR) {
    struct Case {
        std::vector<std::vector<int>> rows;
        double chi_square;
        int df;
        double r_p;  // R's pchisq, beside this system's own tail approximation
    };
    const Case cases[] = {
        {{{10, 20, 30}, {25, 15, 12}}, 14.35897436, 2, 7.620585e-4},           // correct = FALSE
        {{{12, 5}, {7, 18}}, 5.789204469, 1, 0.01612488},                      // correct = TRUE
        {{{15, 8, 4}, {5, 12, 9}, {9, 10, 16}}, 12.25484775, 4, 0.01555343},  // correct = FALSE
        // Products past 32 bits: the expected frequencies stay right.
        {{{40000, 20000}, {20000, 40000}}, 13332.00003, 1, 0.0},
        // Yates' term clipped at 0 (a deviation of 0 gives no 0.25 / E).
        {{{10, 10}, {10, 10}}, 0.0, 1, 1.0},
    };
    for (const Case& c : cases) {
        const RxkAnalysis a = analyse(c.rows);
        EXPECT_EQ(a.rule, RxkRule::None);
        EXPECT_NEAR(a.chi_square, c.chi_square, 1e-4 * (1 + c.chi_square)) << c.chi_square;
        EXPECT_EQ(a.df, c.df);
        EXPECT_NEAR(a.p, c.r_p, 2e-3) << c.chi_square;
        EXPECT_EQ(a.p, static_cast<float>(compute_chi_square_p(static_cast<float>(a.chi_square), c.df)));
    }
}

TEST(RxkChiSquare, RulesStopTheTestInTheirOrder) {
    struct Case {
        std::vector<std::vector<int>> rows;
        RxkRule rule;
    };
    const Case cases[] = {
        {{{5, 5}, {5, 4}}, RxkRule::SmallTotal},                       // N = 19
        {{{5, 5}, {5, 5}}, RxkRule::None},                             // N = 20 passes; E = 5 is not small
        {{{5, 5}, {5, 6}}, RxkRule::TooManyBelowFive},                 // E 4.76: none may be small in 2 x 2
        {{{10, 0, 10}, {10, 0, 10}}, RxkRule::ExpectedBelowOne},       // a column of zeros
        {{{20, 20, 2}, {20, 20, 8}}, RxkRule::None},                   // one E below 5 of six cells
        {{{20, 20, 2}, {20, 2, 3}}, RxkRule::TooManyBelowFive},        // two
        {{{30, 30, 30}, {30, 30, 30}, {0, 1, 1}}, RxkRule::ExpectedBelowOne},
    };
    for (const Case& c : cases) {
        const RxkAnalysis a = analyse(c.rows);
        EXPECT_EQ(a.rule, c.rule) << c.rows[0][0] << " " << c.rows[1][1];
        if (c.rule != RxkRule::None) {
            EXPECT_TRUE(a.components.empty());
        }
    }
    EXPECT_EQ(analyse({{5, 5}, {5, 4}}).n, 19);
}

TEST(RxkPartition, ThreeByThreeComponentsInOrderAndSummingToTheChiSquare) {
    const RxkAnalysis a = analyse({{15, 8, 4}, {5, 12, 9}, {9, 10, 16}});
    ASSERT_EQ(a.components.size(), 4u);
    const int expected[4][2] = {{2, 2}, {3, 2}, {2, 3}, {3, 3}};
    double sum = 0;
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(a.components[n].i, expected[n][0]);
        EXPECT_EQ(a.components[n].j, expected[n][1]);
        sum += a.components[n].chi_square;
    }
    EXPECT_NEAR(sum, 12.25484775, 1e-6);  // R: chisq.test(correct = FALSE)
    EXPECT_TRUE(analyse({{12, 5}, {7, 18}}).components.empty());
}

// Whatever the table, the components add up to the uncorrected chi-square.
TEST(RxkPartition, ComponentsSumToTheUncorrectedChiSquareOfRandomTables) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> count(50, 400);
    for (int trial = 0; trial < 200; ++trial) {
        const int r = 2 + trial % 6;
        const int k = r + trial % (MAX_TABLE_DIM - r + 1);
        if (r == 2 && k == 2) continue;
        std::vector<std::vector<int>> rows(r, std::vector<int>(k));
        for (auto& row : rows)
            for (int& cell : row) cell = count(random);
        const RxkAnalysis a = analyse(rows);
        ASSERT_EQ(a.rule, RxkRule::None);
        ASSERT_EQ(a.components.size(), static_cast<std::size_t>((r - 1) * (k - 1)));
        double sum = 0;
        for (const RxkComponent& c : a.components) sum += c.chi_square;
        // The chi-square divides by float32 expected frequencies.
        EXPECT_NEAR(sum, a.chi_square, 1e-6 * a.chi_square) << r << " x " << k;
    }
}

TEST(RxkPartition, StarredBelowTheBonferroniLevel) {
    const RxkAnalysis a = analyse({{15, 8, 4}, {5, 12, 9}, {9, 10, 16}});
    for (const RxkComponent& c : a.components) EXPECT_EQ(c.starred, c.p < 0.05 / 4) << c.i << c.j;
}

// References: R wilcox.test(rep(1:k, row1), rep(1:k, row2), correct = FALSE,
// exact = FALSE): t = qnorm(p / 2, lower.tail = FALSE); the rank sum of the
// ranked row: its positions' entries of rank(c(a, b)), summed.
TEST(RanksumTrend, AgainstWilcoxonWithoutCorrection) {
    struct Case {
        std::vector<std::vector<int>> rows;
        int n1;
        double rank_sum;
        double t;
    };
    const Case cases[] = {
        // Equal totals: row 1 is ranked.  Even column totals: the mid-rank
        // is a real half.
        {{{2, 5, 8, 12}, {12, 8, 5, 2}}, 27, 962.0, 3.921746362},
        // Row 2 is the smaller; ties and (N + 1) n1 far past 32 bits.
        {{{3000, 2500, 2000, 1500}, {1400, 1600, 1800, 2000}}, 6800, 60223400.0, 23.66539251},
    };
    for (const Case& c : cases) {
        const TrendTest t = test_ranksum_trend(table_of(c.rows), static_cast<int>(c.rows[0].size()));
        ASSERT_TRUE(t.shown);
        EXPECT_EQ(t.n1, c.n1);
        EXPECT_DOUBLE_EQ(t.rank_sum, c.rank_sum);
        EXPECT_NEAR(t.t, c.t, 1e-5 * c.t);
    }
}

TEST(RanksumTrend, SilentWithoutTwoRowsOfDataOrSpread) {
    const std::vector<std::vector<std::vector<int>>> silent = {
        {{0, 0, 0}, {10, 10, 10}},  // a row total of 0
        {{3, 3, 3}, {3, 3, 3}},     // N = 18
        {{0, 15, 0}, {0, 15, 0}},   // all counts in one column
    };
    for (const auto& rows : silent) EXPECT_FALSE(test_ranksum_trend(table_of(rows), 3).shown);
}

}  // namespace
