// What the exact tests share: the single-precision terms they sum, taken
// from a table of ln(k!) whose rounding the printed figures carry, and the
// decision of which terms are "as or less likely" than the observed one.
//
// The decision is made apart from the summed terms, in double from lgamma:
// two terms that are equal in exact arithmetic can differ by a unit in the
// table's last place, and must still count as ties.
#pragma once

// The relative tolerance of a tie (R's binom.test and fisher.test use it).
constexpr double TIE_RELATIVE_TOLERANCE = 1e-7;

// ln C(n, k) from lgamma, for the tie decision.
double log_choose(int n, int k);

// ln of the binomial probability P(X = i) for X ~ binomial(n, t), 0 < t < 1.
double log_binomial_probability(int i, int n, double t);

// Whether a term counts as "as or less likely" than the observed term: it
// exceeds it by no more than the relative tolerance.  Both as natural logs.
bool as_or_less_likely(double log_term, double log_observed);

// C(n, i) t^i (1 - t)^(n - i) in double, the coefficient from the table:
// exp(ln_factorials[n] - ln_factorials[i] - ln_factorials[n - i]).
double table_binomial_term(int i, int n, double t, const float* ln_factorials);
