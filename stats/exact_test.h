// What the exact tests share: the terms they sum, whose binomial
// coefficients come from the float32 table of ln(k!) (its accumulated
// rounding is part of every printed figure), and the decision of which
// terms are "as or less likely" than the observed one.
//
// The decision is made apart from the summed terms, in double from exact
// log-factorials: two terms equal in exact arithmetic can differ by a unit
// in the float32 terms' last place, and must still count as ties.
#pragma once

// The relative tolerance of a tie (R's binom.test and fisher.test use it).
constexpr double TIE_RELATIVE_TOLERANCE = 1e-7;

// Exact ln C(n, k) (lgamma), for the tie decision; 0 <= k <= n.
double log_choose(int n, int k);

// ln C(n, k) from the float32 table of ln(k!): the coefficient the exact
// tests sum with.  Inline, as BinomialLogPowers' terms: the tests take it
// once per term.
inline double table_log_choose(int n, int k, const float* ln_factorials) {
    return static_cast<double>(ln_factorials[n]) - ln_factorials[k] - ln_factorials[n - k];
}

// ln of t^i (1 - t)^(n - i) for i = 0..n at one t in [0, 1]; a power whose
// exponent is 0 is left out, so t = 0 or t = 1 gives no nan.
class BinomialLogPowers {
public:
    BinomialLogPowers(int n, double t);
    double operator()(int i) const {
        double log_powers = 0;
        if (i > 0) log_powers += i * log_t_;
        if (n_ - i > 0) log_powers += (n_ - i) * log_1_minus_t_;
        return log_powers;
    }

private:
    int n_;
    double log_t_;
    double log_1_minus_t_;
};

// Whether a term counts as "as or less likely" than the observed term: it
// exceeds it by no more than the relative tolerance.  Both as natural logs.
bool as_or_less_likely(double log_term, double log_observed);
