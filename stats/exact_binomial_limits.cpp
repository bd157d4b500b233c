#include "stats/exact_binomial_limits.h"

#include <cmath>

#include "stats/exact_test.h"

namespace {

// Terms summed at full precision, each added to a float32 sum.
float tail_sum(int from, int to, int n, float t, const float* ln_factorials) {
    float sum = 0.0f;
    for (int i = from; i <= to; ++i)
        sum = static_cast<float>(sum + table_binomial_term(i, n, t, ln_factorials));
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
        limits.lower = bisect(0.0f, p, alpha, true,
                              [&](float t) { return tail_sum(x, n, n, t, ln_factorials); });
    if (x < n)
        limits.upper = bisect(p, 1.0f, alpha, false,
                              [&](float t) { return tail_sum(0, x, n, t, ln_factorials); });
    return limits;
}
