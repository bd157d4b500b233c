#include "stats/exact_test.h"

#include <cmath>

double log_choose(int n, int k) {
    return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
}

double log_binomial_probability(int i, int n, double t) {
    return log_choose(n, i) + i * std::log(t) + (n - i) * std::log1p(-t);
}

bool as_or_less_likely(double log_term, double log_observed) {
    return log_term <= log_observed + std::log1p(TIE_RELATIVE_TOLERANCE);
}

double table_binomial_term(int i, int n, double t, const float* ln_factorials) {
    const double ln_coefficient =
        static_cast<double>(ln_factorials[n]) - ln_factorials[i] - ln_factorials[n - i];
    return std::exp(ln_coefficient) * std::pow(t, static_cast<double>(i)) *
           std::pow(1.0 - t, static_cast<double>(n - i));
}
