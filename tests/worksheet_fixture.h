// Every test on the headless backend starts from start_empty_worksheet: a
// fresh session, worksheet and samples.  Helpers fill cells, name columns
// and flag sample members.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/prompts.h"
#include "tests/screen_capture.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

// A fresh headless session (no window, pushed key or hot key; SNAPSHOT_KEY
// bound, no snapshot kept), an empty worksheet with its default column
// names and extent 0, nothing modified, the twelve samples under their
// default names with no condition, member or size, column and sample 0
// current, the editor at its first cell, and the worksheet's notices shown
// as the program shows them.
inline void start_empty_worksheet() {
    headless_start();
    start_capturing();
    if (cell_grid == nullptr) {
        ASSERT_TRUE(allocate_cell_grid());
    }
    bind_name_tables();
    install_worksheet_notices();
    clear_worksheet();
    worksheet_modified = 0;
    max_col_used = 0;
    max_row_used = 0;
}

// The gtest fixture of the tests that need nothing more.
class FreshWorksheet : public ::testing::Test {
protected:
    void SetUp() override { start_empty_worksheet(); }
    void TearDown() override { clear_worksheet(); }
};

// The fixture of a menu command's end-to-end tests: a fresh worksheet, the
// key script a test builds, and run(), which runs the command over it to
// the end.
template <void (*Command)()>
class CommandTest : public FreshWorksheet {
protected:
    void run() { run_to_end(Command, script); }
    KeyScript script;
};

inline Cell* put_number(int row, int column, float value) {
    free_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    cell->kind = CELL_NUMBER;
    cell->value = value;
    return cell;
}

inline Cell* put_text(int row, int column, const char* text) {
    free_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    cell->kind = CELL_TEXT;
    std::strncpy(cell->text, text, CELL_TEXT_MAX);
    cell->text[CELL_TEXT_MAX] = '\0';
    return cell;
}

inline void name_column(int column, const char* name) {
    std::strncpy(column_names[column], name, COLUMN_NAME_MAX);
    column_names[column][COLUMN_NAME_MAX] = '\0';
}

inline std::string default_column_name(int column) {
    return std::to_string(column + 1) + "\xFA" "col";
}

// Makes the rows the members of sample, and its size theirs (no condition
// is evaluated).
inline void flag_member_rows(int sample, const std::vector<int>& rows) {
    for (int r : rows) sample_members[sample][r] = '*';
    sample_size[sample] = static_cast<int16_t>(rows.size());
}

// Makes row one more member of sample.
inline void add_member_row(int sample, int row) {
    sample_members[sample][row] = '*';
    ++sample_size[sample];
}

// The rows flagged as members of sample, in order.
inline std::vector<int> member_rows(int sample) {
    std::vector<int> rows;
    for (int r = 0; r < MAX_ROWS; ++r)
        if (sample_members[sample][r] != 0) rows.push_back(r);
    return rows;
}
