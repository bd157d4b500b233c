// The cross table driven by keys on the headless backend, its window read
// back row by row.
#include "stats/cross_table_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/prompts.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"

namespace {

using Lines = std::vector<std::string>;

const std::string SAMPLE_1 = "1\xFA" "sample";
const std::string SAMPLE_2 = "2\xFA" "sample";
// Text columns have their names upper-cased when they are chosen.
const std::string COLUMN_1 = "1\xFA" "COL";
const std::string COLUMN_2 = "2\xFA" "COL";
const std::string RULE_CHAR = "\xC4";

// The window at its closing pause: the lines given, blank rows, and the
// last row with "N=" at column 60 and the '>' mark at column 73.
Lines ended_window(Lines lines, const std::string& n) {
    lines.resize(WINDOW_INTERIOR_ROWS - 1);
    lines.push_back(with_pause_mark(std::string(60, ' ') + "N=" + n));
    return lines;
}

std::string rule(int length) {
    std::string line;
    for (int i = 0; i < length; ++i) line += RULE_CHAR;
    return line;
}

class CrossTableWindow : public CommandTest<run_cross_table> {
protected:
    // Rows from first on get the texts in column (null: the cell stays empty).
    void fill(int column, const std::vector<const char*>& texts, int first = 0) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] != nullptr) put_text(first + static_cast<int>(i), column, texts[i]);
    }
    // Rows first..first + count - 1 become members of sample.
    void add_members(int sample, int first, int count) {
        for (int row = first; row < first + count; ++row) add_member_row(sample, row);
    }
    // The rows of a two-way table of counts: row variable in column 0, column
    // variable in column 1, one worksheet row per count, all in sample 0.
    void fill_table(const std::vector<std::string>& rows, const std::vector<std::string>& columns,
                    const std::vector<int>& counts) {
        int row = 0;
        for (std::size_t cell = 0; cell < counts.size(); ++cell)
            for (int i = 0; i < counts[cell]; ++i, ++row) {
                put_text(row, 0, rows[cell / columns.size()].c_str());
                put_text(row, 1, columns[cell % columns.size()].c_str());
            }
        add_members(0, 0, row);
    }
    // Sample, row column and column column (-1: Esc), then the closing pause
    // with a snapshot.
    void choose_all(int sample, int row_column, int column_column) {
        script.choose_entry(sample);
        script.choose_entry(row_column);
        if (column_column < 0)
            script.press(KEY_ESC);
        else
            script.choose_entry(column_column);
    }
    void end_with_snapshot() {
        script.snapshot();
        script.press(KEY_ENTER);
    }
    // Runs the handler over the script to the end: it must also leave the
    // current sample alone.
    void run() {
        CommandTest::run();
        EXPECT_EQ(current_sample, 0);
    }
};

// Labels in byte order, whole in the one-way table; rows outside the sample
// and empty cells are not counted.
TEST_F(CrossTableWindow, OneWayTable) {
    fill(0, {"B", "a", "A", nullptr, "B", "b", "A", "B", "ABCDEF", "Q"});
    add_members(1, 0, 9);
    choose_all(1, 0, -1);
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    // Shares: 2/8, 1/8, 3/8, 1/8, 1/8 and their running sums.
    const Lines expected = {
        SAMPLE_2 + "/" + COLUMN_1,
        "",
        "       A      2  (0.25)  (0.25)",
        "  ABCDEF      1  (0.12)  (0.38)",
        "       B      3  (0.38)  (0.75)",
        "       a      1  (0.12)  (0.88)",
        "       b      1  (0.12)  (1.00)",
        "",
        "total--->     8",
    };
    EXPECT_EQ(window_lines(snapshots[0]), ended_window(expected, "  8"));
    EXPECT_EQ(headless_beep_count(), 0);
    // The window: rows 4-24, columns 1-78, a single line in attribute 0, the
    // text in 0x70 and the centred title in 0x71.
    const ScreenSnapshot& screen = snapshots[0];
    EXPECT_TRUE(shows_centred_title(screen, " [Count] of text colums ", '\x71'));
    EXPECT_EQ(screen.chars[4][1], '\xDA');
    EXPECT_EQ(screen.chars[24][78], '\xD9');
    EXPECT_EQ(screen.attrs[24][78], '\x00');
    EXPECT_EQ(screen.attrs[8].substr(2, 76), std::string(76, '\x70'));
}

// Every 19th label line pauses; the listing goes on below.
TEST_F(CrossTableWindow, OneWayListingPausesAfterNineteenLines) {
    std::vector<std::string> labels;
    for (int i = 0; i < 20; ++i) labels.push_back("T" + std::to_string(10 + i));
    for (int i = 0; i < 20; ++i) put_text(i, 0, labels[i].c_str());
    add_members(0, 0, 20);
    choose_all(0, 0, -1);
    script.press(KEY_ENTER);  // the pause after the 19th line
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 16), "     T29      1  (0.05)  (1.00)");
    EXPECT_EQ(window_line(snapshots[0], 17), "");
    EXPECT_EQ(window_line(snapshots[0], 18).substr(0, 15), "total--->    20");
}

// The 2 x 2 table with Yates and the bell: labels in byte order and cut to
// five characters; a row that lacks either text is not counted.
TEST_F(CrossTableWindow, TwoByTwoWithTheTest) {
    fill_table({"NO", "yesbut"}, {"ALPHAB", "Beta"}, {15, 5, 6, 14});
    fill(0, {"NO", nullptr, "ZZZ"}, 40);
    fill(1, {nullptr, "Beta", "ZZZ"}, 40);
    add_members(0, 40, 2);  // row 42 is not a member
    choose_all(0, 0, 1);
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    // R: chisq.test(matrix(c(15, 5, 6, 14), 2, byrow = TRUE)): X-squared
    // 6.4160401, p 0.0113094067; the shares 15/20, 6/20, 15/21 and 5/19.
    const Lines expected = {
        SAMPLE_1,
        "           " + COLUMN_2,
        COLUMN_1,
        "     ALPHA Beta",
        "NO      15     5 \xB3  20   (0.75)",
        "yesbu    6    14 \xB3  20   (0.30)",
        "     " + rule(14),
        "        21    19 \xB3  40",
        "     (0.71)(0.26)",
        "",
        "X\xFD=  6.42   df=1   p < 0.01131",
    };
    EXPECT_EQ(window_lines(snapshots[0]), ended_window(expected, " 40"));
    EXPECT_EQ(headless_beep_count(), 1);
}

// A tail beyond the cut of the chi-square approximation (computed as 0) is
// bounded by the smallest figure the format holds, not by 0.
TEST_F(CrossTableWindow, TailBeyondTheCutIsBoundedAboveZero) {
    // R: chisq.test(diag(50, 3)): X-squared 300, df 4, p 1.1e-63.
    fill_table({"A", "B", "C"}, {"X", "Y", "Z"}, {50, 0, 0, 0, 50, 0, 0, 0, 50});
    choose_all(0, 0, 1);
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 10), "X\xFD=300.00   df=4   p < 0.00001");
    EXPECT_EQ(headless_beep_count(), 1);
}

// A column of numbers is not taken: the list comes again.
TEST_F(CrossTableWindow, NumericColumnIsAskedAgain) {
    put_number(0, 0, 1.0f);
    fill(1, {"A", "B", "A"});
    add_members(0, 0, 3);
    script.choose_entry(0);
    script.choose_entry(0);  // numbers: refused
    script.choose_entry(1);
    script.press(KEY_ESC);
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 0), SAMPLE_1 + "/" + COLUMN_2);
    EXPECT_EQ(window_line(snapshots[0], 2), "       A      2  (0.67)  (0.67)");
}

TEST_F(CrossTableWindow, EscOrAnUndefinedSampleEndsWithNZero) {
    fill(0, {"A", "B"});
    add_members(0, 0, 2);
    const std::vector<std::vector<int>> scripts = {
        {KEY_ESC},                                       // at the sample
        {KEY_HOME, KEY_DOWN, KEY_ENTER, KEY_ENTER},      // sample 2 is not defined: its box
        {KEY_HOME, KEY_ENTER, KEY_ESC},                  // at the row column
    };
    for (const std::vector<int>& keys : scripts) {
        snapshots.clear();
        script = keys;
        end_with_snapshot();
        run();
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(window_line(snapshots[0], 18), with_pause_mark(std::string(60, ' ') + "N=  0"));
    }
}

// Eleven column classes: the first row's ten counts, then the message; N is
// what was counted on the screen.
TEST_F(CrossTableWindow, TooManyColumnClasses) {
    std::vector<std::string> columns;
    for (int j = 0; j < 11; ++j) columns.push_back("C" + std::to_string(j));
    std::vector<int> counts(22, 1);
    counts[0] = 3;
    fill_table({"R1", "R2"}, columns, counts);
    choose_all(0, 0, 1);
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const Lines expected = {
        SAMPLE_1,
        "           " + COLUMN_2,
        COLUMN_1,
        "     C0    C1    C10   C2    C3    C4    C5    C6    C7    C8    C9",
        "R1       3     1     1     1     1     1     1     1     1     1",
        "",
        " Too many classes i colum direction",
    };
    EXPECT_EQ(window_lines(snapshots[0]), ended_window(expected, " 12"));
}

// Twelve column classes in rows that hold no row text: the header shows the
// twelve that fit and the screen ends, without a message.
TEST_F(CrossTableWindow, ColumnClassesWithoutRowClasses) {
    std::vector<const char*> texts;
    const char* const names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"};
    for (const char* name : names) texts.push_back(name);
    fill(1, texts);
    put_text(20, 0, "OUT");  // the row column holds text, outside the sample
    add_members(0, 0, 13);
    choose_all(0, 0, 1);
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const Lines expected = {
        SAMPLE_1,
        "           " + COLUMN_2,
        COLUMN_1,
        "     A     B     C     D     E     F     G     H     I     J     K     L",
    };
    EXPECT_EQ(window_lines(snapshots[0]), ended_window(expected, "  0"));
}

// Fifteen row classes pause after the fifteenth row; the rule and the column
// totals below them scroll the window up so that they show whole.
TEST_F(CrossTableWindow, FifteenRowClassesPauseAndScroll) {
    std::vector<std::string> rows;
    for (int k = 0; k < 15; ++k) rows.push_back("R" + std::to_string(10 + k));
    fill_table(rows, {"X", "Y"}, std::vector<int>(30, 1));
    choose_all(0, 0, 1);
    script.snapshot();
    script.press(KEY_ENTER);  // the pause after the fifteenth row
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 2u);
    Lines grid;
    for (int k = 0; k < 15; ++k) grid.push_back(rows[k] + "      1     1");
    Lines paused = {SAMPLE_1, "           " + COLUMN_2, COLUMN_1, "     X     Y"};
    paused.insert(paused.end(), grid.begin(), grid.end());
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(paused));

    // Every expected count is 1: no test.
    Lines ended = {COLUMN_1, "     X     Y"};
    for (const std::string& line : grid) ended.push_back(line + " \xB3   2   (0.50)");
    // The pause mark stays with the row it was written on.
    ended.back() = with_pause_mark(ended.back());
    ended.push_back("     " + rule(14));
    ended.push_back(with_pause_mark("        15    15 \xB3  30" + std::string(38, ' ') + "N= 30"));
    EXPECT_EQ(window_lines(snapshots[1]), ended);
}

// Totals that reach the last row past column 60 move up before "N=" is
// written there.
TEST_F(CrossTableWindow, LastRowFullOfTotalsMovesUpForN) {
    std::vector<std::string> rows;
    for (int k = 0; k < 13; ++k) rows.push_back("R" + std::to_string(10 + k));
    std::vector<std::string> columns;
    for (int j = 0; j < 10; ++j) columns.push_back("C" + std::to_string(j));
    fill_table(rows, columns, std::vector<int>(130, 1));
    choose_all(0, 0, 1);
    end_with_snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const Lines lines = window_lines(snapshots[0]);
    EXPECT_EQ(lines[0], "           " + COLUMN_2);
    EXPECT_EQ(lines[16], "     " + rule(62));
    EXPECT_EQ(lines[17], "        13    13    13    13    13    13    13    13    13    13 \xB3 130");
    EXPECT_EQ(lines[18], with_pause_mark(std::string(60, ' ') + "N=130"));
}

}  // namespace
