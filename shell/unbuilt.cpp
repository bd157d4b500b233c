// Stand-ins for menu handlers not built yet: each does nothing, so that the
// whole menu tree binds and the program links.  Remove a line when its
// handler lands.
#include "shell/handlers.h"

void run_cross_table() {}        // cross table
void run_binomial_distribution() {}  // binomial distribution
void run_single_proportion() {}  // single proportion
void run_unpaired_two_by_two() {}    // unpaired 2x2 table
void run_paired_two_by_two() {}  // paired 2x2 table
void run_rxk_chi_square() {}     // r x k chi-square
void run_mantel_haenszel() {}    // Mantel-Haenszel
void run_life_table() {}         // life table
void run_median_percentiles() {} // median and percentiles
void run_correlation() {}        // correlation
void run_one_sample_test() {}    // one-sample test
