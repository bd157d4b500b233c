#include "stats/mantel_haenszel.h"

#include <algorithm>
#include <cmath>

#include "stats/probability.h"

namespace {

constexpr double WHOLE_TOLERANCE = 0.001;
constexpr double Z_95 = 1.96;
constexpr double RULE_OF_5 = 5.0;
constexpr double CONTINUITY = 0.5;

float stored(double x) { return static_cast<float>(x); }

// Limits that are both finite, the smaller first; none otherwise.
std::optional<LimitPair> ordered_limits(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return LimitPair{std::min(x, y), std::max(x, y)};
}

std::optional<float> finite(float x) {
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// A cell of "-0" counts as 0, so that no figure shows as "-0".
StratumCounts counts_without_negative_zero(StratumCounts s) {
    return {s.a + 0.0f, s.b + 0.0f, s.c + 0.0f, s.d + 0.0f};
}

std::optional<float> first_refused(const StratumCounts& s) {
    for (float count : {s.a, s.b, s.c, s.d})
        if (!count_accepted(count)) return count;
    return std::nullopt;
}

bool all_counts_positive(const StratumCounts& s) { return s.a > 0 && s.b > 0 && s.c > 0 && s.d > 0; }

float stratum_total(const StratumCounts& s) {
    float total = stored(static_cast<double>(s.a) + s.b);
    total = stored(static_cast<double>(total) + s.c);
    return stored(static_cast<double>(total) + s.d);
}

// The variance of the log odds ratio of a stratum with four counts above 0.
float log_odds_variance(const StratumCounts& s) {
    return stored(1.0 / s.a + 1.0 / s.b + 1.0 / s.c + 1.0 / s.d);
}

// The stratum's odds ratio, and its limits when all four counts are above 0.
StratumLine describe_stratum(const StratumCounts& s, float bc) {
    StratumLine line{s, stratum_total(s), std::nullopt, std::nullopt};
    if (bc == 0) return line;
    const float odds_ratio = stored(static_cast<double>(s.a) * s.d / bc);
    line.odds_ratio = finite(odds_ratio);
    if (!all_counts_positive(s) || !line.odds_ratio) return line;
    const float se = stored(std::sqrt(static_cast<double>(log_odds_variance(s))));
    const double log_or = std::log(odds_ratio);
    line.limits = ordered_limits(std::exp(log_or - Z_95 * se), std::exp(log_or + Z_95 * se));
    return line;
}

// The margins and their products in double: the product of four margins of
// a few 10^9 leaves the float32 range.  A stratum of total 0 has no expected
// count and adds nothing to E, V, R or S; one of total 1 (T - 1 = 0) adds
// nothing to V.
void add_stratum(MantelHaenszelSums& sums, const StratumCounts& s, float total, float bc) {
    const double a = s.a, b = s.b, c = s.c, d = s.d, t = total;
    const double cases = a + b, controls = c + d, positive = a + c, negative = b + d;
    sums.n = stored(sums.n + t);
    const float expected = t > 0 ? stored(cases * positive / t) : 0.0f;
    const float variance =
        t > 1 ? stored(cases * negative * positive * controls / std::pow(t, 2.0) / (t - 1)) : 0.0f;
    sums.a = stored(sums.a + a);
    sums.e = stored(sums.e + expected);
    sums.v = stored(sums.v + variance);
    if (t > 0) {
        sums.r = stored(sums.r + a * d / t);
        sums.s = stored(sums.s + bc / t);
    }
    sums.max = stored(sums.max + (a + std::min(b, c)));
    sums.min = stored(sums.min + std::max(0.0, a - d));
}

// (|A - E| - 0.5)^2 / V, the 0.5 taken off only where it does not overshoot
// (as R's mantelhaen.test does).
float corrected_chi_square(const MantelHaenszelSums& sums) {
    const double difference = std::fabs(static_cast<double>(sums.a) - sums.e);
    const double corrected = difference >= CONTINUITY ? difference - CONTINUITY : difference;
    return stored(std::pow(corrected, 2.0) / sums.v);
}

// Woolf-type limits: the log of the pooled odds ratio with standard error
// 1 / sqrt(W), W the sum of the strata's inverse variances.  (R's
// mantelhaen.test gives the Robins-Breslow-Greenland limits instead.)
std::optional<LimitPair> woolf_limits(float odds_ratio, float w) {
    const float u = stored(1 / std::sqrt(static_cast<double>(w)));
    const double log_or = std::log(odds_ratio);
    return ordered_limits(std::exp(log_or - Z_95 * u), std::exp(log_or + Z_95 * u));
}

// Miettinen's test-based limits: ORmh^(1 -+ 1.96 / sqrt(X²)).
std::optional<LimitPair> test_based_limits(float odds_ratio, float chi_square) {
    if (!(chi_square > 0) || !(odds_ratio > 0)) return std::nullopt;
    const float q = stored(std::sqrt(static_cast<double>(chi_square)));
    const float lower_exponent = stored(1 - Z_95 / q);
    const float upper_exponent = stored(Z_95 / q + 1);
    return ordered_limits(std::pow(static_cast<double>(odds_ratio), lower_exponent),
                          std::pow(static_cast<double>(odds_ratio), upper_exponent));
}

void pool(MantelHaenszelResult& result, bool limits_possible) {
    const MantelHaenszelSums& sums = result.sums;
    if (sums.s > 0) result.pooled_odds_ratio = finite(stored(static_cast<double>(sums.r) / sums.s));
    if (result.pooled_odds_ratio && limits_possible)
        result.pooled_limits = woolf_limits(*result.pooled_odds_ratio, sums.w);
    result.rule_of_5_violated = std::fabs(static_cast<double>(sums.e) - sums.max) < RULE_OF_5 ||
                                std::fabs(static_cast<double>(sums.e) - sums.min) < RULE_OF_5;
    if (!(sums.v > 0)) return;
    result.chi_square = finite(corrected_chi_square(sums));
    if (!result.chi_square) return;
    result.p = compute_chi_square_p(*result.chi_square, 1);
    if (result.pooled_odds_ratio)
        result.test_based_limits = test_based_limits(*result.pooled_odds_ratio, *result.chi_square);
}

}  // namespace

bool count_accepted(float count) {
    const double v = count;
    return v >= 0 && !(std::fabs(std::floor(v) - v) > WHOLE_TOLERANCE);
}

MantelHaenszelResult compute_mantel_haenszel(std::span<const StratumCounts> strata) {
    MantelHaenszelResult result;
    result.strata.reserve(strata.size());
    bool limits_possible = true;
    for (const StratumCounts& given : strata) {
        if ((result.refused_count = first_refused(given))) return result;
        const StratumCounts s = counts_without_negative_zero(given);
        const float bc = stored(static_cast<double>(s.b) * s.c);
        const StratumLine line = describe_stratum(s, bc);
        if (bc != 0 && all_counts_positive(s))
            result.sums.w = stored(result.sums.w + 1.0 / log_odds_variance(s));
        else
            limits_possible = false;
        add_stratum(result.sums, s, line.total, bc);
        result.strata.push_back(line);
    }
    pool(result, limits_possible);
    return result;
}
