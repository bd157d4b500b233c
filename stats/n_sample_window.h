// The n-sample test's window and its menu handler.
#pragma once

void run_n_sample_test();
