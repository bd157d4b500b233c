// The sample definition window: the conditions of the current sample as a
// grid of fields, edited through pick lists and re-evaluated on every draw.
#pragma once

#include <cstdint>

#include "worksheet/worksheet.h"

// What the label list of a column gave.
enum LabelPick {
    LABEL_CHOSEN,   // a label was chosen (an empty cell text counts as one)
    LABEL_ESC,      // the list was left with Esc
    LABEL_NO_TEXT,  // the column holds no text cell; no list was shown
    LABEL_FAILED,   // the list could not be opened
};

// Window columns of the include and exclude fields.
constexpr int16_t INCLUDE_FIELD = 15;
constexpr int16_t EXCLUDE_FIELD = 29;

void show_sample_definition();
// The labels of data_column: "'all'" and each distinct cell text once, in
// byte order.  label receives the chosen text (CELL_TEXT_MAX + 1 bytes).
LabelPick pick_column_label(int16_t row, int16_t column, int16_t data_column, char* label);
// The operator list and the value field of one numeric side; side is
// INCLUDE_FIELD or EXCLUDE_FIELD.
void edit_numeric_condition(int16_t row, int16_t column, int16_t condition, int16_t side);
