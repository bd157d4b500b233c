// Stand-ins for menu handlers not built yet: each does nothing, so that the
// whole menu tree binds and the program links.  Remove a line when its
// handler lands.
#include "shell/handlers.h"

void run_binomial_distribution() {}
void run_single_proportion() {}
void run_mantel_haenszel() {}
void run_correlation() {}
void run_one_sample_test() {}
