// A single proportion p = x / N: its 95% and 99% limits by the normal
// approximation where both expected counts exceed 10, and the level of its
// exact limits (computed by compute_exact_binomial_limits).
//
// p is stored as a float32 and every later figure takes that stored value:
// with x = 10, N = 100 it lies just above 0.1, so N p exceeds 10.
#pragma once

// The level of the exact limits when the field is left empty: 95%.
constexpr float DEFAULT_EXACT_ALPHA = 0.025f;
// A level giving alpha of this or more (50% or below) is refused.
constexpr double EXACT_ALPHA_BOUND = 0.25;

struct SingleProportion {
    float p;
    bool normal_shown;  // N p > 10 and N (1 - p) > 10
    float se;           // sqrt(p (1 - p) / N), or sqrt(x) / N when p < 0.1
    double lower_95;    // p -+ 1.96 SE, not clipped to 0 or 1
    double upper_95;
    double lower_99;    // p -+ 2.576 SE
    double upper_99;
};

// 0 <= x <= n, n >= 1.
SingleProportion compute_single_proportion(int x, int n);

// The one-sided alpha of a typed confidence level in percent: (100 - level) / 200.
float exact_alpha_for_level(long level);
