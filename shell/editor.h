// The worksheet editor: a view of 10 rows by 5 columns with one cursor cell.
#pragma once

// Its cursor and view (edit_row, edit_col, view_top_row, view_left_col)
// belong to the worksheet, which a new worksheet starts at 0.
#include "worksheet/worksheet.h"

// Redraws the variable part of the open editor window.
void draw_worksheet_view();

// A typed worksheet entry (in the editor and in Erase cells) is a number when
// it holds nothing but the digits, '-' and '.'.  The test comes before the
// apostrophes are removed, so an entry with an apostrophe is a text.
bool is_number_entry(const char* entry);
// Whether a number entry is a number: a sign, digits and at most one point,
// with a digit.
bool is_well_formed_number(const char* entry);
void remove_apostrophes(char* entry);
