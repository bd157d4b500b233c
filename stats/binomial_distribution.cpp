#include "stats/binomial_distribution.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "stats/exact_test.h"
#include "stats/ln_factorial.h"

const float BINOMIAL_TAIL_THRESHOLDS[BINOMIAL_TAIL_LEVELS] = {0.005f, 0.025f, 0.05f};

namespace {

// Below this ln P(i), exp gives exactly 0 (its least subnormal is about
// e^-744.4), so the call is left out.
constexpr double LOG_OF_ZERO_TERM = -750;

// A float32 sum of the float32 terms, and beside it the full-precision
// terms summed in double, which stand in for it where float32 underflows.
// The float32 sum is taken in float32: one rounding of the exact sum, the
// same float32 as the sum in double rounded (double has more than twice
// float32's digits, so the second rounding cannot move the first).
struct TwinSum {
    float single = 0.0f;
    double twin = 0.0;

    void add(double term) {
        single += static_cast<float>(term);
        twin += term;
    }
    double value() const { return single < FLT_MIN ? twin : single; }
};

float single(double term) { return static_cast<float>(term); }

// P(i) at full precision, from the coefficient of the float32 table.
double binomial_term(const BinomialLogPowers& powers, int n, int i, const float* ln_factorials) {
    const double log_term = table_log_choose(n, i, ln_factorials) + powers(i);
    return log_term < LOG_OF_ZERO_TERM ? 0.0 : std::exp(log_term);
}

// Which terms the exact test counts with P(x): the float32 terms settle
// those up to P(x) plus the limit, the exact logs the others.
class TieDecision {
public:
    TieDecision(double observed, const BinomialLogPowers& powers, int n, int x)
        : powers_(powers),
          n_(n),
          limit_(static_cast<float>(single(observed) + BINOMIAL_TIE_LIMIT)),
          log_observed_(exact_log(x)) {}

    bool counts(int i, double term) const {
        return single(term) <= limit_ || as_or_less_likely(exact_log(i), log_observed_);
    }

private:
    double exact_log(int i) const { return log_choose(n_, i) + powers_(i); }

    const BinomialLogPowers& powers_;
    int n_;
    float limit_;
    double log_observed_;
};

// P(0..n), used as float32 in the sums, and beside each what it adds to
// the exact test: itself where it counts with P(x), else 0, which leaves
// the sum as it is.  On the stack: n is at most the table's last index.
struct Terms {
    std::array<double, LN_FACTORIAL_MAX + 1> value{};
    std::array<double, LN_FACTORIAL_MAX + 1> tested{};

    Terms(double p, int x, int n, const float* ln_factorials) {
        const BinomialLogPowers powers(n, p);
        const TieDecision ties(binomial_term(powers, n, x, ln_factorials), powers, n, x);
        for (int i = 0; i <= n; ++i) {
            value[i] = binomial_term(powers, n, i, ln_factorials);
            tested[i] = ties.counts(i, value[i]) ? value[i] : 0.0;
        }
    }
};

// What one pass over the terms sums, side by side: the exact test, P(X < x)
// and P(X > x).  The loops hold no call, so the sums stay in registers.
struct PassSums {
    TwinSum two_tailed;
    TwinSum below;
    TwinSum above;
};

PassSums sum_terms(const Terms& terms, int x, int n) {
    PassSums sums;
    for (int i = 0; i < x; ++i) {
        sums.two_tailed.add(terms.tested[i]);
        sums.below.add(terms.value[i]);
    }
    sums.two_tailed.add(terms.tested[x]);
    for (int i = x + 1; i <= n; ++i) {
        sums.two_tailed.add(terms.tested[i]);
        sums.above.add(terms.value[i]);
    }
    return sums;
}

// Walks from one end (start, step +1 or -1) and gives each level the tail
// before the term that makes the sum reach its threshold; one term may pass
// several levels.
void walk_tail(const std::array<double, LN_FACTORIAL_MAX + 1>& terms, int n, int start, int step, TailLine* lines) {
    TwinSum cum;
    int level = 0;
    for (int i = start; level < BINOMIAL_TAIL_LEVELS && i >= 0 && i <= n; i += step) {
        const double reached = static_cast<double>(cum.single) + single(terms[i]);
        for (; level < BINOMIAL_TAIL_LEVELS && BINOMIAL_TAIL_THRESHOLDS[level] <= reached; ++level)
            lines[level] = {cum.twin > 0, i - step, cum.value()};
        cum.add(terms[i]);
    }
}

// The tail that the other tail and P(x) leave, 1 - other - P(x), cancels
// when it is small: it is taken only where the direct sum is above 0.5.
double far_tail(const TwinSum& direct, const TwinSum& other, double point) {
    if (direct.single > 0.5f) return single(1.0 - other.single - point);
    return direct.value();
}

}  // namespace

BinomialDistribution compute_binomial_distribution(double p, int x, int n, const float* ln_factorials) {
    const Terms all(p, x, n, ln_factorials);
    const auto& terms = all.value;
    const PassSums sums = sum_terms(all, x, n);
    BinomialDistribution result{};
    result.two_tailed_p = std::min(sums.two_tailed.value(), 1.0);
    result.tails_shown = n >= BINOMIAL_TAILS_MIN_TRIALS;
    if (result.tails_shown) {
        walk_tail(terms, n, 0, 1, result.lower);
        walk_tail(terms, n, n, -1, result.upper);
    }
    const bool lower_is_direct = 2 * x <= n;
    result.less = lower_is_direct ? sums.below.value() : far_tail(sums.below, sums.above, terms[x]);
    result.greater = lower_is_direct ? far_tail(sums.above, sums.below, terms[x]) : sums.above.value();
    result.equal = single(terms[x]) < FLT_MIN ? terms[x] : single(terms[x]);
    return result;
}
