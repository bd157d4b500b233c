// ln(n!) as a table, the way the probability functions and the exact tests
// read it.
#pragma once

constexpr int LN_FACTORIAL_MAX = 1000;

// ln(n!) for n = 0..LN_FACTORIAL_MAX, float32 with the rounding accumulated:
// each entry is the float of the previous one plus ln(n) in double.
extern float ln_factorial[LN_FACTORIAL_MAX + 1];
void build_ln_factorial();
