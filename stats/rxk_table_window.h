// The r x k table: its entry grid, the analysis after every entry that
// leaves the table complete, and the menu handler.
#pragma once

void run_rxk_chi_square();
