// Median and percentiles of one column: mean, standard deviation and error,
// thirteen percentiles from the minimum to the maximum by nearest position,
// and the confidence limits of the median from the binomial ranks.
#pragma once

#include <array>
#include <optional>
#include <vector>

// Fewer values than this give no summary.
constexpr int MEDIAN_MIN_VALUES = 3;

// The percentiles below the median and the median itself: 0.5, 2.5, 5, 10,
// 25 and 50 percent, as divisors of the last index m.
constexpr int PERCENTILE_PAIRS = 6;
constexpr std::array<int, PERCENTILE_PAIRS> PERCENTILE_DIVISORS = {200, 40, 20, 10, 4, 2};

// The sorted indexes whose mean is a percentile: the nearest position
// m / divisor, both neighbours when it lies exactly half-way.
struct PercentilePair {
    int lo;
    int hi;
};
PercentilePair percentile_pair(int m, int divisor);

// The rows of the listing: minimum, 0.5 .. 25 percent, median, 75 .. 99.5
// percent, maximum.
constexpr int PERCENTILE_ROWS = 2 * PERCENTILE_PAIRS + 1;
constexpr int MEDIAN_ROW = PERCENTILE_PAIRS;

// The one-sided levels of the 99, 95, 90 and 80 percent limits of the median.
constexpr int MEDIAN_LIMIT_LEVELS = 4;
constexpr std::array<float, MEDIAN_LIMIT_LEVELS> MEDIAN_LIMIT_ALPHAS = {0.005f, 0.025f, 0.05f, 0.1f};

struct MedianLimits {
    float lower;
    float upper;
};

struct MedianSummary {
    int n = 0;
    double mean = 0;
    double standard_deviation = 0;
    double standard_error = 0;
    // Empty where the percentile's lower index is 0 (too few values to tell
    // it from the minimum).
    std::array<std::optional<double>, PERCENTILE_ROWS> percentiles{};
    double median = 0;
    // 99, 95, 90, 80 percent; empty where the binomial rank has none.
    std::array<std::optional<MedianLimits>, MEDIAN_LIMIT_LEVELS> limits{};
    std::vector<float> sorted;  // ascending, for the percentile curve
};

// values in row order; empty below MEDIAN_MIN_VALUES.  The limits read
// ln_factorial, which must be built.
std::optional<MedianSummary> summarize_median(const std::vector<float>& values);
