#include "stats/binomial_distribution.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "stats/exact_test.h"

const float BINOMIAL_TAIL_THRESHOLDS[BINOMIAL_TAIL_LEVELS] = {0.005f, 0.025f, 0.05f};

namespace {

// A float32 sum of the float32 terms, and beside it the full-precision
// terms summed in double, which stand in for it where float32 underflows.
struct TwinSum {
    float single = 0.0f;
    double twin = 0.0;

    void add(double term) {
        single = static_cast<float>(single + static_cast<double>(static_cast<float>(term)));
        twin += term;
    }
    double value() const { return single < FLT_MIN ? twin : single; }
};

// The terms of one distribution: each P(i) at full precision (used as a
// float32) and its exact log for the tie decision.
struct Terms {
    std::vector<double> value;
    std::vector<double> exact_log;
};

Terms binomial_terms(double p, int n, const float* ln_factorials) {
    const BinomialLogPowers powers(n, p);
    Terms terms{std::vector<double>(n + 1), std::vector<double>(n + 1)};
    for (int i = 0; i <= n; ++i) {
        const double log_powers = powers(i);
        terms.value[i] = std::exp(table_log_choose(n, i, ln_factorials) + log_powers);
        terms.exact_log[i] = log_choose(n, i) + log_powers;
    }
    return terms;
}

float single(double term) { return static_cast<float>(term); }

double exact_two_tailed_p(const Terms& terms, int x) {
    const std::vector<double>& value = terms.value;
    const float limit = static_cast<float>(single(value[x]) + BINOMIAL_TIE_LIMIT);
    TwinSum sum;
    for (size_t i = 0; i < value.size(); ++i)
        if (single(value[i]) <= limit || as_or_less_likely(terms.exact_log[i], terms.exact_log[x]))
            sum.add(value[i]);
    return std::min(sum.value(), 1.0);
}

// Walks from one end (start, step +1 or -1) and gives each level the tail
// before the term that makes the sum reach its threshold; one term may pass
// several levels.
void walk_tail(const std::vector<double>& terms, int start, int step, TailLine* lines) {
    const int n = static_cast<int>(terms.size()) - 1;
    TwinSum cum;
    int level = 0;
    for (int i = start; level < BINOMIAL_TAIL_LEVELS && i >= 0 && i <= n; i += step) {
        const double reached = static_cast<double>(cum.single) + single(terms[i]);
        for (; level < BINOMIAL_TAIL_LEVELS && BINOMIAL_TAIL_THRESHOLDS[level] <= reached; ++level)
            lines[level] = {cum.twin > 0, i - step, cum.value()};
        cum.add(terms[i]);
    }
}

TwinSum sum_terms(const std::vector<double>& terms, int from, int to) {
    TwinSum sum;
    for (int i = from; i <= to; ++i) sum.add(terms[i]);
    return sum;
}

// The tail that the other tail and P(x) leave, 1 - other - P(x), cancels
// when it is small: it is taken only where the direct sum is above 0.5.
double far_tail(const TwinSum& direct, const TwinSum& other, double point) {
    if (direct.single > 0.5f) return single(1.0 - other.single - point);
    return direct.value();
}

}  // namespace

BinomialDistribution compute_binomial_distribution(double p, int x, int n, const float* ln_factorials) {
    const Terms all = binomial_terms(p, n, ln_factorials);
    const std::vector<double>& terms = all.value;
    BinomialDistribution result{};
    result.two_tailed_p = exact_two_tailed_p(all, x);
    result.tails_shown = n >= BINOMIAL_TAILS_MIN_TRIALS;
    if (result.tails_shown) {
        walk_tail(terms, 0, 1, result.lower);
        walk_tail(terms, n, -1, result.upper);
    }
    const TwinSum below = sum_terms(terms, 0, x - 1);
    const TwinSum above = sum_terms(terms, x + 1, n);
    const bool lower_is_direct = 2 * x <= n;
    result.less = lower_is_direct ? below.value() : far_tail(below, above, terms[x]);
    result.greater = lower_is_direct ? far_tail(above, below, terms[x]) : above.value();
    result.equal = single(terms[x]) < FLT_MIN ? terms[x] : single(terms[x]);
    return result;
}
