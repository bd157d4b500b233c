// The worksheet editor: a view of 10 rows by 5 columns with one cursor cell.
#pragma once

#include <cstdint>

// The cursor and the view, kept from one use of the editor to the next;
// clear_worksheet sets all four to 0.
extern int16_t edit_row;
extern int16_t edit_col;
extern int16_t view_top_row;
extern int16_t view_left_col;

// Redraws the variable part of the open editor window.
void draw_worksheet_view();

// A typed worksheet entry (in the editor and in Erase cells) is a number when
// it holds nothing but the digits, '-' and '.'.  The test comes before the
// apostrophes are removed, so an entry with an apostrophe is a text.
bool is_number_entry(const char* entry);
void remove_apostrophes(char* entry);
