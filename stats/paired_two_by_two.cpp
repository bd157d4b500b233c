/*
 * Computes agreement rates with kappa, and tests of the discordant counts b and c, for a paired
 * two-by-two table. The two entry points are independent and keep no state. compute_paired_tests
 * sets the common figures first, then lets either exact_branch or mcnemar_branch fill in the
 * limits and odds ratio, so both branches rely on r.discordant being set.
 */
#include "stats/paired_two_by_two.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "stats/exact_binomial_limits.h"
#include "stats/probability.h"

namespace {

// The share in one tail: (1 - 0.95) / 2 = 0.025, and 0.005 for 99%.
constexpr float ALPHA_95 = 0.025f;
constexpr float ALPHA_99 = 0.005f;

// The two-sided sign test: twice the smaller tail of binomial(n, 1/2).
double sign_test(int n, int k, const float* lf) {
    // For n = 5 and k = 1 the factor is 2 / 32 and the terms are 1 and 5 times it: 0.0625 + 0.3125
    // = 0.375.
    const double half_power_twice = 2 * std::pow(0.5, n);
    float sum = 0;
    double sum_double = 0;
    for (int i = 0; i <= k; ++i) {
        const double term =
            std::exp(static_cast<double>(lf[n]) - lf[n - i] - lf[i]) * half_power_twice;
        sum = static_cast<float>(sum + term);
        sum_double += term;
    }
    // Doubling counts the middle term twice when k = n / 2: n = 2, k = 1 sums to 1.5.
    if (sum > 1.0f) return 1.0;
    // A sum that single precision cannot hold is shown from the double one.
    return sum >= FLT_MIN ? sum : sum_double;
}

Limits ordered(double x, double y) { return {std::min(x, y), std::max(x, y)}; }

void exact_branch(const TwoByTwoCounts& t, int64_t total, const float* lf, PairedTests& r) {
    const int n = static_cast<int>(r.discordant);
    const float p = static_cast<float>(static_cast<double>(t.b) / n);
    const BinomialLimits l95 = compute_exact_binomial_limits(t.b, n, p, ALPHA_95, lf);
    const BinomialLimits l99 = compute_exact_binomial_limits(t.b, n, p, ALPHA_99, lf);
    const float f = static_cast<float>(static_cast<double>(n) / total);
    // Turns a limit for b / n into one for the difference in percent. With b = 8, c = 2 and total
    // 100, f is 0.1 and 0.8 becomes 100 * 0.1 * 0.6 = 6, which is 100 * (8 - 2) / 100.
    auto scaled = [f](double limit) { return 100.0 * f * (2 * limit - 1); };
    r.difference_95 = {scaled(l95.lower), scaled(l95.upper)};
    r.difference_99 = {scaled(l99.lower), scaled(l99.upper)};
    r.has_odds_ratio = t.c != 0;
    if (!r.has_odds_ratio) return;
    r.odds_ratio = static_cast<float>(static_cast<double>(t.b) / t.c);
    // The odds of b / n are b / c: 0.8 gives 4 = 8 / 2. They rise with the limit, so lower stays
    // lower.
    auto odds = [](double limit) { return limit / (1 - limit); };
    r.has_odds_ratio_limits = true;
    r.odds_ratio_95 = {odds(l95.lower), odds(l95.upper)};
    r.odds_ratio_99 = {odds(l99.lower), odds(l99.upper)};
}

void mcnemar_branch(const TwoByTwoCounts& t, int64_t total, PairedTests& r) {
    const double n = static_cast<double>(r.discordant);
    const double difference = static_cast<double>(t.b) - t.c;
    // The 1 is the continuity correction: b = 70, c = 50 gives 19 * 19 / 120 = 3.01. More than 100
    // discordant pairs reach this branch, so n is not 0.
    r.chi_square = static_cast<float>(std::pow(std::fabs(difference) - 1, 2.0) / n);
    r.chi_square_p = static_cast<float>(compute_chi_square_p(r.chi_square, 1));
    const float d = static_cast<float>(100 * difference / total);
    r.difference = d;
    r.difference_se = static_cast<float>(std::sqrt(n - difference * difference / total) / total);
    // The standard error is a fraction while d is in percent, hence 196 for 1.96.
    r.difference_95 = {d - 196.0 * r.difference_se, d + 196.0 * r.difference_se};
    r.difference_99 = {d - 257.6 * r.difference_se, d + 257.6 * r.difference_se};
    r.has_odds_ratio = t.c != 0;
    if (!r.has_odds_ratio) return;
    r.odds_ratio = static_cast<float>(static_cast<double>(t.b) / t.c);
    // This is 0 when b and c differ by exactly 1.
    const float s = static_cast<float>(std::sqrt(static_cast<double>(r.chi_square)));
    // With X² = 0 the test-based limits would run from 0 to infinity.
    r.has_odds_ratio_limits = s > 0;
    if (!r.has_odds_ratio_limits) return;
    const double odds = r.odds_ratio;
    // An odds ratio below 1 shrinks as the exponent grows, so the two powers come out reversed and
    // need ordering.
    r.odds_ratio_95 = ordered(std::pow(odds, 1 - 1.96 / s), std::pow(odds, 1 + 1.96 / s));
    r.odds_ratio_99 = ordered(std::pow(odds, 1 - 2.576 / s), std::pow(odds, 1 + 2.576 / s));
}

}  // namespace

PairedRates compute_paired_rates(const TwoByTwoCounts& t) {
    const int64_t a = t.a, b = t.b, c = t.c, d = t.d;
    const int64_t r1 = a + b, r2 = c + d, c1 = a + c, c2 = b + d, n = r1 + r2;
    PairedRates r{};
    // The false rates are taken over the rows, sensitivity and specificity over the columns, so
    // false_negative is not 1 - sensitivity.
    r.false_positive = {b, r1};
    r.false_negative = {c, r2};
    r.sensitivity = {a, c1};
    r.specificity = {d, c2};
    r.a_positive = {r1, n};
    r.b_positive = {c1, n};
    r.observed = {a + d, n};
    const double nd = static_cast<double>(n);
    // For a = 40, b = 10, c = 5, d = 45 this is (50 * 45 + 50 * 55) / 10000 = 0.5; with 0.85
    // observed, kappa is 0.35 / 0.5 = 0.7.
    r.chance = static_cast<float>((static_cast<double>(r1) * c1 + static_cast<double>(r2) * c2) / (nd * nd));
    r.has_kappa = r.chance != 1.0f;
    if (!r.has_kappa) return r;
    const double pe = r.chance;
    const float po = static_cast<float>((a + d) / nd);
    r.kappa = static_cast<float>((po - pe) / (1 - pe));
    const double se = std::sqrt(pe * (1 - pe) / ((1 - pe) * (1 - pe)) / nd);
    // With a chance agreement of 0 kappa has no standard error: no evidence.
    const float z = se > 0 ? static_cast<float>(std::fabs(r.kappa / se)) : 0.0f;
    // With 2000 degrees of freedom t is all but normal.
    r.kappa_p = static_cast<float>(compute_t_two_tailed_p(z, 2000));
    return r;
}

// ln_factorials is indexed by i for ln(i!), and should reach at least 100, since up to 100
// discordant pairs take the exact branch whatever ln_factorial_max is.
PairedTests compute_paired_tests(const TwoByTwoCounts& t, const float* ln_factorials, int ln_factorial_max) {
    PairedTests r{};
    const int64_t total = static_cast<int64_t>(t.a) + t.b + t.c + t.d;
    r.discordant = static_cast<int64_t>(t.b) + t.c;
    r.difference = 100.0 * (static_cast<double>(t.b) - t.c) / total;
    const int64_t k = std::min(t.b, t.c);
    r.has_sign_test = r.discordant <= ln_factorial_max;
    if (r.has_sign_test) r.sign_test_p = sign_test(static_cast<int>(r.discordant), static_cast<int>(k), ln_factorials);
    // Beyond 100, lopsided counts stay exact if the table reaches: of 300 pairs, a smaller count
    // of 30 is exact, 31 goes to McNemar.
    const bool exact = r.discordant <= 100 || (r.discordant <= ln_factorial_max && 10 * k <= r.discordant);
    r.branch = exact ? PairedBranch::Exact : PairedBranch::McNemar;
    if (exact)
        exact_branch(t, total, ln_factorials, r);
    else
        mcnemar_branch(t, total, r);
    return r;
}
