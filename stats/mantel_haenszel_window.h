// The Mantel-Haenszel window: a sample and the four count columns of its
// strata, the strata listed with their odds ratios (a pause after every 13),
// then the pooled results.
#pragma once

#include <string>

#include "stats/mantel_haenszel.h"

// One stratum's line as written, its leading line feed included.
std::string stratum_text(const StratumLine& line);
// The pooled odds ratio, the 'rule of 5' warning and the chi-square line, as
// written after the last stratum.
std::string pooled_text(const MantelHaenszelResult& result);

void run_mantel_haenszel();
