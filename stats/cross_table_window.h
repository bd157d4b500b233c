// The window of the cross table of text columns, and its menu handler.
#pragma once

// " cross Table of character columns": the texts of one text column counted
// within a sample, or two text columns counted against each other.  Leaves
// current_sample as it was.
void run_cross_table();
