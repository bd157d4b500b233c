// The Data commands on small worksheets, driven through their pick lists
// and boxes on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/program_session.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "platform/kit.h"
#include "shell/data_commands.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "worksheet/dbf.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

// Copies the names into strings, so the tests compare text and not the pointers of the name table.
// The count must not exceed MAX_COLS, because the entry at MAX_COLS is null and a string cannot be
// built from it.
std::vector<std::string> names(int count) {
    std::vector<std::string> result;
    for (int c = 0; c < count; ++c) result.emplace_back(column_names[c]);
    return result;
}

// What a cell shows: "" empty, the number, or 'text.
std::string shown(int row, int column) {
    const Cell* cell = cell_slot(row, column);
    if (cell == nullptr) return "";
    // The apostrophe keeps a text apart from a number that prints alike: the text 99 shows as '99,
    // the number as 99.
    if (cell->kind == CELL_TEXT) return std::string("'") + cell->text;
    char buffer[32];
    // %g rounds to six significant digits, so a float stored as 2.3f shows as 2.3 although it does
    // not hold exactly that value.
    std::snprintf(buffer, sizeof buffer, "%g", cell->value);
    return buffer;
}

// Reads rows 0 to rows - 1. Many tests ask for more rows than they expect to be filled: the empty
// strings at the end prove that packing has vacated those rows.
std::vector<std::string> column_of(int column, int rows) {
    std::vector<std::string> result;
    for (int r = 0; r < rows; ++r) result.push_back(shown(r, column));
    return result;
}

// The name table refers to every buffer exactly once.
void expect_names_are_a_permutation() {
    // The set compares addresses, not text, so two columns may bear the same name. A buffer
    // referred to twice would make the set smaller than MAX_COLS; with the full size and every
    // buffer found in it, none is lost or shared.
    std::set<const char*> buffers(column_names, column_names + MAX_COLS);
    EXPECT_EQ(buffers.size(), static_cast<size_t>(MAX_COLS));
    for (int c = 0; c < MAX_COLS; ++c) EXPECT_EQ(buffers.count(column_name_buffers[c]), 1u);
    EXPECT_EQ(column_names[MAX_COLS], nullptr);
}

// What the user does in the command under test.
KeyScript script;

// Base of the command tests. Several tests call SetUp again inside a loop to begin each case
// afresh, so it has to work repeatedly within one test. TearDown checks the name table after every
// test, since Delete, Insert and Swap rearrange its pointers.
class DataCommands : public ::testing::Test {
protected:
    void SetUp() override {
        start_empty_worksheet();
        // The script is global and outlives a test; keys left over from an earlier one would
        // otherwise be fed to the next command.
        script.clear();
    }
    void TearDown() override {
        expect_names_are_a_permutation();
        clear_worksheet();
    }
    // Columns A to E, rows 0 to 2, cell (r, c) holding 10 c + r.
    void five_columns() {
        // The value tells where a cell came from: 21 was put in column 2 (C), row 1. After a move
        // the tests can thus read off which column and row now stand at a position.
        const char* labels[] = {"A", "B", "C", "D", "E"};
        for (int c = 0; c < 5; ++c) {
            name_column(c, labels[c]);
            for (int r = 0; r < 3; ++r) put_number(r, c, static_cast<float>(10 * c + r));
        }
    }
};

// ---- Delete Column -----------------------------------------------------------

TEST_F(DataCommands, DeleteColumnMovesLaterColumnsLeftWithTheirCells) {
    five_columns();
    const Cell* moved = cell_slot(2, 2);
    script.choose_entry(1);
    script.snapshot();
    script.type("Y");
    run_to_end(delete_column, script);
    // C, D and E each move one place left. The place set free is the last used one, 4, and it
    // takes the default name of position 4, not that of the deleted position 1.
    EXPECT_EQ(names(6), (std::vector<std::string>{"A", "C", "D", "E", default_column_name(4), default_column_name(5)}));
    EXPECT_EQ(column_of(1, 3), (std::vector<std::string>{"20", "21", "22"}));
    EXPECT_EQ(column_of(4, 3), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(cell_slot(2, 1), moved);  // moved, not copied
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_TRUE(snapshot_shows(0, 19, "Delete column:B"));
    EXPECT_TRUE(snapshot_shows(0, 21, "[Yes,No]?"));
}

TEST_F(DataCommands, DeleteColumnAnsweredNoChangesNothing) {
    // Enter and Esc count as No, just like the letter. Rows 3 and 4 are empty here, so packing
    // would bring the 1 from row 5 up to row 3; it must still be in row 5 after each answer.
    for (const char* answer : {"N", "\r", "\x1b"}) {
        SetUp();
        five_columns();
        put_number(5, 1, 1);  // a row the packing would move
        script.choose_entry(1);
        script.type(answer);
        run_to_end(delete_column, script);
        EXPECT_EQ(names(5), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
        EXPECT_EQ(column_of(1, 6), (std::vector<std::string>{"10", "11", "12", "", "", "1"}));
        EXPECT_EQ(worksheet_modified, 0);
        EXPECT_EQ(current_column, 1);  // the column chosen stays
        clear_worksheet();
    }
}

TEST_F(DataCommands, DeleteColumnTable) {
    struct Case {
        const char* what;
        int chosen;
        std::vector<int> empty_columns;  // emptied before the command
        std::vector<std::string> names_after;
    };
    // Only columns that hold cells are closed up. With B emptied and D chosen, E moves from 4 to 3
    // while B keeps its place and its name. Choosing column 7, past the used ones, moves nothing,
    // yet the worksheet still counts as modified.
    const std::vector<Case> cases = {
        {"last used column stays, empty, under its default name", 4, {},
         {"A", "B", "C", "D", default_column_name(4)}},
        {"an empty column before the chosen one stays", 3, {1},
         {"A", "B", "C", "E", default_column_name(4)}},
        {"an empty column beyond the used ones changes no name", 7, {},
         {"A", "B", "C", "D", "E"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        five_columns();
        for (int c : test.empty_columns)
            for (int r = 0; r < 3; ++r) free_cell(static_cast<int16_t>(r), static_cast<int16_t>(c));
        script.choose_entry(test.chosen);
        script.type("Y");
        run_to_end(delete_column, script);
        EXPECT_EQ(names(5), test.names_after);
        EXPECT_EQ(worksheet_modified, 1);
        clear_worksheet();
    }
}

// Deleting column 1 leaves row 1 without cells, so rows 2 and 3 become rows 1 and 2. Sample
// membership does not follow a moved row: sample 2 loses both its members, while sample 1 keeps
// row 0, which did not move. The sizes must agree with the flags afterwards.
TEST_F(DataCommands, DeleteColumnClosesUpRowsThatHeldCellsOnlyThere) {
    put_number(0, 0, 1);
    put_number(1, 1, 2);  // only in the column deleted
    put_number(2, 0, 3);
    put_number(2, 1, 4);
    put_number(3, 0, 5);
    flag_member_rows(1, {0});     // row 0 stays where it is
    flag_member_rows(2, {2, 3});  // rows 2 and 3 move up
    script.choose_entry(1);
    script.type("Y");
    run_to_end(delete_column, script);
    EXPECT_EQ(column_of(0, 4), (std::vector<std::string>{"1", "3", "5", ""}));
    EXPECT_EQ(member_rows(1), (std::vector<int>{0}));
    EXPECT_EQ(sample_size[1], 1);
    EXPECT_TRUE(member_rows(2).empty());
    EXPECT_EQ(sample_size[2], 0);
}

// Column 5 holds nothing, but the command packs all the same: row 1 has no cells, so the 3 in row
// 2 moves up to row 1.
TEST_F(DataCommands, DeleteColumnOfAnEmptyColumnStillPacksRows) {
    put_number(0, 0, 1);
    put_number(2, 0, 3);
    script.choose_entry(5);
    script.type("Y");
    run_to_end(delete_column, script);
    EXPECT_EQ(column_of(0, 3), (std::vector<std::string>{"1", "3", ""}));
    EXPECT_EQ(worksheet_modified, 1);
}

// The warning comes after the Yes, hence the extra key, and concerns column 0 although column 2 is
// the one deleted. It quotes the name as it was given, in small letters; by the end of the command
// the name is upper-cased.
TEST_F(DataCommands, DeleteColumnWarnsOfMixedColumnsBeforeIt) {
    five_columns();
    put_text(5, 0, "X");
    name_column(0, "mixed");
    script.choose_entry(2);
    script.type("Y");
    script.snapshot();
    script.type("x");  // dismisses the warning
    run_to_end(delete_column, script);
    EXPECT_TRUE(snapshot_shows(0, 9, "Warning: Character and numerical entry mixed in 'mixed'"));
    EXPECT_STREQ(column_names[0], "MIXED");
}

// A condition refers to a column by position, not by name. At first position 3 is D with 30 to 32,
// and none is above 35. Once B is gone, position 3 is E with 40 to 42, so the same condition takes
// in all three rows.
TEST_F(DataCommands, DeleteColumnLeavesConditionsOnTheirPositions) {
    five_columns();
    current_sample = 0;
    SampleCondition& condition = sample_conditions[0][0];
    condition.column = 3;
    condition.kind = CELL_NUMBER;
    condition.include = ConditionSide{CELL_NUMBER, "> ", OP_ABOVE, 35.0};
    evaluate_sample();
    ASSERT_EQ(sample_size[0], 0);  // D holds 30 to 32
    script.choose_entry(1);
    script.type("Y");
    run_to_end(delete_column, script);
    EXPECT_EQ(condition.column, 3);
    evaluate_sample();  // column 3 is now E, holding 40 to 42
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 1, 2}));
}

// ---- Insert and Swap -----------------------------------------------------------

TEST_F(DataCommands, InsertColumnTable) {
    struct Case {
        const char* what;
        int chosen;
        std::vector<std::string> names_after;
    };
    // The shift stops at the last used column. Inserting at 2 moves C, D and E to 3, 4 and 5, and
    // E takes the place of the unused column 5; X at 6 has a name but no cells and does not move.
    // Position 8 lies beyond the used columns, so nothing shifts there.
    const std::vector<Case> cases = {
        {"among the used columns", 2, {"A", "B", default_column_name(2), "C", "D", "E", "X"}},
        {"just after the used columns", 5, {"A", "B", "C", "D", "E", default_column_name(5), "X"}},
        {"beyond the used columns only names it", 8, {"A", "B", "C", "D", "E", default_column_name(5), "X"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        five_columns();
        name_column(6, "X");
        name_column(8, "Y");
        script.choose_entry(test.chosen);
        run_to_end(insert_column, script);
        EXPECT_EQ(names(7), test.names_after);
        // The seven names compared above do not reach position 8, so its change from Y back to the
        // default name needs a check of its own.
        if (test.chosen == 8) {
            EXPECT_EQ(std::string(column_names[8]), default_column_name(8));
        }
        EXPECT_EQ(worksheet_modified, 1);
        clear_worksheet();
    }
    // The table compares names only; this run checks that the cells move with them: column 2 is
    // left empty, the 20s go to column 3 and the 40s to column 5.
    SetUp();
    five_columns();
    script.choose_entry(2);
    run_to_end(insert_column, script);
    EXPECT_EQ(column_of(2, 3), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(column_of(3, 3), (std::vector<std::string>{"20", "21", "22"}));
    EXPECT_EQ(column_of(5, 3), (std::vector<std::string>{"40", "41", "42"}));
}

// A shift to the right would push the 9 out of the last column, so the command must end before it
// asks for a column. The script holds no keys for that reason.
TEST_F(DataCommands, InsertColumnWithTheLastColumnInUseShowsNothing) {
    five_columns();
    put_number(0, MAX_COLS - 1, 9);
    run_to_end(insert_column, script);
    EXPECT_EQ(names(5), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(shown(0, MAX_COLS - 1), "9");
    EXPECT_EQ(worksheet_modified, 0);
}

// The first list chooses 1 and the second starts there, so two steps down reach column 3: B and D
// trade places. The 7 in the very last row must come along, although the rows between are empty.
TEST_F(DataCommands, SwapColumnsExchangesNamesAndCells) {
    five_columns();
    put_number(MAX_ROWS - 1, 3, 7);  // beyond any extent: every row is swapped
    script.choose_entry(1);
    script.press(KEY_DOWN, 2);  // the second list starts on the first choice
    script.press(KEY_ENTER);
    run_to_end(swap_columns, script);
    EXPECT_EQ(names(5), (std::vector<std::string>{"A", "D", "C", "B", "E"}));
    EXPECT_EQ(column_of(1, 3), (std::vector<std::string>{"30", "31", "32"}));
    EXPECT_EQ(column_of(3, 3), (std::vector<std::string>{"10", "11", "12"}));
    EXPECT_EQ(shown(MAX_ROWS - 1, 1), "7");
    EXPECT_EQ(worksheet_modified, 1);
}

// Enter at once in the second list accepts the column it starts on, so both choices are column 2.
// The contents stay as they were, but the worksheet is marked as modified.
TEST_F(DataCommands, SwapColumnWithItselfOnlySetsTheFlag) {
    five_columns();
    script.choose_entry(2);
    script.press(KEY_ENTER);
    run_to_end(swap_columns, script);
    EXPECT_EQ(names(5), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(column_of(2, 3), (std::vector<std::string>{"20", "21", "22"}));
    EXPECT_EQ(worksheet_modified, 1);
}

TEST_F(DataCommands, EscInAColumnListChangesNothing) {
    for (void (*command)() : {delete_column, insert_column, swap_columns, sort_on_column}) {
        SetUp();
        five_columns();
        current_column = 3;
        script.press(KEY_ESC);
        run_to_end(command, script);
        EXPECT_EQ(names(5), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
        EXPECT_EQ(column_of(0, 3), (std::vector<std::string>{"0", "1", "2"}));
        EXPECT_EQ(current_column, 3);
        EXPECT_EQ(worksheet_modified, 0);
        clear_worksheet();
    }
    // The first list has already made its choice current when the second is left with Esc. That is
    // why current_column is 1 here, while Esc in the first list keeps the old value of 3.
    SetUp();
    five_columns();
    script.choose_entry(1);
    script.press(KEY_ESC);  // the second list of Swap Columns
    run_to_end(swap_columns, script);
    EXPECT_EQ(names(5), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(current_column, 1);
    EXPECT_EQ(worksheet_modified, 0);
}

// ---- Delete Sample and Keep Sample -----------------------------------------

class SampleRows : public DataCommands {
protected:
    // Rows 0 to 5 in two columns; the extent is left stale, as a load leaves it.
    void SetUp() override {
        // The base must run first, since it starts an empty worksheet and would discard the rows
        // put in below.
        DataCommands::SetUp();
        for (int r = 0; r < 6; ++r) {
            put_number(r, 0, static_cast<float>(r));
            put_text(r, 1, ("R" + std::to_string(r)).c_str());
        }
        current_sample = 0;
        flag_member_rows(0, {1, 3});
        // A condition with a column of -1 is unused. Setting column 0 here lets the tests see
        // whether a command resets the conditions of the current sample.
        sample_conditions[0][0].column = 0;
        flag_member_rows(1, {0});     // row 0 stays at its place
        flag_member_rows(2, {4});     // row 4 moves up
        flag_member_rows(3, {1});     // row 1 is deleted
    }
};

// Rows 1 and 3 go, and rows 0, 2, 4 and 5 become rows 0 to 3. Row 4 ends up at 2 and drops out of
// sample 2; row 1 is deleted and drops out of sample 3; only row 0 keeps its membership, in sample
// 1.
TEST_F(SampleRows, DeleteSampleFreesItsRowsAndPacksTheRest) {
    // Makes sure that the test starts with an extent that ends at row 0 while the cells reach row
    // 5. The command has to find the real extent itself in order to pack all the rows.
    ASSERT_EQ(max_row_used, 0);  // stale
    script.snapshot();
    script.type("Y");
    run_to_end(delete_sample_rows, script);
    EXPECT_EQ(column_of(0, 6), (std::vector<std::string>{"0", "2", "4", "5", "", ""}));
    EXPECT_EQ(column_of(1, 4), (std::vector<std::string>{"'R0", "'R2", "'R4", "'R5"}));
    EXPECT_TRUE(member_rows(0).empty());
    EXPECT_EQ(sample_size[0], 0);
    EXPECT_EQ(sample_conditions[0][0].column, -1);
    EXPECT_EQ(member_rows(1), (std::vector<int>{0}));
    EXPECT_EQ(sample_size[1], 1);
    for (int s : {2, 3}) {
        EXPECT_TRUE(member_rows(s).empty()) << s;
        EXPECT_EQ(sample_size[s], 0) << s;
    }
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_TRUE(snapshot_shows(0, 19, "Discard: 1\xFAsample"));
}

// Rows 1 and 3 become rows 0 and 1. Even the sample that was kept ends up empty, because its rows
// have moved; sample 3 loses row 1 in the same way although that row survives.
TEST_F(SampleRows, KeepSampleKeepsOnlyItsRows) {
    script.type("Y");
    run_to_end(keep_sample_rows, script);
    EXPECT_EQ(column_of(0, 3), (std::vector<std::string>{"1", "3", ""}));
    EXPECT_EQ(column_of(1, 2), (std::vector<std::string>{"'R1", "'R3"}));
    EXPECT_EQ(sample_size[0], 0);
    EXPECT_EQ(sample_conditions[0][0].column, -1);
    for (int s : {1, 2, 3}) EXPECT_EQ(sample_size[s], 0) << s;
    EXPECT_EQ(worksheet_modified, 1);
}

TEST_F(SampleRows, KeepSampleShowsItsQuestion) {
    script.snapshot();
    script.type("N");
    run_to_end(keep_sample_rows, script);
    EXPECT_TRUE(snapshot_shows(0, 19, "Discard all apart from: 1\xFAsample"));
}

TEST_F(SampleRows, NoAtTheQuestionChangesNothing) {
    // The worksheet is not set up again between the six runs, so a change made by any one of them
    // would still show in the checks that follow.
    for (void (*command)() : {delete_sample_rows, keep_sample_rows}) {
        for (const char* answer : {"N", "\r", "\x1b"}) {
            script.type(answer);
            run_to_end(command, script);
            EXPECT_EQ(column_of(0, 6), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
            EXPECT_EQ(member_rows(0), (std::vector<int>{1, 3}));
            EXPECT_EQ(sample_conditions[0][0].column, 0);
            EXPECT_EQ(worksheet_modified, 0);
        }
    }
}

// Sample 4 has no members, so keeping only its rows would discard the whole worksheet. The command
// shows a message in place of its question, and the key only dismisses that.
TEST_F(SampleRows, KeepSampleOfAnUndefinedSampleKeepsTheWorksheet) {
    current_sample = 4;
    script.snapshot();
    script.type("x");  // dismisses the message
    run_to_end(keep_sample_rows, script);
    EXPECT_TRUE(snapshot_shows(0, 13, "Sample not defined!"));
    EXPECT_EQ(column_of(0, 6), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(worksheet_modified, 0);
}

// Unlike Keep Sample, this command still asks and then packs. With row 2 freed, rows 3 to 5 move
// up by one: sample 2 loses row 4, while rows 0 and 1 lie above the gap and stay in their samples.
// The conditions of sample 4 are reset even though it has no members.
TEST_F(SampleRows, DeleteSampleOfAnUndefinedSampleErasesNothingButCompacts) {
    current_sample = 4;
    sample_conditions[4][2].column = 1;
    free_cell(2, 0);
    free_cell(2, 1);  // a gap the compaction closes
    script.type("Y");
    run_to_end(delete_sample_rows, script);
    EXPECT_EQ(column_of(0, 6), (std::vector<std::string>{"0", "1", "3", "4", "5", ""}));
    EXPECT_EQ(sample_conditions[4][2].column, -1);
    EXPECT_EQ(member_rows(1), (std::vector<int>{0}));
    EXPECT_EQ(member_rows(3), (std::vector<int>{1}));
    EXPECT_TRUE(member_rows(2).empty());  // row 4 moved up
}

// A file loaded after New: the extent is still that of the empty worksheet,
// and both commands must compact on the rows the file gave.
TEST_F(SampleRows, DeleteAndKeepSampleAfterALoad) {
    // mkdtemp writes the final name over the X's, so this must be a writable array; the same array
    // later names the directory to remove.
    char pattern[] = "/tmp/brivane-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/ROWS.DBF";
    std::snprintf(current_file_path, sizeof current_file_path, "%s", file.c_str());
    update_extent();
    ASSERT_STREQ(write_dbf_file(), "FILE IS SAVED");
    struct Case {
        void (*command)();
        std::vector<std::string> numbers, texts;
    };
    const Case cases[] = {
        {delete_sample_rows, {"0", "2", "4", "5", "", ""}, {"'R0", "'R2", "'R4", "'R5", "", ""}},
        {keep_sample_rows, {"1", "3", "", "", "", ""}, {"'R1", "'R3", "", "", "", ""}},
    };
    for (const Case& test : cases) {
        clear_worksheet();
        update_extent();
        std::snprintf(current_file_path, sizeof current_file_path, "%s", file.c_str());
        ASSERT_STREQ(read_dbf_file(), "File is loaded");
        // Loading leaves the extent at that of the empty worksheet. Without this condition the
        // runs below would not show that the commands work it out anew.
        ASSERT_EQ(max_row_used, 0);  // stale
        flag_member_rows(0, {1, 3});
        script.type("Y");
        run_to_end(test.command, script);
        EXPECT_EQ(column_of(0, 6), test.numbers);
        EXPECT_EQ(column_of(1, 6), test.texts);
    }
    std::filesystem::remove_all(pattern);
}

// ---- Sort ---------------------------------------------------------------------

TEST_F(DataCommands, SortByValueReordersOnlyTheKeyedRowsWithTheirCells) {
    put_number(0, 0, 3);
    put_number(2, 0, 1);
    put_number(3, 0, 2);
    for (int r = 0; r < 4; ++r) put_text(r, 1, ("R" + std::to_string(r)).c_str());
    const Cell* row_two = cell_slot(2, 1);
    current_sample = 5;
    flag_member_rows(5, {0, 1});
    sample_conditions[5][0].column = 0;
    flag_member_rows(6, {1});  // the row without a key stays
    flag_member_rows(7, {3});  // row 3 receives another row
    script.choose_entry(0);
    run_to_end(sort_on_column, script);
    EXPECT_EQ(column_of(0, 4), (std::vector<std::string>{"1", "", "2", "3"}));
    EXPECT_EQ(column_of(1, 4), (std::vector<std::string>{"'R2", "'R1", "'R3", "'R0"}));
    EXPECT_EQ(cell_slot(0, 1), row_two);
    EXPECT_EQ(current_column, 0);
    EXPECT_EQ(sample_size[5], 0);
    EXPECT_TRUE(member_rows(5).empty());
    EXPECT_EQ(sample_conditions[5][0].column, 0);  // conditions stay
    EXPECT_EQ(member_rows(6), (std::vector<int>{1}));
    EXPECT_TRUE(member_rows(7).empty());
    EXPECT_EQ(worksheet_modified, 1);
}

TEST_F(DataCommands, SortByTextUsesUnsignedByteOrder) {
    // Byte 8F must come after Z, which a comparison of signed chars would reverse. The literal
    // before A is split because A is a hex digit and would otherwise become part of the escape.
    const char* texts[] = {"ABC", "\x8F", "Z", "AB", "9", "B", "\x8F" "A", "-1"};
    for (int r = 0; r < 8; ++r) {
        put_text(r, 2, texts[r]);
        // Column 3 records the original row numbers, so its order after the sort shows that whole
        // rows moved and not just the keys.
        put_number(r, 3, static_cast<float>(r));
    }
    name_column(2, "words");
    script.choose_entry(2);
    run_to_end(sort_on_column, script);
    EXPECT_EQ(column_of(2, 8), (std::vector<std::string>{"'-1", "'9", "'AB", "'ABC", "'B", "'Z",
                                                         "'\x8F", "'\x8F" "A"}));
    EXPECT_EQ(column_of(3, 8), (std::vector<std::string>{"7", "4", "3", "0", "5", "2", "1", "6"}));
    EXPECT_STREQ(column_names[2], "WORDS");
    EXPECT_EQ(current_column, 2);
}

// In a mixed column the texts are the keys. B, A and C in rows 0, 2 and 4 are put in order within
// those three rows, while the numbers 5 and 3 keep rows 1 and 3 and are not sorted.
TEST_F(DataCommands, SortOfAMixedColumnOrdersTheTextRowsAmongThemselves) {
    put_text(0, 0, "B");
    put_number(1, 0, 5);
    put_text(2, 0, "A");
    put_number(3, 0, 3);
    put_text(4, 0, "C");
    script.choose_entry(0);
    script.snapshot();
    script.type("x");  // dismisses the mixed-column warning
    run_to_end(sort_on_column, script);
    EXPECT_TRUE(snapshot_shows(0, 9, "Warning: Character and numerical entry mixed in '1\xFA" "col'"));
    EXPECT_EQ(column_of(0, 5), (std::vector<std::string>{"'A", "5", "'B", "3", "'C"}));
}

// With no keys there is nothing to reorder, so the current sample keeps its member and the
// worksheet stays unmodified. The chosen column still becomes the current one.
TEST_F(DataCommands, SortOnAnEmptyColumnEndsSilently) {
    put_number(0, 0, 3);
    put_number(1, 0, 1);
    current_sample = 2;
    flag_member_rows(2, {0});
    script.choose_entry(4);
    run_to_end(sort_on_column, script);
    EXPECT_EQ(column_of(0, 2), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(sample_size[2], 1);
    EXPECT_EQ(worksheet_modified, 0);
    EXPECT_EQ(current_column, 4);
}

// Every pair and triple of rows of assorted cells: the comparators must be a
// strict weak order, whatever the cells in the column are.
TEST_F(DataCommands, SortComparatorsAreStrictWeakOrders) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is the hard case. With a plain < it would be equivalent to both 1 and 2.3, although 1 is
    // less than 2.3, and equivalence would no longer be transitive; a sort may then give any
    // order.
    const std::vector<float> numbers = {-inf, -1, -0.0f, 0, 1, 1, 2.3f, inf, nan, -nan};
    const std::vector<const char*> texts = {"", "A", "AB", "\x8F", "a", "A"};
    int row = 0;
    for (float v : numbers) put_number(row++, 1, v);
    for (const char* t : texts) put_text(row++, 1, t);
    const int rows = row + 2;  // two empty rows take part as well
    // The comparators receive only row numbers and take the column from this global, so it must be
    // set before the first comparison.
    current_column = 1;
    for (auto comparator : {compare_rows_by_value, compare_rows_by_text}) {
        auto less = [&](int16_t a, int16_t b) { return comparator(&a, &b) < 0; };
        auto equivalent = [&](int16_t a, int16_t b) { return !less(a, b) && !less(b, a); };
        for (int16_t a = 0; a < rows; ++a) {
            EXPECT_FALSE(less(a, a)) << a;
            for (int16_t b = 0; b < rows; ++b) {
                EXPECT_FALSE(less(a, b) && less(b, a)) << a << " " << b;
                for (int16_t c = 0; c < rows; ++c) {
                    EXPECT_FALSE(less(a, b) && less(b, c) && !less(a, c)) << a << " " << b << " " << c;
                    EXPECT_FALSE(equivalent(a, b) && equivalent(b, c) && !equivalent(a, c))
                        << a << " " << b << " " << c;
                }
            }
        }
    }
    // These are row numbers, not values: the ten numbers fill rows 0 to 9, the six texts rows 10
    // to 15, and row 16 is empty. By value the order is numbers, then NaN, then cells without a
    // number, which are equal among themselves.
    int16_t minus_one = 1, one = 4, another_one = 5, infinity = 7, not_a_number = 8, text = 10,
            empty = static_cast<int16_t>(row);
    EXPECT_LT(compare_rows_by_value(&minus_one, &one), 0);
    EXPECT_EQ(compare_rows_by_value(&one, &another_one), 0);
    EXPECT_LT(compare_rows_by_value(&infinity, &not_a_number), 0);
    EXPECT_LT(compare_rows_by_value(&not_a_number, &text), 0);
    EXPECT_EQ(compare_rows_by_value(&text, &empty), 0);
    int16_t plain = 11, longer = 12, nordic = 13;
    EXPECT_LT(compare_rows_by_text(&plain, &longer), 0);
    EXPECT_LT(compare_rows_by_text(&longer, &nordic), 0);
    // By text, a row without a text comes after every text, even after one that starts with byte
    // 8F.
    EXPECT_LT(compare_rows_by_text(&nordic, &minus_one), 0);
}

// ---- Erase cells -----------------------------------------------------------

class EraseCells : public DataCommands {
protected:
    void SetUp() override {
        DataCommands::SetUp();
        // Numbers and texts that look alike, 99 and '99, -9 and '-9, show that only the kind asked
        // for is erased. The second -9, in column 7, shows that the search covers more than one
        // column.
        put_number(0, 0, -9);
        put_number(1, 0, 99);
        put_text(2, 0, "99");
        put_number(3, 0, 2.3f);
        put_number(4, 0, 0.5f);
        put_text(5, 0, "-9");
        put_number(6, 7, -9);
        put_text(7, 7, "NA");
    }
    // Runs Erase cells with a typed entry and, when given, the answer.
    void erase(const std::string& entry, const char* answer) {
        script.type(entry);
        script.press(KEY_ENTER);
        // A null answer is for entries that end the command before its question, so there is
        // neither a screen to capture nor a key to supply.
        if (answer != nullptr) {
            script.snapshot();
            script.type(answer);
        }
        run_to_end(erase_missing_cells, script);
    }
};

TEST_F(EraseCells, EntriesAndWhatTheyErase) {
    struct Case {
        const char* entry;
        std::vector<std::pair<int, int>> erased;
        const char* question;
    };
    // A decimal comma is read as a point, and texts are upper-cased and lose a closing apostrophe.
    // The entry 2.3 erases nothing: the cell holds the nearest float, about 2.29999995, whereas
    // 0.5 is exact as a float and matches.
    const std::vector<Case> cases = {
        {"-9", {{0, 0}, {6, 7}}, "Erase cells with value -> -9"},
        {"99", {{1, 0}}, "Erase cells with value -> 99"},
        {"'99", {{2, 0}}, "Erase cells with text -> '99"},
        {"0,5", {{4, 0}}, "Erase cells with value -> 0.5"},
        {"2.3", {}, "Erase cells with value -> 2.3"},
        {"na", {{7, 7}}, "Erase cells with text -> 'NA"},
        {"'NA'", {{7, 7}}, "Erase cells with text -> 'NA"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.entry);
        SetUp();
        std::vector<const Cell*> before;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) before.push_back(cell_slot(r, c));
        erase(test.entry, "Y");
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                bool erased = std::find(test.erased.begin(), test.erased.end(), std::make_pair(r, c)) !=
                              test.erased.end();
                // Cells that are not erased must keep their very address, so one replaced by an
                // equal copy would show up too. The pointers were gathered row by row, eight to a
                // row: cell (6, 7) is entry 6 * 8 + 7 = 55.
                EXPECT_EQ(cell_slot(r, c), erased ? nullptr : before[r * 8 + c]) << r << "," << c;
            }
        // A Yes that finds no matching cell, as with 2.3, leaves the worksheet unmodified.
        EXPECT_EQ(worksheet_modified, test.erased.empty() ? 0 : 1);
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_TRUE(snapshot_shows(0, 4, " ERASE CELLS OF MISSING VALUES "));
        EXPECT_TRUE(snapshot_shows(0, 10, "Content of cells to erase:"));
        EXPECT_TRUE(snapshot_shows(0, 19, test.question)) << snapshots[0].chars[19];
        clear_worksheet();
    }
}

TEST_F(EraseCells, EntriesThatAreNoNumberEndWithoutAQuestion) {
    for (const char* entry : {"", "-", ".", "..", "-.", "1.2.3"}) {
        SCOPED_TRACE(entry);
        SetUp();
        EXPECT_NO_THROW(erase(entry, nullptr));
        EXPECT_EQ(shown(0, 0), "-9");
        EXPECT_EQ(shown(4, 0), "0.5");
        EXPECT_EQ(worksheet_modified, 0);
        clear_worksheet();
    }
    SetUp();
    script.type("99");
    script.press(KEY_ESC);  // Esc empties the entry
    run_to_end(erase_missing_cells, script);
    EXPECT_EQ(shown(1, 0), "99");
}

TEST_F(EraseCells, NoAtTheQuestionErasesNothing) {
    erase("-9", "N");
    EXPECT_EQ(shown(0, 0), "-9");
    EXPECT_EQ(shown(6, 7), "-9");
    EXPECT_EQ(worksheet_modified, 0);
}

// Erasing (0, 0) leaves row 0 without any cell, yet this command does not pack: the 99 stays in
// row 1 and both rows remain members, where Delete Column would have closed the gap.
TEST_F(EraseCells, LeavesSamplesNamesAndPositions) {
    flag_member_rows(0, {0, 1});
    erase("-9", "Y");
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(shown(1, 0), "99");
    EXPECT_EQ(std::string(column_names[0]), default_column_name(0));
}

// Through the real menu: the Data pull-down runs the commands, No at the
// question changes nothing, Yes deletes; Erase cells opens over the bar.
void fill_named_columns() {
    const char* labels[] = {"A", "B", "C", "D", "E"};
    for (int c = 0; c < 5; ++c) {
        name_column(c, labels[c]);
        for (int r = 0; r < 3; ++r) put_number(r, c, static_cast<float>(10 * c + r));
    }
}

TEST(DataCommandsMenu, DeleteColumnAndEraseCellsFromThePullDown) {
    constexpr int FILL_KEY = 0x4300;  // F9
    drop_worksheet();
    headless_start();
    start_capturing();
    // The worksheet is filled by a hot key from inside the running program, so the columns are
    // there when the first command is chosen from the menu.
    set_hot_key(FILL_KEY, fill_named_columns, 0);
    KeyScript user;
    user.press(KEY_ENTER).press(FILL_KEY).press(KEY_ENTER).type("1").choose_entry(1).snapshot().type("N");
    // The bar is active again after each command: Enter opens the pull-down.
    user.press(KEY_ENTER).type("1").choose_entry(1).type("Y");
    // The 7 picks Erase cells from the pull-down and 21 is typed into its box. By then C has moved
    // to column 1, so the 21 is found at row 1, column 1. The last snapshot shows whether the box
    // is gone again.
    user.press(KEY_ENTER).type("721").press(KEY_ENTER).snapshot().type("Y").snapshot();
    headless_keys(user);
    try {
        // The program runs until the scripted keys are used up; the exception is then the expected
        // end of the run, and the checks below look at what it left behind.
        brivane_main();
    } catch (const KeyScriptExhausted&) {
    }
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_TRUE(snapshot_shows(0, 19, "Delete column:B"));
    EXPECT_TRUE(snapshot_shows(0, 7, " 1: Delete Column "));
    EXPECT_EQ(names(5), (std::vector<std::string>{"A", "C", "D", "E", default_column_name(4)}));
    EXPECT_TRUE(snapshot_shows(1, 4, " ERASE CELLS OF MISSING VALUES "));
    EXPECT_TRUE(snapshot_shows(1, 19, "Erase cells with value -> 21"));
    EXPECT_EQ(shown(1, 1), "");  // 21 moved left with its column and was erased
    EXPECT_EQ(shown(0, 1), "20");
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_FALSE(snapshot_shows(2, 4, " ERASE CELLS OF MISSING VALUES "));
}

}  // namespace
