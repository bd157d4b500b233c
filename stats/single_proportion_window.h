// The window of the single proportion: x and N typed and confirmed, p with
// its normal limits, then on request its exact limits at a typed level.
#pragma once

void run_single_proportion();
