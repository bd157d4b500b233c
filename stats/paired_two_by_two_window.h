// The paired 2x2 table's form, its window and the menu handler.
#pragma once

void run_paired_two_by_two();
