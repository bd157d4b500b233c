/*
 * Turns a table of counts into a Pearson chi-square with its p-value, splits it into components of
 * one degree of freedom, and tests a two-row table for a trend over its columns. analyse_rxk_table
 * takes the margins first, lets sum_chi_square stop the analysis on low expected counts, and only
 * then calls partition, whose divisions rely on margins above 0. Both analyses read cells as plain
 * counts, so table_complete must hold beforehand: a cell not yet entered is -1 and would be
 * summed. The trend test takes its own totals and applies its own limits.
 */
#include "stats/rxk_table.h"

#include <algorithm>
#include <cmath>

#include "stats/probability.h"

namespace {

// Totals as doubles: their products reach far past 32 bits.  Summed as
// integers: at most 49 counts of 32 bits, exact in either, so the doubles
// are the ones a sum in double gives, without its wait on each addition.
struct Margins {
    double row[MAX_TABLE_DIM + 1] = {};
    double column[MAX_TABLE_DIM + 1] = {};
    double n = 0;
};

Margins margins_of(const ContingencyTable& table, int r, int k) {
    int64_t row[MAX_TABLE_DIM + 1] = {};
    int64_t column[MAX_TABLE_DIM + 1] = {};
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= k; ++j) {
            row[i] += table.count[i][j];
            column[j] += table.count[i][j];
        }
    Margins m;
    int64_t n = 0;
    for (int i = 1; i <= r; ++i) {
        m.row[i] = static_cast<double>(row[i]);
        n += row[i];
    }
    for (int j = 1; j <= k; ++j) m.column[j] = static_cast<double>(column[j]);
    m.n = static_cast<double>(n);
    return m;
}

// The chi-square over the cells, column by column; the rule that stops it.
RxkRule sum_chi_square(const ContingencyTable& table, int r, int k, const Margins& m, double& chi_square) {
    const bool yates = r == 2 && k == 2;
    int small = 0;
    for (int j = 1; j <= k; ++j)
        for (int i = 1; i <= r; ++i) {
            const float expected = static_cast<float>(m.row[i] * m.column[j] / m.n);
            // An empty row or column has an expected count of 0 and stops here, so the division by
            // expected below never meets 0.
            if (expected < 1.0f) return RxkRule::ExpectedBelowOne;
            double deviation = std::fabs(table.count[i][j] - static_cast<double>(expected));
            // The continuity correction never turns a deviation below 0.5
            // into a positive term.
            if (yates) deviation = std::max(0.0, deviation - 0.5);
            chi_square += deviation * deviation / expected;
            if (expected < 5.0f) ++small;
        }
    // The integer division rounds the allowance down: a 2 x 3 table allows 6 / 5 = 1 cell below 5
    // and fails at the second, a 2 x 2 table allows none.
    return small > r * k / 5 ? RxkRule::TooManyBelowFive : RxkRule::None;
}

// An integer sum, exact as the margins are.
double sum_block(const ContingencyTable& table, int rows_from, int rows_to, int columns_from, int columns_to) {
    int64_t sum = 0;
    for (int l = rows_from; l <= rows_to; ++l)
        for (int m = columns_from; m <= columns_to; ++m) sum += table.count[l][m];
    return static_cast<double>(sum);
}

// Chi-square of a pooled fourfold table, the rows above i against row i and the columns left of j
// against column j, scaled by the N of the full table. With i = j = 2 and rows 10 5 and 5 10, the
// four totals are 15, the numerator is 15 * 75 + 15 * 75 = 2250 and the result 3.33.
double component_at(const ContingencyTable& table, const Margins& m, int i, int j) {
    const double a = sum_block(table, 1, i - 1, 1, j - 1);
    const double b = sum_block(table, 1, i - 1, j, j);
    const double d_left = sum_block(table, i, i, 1, j - 1);
    const double d = table.count[i][j];
    double sr = 0;
    for (int l = 1; l < i; ++l) sr += m.row[l];
    double sc = 0;
    for (int l = 1; l < j; ++l) sc += m.column[l];
    const double ri = m.row[i];
    const double cj = m.column[j];
    const double numerator = cj * (ri * a - sr * d_left) - sc * (ri * b - sr * d);
    return m.n * numerator * numerator / (cj * ri * sc * (cj + sc) * sr * (ri + sr));
}

void partition(const ContingencyTable& table, int r, int k, const Margins& m, RxkAnalysis& result) {
    // The 0.05 level is shared among the components: 0.05 / 2 / 3 = 0.0083 for a 3 x 4 table.
    const double starred_below = 0.05 / (r - 1) / (k - 1);
    result.components.reserve((r - 1) * (k - 1));
    for (int j = 2; j <= k; ++j)
        for (int i = 2; i <= r; ++i) {
            const double component = component_at(table, m, i, j);
            const float p = static_cast<float>(compute_chi_square_p(static_cast<float>(component), 1));
            result.components.push_back({i, j, component, p, p < starred_below});
        }
}

}  // namespace

bool table_complete(const ContingencyTable& table, int r, int k) {
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= k; ++j)
            if (table.count[i][j] == CELL_NOT_ENTERED) return false;
    return true;
}

RxkAnalysis analyse_rxk_table(const ContingencyTable& table, int r, int k) {
    RxkAnalysis result;
    const Margins m = margins_of(table, r, k);
    result.n = static_cast<int64_t>(m.n);
    result.df = (r - 1) * (k - 1);
    // Returning here also keeps an empty table from dividing by N = 0.
    if (m.n < 20) {
        result.rule = RxkRule::SmallTotal;
        return result;
    }
    result.rule = sum_chi_square(table, r, k, m, result.chi_square);
    if (result.rule != RxkRule::None) {
        // A rule can stop the sum midway, so the partial figure is dropped.
        result.chi_square = 0;
        return result;
    }
    result.p = static_cast<float>(compute_chi_square_p(static_cast<float>(result.chi_square), result.df));
    if (r > 2 || k > 2) partition(table, r, k, m, result);
    return result;
}

TrendTest test_ranksum_trend(const ContingencyTable& table, int k) {
    TrendTest result;
    double row_total[3] = {};
    for (int row = 1; row <= 2; ++row)
        for (int j = 1; j <= k; ++j) row_total[row] += table.count[row][j];
    const double n = row_total[1] + row_total[2];
    if (row_total[1] == 0 || row_total[2] == 0 || n < 20) return result;
    const int ranked = row_total[1] <= row_total[2] ? 1 : 2;
    const double n1 = row_total[ranked];
    const double n2 = row_total[3 - ranked];
    double ties = 0;
    double rank_sum = 0;
    double below = 0;
    for (int j = 1; j <= k; ++j) {
        const double t = static_cast<double>(table.count[1][j]) + table.count[2][j];
        // This is t^3 - t for t tied values: 3 add 24, a single one adds nothing.
        ties += (t + 1) * t * (t - 1);
        // The counts of a column share its mean rank: column totals of 4 and 6 give 2.5 and 4 +
        // 3.5 = 7.5.
        rank_sum += table.count[ranked][j] * (below + (t + 1) / 2);
        below += t;
    }
    // Ties shrink the variance by f, which reaches 0 when all counts lie in one column; the
    // statistic would then divide by 0.
    const double f = 1 - ties / (n + 1) / n / (n - 1);
    if (f == 0) return result;
    result.shown = true;
    result.n1 = static_cast<int64_t>(n1);
    result.rank_sum = rank_sum;
    result.t = static_cast<float>(std::fabs((n + 1) * n1 / 2 - rank_sum) / std::sqrt(n1 * f * n2 * (n + 1) / 12));
    result.p = static_cast<float>(compute_t_two_tailed_p(result.t, static_cast<int>(n) - 2));
    return result;
}
