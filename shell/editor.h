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
