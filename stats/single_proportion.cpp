/*
 * Computes p = x / n and, where both expected counts pass the gate, its standard error and normal
 * limits.
 */
#include "stats/single_proportion.h"

#include <cmath>

namespace {

constexpr double EXPECTED_COUNT_GATE = 10;
// Below it the standard error is taken from the count.
constexpr double SMALL_PROPORTION = 0.1;
constexpr double Z_95 = 1.96;
constexpr double Z_99 = 2.576;

float standard_error(int x, int n, float p) {
    // x = 16 and n = 400 give p = 0.04 and 4 / 400 = 0.01, against 0.0098 from the full formula.
    if (p < SMALL_PROPORTION) return static_cast<float>(std::sqrt(static_cast<double>(x)) / n);
    return static_cast<float>(std::sqrt(static_cast<double>(p) * (1.0 - p) / n));
}

}  // namespace

SingleProportion compute_single_proportion(int x, int n) {
    SingleProportion result{};
    result.p = static_cast<float>(static_cast<double>(x) / n);
    const double p = result.p;
    result.normal_shown = n * p > EXPECTED_COUNT_GATE && n * (1.0 - p) > EXPECTED_COUNT_GATE;
    // The standard error and limits stay 0 here, so callers must check normal_shown before using
    // them.
    if (!result.normal_shown) return result;
    result.se = standard_error(x, n, result.p);
    result.lower_95 = p - Z_95 * result.se;
    result.upper_95 = p + Z_95 * result.se;
    result.lower_99 = p - Z_99 * result.se;
    result.upper_99 = p + Z_99 * result.se;
    return result;
}

// The 100.0 keeps the division in floating point: 95 gives 0.025.
float exact_alpha_for_level(long level) { return static_cast<float>((100.0 - level) / 200); }
