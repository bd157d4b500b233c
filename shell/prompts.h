// The dialogs every command shares: yes/no, input field, pause, the Wait!
// box, message boxes and the sample and column pick lists.
#pragma once

#include <cstdint>

// current_column, the column the commands work on, is the worksheet's.
#include "worksheet/worksheet.h"

int16_t confirm_yes_no(const char* message);
int16_t confirm_discard_changes();
// buffer must hold width + 1 bytes.
void read_text_field(char* buffer, int16_t row, int16_t column, int16_t width);
void pause_for_key();
void show_wait_box(int16_t on);
void report_sample_not_defined();
void warn_mixed_column(int16_t column);
// Has the worksheet's notices shown as the boxes above: the mixed-entry
// warning and the Wait! box.
void install_worksheet_notices();
int16_t pick_sample(int16_t row, int16_t column);
int16_t pick_column(int16_t row, int16_t column);
void parse_number(const char* text, double* result);
// Comparator over arrays of text references, for sort_array.
int compare_labels(const void* a, const void* b);
