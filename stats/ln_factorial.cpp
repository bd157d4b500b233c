/*
 * Fills the ln(n!) table upward from ln(0!) = 0; build_ln_factorial must run before the table is
 * read.
 */
#include "stats/ln_factorial.h"

#include <cmath>

float ln_factorial[LN_FACTORIAL_MAX + 1];

void build_ln_factorial() {
    ln_factorial[0] = 0.0f;
    for (int n = 1; n <= LN_FACTORIAL_MAX; ++n)
        ln_factorial[n] = static_cast<float>(static_cast<double>(ln_factorial[n - 1]) + std::log(static_cast<double>(n)));
}
