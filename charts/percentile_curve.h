// The percentile curve: after the median screen, the cumulative
// distribution of a sample's values, value across and cumulative percent
// up, with a mark at each value and a dotted line at the median.
#pragma once

#include <span>

// A smaller range of values draws no chart.
constexpr double PERCENTILE_CURVE_MIN_RANGE = 0.00001;

struct PercentileCurve {
    std::span<const float> sorted;  // ascending
    float median;
    const char* sample_name;
    const char* column_name;
};

// Whether the values spread enough to be drawn (asked before " Show graph ").
bool percentile_curve_drawable(std::span<const float> sorted);
// Offers the chart, drawn only from curve; returns at once when the values
// do not spread.
void plot_percentile_curve(const PercentileCurve& curve);
