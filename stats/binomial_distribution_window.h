// The window of the binomial distribution: p, x and N typed on one row,
// the exact test, the tail lines and the point probabilities.
#pragma once

void run_binomial_distribution();
