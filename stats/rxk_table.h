// The r x k contingency table: Pearson's chi-square behind three rules on
// the expected frequencies, its partition into one-degree-of-freedom
// components, and for 2 x k tables a rank-sum test for a trend across the
// ordered columns.  Pure computations; the entry grid and the window are in
// stats/rxk_table_window.h.
#pragma once

#include <cstdint>
#include <vector>

constexpr int MAX_TABLE_DIM = 7;
// A cell that has not been entered yet.
constexpr int32_t CELL_NOT_ENTERED = -1;

// Counts addressed from 1: rows 1..r and columns 1..k hold the table, with
// 2 <= r <= k <= MAX_TABLE_DIM; row 0 and column 0 are not used.
struct ContingencyTable {
    int32_t count[MAX_TABLE_DIM + 1][MAX_TABLE_DIM + 1];
};

// Whether every cell of rows 1..r and columns 1..k has been entered.
bool table_complete(const ContingencyTable& table, int r, int k);

// The rule that stopped the chi-square, in the order they are tried.
enum class RxkRule { None, SmallTotal, ExpectedBelowOne, TooManyBelowFive };

// One component of the partition: rows i - 1 / i against columns j - 1 / j.
struct RxkComponent {
    int i;
    int j;
    double chi_square;
    float p;
    bool starred;  // p below 0.05 / (r - 1) / (k - 1)
};

struct RxkAnalysis {
    int64_t n = 0;
    RxkRule rule = RxkRule::None;
    double chi_square = 0;  // Yates-corrected for a 2 x 2 table
    int df = 0;
    float p = 1.0f;
    std::vector<RxkComponent> components;  // none for a 2 x 2 table or after a rule
};

RxkAnalysis analyse_rxk_table(const ContingencyTable& table, int r, int k);

struct TrendTest {
    bool shown = false;  // false: a row total of 0, N below 20, or one column only
    int64_t n1 = 0;      // the total of the ranked row (the smaller; row 1 on a tie)
    double rank_sum = 0;
    float t = 0;
    float p = 1.0f;
};

// Rows 1 and 2 of a 2 x k table.
TrendTest test_ranksum_trend(const ContingencyTable& table, int k);
