// Stand-ins for menu handlers not built yet: each does nothing, so that the
// whole menu tree binds and the program links.  Remove a line when its
// handler lands.
#include "shell/handlers.h"

void run_median_percentiles() {}
