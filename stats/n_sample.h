// The n-sample test: the values of up to MAX_GROUPS groups compared by
// ranks (Kruskal-Wallis for three or more groups, Mann-Whitney with the
// median of the differences for two).  Pure computations on plain values;
// the window and the handler are in stats/n_sample_window.h.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// As many groups as there are samples.
constexpr int MAX_GROUPS = 12;

// Critical z of the all-pairs comparisons for k = 3..12 groups at an overall
// level of 0.05: the normal quantile of an upper tail of 0.05 / (k (k - 1)).
extern const float PAIRWISE_Z_TABLE[10];

// The median of differences is offered only below this product of the two
// group sizes.
constexpr int DIFFERENCE_PRODUCT_LIMIT = 16000;

// (x[(n - 1) / 2] + x[n / 2]) / 2 over n >= 1 values sorted ascending.
float median_of_sorted(const float* sorted, int n);

// What ranking the pooled values found about their ties.
struct TieSummary {
    float tie_sum;  // T: the sum of t^3 - t over the runs of t > 1 equal values
    bool all_tied;  // every value equal: no spread to rank
};

// Walks n pooled values sorted ascending; each run of equal values gets the
// average of its ranks, added to rank_sums[owner[i]] for each of its values.
TieSummary add_tied_ranks(const float* sorted, const int16_t* owner, int n, float* rank_sums);

struct KruskalWallis {
    float kw;
    float kwt;  // corrected for ties
    int df;
    float p;
};

// rank_sums and sizes by group position, k >= 3 groups, n values in all.
KruskalWallis compute_kruskal_wallis(const float* rank_sums, const int16_t* sizes, int k, int n,
                                     TieSummary ties);

// Whether groups j and l differ in the all-pairs comparisons of k groups.
bool groups_differ(float rank_sum_j, int size_j, float rank_sum_l, int size_l, int n, int k);

struct MannWhitney {
    int a;  // the group (0 or 1) with the smaller rank sum; 0 when they are equal
    float z;
    int df;
    float p;
};

// rank_sums and sizes of the two groups by position, n values in all.
MannWhitney compute_mann_whitney(const float* rank_sums, const int16_t* sizes, int n, TieSummary ties);

// Whether the median of differences is offered (before memory and the question).
bool median_difference_offered(int size_0, int size_1, float p);

// differences[i * n1 + j] = x0[i] - x1[j] as float32, or in double where
// float32 cannot hold the difference (values near +-3e38); returns m = n0 * n1.
int fill_differences(const float* x0, int n0, const float* x1, int n1, double* differences);

// The normal deviates of the 90%, 95% and 99% limits.
extern const float DIFFERENCE_LIMIT_Z[3];

// The 0-based index K of the lower limit among the m sorted differences of
// groups with n values in all (the upper is m - 1 - K); negative when the
// level has no limits.
int difference_limit_index(int m, int n, float z);

// ---- the whole test -------------------------------------------------------------

struct NSampleGroup {
    int size;
    float median;
    float rank_sum;
};

enum class NSampleTest { None, KruskalWallis, MannWhitney };

// Every figure the test's window prints, and what its chart is drawn from.
struct NSampleResult {
    std::vector<NSampleGroup> groups;  // by group position
    int n = 0;
    std::vector<float> pooled;          // all values, ascending
    std::vector<int16_t> pooled_group;  // the group position of each pooled value
    TieSummary ties{};
    NSampleTest test = NSampleTest::None;
    KruskalWallis kruskal_wallis{};
    // The pairs (j, l), j < l, that differ; looked for only when p < 0.05.
    std::vector<std::pair<int, int>> differing_pairs;
    MannWhitney mann_whitney{};
    bool difference_offered = false;
    float p = 1.0f;  // 1 when no test ran (one group)
};

// The median of values (any order).
float median_of_values(std::vector<float> values);

// groups: each group's values (at least one group, none empty).
NSampleResult compute_n_sample_test(const std::vector<std::vector<float>>& groups);

struct MedianDifference {
    double median;
    bool has_limits[3];  // at 90, 95 and 99%
    double lower[3];
    double upper[3];
};

// The median of the n0 x n1 differences x0[i] - x1[j] and its limits;
// work holds n0 x n1 doubles.
MedianDifference compute_median_difference(const std::vector<float>& x0, const std::vector<float>& x1,
                                           double* work);
