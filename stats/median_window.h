// The median screen of " Median of single variable ": one numeric column
// over a sample's member rows, then the offer of its percentile curve.
#pragma once

void run_median_percentiles();
