// Paired proportions from a 2x2 table of counts (A against B): the rates,
// kappa, the exact sign test of the discordant pairs, then exact limits or
// McNemar's test with test-based limits.  Pure; the form and the window are
// in stats/paired_two_by_two_window.h.
#pragma once

#include <cstdint>

#include "stats/unpaired_two_by_two.h"

// One rate line: numerator / denominator, left out when the denominator is 0.
struct Rate {
    int64_t numerator;
    int64_t denominator;
};

struct PairedRates {
    Rate false_positive, false_negative, sensitivity, specificity;
    Rate a_positive, b_positive, observed;
    bool has_kappa;  // the chance agreement is not exactly 1
    float chance;    // pe
    float kappa;
    float kappa_p;
};

// a: A pos. B pos., b: A pos. B neg., c: A neg. B pos., d: A neg. B neg.;
// N > 0.
PairedRates compute_paired_rates(const TwoByTwoCounts& counts);

enum class PairedBranch { Exact, McNemar };

struct PairedTests {
    int64_t discordant;     // n = b + c (the tests need n > 0)
    bool has_sign_test;     // n at most the table of ln(k!)
    double sign_test_p;     // the single-precision sum, or its double where that underflows
    PairedBranch branch;
    double difference;      // 100 (b - c) / N, in percent
    Limits difference_95{}, difference_99{};
    bool has_odds_ratio;    // c is not 0
    float odds_ratio;
    bool has_odds_ratio_limits;  // McNemar: left out where X² is 0
    Limits odds_ratio_95{}, odds_ratio_99{};
    // McNemar only:
    float chi_square = 0;
    float chi_square_p = 1.0f;
    float difference_se = 0;
};

// counts with b + c > 0; ln_factorials[0..ln_factorial_max] the float32
// table of ln(k!).
PairedTests compute_paired_tests(const TwoByTwoCounts& counts, const float* ln_factorials, int ln_factorial_max);
