/*
 * Turns the four counts into one result record. The margins and proportions are filled first,
 * because the helpers read them from the record instead of recounting. The corrected chi-square is
 * computed next for every table, since it feeds both its own p and the gate of the likelihood
 * ratio. The other statistics are computed only behind a flag, and where the flag stays false
 * their fields keep the defaults. Proportions are stored in single precision and widened to double
 * for the arithmetic, so the results carry that rounding.
 */
#include "stats/unpaired_two_by_two.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "stats/exact_test.h"
#include "stats/probability.h"

namespace {

float yates_chi_square(const TwoByTwoCounts& t, const UnpairedTwoByTwo& r) {
    // Widening before multiplying matters: 50000 * 50000 already exceeds an int32_t.
    const double cross = std::fabs(static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c);
    // The correction never turns a difference below N / 2 into a positive
    // statistic.
    const double corrected = std::max(0.0, cross - r.n / 2.0);
    // Counts 10, 20, 20, 10 give a cross difference of 300, less 30 is 270, and 60 * 270^2 / 30^4
    // = 5.4. An empty margin would make the divisor zero.
    return static_cast<float>(r.n * std::pow(corrected, 2.0) /
                              (static_cast<double>(r.n1) * r.n2 * r.m1 * r.m2));
}

// The product of the four powers; where one of them leaves the range of a
// double, the same product from a sum of logarithms.
float likelihood_ratio(const TwoByTwoCounts& t, const UnpairedTwoByTwo& r) {
    const double p1 = r.p1, p2 = r.p2, p0 = r.p0;
    // Each base is a sample's own share over the pooled one, raised to its count. Counts 10, 20,
    // 20, 10 give (2/3)^10 * (4/3)^20 * (4/3)^20 * (2/3)^10, about 29.9.
    const double bases[4] = {p1 / p0, (1 - p1) / (1 - p0), p2 / p0, (1 - p2) / (1 - p0)};
    const double powers[4] = {static_cast<double>(t.a), static_cast<double>(r.n1 - t.a),
                              static_cast<double>(t.c), static_cast<double>(r.n2 - t.c)};
    double product = 1;
    double log_sum = 0;
    bool in_range = true;
    for (int i = 0; i < 4; ++i) {
        const double factor = std::pow(bases[i], powers[i]);
        in_range = in_range && std::isfinite(factor) && factor > 0;
        product *= factor;
        // A zero count could make this 0 * log(0), which is NaN; the caller's gate keeps zero
        // counts out.
        log_sum += powers[i] * std::log(bases[i]);
    }
    if (in_range && std::isfinite(product) && product > 0) return static_cast<float>(product);
    return static_cast<float>(std::exp(log_sum));
}

// The tables with the margins of the observed one, summed over those as or
// less likely.  The terms are the single-precision ones of the ln(k!)
// table; which of them count is decided in double, with a tolerance, so
// that tables equally likely in exact arithmetic are ties.
double fisher_two_sided(const TwoByTwoCounts& t, const UnpairedTwoByTwo& r, const float* lf) {
    const int n = static_cast<int>(r.n), n1 = static_cast<int>(r.n1), m1 = static_cast<int>(r.m1);
    const int n2 = static_cast<int>(r.n2);
    const float constant =
        static_cast<float>(static_cast<double>(lf[n - n1]) + lf[n1] + lf[m1] + lf[n - m1] - lf[n]);
    // The divisor C(n, m1) is the same for all the tables, so the comparison leaves it out. For
    // counts 1, 3, 3, 1 the weights at k = 0..4 are 1, 16, 36, 16, 1; k = 2 is skipped and the
    // rest sum to 34/70, about 0.486.
    const double log_observed = log_choose(n1, t.a) + log_choose(n2, t.c);
    float sum = 0;
    double sum_double = 0;
    // k takes the place of a; the bounds keep all four cells, and so the table indexes, from going
    // negative. With n = 8, n1 = 5 and m1 = 6, k runs from 3 to 5.
    for (int k = std::max(0, n1 + m1 - n); k <= std::min(n1, m1); ++k) {
        if (!as_or_less_likely(log_choose(n1, k) + log_choose(n2, m1 - k), log_observed)) continue;
        const float term_log = static_cast<float>(static_cast<double>(constant) - lf[k] - lf[n1 - k] -
                                                  lf[m1 - k] - lf[n - n1 - m1 + k]);
        sum = static_cast<float>(sum + std::exp(static_cast<double>(term_log)));
        sum_double += std::exp(static_cast<double>(term_log));
    }
    // A sum that single precision cannot hold is shown from the double one.
    return sum >= FLT_MIN ? sum : sum_double;
}

Limits normal_limits(double centre, double se, double z) { return {centre - z * se, centre + z * se}; }

// Symmetric about the logarithm, so both limits lie the same factor away from the ratio: 2 with s
// = 0.2 gives 2 / 1.48 and 2 * 1.48, about 1.35 to 2.96.
Limits log_limits(float log_value, float s, double z) {
    return {std::exp(log_value - z * s), std::exp(log_value + z * s)};
}

void add_effects(const TwoByTwoCounts& t, UnpairedTwoByTwo& r) {
    const double p1 = r.p1, p2 = r.p2;
    r.difference = static_cast<float>(100 * (p1 - p2));
    r.difference_se = static_cast<float>(std::sqrt(p1 * (1 - p1) / r.n1 + p2 * (1 - p2) / r.n2));
    // The difference is in percent but its standard error is a proportion, so z carries the factor
    // 100: 1.96 becomes 196.
    r.difference_95 = normal_limits(r.difference, r.difference_se, 196);
    r.difference_99 = normal_limits(r.difference, r.difference_se, 257.6);

    const double a = t.a, b = t.b, c = t.c, d = t.d;
    r.relative_risk = static_cast<float>(a * r.n2 / (c * r.n1));
    const float rr_s = static_cast<float>(std::sqrt(1 / a - 1.0 / r.n1 + 1 / c - 1.0 / r.n2));
    const float rr_log = static_cast<float>(std::log(static_cast<double>(r.relative_risk)));
    r.relative_risk_95 = log_limits(rr_log, rr_s, 1.96);
    r.relative_risk_99 = log_limits(rr_log, rr_s, 2.576);

    r.odds_ratio = static_cast<float>(a * d / b / c);
    const float or_s = static_cast<float>(std::sqrt(1 / a + 1 / b + 1 / c + 1 / d));
    const float or_log = static_cast<float>(std::log(static_cast<double>(r.odds_ratio)));
    r.odds_ratio_95 = log_limits(or_log, or_s, 1.96);
    r.odds_ratio_99 = log_limits(or_log, or_s, 2.576);
}

// n1 * p1 gives back a, and the other products the other cells, up to single-precision rounding.
// Passing therefore also means that add_effects has no zero count to divide by.
bool effects_gate(const UnpairedTwoByTwo& r) {
    const double p1 = r.p1, p2 = r.p2;
    return r.n1 * p1 > 10.0 && r.n2 * p2 > 10.0 && r.n1 * (1 - p1) > 10.0 && r.n2 * (1 - p2) > 10.0;
}

}  // namespace

float stored_proportion(int64_t part, int64_t whole) {
    return static_cast<float>(static_cast<double>(part) / static_cast<double>(whole));
}

UnpairedTwoByTwo compute_unpaired_two_by_two(const TwoByTwoCounts& t, const float* ln_factorials,
                                             int ln_factorial_max) {
    UnpairedTwoByTwo r{};
    r.n1 = static_cast<int64_t>(t.a) + t.b;
    r.n2 = static_cast<int64_t>(t.c) + t.d;
    r.m1 = static_cast<int64_t>(t.a) + t.c;
    r.m2 = static_cast<int64_t>(t.b) + t.d;
    r.n = r.n1 + r.n2;
    r.p1 = stored_proportion(t.a, r.n1);
    r.p2 = stored_proportion(t.c, r.n2);
    r.p0 = stored_proportion(r.m1, r.n);
    r.chi_square = yates_chi_square(t, r);
    r.has_likelihood_ratio = t.a != 0 && t.b != 0 && t.c != 0 && t.d != 0 && r.chi_square < 100;
    if (r.has_likelihood_ratio) r.likelihood_ratio = likelihood_ratio(t, r);
    // The indexes fisher_two_sided uses go no higher than n, so this gate also keeps its reads
    // inside the table.
    r.has_fisher = r.n <= ln_factorial_max;
    if (r.has_fisher) r.fisher_p = fisher_two_sided(t, r, ln_factorials);
    r.has_chi_square_line = r.n > 40;
    if (r.has_chi_square_line) r.chi_square_p = static_cast<float>(compute_chi_square_p(r.chi_square, 1));
    r.has_effects = effects_gate(r);
    if (r.has_effects) add_effects(t, r);
    return r;
}
