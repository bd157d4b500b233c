// Exact (Clopper-Pearson) confidence limits of a binomial proportion x / n,
// found by bisection on the binomial tail sums.  The bisection and its
// tolerance are this system's own method: its limits differ from the exact
// quantiles in the 4th or 5th decimal, and the printed figures keep them.
//
// The routine is pure: the caller shows the "Wait!" box around it.
#pragma once

struct BinomialLimits {
    float lower;
    float upper;
};

// How near the tail sum at a limit must come to alpha.
constexpr double EXACT_LIMIT_TOLERANCE = 4e-05;

// x and n with 0 <= x <= n <= the last index of ln_factorials (the table of
// ln(k!) in float32); p is x / n as the caller stored it; alpha is the level
// of one side, 0 < alpha < 0.25.  x = 0 gives lower 0 and x = n upper 1
// without bisection.  Outside that domain the result is unspecified but the
// routine still returns: the halvings stop when the midpoint no longer moves.
BinomialLimits compute_exact_binomial_limits(int x, int n, float p, float alpha,
                                             const float* ln_factorials);
