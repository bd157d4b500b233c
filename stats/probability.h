// Tail probabilities of chi-square and Student t, and the binomial rank
// that bounds a median's confidence interval.  Their approximations and
// cut-offs are part of every printed result, so they are reproduced to the
// constant rather than replaced by exact library functions.
#pragma once

// Upper tail of chi-square with df degrees of freedom: 1.0 below x = 1.0,
// 0.0 above x = 250.0.  df is a full int so that no caller's count wraps.
double compute_chi_square_p(float x, int df);

// Two-tailed probability of Student t with df degrees of freedom; with
// df = 2000 it serves as the two-tailed normal probability.  1.0 when |t|
// is at most 1.0, and when df is below 1 (no distribution to speak of).
double compute_t_two_tailed_p(float t, int df);

// The largest j with P(X <= j) < alpha for X binomial(n, 1/2): the 0-based
// index of the lower confidence limit of a median among n sorted values
// (n - 1 - j is the upper one).  -1 when no index qualifies or when n lies
// outside 0..LN_FACTORIAL_MAX.  Reads ln_factorial.
int find_median_rank(int n, float alpha);
// find_median_rank for count levels at once, alphas ascending: one walk over
// the binomial terms instead of one per level.
void find_median_ranks(int n, const float* alphas, int count, int* ranks);
