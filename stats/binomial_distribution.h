// The binomial distribution of x successes in N trials with probability p:
// the exact two-tailed test of x, the tails that stay below 0.005, 0.025 and
// 0.05 at each end, and P(X > x), P(X = x), P(X < x).
//
// The terms P(i) are float32, their coefficients from the float32 table of
// ln(k!), and the sums are float32, as the printed digits have them.  A
// figure whose float32 sum underflows is given from the same sum in double.
#pragma once

constexpr int BINOMIAL_TAIL_LEVELS = 3;
// The thresholds of the tail lines, in the order of their rows.
extern const float BINOMIAL_TAIL_THRESHOLDS[BINOMIAL_TAIL_LEVELS];
// The tail lines are shown from this number of trials on.
constexpr int BINOMIAL_TAILS_MIN_TRIALS = 8;
// Added to P(x) in the exact test: terms not above it count with P(x).
constexpr double BINOMIAL_TIE_LIMIT = 1e-08;

// The largest tail at one end that stays below a threshold: P(X <= cut) for
// the lower end, P(X >= cut) for the upper.
struct TailLine {
    bool shown;  // false when the first term at that end already reaches it
    int cut;
    double tail;
};

struct BinomialDistribution {
    double two_tailed_p;  // the exact test, at most 1
    bool tails_shown;     // N of BINOMIAL_TAILS_MIN_TRIALS or more
    TailLine lower[BINOMIAL_TAIL_LEVELS];
    TailLine upper[BINOMIAL_TAIL_LEVELS];
    double greater;  // P(X > x)
    double equal;    // P(X = x)
    double less;     // P(X < x)
};

// 0 < p < 1, 0 <= x <= n, 1 <= n <= LN_FACTORIAL_MAX and ln_factorials
// the float32 table of ln(k!) up to n.
BinomialDistribution compute_binomial_distribution(double p, int x, int n, const float* ln_factorials);
