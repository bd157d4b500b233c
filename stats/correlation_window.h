// The correlation's window: a sample and two numeric columns (X, then Y)
// chosen, the rows where both hold numbers correlated and printed, then the
// scatter plot offered.
#pragma once

void run_correlation();
