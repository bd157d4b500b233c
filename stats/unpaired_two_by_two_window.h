// The unpaired 2x2 table's form, its window and the menu handler.
#pragma once

void run_unpaired_two_by_two();
