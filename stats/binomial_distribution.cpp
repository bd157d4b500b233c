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
// same float32 as the sum rounded to double first (53 bits against 2 x 24
// + 2: that rounding cannot move the float32 the exact sum rounds to).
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

// exp(log_term), without the call where it gives exactly 0.
double term_of_log(double log_term) { return log_term < LOG_OF_ZERO_TERM ? 0.0 : std::exp(log_term); }

// Which terms the exact test counts with P(x): the float32 terms settle
// those up to P(x) plus the limit, the exact logs the few others.
class TieDecision {
public:
    TieDecision(double observed, BinomialLogPowers powers, int n, int x)
        : powers_(powers),
          n_(n),
          limit_(static_cast<float>(single(observed) + BINOMIAL_TIE_LIMIT)),
          log_observed_(exact_log(x)) {}

    bool counts(int i, double term) const { return single(term) <= limit_ || exact_counts(i); }

private:
    double exact_log(int i) const { return log_choose(n_, i) + powers_(i); }
    // Out of the summing loops' way, so that their sums stay in registers.
    [[gnu::cold, gnu::noinline]] bool exact_counts(int i) const {
        return as_or_less_likely(exact_log(i), log_observed_);
    }

    BinomialLogPowers powers_;
    int n_;
    float limit_;
    double log_observed_;
};

// P(0..n) at full precision, used as float32 in the sums; on the stack, n
// being at most the table's last index.
using Terms = std::array<double, LN_FACTORIAL_MAX + 1>;

// P(i) and P(n - i) side by side from the coefficients of the float32
// table: where their logs are the same double (p = 1/2), so is exp of
// them, and one call gives both.
void fill_terms(Terms& terms, const BinomialLogPowers& powers, int n, const float* ln_factorials) {
    for (int i = 0, mirror = n; i <= mirror; ++i, --mirror) {
        const double log_term = table_log_choose(n, i, ln_factorials) + powers(i);
        const double log_mirror = table_log_choose(n, mirror, ln_factorials) + powers(mirror);
        terms[i] = term_of_log(log_term);
        terms[mirror] = log_mirror == log_term ? terms[i] : term_of_log(log_mirror);
    }
}

// What one pass over the terms sums, side by side: the exact test, P(X < x)
// and P(X > x).  A term the exact test leaves out adds 0, which leaves its
// sum as it is.
struct PassSums {
    TwinSum two_tailed;
    TwinSum below;
    TwinSum above;
};

PassSums sum_terms(const Terms& terms, const TieDecision& ties, int x, int n) {
    TwinSum two_tailed;
    TwinSum below;
    for (int i = 0; i < x; ++i) {
        two_tailed.add(ties.counts(i, terms[i]) ? terms[i] : 0.0);
        below.add(terms[i]);
    }
    two_tailed.add(terms[x]);
    TwinSum above;
    for (int i = x + 1; i <= n; ++i) {
        two_tailed.add(ties.counts(i, terms[i]) ? terms[i] : 0.0);
        above.add(terms[i]);
    }
    return {two_tailed, below, above};
}

// Walks from one end (start, step +1 or -1) and gives each level the tail
// before the term that makes the sum reach its threshold; one term may pass
// several levels.  Between levels the walk only adds.
void walk_tail(const Terms& terms, int n, int start, int step, TailLine* lines) {
    TwinSum cum;
    int i = start;
    for (int level = 0; level < BINOMIAL_TAIL_LEVELS; ++level) {
        const double threshold = BINOMIAL_TAIL_THRESHOLDS[level];
        for (; i >= 0 && i <= n; i += step) {
            if (threshold <= static_cast<double>(cum.single) + single(terms[i])) break;
            cum.add(terms[i]);
        }
        if (i < 0 || i > n) return;
        lines[level] = {cum.twin > 0, i - step, cum.value()};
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
    const BinomialLogPowers powers(n, p);
    Terms terms{};
    fill_terms(terms, powers, n, ln_factorials);
    const PassSums sums = sum_terms(terms, TieDecision(terms[x], powers, n, x), x, n);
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
