// The Mantel-Haenszel test over stratified 2x2 tables: each stratum's odds
// ratio with 95% limits, the pooled odds ratio with Woolf-type limits, the
// 'rule of 5', the corrected chi-square with one degree of freedom and the
// test-based limits of the pooled odds ratio.  The handler is
// run_mantel_haenszel (stats/mantel_haenszel_window.h).
#pragma once

#include <optional>
#include <span>
#include <vector>

// One stratum's 2x2 table: a cases positive, b cases negative, c controls
// positive, d controls negative.
struct StratumCounts {
    float a;
    float b;
    float c;
    float d;
};

// Two 95% limits, the smaller first.
struct LimitPair {
    double lower;
    double upper;
};

// What one stratum's line shows.
struct StratumLine {
    StratumCounts counts;
    float total;
    std::optional<float> odds_ratio;  // b·c not 0
    std::optional<LimitPair> limits;  // all four counts above 0
};

// The running sums over the strata, each kept as float32.
struct MantelHaenszelSums {
    float n = 0;    // total of all strata
    float a = 0;    // observed cases positive
    float e = 0;    // expected cases positive
    float v = 0;    // variance of A
    float r = 0;    // numerator of the pooled odds ratio
    float s = 0;    // its denominator
    float max = 0;  // largest A the margins allow
    float min = 0;  // smallest A the margins allow
    float w = 0;    // sum of the inverse variances of the log odds ratios
};

struct MantelHaenszelResult {
    // The strata listed: all of them, or those before a refused count.
    std::vector<StratumLine> strata;
    // A negative or non-whole count ends the test: no pooled results.
    std::optional<float> refused_count;
    MantelHaenszelSums sums;
    std::optional<float> pooled_odds_ratio;     // S above 0
    std::optional<LimitPair> pooled_limits;     // every stratum with four counts above 0
    bool rule_of_5_violated = false;
    std::optional<float> chi_square;            // V above 0
    double p = 1.0;
    std::optional<LimitPair> test_based_limits;  // X² and the pooled odds ratio above 0
};

// Whether a count is taken: not below 0 and within 0.001 of the whole number
// below it, judged on the float32 value.
bool count_accepted(float count);

// The test over the strata in worksheet row order.
MantelHaenszelResult compute_mantel_haenszel(std::span<const StratumCounts> strata);
