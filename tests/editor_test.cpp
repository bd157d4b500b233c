// The worksheet editor on the headless screen: entries, movement in every
// edition, the view, renaming, Del, the mixed-column warning on leaving.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/editor.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "tests/program_session.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"

namespace {

// Window (5,1)-(23,77) with a border: window position (r, c) is screen
// (6 + r, 2 + c).
constexpr int TOP = 6;
// Both origins point just inside the border, so window position (0, 0) is screen (6, 2).
constexpr int LEFT = 2;
// Ten view rows begin at window row 7: i = 0 is screen row 13 and i = 9 is row 22, just above the
// border at 23.
int screen_row_of_view(int i) { return TOP + 7 + i; }
// A view column takes 14 screen columns: k = 0 starts at 8 and k = 4 at 64. The 13 columns read
// from there end at 76, next to the right border at 77.
int screen_column_of_view(int k) { return LEFT + 6 + 14 * k; }

std::string view_cell(int i, int k) { return screen_bytes(screen_row_of_view(i), screen_column_of_view(k), 13); }
// The five bytes are the sample mark and then the row number in four places, so an unmarked row 0
// reads as four blanks and a 1.
std::string row_label(int i) { return screen_bytes(screen_row_of_view(i), LEFT, 5); }
std::string header(int k) { return screen_bytes(TOP + 5, screen_column_of_view(k), 13); }

// resize fills up with blanks but also cuts, so a text longer than width would be compared by its
// first characters.
std::string padded(const std::string& text, std::size_t width = 13) {
    std::string cell = text;
    cell.resize(width, ' ');
    return cell;
}

// Cursor and view origin are compared together, so a wrong scroll fails a test even when the
// cursor itself is right. All four values count from 0.
struct Position {
    int row, col, top, left;
    bool operator==(const Position&) const = default;
};

// GoogleTest prints both positions through this operator when EXPECT_EQ fails; without it the
// message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "(row " << p.row << ", col " << p.col << ", top " << p.top << ", left "
               << p.left << ")";
}

// The editor keeps these values in globals that outlive edit_worksheet, so they can be read after
// it has closed or was cut off by the exception.
Position position() { return {edit_row, edit_col, view_top_row, view_left_col}; }

// Sets where the next edit_worksheet call opens. current_column is left alone, so a test can tell
// whether the editor itself sets it.
void place(const Position& p) {
    edit_row = static_cast<int16_t>(p.row);
    edit_col = static_cast<int16_t>(p.col);
    view_top_row = static_cast<int16_t>(p.top);
    view_left_col = static_cast<int16_t>(p.left);
}

// Runs the editor over the keys; returns false when it was still open (the
// screen then shows it waiting).
bool edit(const std::vector<int>& keys) {
    // The whole script is queued beforehand because edit_worksheet does not come back here between
    // keys.
    headless_keys(keys);
    try {
        edit_worksheet();
    } catch (const KeyScriptExhausted&) {
        // The exception leaves the editor while it waits for a key, so its window is still shown.
        // A test that reads the screen therefore omits the last Esc, and one that goes on with a
        // new case resets the screen first.
        return false;
    }
    return true;
}

// SetUp runs once per test, so tests that loop over cases call start_empty_worksheet again for
// each case.
class Editor : public ::testing::Test {
protected:
    void SetUp() override { start_empty_worksheet(); }
};

TEST_F(Editor, OpensWithTitleSampleLineHeadersAndRows) {
    std::strcpy(current_file_path, "/data/X.DBF");
    // Samples count from 0 inside and from 1 on the screen: index 1 has to appear as 2 on the
    // sample line below.
    current_sample = 1;
    sample_size[1] = 0;
    EXPECT_FALSE(edit({}));
    std::string title_row = screen_bytes(5, 1, 77);
    EXPECT_NE(title_row.find("/data/X.DBF"), std::string::npos);
    // title_row starts at screen column 1, so the offset that find returns needs 1 added to become
    // a screen column.
    EXPECT_EQ(screen_attr(5, static_cast<int>(1 + title_row.find("/data/X.DBF"))), 0x1F);
    EXPECT_EQ(screen_bytes(TOP + 1, LEFT, 18), "* 2\xFAsample (n= 0) ");
    std::string memory = screen_bytes(TOP + 1, LEFT + 68, 7);
    char expected_memory[16];
    // The figure is left-aligned in seven places. It is asked for again after the editor has
    // stopped, so the test relies on it not changing in between.
    std::snprintf(expected_memory, sizeof expected_memory, "%-7lu", free_memory_left());
    EXPECT_EQ(memory, expected_memory);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(header(k), padded("'" + default_column_name(k))) << k;
    for (int i = 0; i < 10; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, " %4d", i + 1);
        EXPECT_EQ(row_label(i), label);
    }
    // The cursor cell is highlighted; the others are in 0x1E.
    EXPECT_EQ(screen_attr(screen_row_of_view(0), screen_column_of_view(0)), 0x70);
    // Offset 12 is the last of the cell's 13 columns: the highlight must cover the whole width,
    // blanks included, and not just the text.
    EXPECT_EQ(screen_attr(screen_row_of_view(0), screen_column_of_view(0) + 12), 0x70);
    EXPECT_EQ(screen_attr(screen_row_of_view(1), screen_column_of_view(0)), 0x1E);
    // The apostrophe in front of a column name has its own attribute, 0x1A; the rest of the header
    // is 0x1E up to its last column.
    EXPECT_EQ(screen_attr(TOP + 5, screen_column_of_view(0)), 0x1A);
    EXPECT_EQ(screen_attr(TOP + 5, screen_column_of_view(0) + 12), 0x1E);
}

TEST_F(Editor, EditDataFromTheMenuOpensTheEditor) {
    // The script ends while the editor waits, so the program counts as still running with the
    // editor's window open.
    ASSERT_EQ(run_program({KEY_ENTER, key('D'), KEY_ENTER}), STILL_RUNNING);
    EXPECT_EQ(window_count(), 2);
    EXPECT_NE(screen_bytes(5, 1, 77).find(current_file_path), std::string::npos);
    // The literal is split after \xFA because c is a hex digit and would otherwise be read as part
    // of the escape. The same split is needed before "COL".
    EXPECT_EQ(header(0), padded("'1\xFA" "col"));
}

// One typed entry and the cell it must leave. value counts for numbers; text counts for texts and
// is null in the number rows.
struct EntryCase {
    const char* typed;
    char kind;
    float value;
    const char* text;
};

TEST_F(Editor, TypedEntriesBecomeNumbersOrTexts) {
    // A comma serves as decimal point, and a minus inside the entry makes it a text. An apostrophe
    // at either end forces a text and is dropped. Texts are upper-cased, get underscores for
    // blanks and minus signs, and keep six characters. Entries stop at eight characters, so
    // "123456789" is stored as 12345678.
    const EntryCase cases[] = {
        {"12", CELL_NUMBER, 12.0f, nullptr},
        {"1,5", CELL_NUMBER, 1.5f, nullptr},
        {"-7.25", CELL_NUMBER, -7.25f, nullptr},
        {"1.", CELL_NUMBER, 1.0f, nullptr},
        {"-.5", CELL_NUMBER, -0.5f, nullptr},
        {"1-2", CELL_TEXT, 0, "1_2"},
        {"a b", CELL_TEXT, 0, "A_B"},
        {"'12", CELL_TEXT, 0, "12"},
        {"12'", CELL_TEXT, 0, "12"},
        {"''", CELL_TEXT, 0, ""},
        {"abcdefgh", CELL_TEXT, 0, "ABCDEF"},
        {"99999999", CELL_NUMBER, 99999999.0f, nullptr},
        {"1234567", CELL_NUMBER, 1234567.0f, nullptr},
        {"123456789", CELL_NUMBER, 12345678.0f, nullptr},
    };
    for (const EntryCase& c : cases) {
        start_empty_worksheet();
        // enter_text types and confirms the entry; the Esc after it is for the editor, which is
        // why edit must return true.
        ASSERT_TRUE(edit(KeyScript().enter_text(c.typed).press(KEY_ESC))) << c.typed;
        const Cell* cell = cell_slot(0, 0);
        ASSERT_NE(cell, nullptr) << c.typed;
        EXPECT_EQ(cell->kind, c.kind) << c.typed;
        if (c.kind == CELL_NUMBER) {
            // Exact comparison works because both sides are rounded to float alike: 99999999 has
            // no float of its own and becomes 100000000 on either side.
            EXPECT_EQ(cell->value, c.value) << c.typed;
        } else {
            EXPECT_STREQ(cell->text, c.text) << c.typed;
        }
        EXPECT_EQ(worksheet_modified, 1) << c.typed;
    }
}

// Number characters that make no number are refused with the bell: the cell
// keeps what it held, the content line shows it again, nothing is modified.
TEST_F(Editor, MalformedNumbersAreRefusedWithTheBell) {
    // Each text is tried twice, on the filled cell (0, 0) and, after Down, on the empty cell (1,
    // 0). That gives two bells, and the second slot must stay unallocated.
    for (const char* typed : {"-", ".", "1.2.3", "-.", "1..", "12.3.4"}) {
        start_empty_worksheet();
        put_number(0, 0, 7.5f);
        ASSERT_TRUE(edit(KeyScript().enter_text(typed).press(KEY_DOWN).enter_text(typed)
                             .press(KEY_ESC)))
            << typed;
        ASSERT_NE(cell_slot(0, 0), nullptr) << typed;
        EXPECT_EQ(cell_slot(0, 0)->kind, CELL_NUMBER) << typed;
        EXPECT_EQ(cell_slot(0, 0)->value, 7.5f) << typed;
        EXPECT_EQ(cell_slot(1, 0), nullptr) << typed;
        EXPECT_EQ(headless_beep_count(), 2) << typed;
        EXPECT_EQ(worksheet_modified, 0) << typed;
    }
    // The refused entry does not stay on the content line.
    start_empty_worksheet();
    put_number(0, 0, 7.5f);
    // Without an Esc the editor stays open, so the content line can be read after the refusal.
    EXPECT_FALSE(edit(KeyScript().enter_text("1.2.3")));
    EXPECT_EQ(screen_bytes(TOP + 3, LEFT + 1, 10), padded("7.5", 10));
}

TEST_F(Editor, EscInTheEntryStoresNothing) {
    // The first Esc abandons the entry and the second leaves the editor; one Esc must not do both.
    ASSERT_TRUE(edit(KeyScript().enter_text("12", KEY_ESC).press(KEY_ESC)));
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_EQ(worksheet_modified, 0);
}

TEST_F(Editor, AnArrowEndsTheEntryAndIsConsumed) {
    // 4 differs from the cursor column 0, so an entry that set current_column would be noticed.
    current_column = 4;
    // Down both confirms the 12 and is used up by doing so: the position below is still row 0, not
    // row 1.
    ASSERT_TRUE(edit(KeyScript().enter_text("12", KEY_DOWN).press(KEY_ESC)));
    ASSERT_NE(cell_slot(0, 0), nullptr);
    EXPECT_EQ(cell_slot(0, 0)->value, 12.0f);
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
    EXPECT_EQ(current_column, 4) << "an entry leaves current_column";
}

TEST_F(Editor, AnEntryOverwritesTheCellInPlaceAndShowsIt) {
    put_number(0, 0, 5.0f);
    // The address is kept to tell a cell changed in place from a new one; the reads through before
    // rely on it staying the same slot.
    const Cell* before = cell_slot(0, 0);
    EXPECT_FALSE(edit(KeyScript().enter_text("ab")));
    EXPECT_EQ(cell_slot(0, 0), before);
    EXPECT_EQ(before->kind, CELL_TEXT);
    EXPECT_STREQ(before->text, "AB");
    EXPECT_EQ(view_cell(0, 0), padded("'AB"));
    EXPECT_EQ(screen_bytes(TOP + 3, LEFT + 1, 10), padded("'AB", 10));
    EXPECT_EQ(std::string(column_names[0]), "1\xFA" "COL") << "a text column's name is upper-cased";
}

TEST_F(Editor, ViewShowsNumbersTextsAndTheCursorContent) {
    put_number(0, 0, 2.5f);
    put_text(1, 0, "AB");
    // A number with too many digits for the plain form is shown with an exponent: 10000000 appears
    // as 1e+07.
    put_number(0, 4, 1e7f);
    EXPECT_FALSE(edit({}));
    EXPECT_EQ(view_cell(0, 0), padded("2.5"));
    EXPECT_EQ(view_cell(1, 0), padded("'AB"));
    EXPECT_EQ(view_cell(0, 4), padded("1e+07"));
    EXPECT_EQ(screen_bytes(TOP + 3, LEFT + 1, 6), "2.5   ");
}

TEST_F(Editor, MemberRowsOfTheCurrentSampleAreMarked) {
    current_sample = 3;
    sample_members[3][2] = '*';
    sample_members[3][9] = '*';
    // This mark belongs to sample 0, not to the current sample 3, so view row 1 must stay
    // unmarked.
    sample_members[0][1] = '*';
    EXPECT_FALSE(edit({}));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(screen_char(screen_row_of_view(i), LEFT), (i == 2 || i == 9) ? '*' : ' ') << i;
}

TEST_F(Editor, DelEmptiesTheCellAndMarksTheWorksheetChanged) {
    put_number(0, 0, 5.0f);
    ASSERT_TRUE(edit({KEY_DEL, KEY_ESC}));
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_EQ(worksheet_modified, 1);
    // Reset so that the second check cannot pass on the flag left by the first Del.
    worksheet_modified = 0;
    ASSERT_TRUE(edit({KEY_DEL, KEY_ESC}));
    EXPECT_EQ(worksheet_modified, 1) << "also on an empty slot";
}

struct MoveCase {
    const char* what;
    Position from;
    int key;
    Position to;
};

constexpr int LAST_ROW = MAX_ROWS - 1;
constexpr int LAST_COL = MAX_COLS - 1;
// First row of the block of ten that holds row, for example 25 - 5 = 20. Home, End and the page
// keys put the view there, while the arrows scroll by one.
constexpr int aligned(int row) { return row - row % 10; }

TEST_F(Editor, MovementKeys) {
    // PgDn moves while ten more rows exist: from MAX_ROWS - 11 it reaches MAX_ROWS - 1, the last
    // row. From MAX_ROWS - 10 it would land on MAX_ROWS, outside the grid, so the cursor stays and
    // the view is aligned. PgUp does the same on rows 0 to 9.
    const MoveCase cases[] = {
        {"Home keeps the column", {25, 3, 20, 0}, KEY_HOME, {0, 3, 0, 0}},
        {"Up within the view", {5, 0, 0, 0}, KEY_UP, {4, 0, 0, 0}},
        {"Up on the top view row scrolls", {12, 0, 12, 0}, KEY_UP, {11, 0, 11, 0}},
        {"PgUp ten rows up", {25, 0, 20, 0}, KEY_PGUP, {15, 0, 10, 0}},
        {"PgUp on rows 0 to 9", {5, 0, 3, 0}, KEY_PGUP, {5, 0, 0, 0}},
        {"Left on column 0", {0, 0, 0, 0}, KEY_LEFT, {0, 0, 0, 0}},
        {"Left on the first view column scrolls", {0, 3, 0, 3}, KEY_LEFT, {0, 2, 0, 2}},
        {"Right within the view", {0, 0, 0, 0}, KEY_RIGHT, {0, 1, 0, 0}},
        {"Right past the fifth column scrolls", {0, 4, 0, 0}, KEY_RIGHT, {0, 5, 0, 1}},
        {"Right on the last column", {0, LAST_COL, 0, MAX_COLS - 5}, KEY_RIGHT,
         {0, LAST_COL, 0, MAX_COLS - 5}},
        {"End on an empty sheet", {33, 1, 30, 0}, KEY_END, {0, 1, 0, 0}},
        {"Down within the view", {0, 0, 0, 0}, KEY_DOWN, {1, 0, 0, 0}},
        {"Down past the tenth row scrolls", {9, 0, 0, 0}, KEY_DOWN, {10, 0, 1, 0}},
        {"Down on the last row", {LAST_ROW, 0, aligned(LAST_ROW), 0}, KEY_DOWN,
         {LAST_ROW, 0, aligned(LAST_ROW), 0}},
        {"PgDn ten rows down", {3, 0, 0, 0}, KEY_PGDN, {13, 0, 10, 0}},
        {"PgDn eleven rows before the end", {MAX_ROWS - 11, 0, aligned(MAX_ROWS - 11), 0},
         KEY_PGDN, {LAST_ROW, 0, aligned(LAST_ROW), 0}},
        {"PgDn ten rows before the end aligns only", {MAX_ROWS - 10, 0, MAX_ROWS - 14, 0},
         KEY_PGDN, {MAX_ROWS - 10, 0, aligned(MAX_ROWS - 10), 0}},
        {"another key does nothing", {7, 2, 5, 1}, KEY_F1 + 0x100, {7, 2, 5, 1}},
    };
    for (const MoveCase& c : cases) {
        start_empty_worksheet();
        // The start position is set after the reset, so that the reset cannot overwrite it.
        place(c.from);
        ASSERT_TRUE(edit({c.key, KEY_ESC})) << c.what;
        EXPECT_EQ(position(), c.to) << c.what;
        // Unlike an entry, these keys carry the cursor column into current_column. Even the
        // unassigned key does: it is pressed in column 2 and 2 is expected.
        EXPECT_EQ(current_column, c.to.col) << c.what;
    }
}

TEST_F(Editor, EndGoesToTheLastUsedRow) {
    // The used cell is in column 2 but the cursor stays in column 0: End looks for the last used
    // row of the sheet and changes the row alone. Row 42 brings the view top to 42 - 2 = 40.
    put_number(42, 2, 1.0f);
    ASSERT_TRUE(edit({KEY_END, KEY_ESC}));
    EXPECT_EQ(position(), (Position{42, 0, 40, 0}));
}

TEST_F(Editor, ViewAfterRightPastTheFifthColumn) {
    put_number(0, 5, 6.0f);
    // Four presses reach view column 4 without scrolling; the fifth moves to column 5 and shifts
    // the view by one, so column 5 appears in the last place.
    EXPECT_FALSE(edit({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(header(k), padded("'" + default_column_name(k + 1))) << k;
    EXPECT_EQ(view_cell(0, 4), padded("6"));
    EXPECT_EQ(screen_attr(screen_row_of_view(0), screen_column_of_view(4)), 0x70);
}

TEST_F(Editor, ViewNearTheLastRowShowsNothingPastTheGrid) {
    put_number(LAST_ROW, 0, 3.0f);
    // One PgDn from here lands on the last row, with the view top on a multiple of ten that may
    // leave view rows beyond the grid.
    place({MAX_ROWS - 11, 0, aligned(MAX_ROWS - 11), 0});
    EXPECT_FALSE(edit({KEY_PGDN}));
    int top = aligned(LAST_ROW);
    for (int i = 0; i < 10; ++i) {
        int row = top + i;
        char label[16];
        if (row < MAX_ROWS) {
            std::snprintf(label, sizeof label, " %4d", row + 1);
        } else {
            // A view row beyond the grid must show five blanks in place of a row number.
            std::snprintf(label, sizeof label, "     ");
        }
        EXPECT_EQ(row_label(i), label) << row;
    }
    EXPECT_EQ(view_cell(LAST_ROW - top, 0), padded("3"));
    EXPECT_EQ(screen_attr(screen_row_of_view(LAST_ROW - top), screen_column_of_view(0)), 0x70);
}

// Seven start positions, nine keys and one to three presses give 189 runs. They check the
// invariant and not exact targets, so a new edge or key can be added without working out where it
// leads.
TEST_F(Editor, EveryMovementKeyAtEveryEdgeKeepsTheCursorInTheGridAndTheView) {
    const Position edges[] = {
        {0, 0, 0, 0},
        {0, LAST_COL, 0, MAX_COLS - 5},
        {LAST_ROW, 0, aligned(LAST_ROW), 0},
        {LAST_ROW, LAST_COL, LAST_ROW - 9, MAX_COLS - 5},
        {MAX_ROWS - 11, 2, MAX_ROWS - 20, 0},
        {MAX_ROWS - 10, 4, MAX_ROWS - 10, 0},
        {9, 5, 0, 1},
    };
    const int keys[] = {KEY_HOME, KEY_UP, KEY_PGUP, KEY_LEFT, KEY_RIGHT,
                        KEY_END, KEY_DOWN, KEY_PGDN, KEY_DEL};
    for (const Position& edge : edges) {
        for (int k : keys) {
            for (int presses = 1; presses <= 3; ++presses) {
                start_empty_worksheet();
                // With the far corner in use, End goes to the last row; on an empty sheet it would
                // go to row 0.
                put_number(LAST_ROW, LAST_COL, 1.0f);
                place(edge);
                std::vector<int> script;
                for (int i = 0; i < presses; ++i) {
                    script.push_back(k);
                    if (k == KEY_UP) script.push_back(KEY_ESC);  // ends a rename on row 0
                }
                // The result is ignored because both outcomes occur: on a row other than 0 the Esc
                // after Up leaves the editor early, and without an Esc the script runs out.
                edit(script);
                Position p = position();
                EXPECT_TRUE(p.row >= 0 && p.row < MAX_ROWS && p.col >= 0 && p.col < MAX_COLS) << p;
                // The view holds ten rows and five columns, so the cursor may be at most 9 below
                // its top and 4 right of its left edge.
                EXPECT_TRUE(p.top <= p.row && p.row <= p.top + 9) << p;
                EXPECT_TRUE(p.left <= p.col && p.col <= p.left + 4 && p.left <= MAX_COLS - 5) << p;
            }
        }
    }
}

TEST_F(Editor, UpOnTheFirstRowRenamesTheColumn) {
    // Right comes first so that column 1 is renamed, which shows that the name goes to the cursor
    // column and not to column 0.
    ASSERT_TRUE(edit(KeyScript{KEY_RIGHT, KEY_UP}.enter_text("age").press(KEY_ESC)));
    EXPECT_STREQ(column_names[1], "AGE");
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_EQ(edit_row, 0);
}

TEST_F(Editor, RenameShowsItsFieldBehindTheApostrophe) {
    EXPECT_FALSE(edit(std::vector<int>{KEY_UP, key('x')}));
    EXPECT_EQ(screen_char(TOP + 5, screen_column_of_view(0)), '\'');
    EXPECT_EQ(screen_char(TOP + 5, screen_column_of_view(0) + 1), 'X');
    // The field covers the eleven columns after the apostrophe, one more than the ten characters a
    // name can take.
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(screen_attr(TOP + 5, screen_column_of_view(0) + i), 0x70) << i;
}

TEST_F(Editor, RenameRefusesEmptyAndNamesInUse) {
    std::strcpy(column_names[0], "X");
    std::strcpy(column_names[3], "AGE");
    // "age" meets the name of column 3 once upper-cased, and "x" meets the column's own name,
    // which also counts as no change. Then come a name given up with Esc and an empty one.
    for (const KeyScript& field : {KeyScript().enter_text("age"), KeyScript().enter_text("x"),
                                   KeyScript().enter_text("y", KEY_ESC), KeyScript().enter_text("")}) {
        worksheet_modified = 0;
        ASSERT_TRUE(edit(KeyScript{KEY_UP}.then(field).press(KEY_ESC)));
        EXPECT_STREQ(column_names[0], "X");
        EXPECT_EQ(worksheet_modified, 0);
    }
}

TEST_F(Editor, RenameTakesTenCharacters) {
    ASSERT_TRUE(edit(KeyScript{KEY_UP}.enter_text("abcdefghijkl").press(KEY_ESC)));
    EXPECT_STREQ(column_names[0], "ABCDEFGHIJ");
}

TEST_F(Editor, LeavingWarnsOfAMixedColumn) {
    put_number(0, 1, 1.0f);
    put_text(1, 1, "A");
    // The Esc leads to the warning, which waits for a key of its own; edit returns false because
    // the script has none left.
    EXPECT_FALSE(edit({KEY_ESC}));
    EXPECT_EQ(screen_bytes(9, 10, 56), " Warning: Character and numerical entry mixed in '2\xFA" "col'");
    start_empty_worksheet();
    put_number(0, 1, 1.0f);
    put_text(1, 1, "A");
    ASSERT_TRUE(edit({KEY_ESC, key('x')}));
    EXPECT_EQ(window_count(), 0);
    // No key left over shows that the x went to the warning.
    EXPECT_EQ(headless_keys_left(), 0);
}

TEST_F(Editor, AMixedEntryWarnsAtOnce) {
    put_number(1, 0, 1.0f);
    // The entry goes to (0, 0), above the number in row 1; the warning must come up without an Esc
    // to leave the editor.
    EXPECT_FALSE(edit(KeyScript().enter_text("a")));
    EXPECT_EQ(screen_bytes(9, 10, 56), " Warning: Character and numerical entry mixed in '1\xFA" "col'");
}

TEST_F(Editor, CursorAndViewAreKeptUntilTheWorksheetIsCleared) {
    ASSERT_TRUE(edit({KEY_PGDN, KEY_RIGHT, KEY_ESC}));
    EXPECT_EQ(position(), (Position{10, 1, 10, 0}));
    // Opening again without keys must show the kept place: row 10 is the first view row, labelled
    // 11, with the highlight in column 1.
    EXPECT_FALSE(edit({}));
    EXPECT_EQ(screen_attr(screen_row_of_view(0), screen_column_of_view(1)), 0x70);
    EXPECT_EQ(row_label(0), "   11");
    // The editor was still open, so the screen is started anew before the worksheet is cleared.
    headless_start();
    clear_worksheet();
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
}

TEST_F(Editor, FreeMemoryFigureIsBlankedBeforeItIsWritten) {
    EXPECT_FALSE(edit({}));
    // Covers the figure's seven columns, 68 to 74 of the open window, with digits. Any that a
    // shorter figure left standing after the redraw would make it read as a larger number.
    for (int c = 68; c <= 74; ++c) write_char_at(1, c, 0x1A, '8');
    draw_worksheet_view();
    char expected[16];
    std::snprintf(expected, sizeof expected, "%-7lu", free_memory_left());
    EXPECT_EQ(screen_bytes(TOP + 1, LEFT + 68, 7), expected);
}

}  // namespace
