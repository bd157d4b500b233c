// The one-sample test: matched measurements, one row (block) of k values per
// member row.  Friedman's test with Kendall's coefficient of concordance for
// three or more columns, Wilcoxon's signed-rank test for two, and the median
// of the Walsh averages with its limits.  The handler is run_one_sample_test
// (stats/one_sample_window.h); these are its computations on plain arrays.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Critical values of the smaller signed-rank sum for n = 6..50 non-zero
// differences, two-sided 0.10, 0.05 and 0.01: a sum at or below the entry is
// significant at that level; -1 where no sum reaches it.
constexpr int WILCOXON_TABLE_FIRST_N = 6;
constexpr int WILCOXON_TABLE_LAST_N = 50;
constexpr int WILCOXON_LEVELS = 3;
extern const int16_t WILCOXON_CRITICAL_T[WILCOXON_TABLE_LAST_N - WILCOXON_TABLE_FIRST_N + 1][WILCOXON_LEVELS];

// The entry of n at level (0 = 0.10, 1 = 0.05, 2 = 0.01); -1 outside 6..50.
int16_t lookup_wilcoxon_critical(int16_t n, int16_t level);

// The tests need at least this many matched rows.
constexpr int ONE_SAMPLE_MIN_ROWS = 3;
// All-pairs comparisons follow a significant Friedman test up to this many
// columns (the pairwise table's last entry).
constexpr int FRIEDMAN_MAX_PAIRED_COLUMNS = 12;
// Above this many non-zero differences the signed-rank sum goes through its
// normal form instead of the table.
constexpr int SIGNED_RANK_TABLE_MAX = WILCOXON_TABLE_LAST_N;

struct FriedmanTest {
    float x2r;
    float x2rt;  // corrected for ties
    int df;
    float p;
    float w;  // Kendall's coefficient of concordance
    bool pairs_compared;  // p < 0.05 with at most 12 columns: the bell, then the pairs
    std::vector<std::pair<int, int>> differing_pairs;  // column positions j < l
};

// What the table says of a signed-rank sum of at most 50 differences.
enum class SignedRankLevel { NotBelow10, Below10, Below05, Below01 };

struct SignedRankTest {
    float r_plus;
    float r_minus;
    int nonzero;  // n': the differences that are not 0
    float tw;     // the smaller of the two sums
    bool normal_form;       // n' > 50: z, df and p below
    SignedRankLevel level;  // n' <= 50
    float z;
    int df;
    float p;  // 1.0, 0.10, 0.05 or 0.01 from the table
    bool rings;  // p at most 0.05
};

struct OneSampleTest {
    int n;  // matched rows
    int k;  // columns
    // By column position; empty below ONE_SAMPLE_MIN_ROWS rows.
    std::vector<float> rank_sums;
    std::vector<float> medians;
    std::optional<FriedmanTest> friedman;       // k >= 3
    std::optional<SignedRankTest> signed_rank;  // k == 2
    float p;  // the test's p for the chart; 1.0 when no test ran
};

// rows: n matched rows of k values each, one row after the other.
OneSampleTest compute_one_sample_test(const float* rows, int n, int k);

// The within-row ranking of one row of k values: each run of equal values
// gets the average of its ranks, added to rank_sums by column position.
// Returns the row's sum of t^3 - t over its runs of t > 1.
double add_row_ranks(const float* row, int k, float* rank_sums);

// ---- median of the Walsh averages ---------------------------------------------

// The Walsh averages are offered for at most this many differences.
constexpr int WALSH_MAX_DIFFERENCES = 255;

// Whether the median of the Walsh averages is offered (before memory and
// the question): the signed-rank p below 0.10 and at most 255 differences.
bool walsh_median_offered(int n, float p);
// M = n (n + 1) / 2 averages of n differences.
int walsh_average_count(int n);

// first - second of each of n rows of two values, zeros included.
std::vector<float> paired_differences(const float* rows, int n);

struct WalshEstimate {
    float median;
    // The 90%, 95% and 99% limits; a level without limits has none.
    std::optional<std::pair<float, float>> limits[WILCOXON_LEVELS];
};

// averages: room for walsh_average_count(n) values; filled with the sorted
// Walsh averages of the n differences.
WalshEstimate compute_walsh_estimate(const float* differences, int n, float* averages);
// The 0-based index K of the lower limit among the M sorted averages of n
// differences (the upper is M - 1 - K); negative when the level has none.
int walsh_limit_index(int n, int level);
