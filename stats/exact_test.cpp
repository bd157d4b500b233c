#include "stats/exact_test.h"

#include <array>
#include <cmath>

namespace {

// ln(k!) for the counts the tests meet, built once: lgamma per term would
// cost more than the rest of a test.
constexpr int CACHED_LOG_FACTORIALS = 1001;

double log_factorial(int k) {
    static const std::array<double, CACHED_LOG_FACTORIALS> cached = [] {
        std::array<double, CACHED_LOG_FACTORIALS> values{};
        for (int i = 0; i < CACHED_LOG_FACTORIALS; ++i) values[i] = std::lgamma(i + 1.0);
        return values;
    }();
    return k < CACHED_LOG_FACTORIALS ? cached[k] : std::lgamma(k + 1.0);
}

}  // namespace

double log_choose(int n, int k) { return log_factorial(n) - log_factorial(k) - log_factorial(n - k); }

BinomialLogPowers::BinomialLogPowers(int n, double t)
    : n_(n), log_t_(std::log(t)), log_1_minus_t_(std::log1p(-t)) {}

bool as_or_less_likely(double log_term, double log_observed) {
    static const double log_tolerance = std::log1p(TIE_RELATIVE_TOLERANCE);
    return log_term <= log_observed + log_tolerance;
}
