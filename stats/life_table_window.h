// The life table's window and its menu handler: a time column, a censoring
// sample and up to eleven group samples; per group the paged table, then
// the survival curves of all groups.
#pragma once

#include <cstdint>

// The time column of the last run; -1 when the run was cancelled.
extern int16_t life_table_time_column;

void run_life_table();
