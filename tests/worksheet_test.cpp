// The worksheet model: extent, column classes, compaction, clearing and the
// default file name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/kit.h"
#include "shell/editor.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"

namespace {

// Adds nothing to FreshWorksheet: each test starts on an empty sheet with extent 0 and is followed
// by clear_worksheet, so no cell carries over.
class WorksheetModel : public FreshWorksheet {};

TEST_F(WorksheetModel, ExtentOfEmptyAndOfFirstCellOnlyIsZero) {
    update_extent();
    EXPECT_EQ(max_col_used, 0);
    EXPECT_EQ(max_row_used, 0);
    // The extent holds the last used index, not a count, so a lone cell at row 0, column 0 gives
    // the same 0 and 0 as an empty sheet.
    put_number(0, 0, 1.0f);
    update_extent();
    EXPECT_EQ(max_col_used, 0);
    EXPECT_EQ(max_row_used, 0);
}

TEST_F(WorksheetModel, ExtentTakesColumnsAndRowsSeparately) {
    // No cell lies at row 7, column 5: the column comes from the number in row 3, the row from the
    // text in column 1.
    put_number(3, 5, 1.0f);
    put_text(7, 1, "A");
    update_extent();
    EXPECT_EQ(max_col_used, 5);
    EXPECT_EQ(max_row_used, 7);
    put_number(MAX_ROWS - 1, MAX_COLS - 1, 2.0f);
    update_extent();
    EXPECT_EQ(max_col_used, MAX_COLS - 1);
    EXPECT_EQ(max_row_used, MAX_ROWS - 1);
}

// The extent is kept between calls: each step that can shrink or move it
// must be seen by the next update_extent.
TEST_F(WorksheetModel, ExtentFollowsFreesCompactionsAndMovedSlots) {
    put_number(MAX_ROWS - 1, 0, 1.0f);
    put_number(2, MAX_COLS - 1, 2.0f);
    put_number(4, 3, 3.0f);
    struct Step {
        const char* what;
        void (*act)();
        int last_row;
        int last_col;
    };
    // The steps run in order on one sheet, each starting from what the one before left. Freeing
    // the cell in the last row leaves rows 2 and 4, so the last row falls to 4; packing then
    // brings the only cell left, at row 4, column 3, up to row 0.
    const Step steps[] = {
        {"all three", [] {}, MAX_ROWS - 1, MAX_COLS - 1},
        {"last row freed", [] { free_cell(MAX_ROWS - 1, 0); }, 4, MAX_COLS - 1},
        {"last column freed", [] { free_cell(2, MAX_COLS - 1); }, 4, 3},
        {"rows packed", [] { pack_rows(); }, 0, 3},
        {"slot moved by hand", [] {
             // The swap goes past alloc_cell and free_cell, so note_slots_moved has to report it
             // before the next update_extent. The target slot was empty, which leaves slot (0, 3)
             // empty.
             std::swap(cell_slot(0, 3), cell_slot(MAX_ROWS - 2, MAX_COLS - 2));
             note_slots_moved();
         }, MAX_ROWS - 2, MAX_COLS - 2},
        {"cell made inside", [] { put_text(1, 1, "A"); }, MAX_ROWS - 2, MAX_COLS - 2},
        {"edge freed", [] { free_cell(MAX_ROWS - 2, MAX_COLS - 2); }, 1, 1},
        {"only cell freed", [] { free_cell(1, 1); }, 0, 0},
    };
    for (const Step& step : steps) {
        step.act();
        update_extent();
        EXPECT_EQ(max_row_used, step.last_row) << step.what;
        EXPECT_EQ(max_col_used, step.last_col) << step.what;
    }
}

TEST_F(WorksheetModel, EverySlotCanHoldACellAgainAfterFreesAndClears) {
    // Round 0 fills an empty sheet, round 1 refills a full one and clears it, and round 2 fills it
    // again after the clear. put_number frees its slot before it allocates, so refilling never
    // needs more than MAX_CELLS records at once.
    for (int round = 0; round < 3; ++round) {
        for (int r = 0; r < MAX_ROWS; ++r)
            for (int c = 0; c < MAX_COLS; ++c) put_number(r, c, static_cast<float>(r * MAX_COLS + c));
        // Every second cell of row 0 is freed and made again as text, so slots change kind while
        // the rest of the sheet stays full.
        for (int c = 0; c < MAX_COLS; c += 2) free_cell(0, static_cast<int16_t>(c));
        for (int c = 0; c < MAX_COLS; c += 2) put_text(0, c, "X");
        EXPECT_STREQ(cell_slot(0, 0)->text, "X");
        EXPECT_EQ(cell_slot(MAX_ROWS - 1, MAX_COLS - 1)->value, static_cast<float>(MAX_CELLS - 1));
        if (round == 1) clear_worksheet();
    }
}

TEST_F(WorksheetModel, FreeCellEmptiesTheSlotAndIgnoresAnEmptyOne) {
    put_number(2, 2, 1.0f);
    free_cell(2, 2);
    EXPECT_EQ(cell_slot(2, 2), nullptr);
    free_cell(2, 2);
    EXPECT_EQ(cell_slot(2, 2), nullptr);
}

TEST_F(WorksheetModel, ClassifyColumnMixedWarnsUpperCasesAndCountsTexts) {
    std::strcpy(column_names[1], "ab1x");
    // Three numbers against two texts: the result below is still -2, the negated count of the
    // texts, so one text is enough to make the column a text column.
    for (int r = 0; r < 3; ++r) put_number(r, 1, 1.0f);
    put_text(10, 1, "X");
    put_text(MAX_ROWS - 1, 1, "Y");  // past any extent: every row counts
    // The warning names the column as it was, before the upper-casing.
    EXPECT_THROW(classify_column(1), KeyScriptExhausted);
    EXPECT_NE(screen_text().find("Warning: Character and numerical entry mixed in 'ab1x'"), std::string::npos)
        << screen_text();
    // The first call threw at the warning's key wait because no key was scripted. A new session
    // with one Enter lets the second call run to its end, where the result and the upper-cased
    // name can be checked.
    headless_start();
    headless_keys({KEY_ENTER});
    EXPECT_EQ(classify_column(1), -2);
    EXPECT_EQ(headless_keys_left(), 0) << "the mixed-entry warning waits for a key";
    EXPECT_STREQ(column_names[1], "AB1X");
}

TEST_F(WorksheetModel, ClassifyColumnNumbersTextsAndEmpty) {
    std::strcpy(column_names[0], "num");
    std::strcpy(column_names[2], "txt");
    for (int r = 0; r < 4; ++r) put_number(r, 0, 1.0f);
    put_text(0, 2, "A");
    // The sign carries the class: a positive result counts numbers, a negative one counts texts,
    // and 0 is an empty column. plan_fields writes a number field only for a positive result.
    EXPECT_EQ(classify_column(0), 4);
    EXPECT_STREQ(column_names[0], "num");
    EXPECT_EQ(classify_column(2), -1);
    EXPECT_STREQ(column_names[2], "TXT");
    EXPECT_EQ(classify_column(3), 0);
    // No key was scripted, so a warning in any of the three calls would already have thrown
    // KeyScriptExhausted.
    EXPECT_EQ(headless_keys_left(), 0);
}

// Columns 0, 2 and 4 hold cells and 1 and 3 are empty. Only column 1 goes, so 2, 3 and 4 each move
// one to the left. Rows 0 and 1 are both in use, so no row moves.
TEST_F(WorksheetModel, CompactionRemovesOnlyTheLowestEmptyColumn) {
    std::strcpy(column_names[0], "A");
    std::strcpy(column_names[2], "C");
    std::strcpy(column_names[4], "E");
    put_number(0, 0, 1.0f);
    put_number(1, 2, 3.0f);
    Cell* far_cell = cell_slot(1, 2);
    put_number(0, 4, 5.0f);
    // Kept because compaction moves the name pointers, not the characters; the removed column's
    // buffer must turn up again behind the moved ones.
    char* buffer_of_column_1 = column_names[1];
    // No update_extent before: compaction must not rely on a stale extent.
    compact_worksheet();
    EXPECT_STREQ(column_names[0], "A");
    EXPECT_STREQ(column_names[1], "C");
    EXPECT_EQ(column_names[2], column_name_buffers[3]) << "column 3 stays empty, moved left";
    EXPECT_STREQ(column_names[3], "E");
    EXPECT_EQ(column_names[4], buffer_of_column_1);
    // Compares text, where the line above compares addresses: the reused buffer is renamed for its
    // new position, so its number is 5, not 2.
    EXPECT_EQ(column_names[4], default_column_name(4));
    EXPECT_EQ(cell_slot(1, 1), far_cell) << "cells move, never copied";
    EXPECT_EQ(cell_slot(1, 2), nullptr);
    ASSERT_NE(cell_slot(0, 3), nullptr);
    EXPECT_EQ(cell_slot(0, 3)->value, 5.0f);
    EXPECT_EQ(cell_slot(0, 4), nullptr);
}

TEST_F(WorksheetModel, CompactionClosesRowGapsInOrder) {
    // Rows 0 and 2 are empty, so row 1 moves to 0 and row 3 to 1. Unlike empty columns, both row
    // gaps close in one call.
    put_number(1, 0, 1.0f);
    put_text(1, 1, "B");
    put_text(3, 1, "D");
    compact_worksheet();
    ASSERT_NE(cell_slot(0, 0), nullptr);
    EXPECT_EQ(cell_slot(0, 0)->value, 1.0f);
    ASSERT_NE(cell_slot(0, 1), nullptr);
    EXPECT_STREQ(cell_slot(0, 1)->text, "B");
    ASSERT_NE(cell_slot(1, 1), nullptr);
    EXPECT_STREQ(cell_slot(1, 1)->text, "D");
    EXPECT_EQ(cell_slot(1, 0), nullptr);
    for (int r = 2; r <= 3; ++r) {
        EXPECT_EQ(cell_slot(r, 0), nullptr);
        EXPECT_EQ(cell_slot(r, 1), nullptr);
    }
}

TEST_F(WorksheetModel, ClearResetsCellsNamesSamplesAndCursors) {
    put_number(5, 5, 1.0f);
    // Swapping the pointers puts the names out of buffer order, so the check below holds only if
    // clearing gives each position its own default name again.
    std::swap(column_names[0], column_names[1]);
    std::strcpy(column_names[0], "X");
    sample_conditions[3][2].column = 4;
    sample_members[3][7] = '*';
    sample_size[3] = 1;
    current_sample = 3;
    current_column = 2;
    edit_row = edit_col = view_top_row = view_left_col = 4;
    std::strcpy(current_file_path, "/keep/X.DBF");
    worksheet_modified = 1;
    clear_worksheet();
    EXPECT_EQ(cell_slot(5, 5), nullptr);
    for (int c = 0; c < MAX_COLS; ++c) EXPECT_EQ(column_names[c], default_column_name(c));
    // The name table has one entry past the last column, and clearing must leave it null.
    EXPECT_EQ(column_names[MAX_COLS], nullptr);
    for (int s = 0; s < SAMPLE_COUNT; ++s) {
        EXPECT_EQ(sample_names[s], std::to_string(s + 1) + "\xFA" "sample");
        EXPECT_EQ(sample_size[s], 0);
        for (int i = 0; i < SAMPLE_CONDITIONS; ++i) EXPECT_EQ(sample_conditions[s][i].column, -1);
    }
    EXPECT_EQ(sample_members[3][7], 0);
    EXPECT_EQ(current_sample, 0);
    EXPECT_EQ(current_column, 0);
    EXPECT_EQ(edit_row + edit_col + view_top_row + view_left_col, 0);
    EXPECT_STREQ(current_file_path, "/keep/X.DBF") << "callers set the name";
    // Clearing leaves the modified flag alone, which is why start_empty_worksheet resets it itself
    // after its own clear.
    EXPECT_EQ(worksheet_modified, 1);
}

// The working directory and start_directory belong to the whole process, so they are saved before
// each test and put back after it; otherwise later tests would run in a removed directory.
class DefaultFileName : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(saved_directory_, sizeof saved_directory_), nullptr);
        std::strcpy(saved_start_, start_directory);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(saved_directory_), 0);
        std::strcpy(start_directory, saved_start_);
    }
    char saved_directory_[4096];
    // Sized like start_directory itself, so the copies in both directions fit with their NUL.
    char saved_start_[sizeof start_directory];
};

TEST_F(DefaultFileName, WorkingDirectoryAndRoot) {
    // mkdtemp replaces the X characters in place, so this must be a writable array; afterwards it
    // holds the real path.
    char pattern[] = "/tmp/brivane-name-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
    set_default_file_name();
    EXPECT_EQ(std::string(current_file_path), std::string(pattern) + "/NONAME.DBF");
    // The root already ends in a slash, so the name must not get a second one.
    ASSERT_EQ(chdir("/"), 0);
    set_default_file_name();
    EXPECT_STREQ(current_file_path, "/NONAME.DBF");
    rmdir(pattern);
}

TEST_F(DefaultFileName, UnreadableWorkingDirectoryFallsBackToStartDirectory) {
    char pattern[] = "/tmp/brivane-gone-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
    // The process stays in the directory it has just removed, which makes its path unreadable and
    // forces the fallback.
    ASSERT_EQ(rmdir(pattern), 0);
    // A path from an earlier file, so that a result under /data would show the old directory being
    // reused.
    std::strcpy(current_file_path, "/data/LAST.DBF");
    std::strcpy(start_directory, "/srv/start");
    set_default_file_name();
    EXPECT_STREQ(current_file_path, "/srv/start/NONAME.DBF");
    // With no start directory either, the name falls back to the root, still not to the directory
    // of the last file.
    start_directory[0] = '\0';
    std::strcpy(current_file_path, "/data/LAST.DBF");
    set_default_file_name();
    EXPECT_STREQ(current_file_path, "/NONAME.DBF");
}

}  // namespace
