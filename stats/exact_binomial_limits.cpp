#include "stats/exact_binomial_limits.h"

#include <cmath>

#include "stats/exact_test.h"

namespace {

// Terms below e^-50 (2e-22) are left out of a tail: against levels of
// 0.005 and more, and a tolerance of 4e-05, they cannot move a decision.
constexpr double LOG_NEGLIGIBLE = -50;

// ln of each term at one t, the coefficient from the table.
struct LogTerms {
    int n;
    BinomialLogPowers powers;
    const float* ln_factorials;

    double operator()(int i) const { return table_log_choose(n, i, ln_factorials) + powers(i); }
};

LogTerms log_terms(int n, float t, const float* ln_factorials) { return {n, {n, t}, ln_factorials}; }

// Each term is added to a float32 sum.
void add_term(float& sum, double log_term) {
    if (log_term >= LOG_NEGLIGIBLE) sum = static_cast<float>(sum + std::exp(log_term));
}

// P(X >= x) at t.  On the lower limit's side (t <= x / n) the terms fall
// from i = x on, so the first negligible one ends the sum.
float upper_tail(int x, int n, float t, const float* ln_factorials) {
    const LogTerms term = log_terms(n, t, ln_factorials);
    float sum = 0.0f;
    for (int i = x; i <= n; ++i) {
        const double log_term = term(i);
        if (log_term < LOG_NEGLIGIBLE && i > x) break;
        add_term(sum, log_term);
    }
    return sum;
}

// P(X <= x) at t, summed upwards from i = 0.  On the upper limit's side
// (t >= x / n) the terms rise up to i = x, so the negligible ones before
// the first that counts are found by halving, not summed one by one.
float lower_tail(int x, int n, float t, const float* ln_factorials) {
    const LogTerms term = log_terms(n, t, ln_factorials);
    int first = 0;
    int last = x + 1;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        if (term(middle) < LOG_NEGLIGIBLE)
            first = middle + 1;
        else
            last = middle;
    }
    float sum = 0.0f;
    for (int i = first; i <= x; ++i) add_term(sum, term(i));
    return sum;
}

// Bisects [a, b] for the t whose tail sum comes within the tolerance of
// alpha; the limit is the last midpoint tried.  tail_rises: the tail grows
// with t (the upper tail of the lower limit).
template <typename Tail>
float bisect(float a, float b, float alpha, bool tail_rises, Tail tail) {
    float midpoint = a;
    for (;;) {
        const float next = static_cast<float>((static_cast<double>(a) + b) / 2);
        // Once a and b are neighbouring floats nothing changes any more.
        if (next == midpoint) return midpoint;
        midpoint = next;
        const float sum = tail(midpoint);
        if ((alpha >= sum) == tail_rises)
            a = midpoint;
        else
            b = midpoint;
        if (std::fabs(static_cast<double>(sum) - alpha) <= EXACT_LIMIT_TOLERANCE) return midpoint;
    }
}

}  // namespace

BinomialLimits compute_exact_binomial_limits(int x, int n, float p, float alpha,
                                             const float* ln_factorials) {
    BinomialLimits limits{0.0f, 1.0f};
    if (x > 0)
        limits.lower = bisect(0.0f, p, alpha, true, [&](float t) { return upper_tail(x, n, t, ln_factorials); });
    if (x < n)
        limits.upper = bisect(p, 1.0f, alpha, false, [&](float t) { return lower_tail(x, n, t, ln_factorials); });
    return limits;
}
