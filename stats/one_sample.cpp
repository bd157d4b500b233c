#include "stats/one_sample.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "stats/n_sample.h"
#include "stats/probability.h"
#include "stats/sort.h"

const int16_t WILCOXON_CRITICAL_T[WILCOXON_TABLE_LAST_N - WILCOXON_TABLE_FIRST_N + 1][WILCOXON_LEVELS] = {
    {2, 0, -1},       {3, 2, -1},       {5, 3, 0},        {8, 5, 1},        {10, 8, 3},
    {13, 10, 5},      {17, 13, 7},      {21, 17, 9},      {25, 21, 12},     {30, 25, 15},
    {35, 29, 19},     {41, 34, 23},     {47, 40, 27},     {53, 46, 32},     {60, 52, 37},
    {67, 58, 42},     {75, 65, 48},     {83, 73, 54},     {91, 81, 61},     {100, 89, 68},
    {110, 98, 75},    {119, 107, 83},   {130, 116, 91},   {140, 126, 100},  {151, 137, 109},
    {163, 147, 118},  {175, 159, 128},  {187, 170, 138},  {200, 182, 148},  {213, 195, 159},
    {227, 208, 171},  {241, 221, 182},  {256, 235, 194},  {271, 249, 207},  {286, 264, 220},
    {302, 279, 233},  {319, 294, 247},  {336, 310, 261},  {353, 327, 276},  {371, 343, 291},
    {389, 361, 307},  {407, 378, 322},  {426, 396, 339},  {446, 415, 355},  {466, 434, 373},
};

int16_t lookup_wilcoxon_critical(int16_t n, int16_t level) {
    if (n < WILCOXON_TABLE_FIRST_N || n > WILCOXON_TABLE_LAST_N) return -1;
    return WILCOXON_CRITICAL_T[n - WILCOXON_TABLE_FIRST_N][level];
}

namespace {

double cube_minus_self(double n) { return n * n * n - n; }

float add_to(float sum, double term) { return static_cast<float>(sum + term); }

// Ranks items sorted by value: each run of t equal values starting at
// position i gets rank i + 1 + (t - 1) / 2, handed to add_rank with the
// item.  Returns the sum of t^3 - t over the runs of t > 1.
template <typename AddRank>
double rank_sorted_runs(const RankItem* items, int count, AddRank add_rank) {
    double tie_sum = 0.0;
    int i = 0;
    while (i < count) {
        int t = 1;
        while (i + t < count && items[i + t].value == items[i].value) ++t;
        const double rank = (i + 1) + (t - 1) * 0.5;
        for (int j = i; j < i + t; ++j) add_rank(items[j], rank);
        if (t > 1) tie_sum += cube_minus_self(t);
        i += t;
    }
    return tie_sum;
}

void sort_items(std::vector<RankItem>& items) {
    if (items.empty()) return;  // qsort takes no null base, even for no items
    std::qsort(items.data(), items.size(), sizeof(RankItem), compare_items_by_value);
}

// items: k places, reused from row to row.
double rank_row(const float* row, std::vector<RankItem>& items, float* rank_sums) {
    for (std::size_t j = 0; j < items.size(); ++j) items[j] = RankItem{static_cast<int16_t>(j), row[j]};
    sort_items(items);
    return rank_sorted_runs(items.data(), static_cast<int>(items.size()), [&](const RankItem& item, double rank) {
        rank_sums[item.key] = add_to(rank_sums[item.key], rank);
    });
}

std::vector<float> column_medians(const float* rows, int n, int k) {
    std::vector<float> medians(static_cast<std::size_t>(k));
    std::vector<float> values(static_cast<std::size_t>(n));
    for (int j = 0; j < k; ++j) {
        for (int r = 0; r < n; ++r) values[r] = rows[r * k + j];
        sort_float_range(values.data(), 0, n - 1);
        medians[j] = median_of_sorted(values.data(), n) + 0.0f;  // a cell of -0 shows as 0
    }
    return medians;
}

// Within-row ranks of every row: rank sums by position, the tie sum T, and
// whether every row was tied throughout.
struct RowRanks {
    std::vector<float> rank_sums;
    float tie_sum = 0.0f;
    bool every_row_tied = true;
};

RowRanks rank_within_rows(const float* rows, int n, int k) {
    RowRanks ranks;
    ranks.rank_sums.assign(static_cast<std::size_t>(k), 0.0f);
    std::vector<RankItem> items(static_cast<std::size_t>(k));
    for (int r = 0; r < n; ++r) {
        const double row_ties = rank_row(rows + static_cast<std::ptrdiff_t>(r) * k, items, ranks.rank_sums.data());
        ranks.tie_sum = add_to(ranks.tie_sum, row_ties);
        if (row_ties != cube_minus_self(k)) ranks.every_row_tied = false;
    }
    return ranks;
}

std::vector<std::pair<int, int>> friedman_differing_pairs(const std::vector<float>& rank_sums, int n, int k) {
    const double d_crit = std::sqrt(static_cast<double>(n) * k * (k + 1) / 6) * PAIRWISE_Z_TABLE[k - 3];
    std::vector<std::pair<int, int>> pairs;
    for (int j = 0; j < k; ++j)
        for (int l = j + 1; l < k; ++l)
            if (std::fabs(static_cast<double>(rank_sums[j]) - rank_sums[l]) > d_crit) pairs.emplace_back(j, l);
    return pairs;
}

FriedmanTest compute_friedman(const RowRanks& ranks, int n, int k) {
    FriedmanTest test{0.0f, 0.0f, k - 1, 1.0f, 0.0f, false, {}};
    // Every row tied throughout: no column is ranked above another, and the
    // tie correction and W would both divide 0 by 0.
    if (ranks.every_row_tied) return test;
    float s = 0.0f;
    for (float r : ranks.rank_sums) s = add_to(s, static_cast<double>(r) * r);
    const double nd = n;
    const double t = ranks.tie_sum;
    // The single-precision sum S can leave a statistic a hair below 0, which
    // it cannot be.
    test.x2r = static_cast<float>(std::fmax(0.0, 12.0 * s / nd / k / (k + 1) - 3.0 * nd * (k + 1)));
    test.x2rt = static_cast<float>(test.x2r / (1 - t / nd / cube_minus_self(k)));
    test.p = static_cast<float>(compute_chi_square_p(test.x2rt, test.df));
    const double w_numerator = 12.0 * s - 3.0 * nd * nd * k * (k + 1.0) * (k + 1.0);
    const double w_denominator = nd * nd * k * (static_cast<double>(k) * k - 1) - nd * t;
    test.w = static_cast<float>(std::fmax(0.0, w_numerator / w_denominator));
    test.pairs_compared = k <= FRIEDMAN_MAX_PAIRED_COLUMNS && test.p < 0.05f;
    if (test.pairs_compared) test.differing_pairs = friedman_differing_pairs(ranks.rank_sums, n, k);
    return test;
}

// The table's verdict on Tw: the first level whose entry Tw exceeds.
void apply_signed_rank_table(SignedRankTest& test) {
    static const float LEVEL_P[WILCOXON_LEVELS] = {1.0f, 0.10f, 0.05f};
    static const SignedRankLevel LEVELS[WILCOXON_LEVELS] = {SignedRankLevel::NotBelow10, SignedRankLevel::Below10,
                                                            SignedRankLevel::Below05};
    for (int16_t level = 0; level < WILCOXON_LEVELS; ++level) {
        if (test.tw > lookup_wilcoxon_critical(static_cast<int16_t>(test.nonzero), level)) {
            test.level = LEVELS[level];
            test.p = LEVEL_P[level];
            return;
        }
    }
    test.level = SignedRankLevel::Below01;
    test.p = 0.01f;
}

// The normal form, without tie or continuity correction, read as t with
// n' - 1 degrees of freedom.
void apply_signed_rank_normal_form(SignedRankTest& test) {
    const double n = test.nonzero;
    const double mean = n * (n + 1) * 0.25;
    const double sd = std::sqrt(n * (n + 1) * (2 * n + 1) / 24);
    test.normal_form = true;
    test.z = static_cast<float>((mean - test.tw) / sd);
    test.df = test.nonzero - 1;
    test.p = static_cast<float>(compute_t_two_tailed_p(test.z, test.df));
}

SignedRankTest compute_signed_rank(const float* rows, int n) {
    std::vector<RankItem> items;
    for (float d : paired_differences(rows, n)) {
        if (d == 0.0f) continue;
        items.push_back(RankItem{static_cast<int16_t>(d > 0 ? 0 : 1), std::fabs(d)});
    }
    sort_items(items);
    SignedRankTest test{0.0f, 0.0f, static_cast<int>(items.size()), 0.0f, false, SignedRankLevel::NotBelow10,
                        0.0f, 0, 1.0f, false};
    rank_sorted_runs(items.data(), test.nonzero, [&](const RankItem& item, double rank) {
        float& sum = item.key == 0 ? test.r_plus : test.r_minus;
        sum = add_to(sum, rank);
    });
    test.tw = std::fmin(test.r_plus, test.r_minus);
    if (test.nonzero <= SIGNED_RANK_TABLE_MAX)
        apply_signed_rank_table(test);
    else
        apply_signed_rank_normal_form(test);
    // In single precision, as p is kept: 0.05 from the table rings too.
    test.rings = test.p <= 0.05f;
    return test;
}

// A float's bits as an unsigned key in the same order (all bits of a
// negative flipped, the sign bit of a positive set).
uint32_t order_key(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

float from_order_key(uint32_t key) {
    const uint32_t bits = (key & 0x80000000u) != 0 ? key & 0x7FFFFFFFu : ~key;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Sorts ascending by three 11-bit radix passes.  A sorted array is the same
// whatever sort made it (the averages hold no negative zero), and at tens of
// thousands of values this is several times faster than comparing.
void radix_sort(float* values, int count) {
    constexpr int BITS = 11;
    constexpr uint32_t MASK = (1u << BITS) - 1;
    std::vector<uint32_t> keys(static_cast<std::size_t>(count));
    std::vector<uint32_t> spare(keys.size());
    for (int i = 0; i < count; ++i) keys[i] = order_key(values[i]);
    for (int shift = 0; shift < 32; shift += BITS) {
        std::array<int, (1u << BITS) + 1> starts{};
        for (uint32_t key : keys) ++starts[((key >> shift) & MASK) + 1];
        for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        for (uint32_t key : keys) spare[starts[(key >> shift) & MASK]++] = key;
        keys.swap(spare);
    }
    for (int i = 0; i < count; ++i) values[i] = from_order_key(keys[i]);
}

}  // namespace

double add_row_ranks(const float* row, int k, float* rank_sums) {
    std::vector<RankItem> items(static_cast<std::size_t>(k));
    return rank_row(row, items, rank_sums);
}

OneSampleTest compute_one_sample_test(const float* rows, int n, int k) {
    OneSampleTest test{n, k, {}, {}, std::nullopt, std::nullopt, 1.0f};
    if (n < ONE_SAMPLE_MIN_ROWS) return test;
    const RowRanks ranks = rank_within_rows(rows, n, k);
    test.rank_sums = ranks.rank_sums;
    test.medians = column_medians(rows, n, k);
    if (k >= 3) {
        test.friedman = compute_friedman(ranks, n, k);
        test.p = test.friedman->p;
    } else if (k == 2) {
        test.signed_rank = compute_signed_rank(rows, n);
        test.p = test.signed_rank->p;
    }
    return test;
}

// ---- median of the Walsh averages ---------------------------------------------

bool walsh_median_offered(int n, float p) { return p < 0.1f && n <= WALSH_MAX_DIFFERENCES; }

int walsh_average_count(int n) { return n * (n + 1) / 2; }

std::vector<float> paired_differences(const float* rows, int n) {
    std::vector<float> differences(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        differences[r] = static_cast<float>(static_cast<double>(rows[2 * r]) - rows[2 * r + 1]);
    return differences;
}

int walsh_limit_index(int n, int level) {
    if (n <= WILCOXON_TABLE_LAST_N)
        return lookup_wilcoxon_critical(static_cast<int16_t>(n), static_cast<int16_t>(level));
    const double nd = n;
    const float s = static_cast<float>(std::sqrt(nd * (nd + 1) * (2 * nd + 1) / 24));
    // (M - 1) / 2 in real arithmetic, as for the median of differences of
    // two samples.
    const double centre = (walsh_average_count(n) - 1) / 2.0;
    return static_cast<int>(std::trunc(centre - static_cast<double>(s) * DIFFERENCE_LIMIT_Z[level]));
}

WalshEstimate compute_walsh_estimate(const float* differences, int n, float* averages) {
    int m = 0;
    // + 0.0f: a difference of -0 (a cell holding -0) gives the average 0.
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b)
            averages[m++] = static_cast<float>((static_cast<double>(differences[a]) + differences[b]) / 2) + 0.0f;
    radix_sort(averages, m);
    WalshEstimate estimate{median_of_sorted(averages, m), {}};
    for (int level = 0; level < WILCOXON_LEVELS; ++level) {
        const int k = walsh_limit_index(n, level);
        if (k >= 0 && k < m) estimate.limits[level] = std::make_pair(averages[k], averages[m - 1 - k]);
    }
    return estimate;
}
