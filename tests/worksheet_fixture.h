// A fresh, empty worksheet for tests, with helpers to fill cells.
#pragma once

#include <cstring>
#include <string>

#include "platform/headless.h"
#include "worksheet/worksheet.h"

inline void start_empty_worksheet() {
    headless_start();
    if (cell_grid == nullptr) allocate_cell_grid();
    bind_name_tables();
    clear_worksheet();
    worksheet_modified = 0;
    max_col_used = 0;
    max_row_used = 0;
}

inline void put_number(int row, int column, float value) {
    free_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    cell->kind = CELL_NUMBER;
    cell->value = value;
}

inline void put_text(int row, int column, const char* text) {
    free_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    cell->kind = CELL_TEXT;
    std::strncpy(cell->text, text, CELL_TEXT_MAX);
    cell->text[CELL_TEXT_MAX] = '\0';
}

inline std::string default_column_name(int column) {
    return std::to_string(column + 1) + "\xFA" "col";
}
