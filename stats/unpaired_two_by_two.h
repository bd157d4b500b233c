// Two independent proportions from a 2x2 table of counts: Yates' chi-square,
// the likelihood ratio, Fisher's exact two-sided test, and the difference,
// relative risk and odds ratio with their 95% and 99% limits, each behind
// its gate.  Pure; the form and the window are in
// stats/unpaired_two_by_two_window.h.
#pragma once

#include <cstdint>

// a, b: sample 1 'Yes' and 'No'; c, d: sample 2.  All 0 or more.
struct TwoByTwoCounts {
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t d;
};

// A pair of limits, smaller first.
struct Limits {
    double lower;
    double upper;
};

struct UnpairedTwoByTwo {
    int64_t n1, n2, m1, m2, n;
    float p1, p2, p0;  // a / n1, c / n2, m1 / N
    float chi_square;  // Yates-corrected, never below 0
    bool has_chi_square_line = false;  // N above 40
    float chi_square_p = 1.0f;
    bool has_likelihood_ratio = false;  // four nonzero counts and X² below 100
    float likelihood_ratio = 0;
    bool has_fisher = false;  // N at most the table of ln(k!)
    double fisher_p = 1.0;    // the single-precision sum, or its double where that underflows
    bool has_effects = false; // every count's expectation above 10
    float difference = 0;     // in percent
    float difference_se = 0;  // as a proportion
    Limits difference_95{}, difference_99{};
    float relative_risk = 0;
    Limits relative_risk_95{}, relative_risk_99{};
    float odds_ratio = 0;
    Limits odds_ratio_95{}, odds_ratio_99{};
};

// part / whole as the single-precision proportion the test keeps.
float stored_proportion(int64_t part, int64_t whole);

// counts with n1, n2 >= 2 and m1, m2 > 0; ln_factorials[0..ln_factorial_max]
// is the float32 table of ln(k!).
UnpairedTwoByTwo compute_unpaired_two_by_two(const TwoByTwoCounts& counts, const float* ln_factorials,
                                             int ln_factorial_max);
