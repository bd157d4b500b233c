// The one-sample test's window: a sample and its numeric columns chosen,
// the matched rows ranked and tested, the result printed, then the profiles
// of the matched rows offered as a chart.
#pragma once

void run_one_sample_test();
