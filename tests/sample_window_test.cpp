// The sample definition window end to end on the headless backend: key
// scripts in, conditions, member flags, sizes and the screen read back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "tests/program_session.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "shell/sample_window.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

// Row of the definition window's interior (-1 and 13 are the borders), from
// the window's left border to its right border: 51 bytes.
std::string window_row(const ScreenSnapshot& snap, int row) {
    return snap.chars[4 + row].substr(15, 51);
}
unsigned char window_attr(const ScreenSnapshot& snap, int row, int column) {
    return static_cast<unsigned char>(snap.attrs[4 + row][16 + column]);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the user does in the window.
KeyScript script;

// From the sample field to the Column field of condition i.
void go_to_condition(int i) { script.press(KEY_DOWN, 1 + i); }
// On a Column field: choose the column, then give the include side an
// operator and a typed value; the cursor ends on the Include field.
void numeric_include(int column, int op, const std::string& value) {
    script.press(KEY_ENTER);
    script.choose_entry(column);
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.choose_entry(op);
    if (op != OP_ALL) {
        script.type(value);
        script.press(KEY_ENTER);
    }
}
// On a Column field: choose the column and the include label at index.
void text_include(int column, int label_index) {
    script.press(KEY_ENTER);
    script.choose_entry(column);
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.choose_entry(label_index);
}
// Runs the window over the script built so far; it must close by itself.
void run_window() { run_to_end(define_sample, script); }

class SampleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        start_empty_worksheet();
        script.clear();
        // Column 0 numbers, column 1 labels, column 2 an empty text and Z.
        put_number(0, 0, 1.0f);  put_text(0, 1, "A");  put_text(0, 2, "Z");
        put_number(1, 0, 2.3f);  put_text(1, 1, "B");
        put_number(2, 0, 3.0f);  put_text(2, 1, "A");
        put_number(3, 0, 4.5f);
                                 put_text(4, 1, "C");
        put_number(5, 0, 2.0f);  put_text(5, 1, "B");  put_text(5, 2, "");
    }
    void TearDown() override { clear_worksheet(); }
};

TEST_F(SampleWindow, NumericConditionTypedWithCommaCountsRowsAboveTheFloatValue) {
    go_to_condition(0);
    numeric_include(0, OP_ABOVE, "2,3");
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    // 2.3 held as float32 lies below the typed 2.3, so it is not above it.
    EXPECT_EQ(member_rows(0), (std::vector<int>{2, 3}));
    EXPECT_EQ(sample_size[0], 2);
    const SampleCondition& condition = sample_conditions[0][0];
    EXPECT_EQ(condition.column, 0);
    EXPECT_EQ(condition.kind, 'N');
    EXPECT_EQ(condition.include.op, OP_ABOVE);
    EXPECT_DOUBLE_EQ(condition.include.value, 2.3);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(contains(window_row(snapshots[0], 0), "N=    2"));
    EXPECT_TRUE(contains(window_row(snapshots[0], 4), "> 2.3"));
}

TEST_F(SampleWindow, TextLabelFromAListInByteOrderWithAllFirst) {
    go_to_condition(0);
    script.press(KEY_ENTER);
    script.choose_entry(1);
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.snapshot();  // the label list is open here
    script.choose_entry(1);
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 2}));
    EXPECT_EQ(sample_size[0], 2);
    EXPECT_EQ(sample_conditions[0][0].kind, 'T');
    EXPECT_STREQ(sample_conditions[0][0].include.label, "A");
    // The list opens at screen (4, 1); its entries stand inside its border.
    ASSERT_EQ(snapshots.size(), 1u);
    const char* expected[] = {"'all'", "A", "B", "C"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(contains(snapshots[0].chars[5 + i].substr(0, 14), expected[i])) << i;
    EXPECT_FALSE(contains(snapshots[0].chars[9].substr(0, 14), "A"));
}

TEST_F(SampleWindow, IncludeAllWithAnExclude) {
    go_to_condition(0);
    numeric_include(0, OP_ALL, "");
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.choose_entry(OP_EQUAL);
    script.type("3");
    script.press(KEY_ENTER);
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 1, 3, 5}));
    EXPECT_EQ(sample_size[0], 4);
    const SampleCondition& condition = sample_conditions[0][0];
    EXPECT_STREQ(condition.include.label, "'all'");
    EXPECT_STREQ(condition.exclude.label, "= ");
    EXPECT_DOUBLE_EQ(condition.exclude.value, 3.0);
}

// Each side keeps what it matches: a text exclude chosen after a numeric
// include leaves the include comparing numbers, and the other way round.
TEST_F(SampleWindow, TextExcludeAfterNumericIncludeKeepsTheIncludeNumeric) {
    go_to_condition(0);
    numeric_include(0, OP_ABOVE, "2");
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(member_rows(0), (std::vector<int>{1, 2, 3}));

    put_text(6, 0, "X");  // typed later into the numeric column
    go_to_condition(0);
    script.press(KEY_RIGHT, 2);
    script.press(KEY_ENTER);
    script.choose_entry(1);  // 'all', X
    script.press(KEY_ESC);
    run_window();
    const SampleCondition& condition = sample_conditions[0][0];
    EXPECT_EQ(condition.include.kind, 'N');
    EXPECT_EQ(condition.exclude.kind, 'T');
    EXPECT_EQ(member_rows(0), (std::vector<int>{1, 2, 3}));
}

TEST_F(SampleWindow, NumericExcludeAfterTextIncludeKeepsTheIncludeText) {
    put_text(0, 3, "Q");
    put_number(1, 3, 7.0f);
    go_to_condition(0);
    text_include(3, 1);  // 'all', Q
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(member_rows(0), (std::vector<int>{0}));

    free_cell(0, 3);  // the column now holds numbers only
    go_to_condition(0);
    script.press(KEY_RIGHT, 2);
    script.press(KEY_ENTER);
    script.choose_entry(OP_EQUAL);
    script.type("7");
    script.press(KEY_ENTER);
    script.press(KEY_ESC);
    run_window();
    const SampleCondition& condition = sample_conditions[0][0];
    EXPECT_EQ(condition.include.kind, 'T');
    EXPECT_STREQ(condition.include.label, "Q");
    EXPECT_EQ(condition.exclude.kind, 'N');
    EXPECT_EQ(condition.kind, 'N');
    EXPECT_TRUE(member_rows(0).empty());

    put_text(2, 3, "Q");
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(member_rows(0), (std::vector<int>{2}));
}

TEST_F(SampleWindow, TwoConditionsOnTwoColumns) {
    go_to_condition(0);
    numeric_include(0, OP_BELOW, "3");
    script.press(KEY_LEFT);
    script.press(KEY_DOWN);
    text_include(1, 3);  // 'all', A, B, C: C
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(sample_size[0], 4);
    EXPECT_EQ(sample_conditions[0][1].column, 1);
}

TEST_F(SampleWindow, DelResetsEveryConditionAndShowsZero) {
    go_to_condition(0);
    numeric_include(0, OP_BELOW, "3");
    script.press(KEY_DOWN);
    script.press(KEY_LEFT);
    text_include(1, 3);
    script.snapshot();
    script.press(KEY_DEL);
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    for (int i = 0; i < SAMPLE_CONDITIONS; ++i) EXPECT_EQ(sample_conditions[0][i].column, -1);
    EXPECT_EQ(sample_size[0], 0);
    EXPECT_TRUE(member_rows(0).empty());
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_TRUE(contains(window_row(snapshots[0], 0), "N=    4"));
    EXPECT_TRUE(contains(window_row(snapshots[1], 0), "N=    0"));
    EXPECT_FALSE(contains(window_row(snapshots[1], 4), "col"));
    EXPECT_FALSE(contains(window_row(snapshots[1], 5), "col"));
}

TEST_F(SampleWindow, EscInTheLabelListRemovesTheSideAndKeepsTheKind) {
    go_to_condition(0);
    text_include(1, 1);
    script.press(KEY_ENTER);
    script.press(KEY_ESC);  // leaves the label list
    script.press(KEY_ESC);  // closes the window
    run_window();
    const SampleCondition& condition = sample_conditions[0][0];
    EXPECT_EQ(condition.column, 1);
    EXPECT_EQ(condition.include.kind, 0);
    EXPECT_EQ(condition.kind, 'T');
    EXPECT_EQ(sample_size[0], 0);
}

TEST_F(SampleWindow, EscInTheOperatorListRemovesTheSideAndLeavesKindN) {
    go_to_condition(0);
    numeric_include(0, OP_BELOW, "3");
    script.press(KEY_ENTER);
    script.press(KEY_ESC);
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(sample_conditions[0][0].include.kind, 0);
    EXPECT_EQ(sample_conditions[0][0].kind, 'N');
    EXPECT_EQ(sample_size[0], 0);
}

TEST_F(SampleWindow, EscInTheColumnListTakesTheConditionOutOfUse) {
    go_to_condition(0);
    numeric_include(0, OP_BELOW, "3");
    script.press(KEY_LEFT);
    script.press(KEY_ENTER);
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(sample_conditions[0][0].column, -1);
    EXPECT_EQ(sample_size[0], 0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_row(snapshots[0], 4),
              "\xB3             \xB3             \xB3             \xB3       \xB3");
}

TEST_F(SampleWindow, ChoosingTheSameColumnAgainClearsTheSides) {
    go_to_condition(0);
    numeric_include(0, OP_BELOW, "3");
    script.press(KEY_LEFT);
    script.press(KEY_ENTER);
    script.choose_entry(0);
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    const SampleCondition& condition = sample_conditions[0][0];
    EXPECT_EQ(condition.column, 0);
    EXPECT_EQ(condition.kind, 0);
    EXPECT_EQ(condition.include.kind, 0);
    EXPECT_EQ(sample_size[0], 0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_row(snapshots[0], 4),
              "\xB3 1\xFA" "col       \xB3             \xB3             \xB3       \xB3");
}

// "'all'" is sorted with the texts: an empty text and texts that begin with
// a byte from '!' to '&' stand before it.  Chosen from a text column it is a
// text side that matches every cell, numbers included.
TEST_F(SampleWindow, AllStandsAtItsByteOrderPlaceInTheLabelList) {
    put_text(0, 3, "B");
    put_text(1, 3, "#1");
    put_number(2, 3, 7.0f);
    put_text(4, 3, "&");
    put_text(6, 3, "B");
    go_to_condition(0);
    script.press(KEY_ENTER);
    script.choose_entry(3);
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.snapshot();  // the label list is open here
    script.choose_entry(2);
    script.press(KEY_ESC);
    run_window();
    ASSERT_EQ(snapshots.size(), 1u);
    // The list's interior, screen columns 2 to 8, fitted to "'all'".
    const char* expected[] = {" #1    ", " &     ", " 'all' ", " B     "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(snapshots[0].chars[5 + i].substr(2, 7), expected[i]) << i;
    EXPECT_EQ(snapshots[0].chars[9].substr(1, 2), "\xC0\xC4") << "four labels, then the border";
    const SampleCondition& condition = sample_conditions[0][0];
    EXPECT_EQ(condition.kind, 'T');
    EXPECT_EQ(condition.include.kind, 'T');
    EXPECT_STREQ(condition.include.label, "'all'");
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 1, 2, 4, 6}));
    EXPECT_EQ(sample_size[0], 5);
}

// A text read from a file that begins with an apostrophe is an ordinary
// label: it selects its own rows, not every row.
TEST_F(SampleWindow, ApostropheLabelFromAFileSelectsItsOwnRows) {
    put_text(0, 3, "'X");
    put_text(1, 3, "B");
    put_text(2, 3, "'X");
    put_number(3, 3, 1.0f);
    go_to_condition(0);
    script.press(KEY_ENTER);
    script.choose_entry(3);
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.choose_entry(0);  // "'X", "'all'", "B"
    script.press(KEY_ESC);
    run_window();
    EXPECT_STREQ(sample_conditions[0][0].include.label, "'X");
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 2}));
    EXPECT_EQ(sample_size[0], 2);
}

TEST_F(SampleWindow, EmptyCellTextIsALabelToldApartFromEsc) {
    go_to_condition(0);
    text_include(2, 0);  // "", 'all', Z: the empty text sorts first
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(sample_conditions[0][0].include.kind, 'T');
    EXPECT_STREQ(sample_conditions[0][0].include.label, "");
    EXPECT_EQ(member_rows(0), (std::vector<int>{5}));
    EXPECT_EQ(sample_size[0], 1);
}

TEST_F(SampleWindow, SideFieldsOfAConditionWithoutColumnDoNothing) {
    go_to_condition(2);
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(sample_conditions[0][2].column, -1);
    EXPECT_EQ(sample_conditions[0][2].include.kind, 0);
    EXPECT_EQ(sample_conditions[0][2].exclude.kind, 0);
}

TEST_F(SampleWindow, AnotherSampleChosenIsShownAtTheNextOpening) {
    go_to_condition(0);
    numeric_include(0, OP_BELOW, "3");
    script.press(KEY_UP);
    script.press(KEY_ENTER);
    script.choose_entry(1);
    script.press(KEY_ESC);
    run_window();
    EXPECT_EQ(current_sample, 1);
    EXPECT_EQ(sample_size[0], 3);
    EXPECT_EQ(sample_size[1], 0);
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(contains(window_row(snapshots[0], 0), "2\xFAsample"));
    EXPECT_TRUE(contains(window_row(snapshots[0], 0), "N=    0"));
    EXPECT_FALSE(contains(window_row(snapshots[0], 4), "col"));
}

TEST_F(SampleWindow, CursorMovesAndTheKeysThatCloseTheWindow) {
    script.press(KEY_UP);
    script.press(KEY_HOME);
    script.snapshot();  // still on the sample field
    script.press(KEY_LEFT);
    run_window();
    script.press(KEY_RIGHT);
    run_window();
    // Up from any field of the first condition row lands on the sample field.
    script.press(KEY_DOWN);
    script.press(KEY_RIGHT, 3);  // stops at the Exclude field
    script.snapshot();
    script.press(KEY_UP);
    script.press(KEY_RIGHT);
    run_window();
    script.press(KEY_DOWN, 12);  // stops at the last condition row
    script.press(KEY_LEFT, 3);   // stops at the Column field
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(window_attr(snapshots[0], 0, 1), 0x70);
    EXPECT_EQ(window_attr(snapshots[1], 4, 29), 0x70);
    EXPECT_EQ(window_attr(snapshots[1], 4, 15), 0x1E);
    EXPECT_EQ(window_attr(snapshots[2], 12, 1), 0x70);
    EXPECT_EQ(window_attr(snapshots[2], 0, 1), 0x1E);
}

// A long value runs over the line; the next drawing of that row puts the
// line back and leaves nothing of the value.
TEST_F(SampleWindow, RedrawBlanksWhatALongerValueLeft) {
    go_to_condition(0);
    numeric_include(0, OP_BELOW, "1234567");
    script.snapshot();
    script.press(KEY_ENTER);
    script.choose_entry(OP_ALL);
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_TRUE(contains(window_row(snapshots[0], 4), "< 1.23457e+06"));
    EXPECT_EQ(window_row(snapshots[1], 4),
              "\xB3 1\xFA" "col       \xB3 'all'       \xB3             \xB3   N   \xB3");
    EXPECT_EQ(sample_size[0], 5);
}

TEST_F(SampleWindow, EmptyValueFieldGivesZero) {
    go_to_condition(0);
    numeric_include(0, OP_ABOVE, "");
    script.press(KEY_ESC);
    run_window();
    EXPECT_DOUBLE_EQ(sample_conditions[0][0].include.value, 0.0);
    EXPECT_EQ(sample_size[0], 5);
}

// The interior text placed on 49 blanks, with the three lines.
std::string interior(const std::vector<std::pair<int, std::string>>& texts) {
    std::string row(49, ' ');
    for (const auto& [column, text] : texts) row.replace(column, text.size(), text);
    for (int column : {13, 27, 41}) row[column] = '\xB3';
    return "\xB3" + row + "\xB3";
}

// A column name read from a file may hold any byte: a line feed in it shows
// as its glyph and neither moves nor scrolls the window's text.
TEST_F(SampleWindow, ColumnNameWithControlBytesStaysInItsField) {
    std::strcpy(column_names[0], "A\nB\rC\bD");
    go_to_condition(8);
    script.press(KEY_ENTER);
    script.choose_entry(0);
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_row(snapshots[0], 12),
              "\xB3 A\nB\rC\bD     \xB3             \xB3             \xB3       \xB3");
    EXPECT_EQ(window_row(snapshots[0], 11), interior({}));
    EXPECT_EQ(window_row(snapshots[0], 2).substr(1, 7), " Column");
}

// The whole window against the expected cells: texts, lines with their
// junctions, and the attributes of fields and lines.
TEST_F(SampleWindow, GoldenScreen) {
    go_to_condition(0);
    numeric_include(0, OP_ABOVE, "2");
    script.press(KEY_RIGHT);
    script.press(KEY_ENTER);
    script.choose_entry(OP_EQUAL);
    script.type("3");
    script.press(KEY_ENTER);
    script.press(KEY_DOWN);
    script.press(KEY_LEFT, 2);
    text_include(1, 1);  // A
    script.snapshot();
    script.press(KEY_ESC);
    run_window();
    ASSERT_EQ(snapshots.size(), 1u);
    const ScreenSnapshot& s = snapshots[0];
    auto rule = [](char left, char junction, char right) {
        std::string row(49, '\xC4');
        for (int column : {13, 27, 41}) row[column] = junction;
        return std::string(1, left) + row + std::string(1, right);
    };
    std::string top = "\xDA" + std::string(49, '\xC4') + "\xBF";
    std::string row0(49, ' ');
    row0.replace(1, 8, "1\xFAsample");
    row0.replace(40, 7, "N=    3");
    std::vector<std::string> expected = {
        top,
        "\xB3" + row0 + "\xB3",
        rule('\xC3', '\xC2', '\xB4'),
        interior({{1, "Column"}, {15, "Include"}, {29, "Exclude"}, {43, "T/N"}}),
        rule('\xC3', '\xC5', '\xB4'),
        interior({{1, "1\xFA" "col"}, {15, "> 2"}, {29, "= 3"}, {45, "N"}}),
        interior({{1, "2\xFA" "col"}, {15, "A"}, {45, "T"}}),
    };
    for (int r = 0; r < 7; ++r) expected.push_back(interior({}));
    std::string bottom = "\xC0" + std::string(49, '\xC4') + "\xD9";
    for (int column : {13, 27, 41}) bottom[1 + column] = '\xC1';
    expected.push_back(bottom);
    ASSERT_EQ(expected.size(), 15u);
    for (int r = 0; r < 15; ++r) EXPECT_EQ(window_row(s, r - 1), expected[r]) << "window row " << r - 1;

    // > 2 gives rows 1, 2, 3 and A rows 0, 2; = 3 takes row 2 out again.
    EXPECT_EQ(member_rows(0), (std::vector<int>{0, 1, 3}));
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(window_attr(s, 5, 15 + c), 0x70) << c;  // the field under the cursor
        EXPECT_EQ(window_attr(s, 4, 15 + c), 0x1E) << c;
        EXPECT_EQ(window_attr(s, 0, 1 + c), 0x1E) << c;
        EXPECT_EQ(window_attr(s, 12, 29 + c), 0x1E) << c;
    }
    for (int r = -1; r <= 13; ++r) {
        EXPECT_EQ(window_attr(s, r, -1), 0x17) << r;
        EXPECT_EQ(window_attr(s, r, 49), 0x17) << r;
        if (r >= 1 && r <= 12) {
            for (int column : {13, 27, 41}) EXPECT_EQ(window_attr(s, r, column), 0x17) << r;
        }
    }
    EXPECT_EQ(window_attr(s, 2, 1), 0x1E);
    EXPECT_EQ(window_attr(s, 0, 40), 0x1E);
}

// Through the real menu: reaching " Sample " opens the window at once; Right
// on the sample field closes it and leaves the bar on " Sample "; 'S' then
// opens it again and, once Esc has closed it, ends the menu run, and the main
// loop draws the bar anew.
TEST(SampleWindowMenu, OpensOnTheHighlightAndLeavesTheBarOnSample) {
    drop_worksheet();
    headless_start();
    start_capturing();
    headless_keys(KeyScript{KEY_ENTER, KEY_RIGHT}.snapshot().press(KEY_RIGHT).snapshot().type("S")
                      .press(KEY_ESC).snapshot());
    try {
        brivane_main();
    } catch (const KeyScriptExhausted&) {
    }
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(window_row(snapshots[0], 0).substr(1, 9), " 1\xFAsample");
    EXPECT_EQ(window_row(snapshots[0], 2).substr(1, 7), " Column");
    auto highlighted = [](const ScreenSnapshot& s, int column) {
        return static_cast<unsigned char>(s.attrs[2][column]) == 0x5E;
    };
    // " Data " stands at screen column 8, " Sample " at 15.
    EXPECT_TRUE(highlighted(snapshots[1], 16));
    EXPECT_FALSE(highlighted(snapshots[1], 9));
    EXPECT_EQ(snapshots[1].chars[5].substr(16, 20), std::string(20, ' '));  // window closed
    EXPECT_TRUE(highlighted(snapshots[2], 9));
    EXPECT_FALSE(highlighted(snapshots[2], 16));
}

}  // namespace
