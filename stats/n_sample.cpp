/*
 * Compares groups of numbers by rank: all values are pooled in ascending order, tied values share
 * their average rank, and the rank sums feed Kruskal-Wallis for three or more groups or
 * Mann-Whitney for two. compute_n_sample_test runs these steps in that order, because both tests
 * read the rank sums and the tie summary that the ranking leaves behind. compute_median_difference
 * is a separate step for two groups and sorts inside a work block that the caller supplies.
 * Nothing is kept between calls. Many intermediate results are rounded to float on purpose of the
 * arithmetic, so widening a type can change the last digits.
 */
#include "stats/n_sample.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "stats/probability.h"
#include "stats/sort.h"

const float PAIRWISE_Z_TABLE[10] = {2.394f, 2.638f, 2.807f, 2.935f, 3.038f,
                                    3.124f, 3.197f, 3.261f, 3.317f, 3.368f};

const float DIFFERENCE_LIMIT_Z[3] = {1.645f, 1.96f, 2.576f};

namespace {

// Computed in double because an int cube overflows beyond n = 1290. The result is 0 for n = 1, so
// a value without a tie would add nothing.
double cube_minus_self(double n) { return n * n * n - n; }

// x as its float32 store, or as itself where float32 cannot hold it: a
// difference of two values near +-3e38 stays finite.
double single_store(double x) { return std::fabs(x) <= FLT_MAX ? static_cast<float>(x) : x; }

}  // namespace

// For odd n both indexes meet: n = 5 reads sorted[2] twice, while n = 4 averages sorted[1] and
// sorted[2]. Adding in double keeps two values near FLT_MAX from overflowing.
float median_of_sorted(const float* sorted, int n) {
    return static_cast<float>((static_cast<double>(sorted[(n - 1) / 2]) + sorted[n / 2]) / 2);
}

// Sorted values 1, 2, 2, 5 get ranks 1, 2.5, 2.5, 4 and a tie_sum of 2^3 - 2 = 6. Ranks are added
// to what rank_sums already holds, so the caller must zero it first.
TieSummary add_tied_ranks(const float* sorted, const int16_t* owner, int n, float* rank_sums) {
    TieSummary ties{0.0f, n > 1 && sorted[0] == sorted[n - 1]};
    int i = 0;
    while (i < n) {
        int t = 1;
        while (i + t < n && sorted[i + t] == sorted[i]) ++t;
        const double rank = (i + 1) + (t - 1) * 0.5;
        for (int j = i; j < i + t; ++j) rank_sums[owner[j]] = static_cast<float>(rank_sums[owner[j]] + rank);
        if (t > 1) ties.tie_sum = static_cast<float>(ties.tie_sum + cube_minus_self(t));
        i += t;
    }
    return ties;
}

KruskalWallis compute_kruskal_wallis(const float* rank_sums, const int16_t* sizes, int k, int n,
                                     TieSummary ties) {
    KruskalWallis result{0.0f, 0.0f, k - 1, 1.0f};
    // With every value tied each group's mean rank is (N + 1) / 2: the
    // statistic is 0 and its tie correction would divide by 0.
    if (ties.all_tied) return result;
    // Worked example: groups {1, 2}, {3, 4}, {5, 6} have rank sums 3, 7, 11, so s = 4.5 + 24.5 +
    // 60.5 = 89.5 and kw = 12 * 89.5 / 6 / 7 - 21 = 4.571 with 2 degrees of freedom.
    float s = 0.0f;
    for (int g = 0; g < k; ++g) {
        const double r = rank_sums[g];
        s = static_cast<float>(s + r * r / sizes[g]);
    }
    result.kw = static_cast<float>(12.0 * s / n / (n + 1) - 3.0 * (n + 1));
    result.kwt = static_cast<float>(result.kw / (1 - ties.tie_sum / cube_minus_self(n)));
    result.p = static_cast<float>(compute_chi_square_p(result.kwt, result.df));
    return result;
}

bool groups_differ(float rank_sum_j, int size_j, float rank_sum_l, int size_l, int n, int k) {
    const float d = static_cast<float>(
        std::fabs(static_cast<double>(rank_sum_j) / size_j - static_cast<double>(rank_sum_l) / size_l));
    float v = static_cast<float>(static_cast<double>(n) * (n + 1) / 12);
    v = static_cast<float>((1.0 / size_j + 1.0 / size_l) * v);
    v = static_cast<float>(std::sqrt(v));
    // The table starts at three groups, hence k - 3; k outside 3..12 would read past its ends.
    v = static_cast<float>(PAIRWISE_Z_TABLE[k - 3] * static_cast<double>(v));
    return d > v;
}

MannWhitney compute_mann_whitney(const float* rank_sums, const int16_t* sizes, int n, TieSummary ties) {
    MannWhitney result{rank_sums[0] > rank_sums[1] ? 1 : 0, 0.0f, n - 2, 1.0f};
    // All values tied: no spread, so no standard error to divide by.
    if (ties.all_tied) return result;
    const int a = result.a;
    const double size_a = sizes[a];
    const double size_b = sizes[1 - a];
    const double expected = size_a * (n + 1) / 2;
    // Without ties this reduces to size_a * size_b * (n + 1) / 12; ties shrink it. The n - 1
    // divisor needs at least two values.
    const double variance = (cube_minus_self(n) / 12 - ties.tie_sum / 12.0) * size_a * size_b / n / (n - 1);
    const double se = std::sqrt(variance);
    // The 0.5 is the continuity correction, taken off the distance between the rank sum and its
    // expected value.
    result.z = static_cast<float>((std::fabs(rank_sums[a] - expected) - 0.5) / se);
    result.p = static_cast<float>(compute_t_two_tailed_p(result.z, result.df));
    return result;
}

bool median_difference_offered(int size_0, int size_1, float p) {
    return p < 0.1 && size_0 > 4 && size_1 > 4 && size_0 * size_1 < DIFFERENCE_PRODUCT_LIMIT;
}

int fill_differences(const float* x0, int n0, const float* x1, int n1, double* differences) {
    int m = 0;
    for (int i = 0; i < n0; ++i)
        for (int j = 0; j < n1; ++j) differences[m++] = single_store(static_cast<double>(x0[i]) - x1[j]);
    return m;
}

// Two groups of 5 give m = 25, n = 10 and w = 4.787. At 90% the index is trunc(12 - 7.87) = 4, so
// the limits are the differences at 4 and 20. Truncation goes toward zero, so a result between -1
// and 0 still yields index 0.
int difference_limit_index(int m, int n, float z) {
    const float w = static_cast<float>(std::sqrt(static_cast<double>(m) * (n + 1) / 12));
    // (m - 1) / 2 in real arithmetic: for an even m this places the limits
    // where the exact Mann-Whitney distribution does far more often than the
    // integer half would.
    return static_cast<int>(std::trunc((m - 1) / 2.0 - static_cast<double>(z) * w));
}

// ---- the whole test -------------------------------------------------------------

namespace {

// All values ascending, each with its group position.
void pool_groups(const std::vector<std::vector<float>>& groups, NSampleResult& result) {
    std::vector<std::pair<float, int16_t>> pooled;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (float v : groups[g]) pooled.emplace_back(v, static_cast<int16_t>(g));
    // Only the value is compared, so equal values of different groups may come out in either
    // order. That leaves the rank sums alone, since a whole run shares one rank.
    std::sort(pooled.begin(), pooled.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [value, group] : pooled) {
        result.pooled.push_back(value);
        result.pooled_group.push_back(group);
    }
    result.n = static_cast<int>(pooled.size());
}

void run_kruskal_wallis(const float* rank_sums, const int16_t* sizes, int k, NSampleResult& result) {
    result.test = NSampleTest::KruskalWallis;
    result.kruskal_wallis = compute_kruskal_wallis(rank_sums, sizes, k, result.n, result.ties);
    result.p = result.kruskal_wallis.p;
    // Written as a negated test so that a NaN p also stops here, leaving differing_pairs empty.
    if (!(result.p < 0.05)) return;
    for (int j = 0; j < k; ++j)
        for (int l = j + 1; l < k; ++l)
            if (groups_differ(rank_sums[j], sizes[j], rank_sums[l], sizes[l], result.n, k))
                result.differing_pairs.emplace_back(j, l);
}

void run_mann_whitney(const float* rank_sums, const int16_t* sizes, NSampleResult& result) {
    result.test = NSampleTest::MannWhitney;
    result.mann_whitney = compute_mann_whitney(rank_sums, sizes, result.n, result.ties);
    result.p = result.mann_whitney.p;
    result.difference_offered = median_difference_offered(sizes[0], sizes[1], result.p);
}

}  // namespace

float median_of_values(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    return median_of_sorted(values.data(), static_cast<int>(values.size()));
}

NSampleResult compute_n_sample_test(const std::vector<std::vector<float>>& groups) {
    NSampleResult result;
    const int k = static_cast<int>(groups.size());
    pool_groups(groups, result);
    // Fixed arrays: the caller may pass no more than MAX_GROUPS groups. The zeros matter because
    // add_tied_ranks accumulates.
    float rank_sums[MAX_GROUPS] = {};
    int16_t sizes[MAX_GROUPS] = {};
    for (int g = 0; g < k; ++g) sizes[g] = static_cast<int16_t>(groups[g].size());
    result.ties = add_tied_ranks(result.pooled.data(), result.pooled_group.data(), result.n, rank_sums);
    // median_of_values sorts its own copy, so the caller's groups keep their order.
    for (int g = 0; g < k; ++g) result.groups.push_back({sizes[g], median_of_values(groups[g]), rank_sums[g]});
    // A single group runs neither test and keeps test None and p = 1.
    if (k >= 3) run_kruskal_wallis(rank_sums, sizes, k, result);
    if (k == 2) run_mann_whitney(rank_sums, sizes, result);
    return result;
}

MedianDifference compute_median_difference(const std::vector<float>& x0, const std::vector<float>& x1,
                                           double* work) {
    const int n0 = static_cast<int>(x0.size());
    const int n1 = static_cast<int>(x1.size());
    // Both groups must be non-empty; with m = 0 there is no difference to read below.
    const int m = fill_differences(x0.data(), n0, x1.data(), n1, work);
    std::sort(work, work + m);
    // Averaged in double, since a difference may lie outside the float range.
    const double median = single_store((work[(m - 1) / 2] + work[m / 2]) / 2);
    MedianDifference result{median, {}, {}, {}};
    for (int level = 0; level < 3; ++level) {
        const int k = difference_limit_index(m, n0 + n1, DIFFERENCE_LIMIT_Z[level]);
        // Levels without limits keep the zeros from the initializer, so readers must check
        // has_limits before using lower or upper.
        result.has_limits[level] = k >= 0;
        if (k < 0) continue;
        result.lower[level] = work[k];
        result.upper[level] = work[m - 1 - k];
    }
    return result;
}
