#include "stats/exact_binomial_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "stats/exact_test.h"
#include "stats/ln_factorial.h"

namespace {

// Terms below e^-50 (2e-22) are left out of a tail: against levels of
// 0.005 and more, and a tolerance of 4e-05, they cannot move a decision.
constexpr double LOG_NEGLIGIBLE = -50;
const double NEGLIGIBLE = std::exp(LOG_NEGLIGIBLE);

// ln of each term at one t, the coefficient from the table.
struct LogTerms {
    int n;
    BinomialLogPowers powers;
    const float* ln_factorials;

    double operator()(int i) const { return table_log_choose(n, i, ln_factorials) + powers(i); }
};

LogTerms log_terms(int n, float t, const float* ln_factorials) { return {n, {n, t}, ln_factorials}; }

// Each term is added to a float32 sum.
void add_term(float& sum, double log_term) {
    if (log_term >= LOG_NEGLIGIBLE) sum = static_cast<float>(sum + std::exp(log_term));
}

// P(X >= x) at t.  On the lower limit's side (t <= x / n) the terms fall
// from i = x on, so the first negligible one ends the sum.
float upper_tail(int x, int n, float t, const float* ln_factorials) {
    const LogTerms term = log_terms(n, t, ln_factorials);
    float sum = 0.0f;
    for (int i = x; i <= n; ++i) {
        const double log_term = term(i);
        if (log_term < LOG_NEGLIGIBLE && i > x) break;
        add_term(sum, log_term);
    }
    return sum;
}

// P(X <= x) at t, summed upwards from i = 0.  On the upper limit's side
// (t >= x / n) the terms rise up to i = x, so the negligible ones before
// the first that counts are found by halving, not summed one by one.
float lower_tail(int x, int n, float t, const float* ln_factorials) {
    const LogTerms term = log_terms(n, t, ln_factorials);
    int first = 0;
    int last = x + 1;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        if (term(middle) < LOG_NEGLIGIBLE)
            first = middle + 1;
        else
            last = middle;
    }
    float sum = 0.0f;
    for (int i = first; i <= x; ++i) add_term(sum, term(i));
    return sum;
}

// ln j and 1 / j in double for the counts the table holds, built once.
struct Counts {
    std::array<double, LN_FACTORIAL_MAX + 2> log;
    std::array<double, LN_FACTORIAL_MAX + 2> reciprocal;
};

const Counts& counts() {
    static const Counts built = [] {
        Counts values{};
        for (size_t j = 1; j < values.log.size(); ++j) {
            values.log[j] = std::log(static_cast<double>(j));
            values.reciprocal[j] = 1.0 / static_cast<double>(j);
        }
        return values;
    }();
    return built;
}

// What the bisection asks of the tail sum at a midpoint.
struct Verdict {
    bool at_most_alpha;     // alpha >= sum
    bool within_tolerance;  // |sum - alpha| <= the tolerance
};

Verdict verdict_of_sum(float sum, float alpha) {
    return {alpha >= sum, std::fabs(static_cast<double>(sum) - alpha) <= EXACT_LIMIT_TOLERANCE};
}

// A tail evaluated fast, and the float32 sum of its terms asked only when
// the fast value cannot decide.  The fast value walks the terms outwards
// from i = x, each from the one before by the ratio of its table
// coefficients and of its powers, instead of an exp per term; the ratios
// depend on t only through t / (1 - t), so they are found once.
//
// The float32 sum lies within k 2^-24 times its total of the exact sum of
// its terms (k terms added, each rounding at most half a unit of a partial
// sum no larger than the total), the terms it leaves out are below e^-50
// each, and the fast value's own error is far below either.  Where neither
// alpha nor alpha plus or minus the tolerance lies within that bound of the
// fast value, the fast value decides exactly as the sum would; elsewhere
// the sum is taken.
class Tail {
public:
    // step +1: P(X >= x), walked upwards; step -1: P(X <= x), downwards.
    Tail(int x, int n, int step, float alpha, const float* ln_factorials)
        : x_(x), n_(n), step_(step), alpha_(alpha), ln_factorials_(ln_factorials), counts_(counts()) {}

    Verdict verdict(float t) {
        const Estimate estimate = estimate_at(t);
        if (!std::isfinite(estimate.sum)) return verdict_of_sum(exact_sum(t), alpha_);
        const double distance = std::fabs(estimate.sum - alpha_);
        const bool alpha_decided = distance > estimate.error;
        const bool tolerance_decided = std::fabs(distance - EXACT_LIMIT_TOLERANCE) > estimate.error;
        if (alpha_decided && tolerance_decided)
            return {estimate.sum < alpha_, distance < EXACT_LIMIT_TOLERANCE};
        return verdict_of_sum(exact_sum(t), alpha_);
    }

private:
    struct Estimate {
        double sum;
        double error;
    };

    // The float32 sum the method takes.
    float exact_sum(float t) const {
        return step_ > 0 ? upper_tail(x_, n_, t, ln_factorials_) : lower_tail(x_, n_, t, ln_factorials_);
    }

    int steps() const { return step_ > 0 ? n_ - x_ : x_; }

    // C(n, i + step) / C(n, i) at i = x + step k from the table: (n - i) /
    // (i + 1) upwards and i / (n - i + 1) downwards, so in both directions
    // the number above falls from steps() by k and the one below rises by k;
    // the ratio is 0 past the end of the tail.  The table's ratio is the
    // exact one times e to the difference of the table's rounding at its two
    // steps, which is tiny: a short series gives it without an exp.
    double coefficient_ratio(int k) const {
        const int above = steps() - k;
        if (above <= 0) return 0;
        const int below = (step_ > 0 ? x_ + 1 : n_ - x_ + 1) + k;
        if (n_ < static_cast<int>(counts_.log.size())) {
            const double e = (table_step(above) - counts_.log[above]) - (table_step(below) - counts_.log[below]);
            if (std::fabs(e) < 1e-3) {
                const double series = 1 + e * (1 + e * (0.5 + e * (1.0 / 6 + e * (1.0 / 24))));
                return above * counts_.reciprocal[below] * series;
            }
        }
        const int i = x_ + step_ * k;
        return std::exp(table_log_choose(n_, i + step_, ln_factorials_) - table_log_choose(n_, i, ln_factorials_));
    }

    // ln(j!) - ln((j - 1)!) from the table.
    double table_step(int j) const { return static_cast<double>(ln_factorials_[j]) - ln_factorials_[j - 1]; }

    // The ratios found a batch further, each also as the ratio of four
    // steps at once.
    void extend_ratios() {
        constexpr size_t BATCH = 16;
        const size_t found = fourfold_.size();
        if (found == 0) {
            ratios_.reserve(steps() + BATCH + WALKS + 1);
            fourfold_.reserve(steps() + BATCH + 1);
        }
        ratios_.resize(found + BATCH + WALKS);
        for (size_t k = found == 0 ? 0 : found + WALKS; k < ratios_.size(); ++k)
            ratios_[k] = coefficient_ratio(static_cast<int>(k));
        fourfold_.resize(found + BATCH);
        for (size_t k = found; k < fourfold_.size(); ++k)
            fourfold_[k] = (ratios_[k] * ratios_[k + 1]) * (ratios_[k + 2] * ratios_[k + 3]);
    }

    // The term at i = x; 1 - t is exact in double, so log serves for log1p.
    double first_term(float t) const {
        const double log_t = std::log(static_cast<double>(t));
        const double log_1_minus_t = std::log(1.0 - static_cast<double>(t));
        double log_term = table_log_choose(n_, x_, ln_factorials_);
        if (x_ > 0) log_term += x_ * log_t;
        if (n_ > x_) log_term += (n_ - x_) * log_1_minus_t;
        return std::exp(log_term);
    }

    // The terms walked outwards from i = x by the ratios, in four walks over
    // every fourth term (one walk would wait on each multiplication), until
    // four in a row are negligible.  Negligible terms are summed too: the
    // bound covers them.
    Estimate estimate_at(float t) {
        const double odds = static_cast<double>(t) / (1.0 - static_cast<double>(t));
        const double r = step_ > 0 ? odds : 1.0 / odds;
        const double r4 = (r * r) * (r * r);
        if (fourfold_.empty()) extend_ratios();
        double w0 = first_term(t);
        double w1 = w0 * ratios_[0] * r;
        double w2 = w1 * ratios_[1] * r;
        double w3 = w2 * ratios_[2] * r;
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        const int last = steps();
        int base = 0;
        for (;; base += WALKS) {
            s0 += w0;
            s1 += w1;
            s2 += w2;
            s3 += w3;
            const bool all_negligible = std::max(std::max(w0, w1), std::max(w2, w3)) < NEGLIGIBLE;
            if ((all_negligible && base > 0) || base >= last) break;
            if (base + WALKS > static_cast<int>(fourfold_.size())) extend_ratios();
            const double* fourfold = fourfold_.data() + base;
            w0 *= fourfold[0] * r4;
            w1 *= fourfold[1] * r4;
            w2 *= fourfold[2] * r4;
            w3 *= fourfold[3] * r4;
        }
        return bounded((s0 + s1) + (s2 + s3), base + WALKS);
    }

    // walked: the terms walked, at least as many as the float32 sum adds.
    Estimate bounded(double sum, int walked) const {
        const double rounding = (walked + WALKS) * 0x1p-24 * sum * (1 + 1e-9);
        const double left_out = 2.0 * (n_ + 2 * WALKS) * NEGLIGIBLE;
        const double own_error = 1e-10 * sum;
        return {sum, rounding + left_out + own_error + 1e-9 * EXACT_LIMIT_TOLERANCE};
    }

    static constexpr int WALKS = 4;
    int x_;
    int n_;
    int step_;
    float alpha_;
    const float* ln_factorials_;
    const Counts& counts_;
    std::vector<double> ratios_;
    std::vector<double> fourfold_;
};

// Bisects [a, b] for the t whose tail sum comes within the tolerance of
// alpha; the limit is the last midpoint tried.  tail_rises: the tail grows
// with t (the upper tail of the lower limit).
float bisect(float a, float b, bool tail_rises, Tail& tail) {
    float midpoint = a;
    for (;;) {
        const float next = static_cast<float>((static_cast<double>(a) + b) / 2);
        // Once a and b are neighbouring floats nothing changes any more.
        if (next == midpoint) return midpoint;
        midpoint = next;
        const Verdict verdict = tail.verdict(midpoint);
        if (verdict.at_most_alpha == tail_rises)
            a = midpoint;
        else
            b = midpoint;
        if (verdict.within_tolerance) return midpoint;
    }
}

}  // namespace

BinomialLimits compute_exact_binomial_limits(int x, int n, float p, float alpha,
                                             const float* ln_factorials) {
    BinomialLimits limits{0.0f, 1.0f};
    if (x > 0) {
        Tail upper(x, n, +1, alpha, ln_factorials);
        limits.lower = bisect(0.0f, p, true, upper);
    }
    if (x < n) {
        Tail lower(x, n, -1, alpha, ln_factorials);
        limits.upper = bisect(p, 1.0f, false, lower);
    }
    return limits;
}
