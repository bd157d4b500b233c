// The group dot plot: after the n-sample test, every value as a dot in the
// column of its sample, with the group medians, sizes and pooled median.
#pragma once

#include <cstdint>

#include "stats/n_sample_test.h"

// entries: n values, sorted ascending by their cell in current_column.
// group_samples, group_sizes: k sample indexes and sizes by group position.
// medians: SAMPLE_COUNT group medians by sample index.  p: the test's
// probability (1.0 when no test ran).  Asks " Show graph " itself; only
// reads its arguments.
void plot_group_dots(const GroupEntry* entries, int n, int k, const int16_t* group_samples,
                     const int16_t* group_sizes, const float* medians, float p);
