/*
 * Summarizes one column: moments from the values as given, then percentiles and median limits read
 * by index from a sorted copy. summarize_median must set n and sorted before the two fill
 * functions run, and takes the median from the row that fill_percentiles has written.
 */
#include "stats/median.h"

#include <algorithm>
#include <cmath>

#include "stats/probability.h"

namespace {

// Decides only exact halves: no other position comes this close to one.
constexpr double HALF_WAY_SHIFT = 1e-8;

struct Spread {
    double mean;
    double standard_deviation;
};

// Two passes in double: the one-pass form leaves a small residue, or a
// negative variance, for equal values.
Spread spread_of(const std::vector<float>& values) {
    const double n = static_cast<double>(values.size());
    double sum = 0;
    for (float x : values) sum += x;
    const double mean = sum / n;
    double squares = 0;
    for (float x : values) squares += (x - mean) * (x - mean);
    // Dividing by n - 1 needs at least two values, which the check against MEDIAN_MIN_VALUES
    // ensures.
    return {mean, std::sqrt(squares / (n - 1))};
}

double pair_mean(const std::vector<float>& sorted, int i, int j) {
    return (static_cast<double>(sorted[i]) + sorted[j]) / 2;
}

void fill_percentiles(MedianSummary& summary) {
    const std::vector<float>& x = summary.sorted;
    const int m = summary.n - 1;
    summary.percentiles.front() = x.front();
    summary.percentiles.back() = x.back();
    for (int p = 0; p < PERCENTILE_PAIRS; ++p) {
        const PercentilePair pair = percentile_pair(m, PERCENTILE_DIVISORS[p]);
        if (pair.lo == 0) continue;
        summary.percentiles[1 + p] = pair_mean(x, pair.lo, pair.hi);
        // Row 1 + p mirrors row 11 - p, with indexes counted back from m.
        if (p < PERCENTILE_PAIRS - 1)  // the median has no mirror
            summary.percentiles[PERCENTILE_ROWS - 2 - p] = pair_mean(x, m - pair.lo, m - pair.hi);
    }
}

void fill_limits(MedianSummary& summary) {
    const int m = summary.n - 1;
    int ranks[MEDIAN_LIMIT_LEVELS];
    find_median_ranks(summary.n, MEDIAN_LIMIT_ALPHAS.data(), MEDIAN_LIMIT_LEVELS, ranks);
    for (int level = 0; level < MEDIAN_LIMIT_LEVELS; ++level) {
        // A negative rank means no limits at this level. Otherwise the limits lie equally far from
        // both ends: rank 2 with m = 9 takes indexes 2 and 7.
        const int lo = ranks[level];
        if (lo >= 0) summary.limits[level] = MedianLimits{summary.sorted[lo], summary.sorted[m - lo]};
    }
}

}  // namespace

// For m = 9 and divisor 2 the position is 5.0, and the shift splits it into 4 and 5, the middle
// pair of ten values. For m = 10 it is 5.5, and both become 5.
PercentilePair percentile_pair(int m, int divisor) {
    const double position = static_cast<double>(m) / divisor + 0.5;
    return {static_cast<int>(std::trunc(position - HALF_WAY_SHIFT)),
            static_cast<int>(std::trunc(position + HALF_WAY_SHIFT))};
}

std::optional<MedianSummary> summarize_median(const std::vector<float>& values) {
    if (values.size() < MEDIAN_MIN_VALUES) return std::nullopt;
    MedianSummary summary;
    summary.n = static_cast<int>(values.size());
    const Spread spread = spread_of(values);
    summary.mean = spread.mean;
    summary.standard_deviation = spread.standard_deviation;
    summary.standard_error = spread.standard_deviation / std::sqrt(static_cast<double>(summary.n));
    summary.sorted = values;
    std::sort(summary.sorted.begin(), summary.sorted.end());
    fill_percentiles(summary);
    // Never empty here: m is at least 2, so the median's position is at least 1.5 and its lower
    // index at least 1.
    summary.median = *summary.percentiles[MEDIAN_ROW];
    fill_limits(summary);
    return summary;
}
