// The program end to end: start screen, menu bar and pull-downs, Exit, help
// and the critical-error messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "shell/handlers.h"
#include "stats/ln_factorial.h"
#include "tests/program_session.h"
#include "tests/screen_capture.h"
#include "worksheet/samples.h"

namespace {

const std::string KEY_HELP = "Keys: <Enter> <Esc> Arrow-keys <Del> or mouse. <F1> for help.";
constexpr int BAR_ROW = 2;
constexpr int HIGHLIGHT = 0x5E;

// Builds a full expected row of 80 cells: blanks up to column, then text, then blanks to the end.
// padded(size, 1) puts the text at column 1, and padded("") is a blank row. Text running past
// column 79 would be cut by the resize.
std::string padded(const std::string& text, int column = 0) {
    std::string row(static_cast<std::size_t>(column), ' ');
    row += text;
    row.resize(80, ' ');
    return row;
}

// getcwd gives null when it fails, for instance when the path does not fit the buffer, and the
// result is then an empty string. The path is copied into the returned string before the local
// buffer goes away.
std::string working_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Screen column where the highlighted bar item starts, -1 when none.
int highlighted_bar_column() {
    // The scan runs from the left, so it finds the blank in front of the item's name. That is why
    // the column constants below count from that blank: " Data " starts at 8 and its D stands at
    // 9.
    for (int column = 0; column < SCREEN_COLS; ++column)
        if (screen_attr(BAR_ROW, column) == HIGHLIGHT) return column;
    return -1;
}

constexpr int DATA_COLUMN = 8;
constexpr int SAMPLE_COLUMN = 15;
constexpr int EXIT_COLUMN = 73;

// The working directory belongs to the whole process and several tests move it to "/". It is noted
// before each test and restored afterwards, also when an assertion ended the test early, so that
// no test inherits another's directory.
class Program : public ::testing::Test {
protected:
    void SetUp() override { directory_before_ = working_directory(); }
    void TearDown() override { change_directory(directory_before_.c_str()); }
    std::string directory_before_;
};

TEST_F(Program, StartScreenShowsKeyHelpAndEditionSize) {
    // With no keys in the script the program stops at its first read of the keyboard, so the
    // screen examined is the one it shows while waiting there.
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    EXPECT_EQ(screen_row(0), padded(KEY_HELP));
    char size[40];
    std::snprintf(size, sizeof size, "(%d columns * %d rows)", MAX_COLS, MAX_ROWS);
    EXPECT_EQ(screen_row(24), padded(size, 1));
    for (int row = 1; row < 24; ++row) EXPECT_EQ(screen_row(row), padded("")) << row;
    EXPECT_EQ(window_count(), 0) << "the Wait! box is closed";
    EXPECT_FALSE(kit_screen().cursor_visible);
}

TEST_F(Program, StartUpHoldsAnEmptyWorksheetAndTwelveSamples) {
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    // These are ASSERTs because the loop indexes through the pointer, and because one filled cell
    // should end the test instead of reporting a failure for each of MAX_CELLS cells.
    ASSERT_NE(cell_grid, nullptr);
    for (int i = 0; i < MAX_CELLS; ++i) ASSERT_EQ(cell_grid[i], nullptr);
    EXPECT_EQ(worksheet_modified, 0);
    // The literal is split because a hex escape takes in as many hex digits as follow it: in
    // "\xFAcol" the c would become part of the number.
    EXPECT_EQ(std::string(column_names[0]), "1\xFA" "col");
    // The name array has one entry beyond the last column, a null that marks its end. The sample
    // names end the same way at SAMPLE_COUNT.
    EXPECT_EQ(column_names[MAX_COLS], nullptr);
    for (int s = 0; s < SAMPLE_COUNT; ++s) {
        EXPECT_EQ(std::string(sample_names[s]), std::to_string(s + 1) + "\xFA" "sample");
        EXPECT_EQ(sample_size[s], 0);
    }
    EXPECT_EQ(sample_names[SAMPLE_COUNT], nullptr);
    EXPECT_FLOAT_EQ(ln_factorial[2], 0.6931472f);
    // Entry n holds ln n!, so entry 2 above is ln 2. This one is compared for exact equality and
    // includes the rounding of float arithmetic: ln 1000! is about 5912.1282, more than two float
    // steps lower. A change in the order or precision of the summation can therefore fail here.
    EXPECT_EQ(ln_factorial[1000], 5912.12939453125f);
    EXPECT_EQ(start_drive, HOST_DRIVE);
    EXPECT_EQ(current_drive, HOST_DRIVE);
    std::string here = working_directory();
    // The strict comparison leaves room for the terminating zero. A path that does not fit is
    // recorded as an empty string, not cut short; the tests of Exit and Help below treat an empty
    // start directory as none recorded.
    EXPECT_EQ(std::string(start_directory), here.size() < sizeof start_directory ? here : "");
    // 11 is the length of "/NONAME.DBF". The path is checked only when directory, file name and
    // terminating zero fit in the array together.
    if (here.size() + 11 < sizeof current_file_path) {
        EXPECT_EQ(std::string(current_file_path), here + "/NONAME.DBF");
    }
}

TEST_F(Program, MenuBarShowsItsItemsOnData) {
    ASSERT_EQ(run_program({KEY_ENTER}), STILL_RUNNING);
    std::string bar(80, ' ');
    for (auto [column, text] : {std::pair{1, " File "}, {8, " Data "}, {15, " Sample "},
                                {25, " Proportions/rates "}, {46, " Quantitative variables "},
                                {73, " Exit "}})
        bar.replace(static_cast<std::size_t>(column), std::strlen(text), text);
    EXPECT_EQ(screen_row(BAR_ROW), bar);
    EXPECT_EQ(highlighted_bar_column(), DATA_COLUMN);
    // The highlight covers the 6 cells of " Data " evenly, blanks included, and its letter has no
    // colour of its own. That is why Data is missing from the items checked below.
    for (int column = DATA_COLUMN; column < DATA_COLUMN + 6; ++column)
        EXPECT_EQ(screen_attr(BAR_ROW, column), HIGHLIGHT);
    // Each other item: text in 0x1E, its letter (the first character equal
    // to it) in 0x1B.
    struct Item { int column; int width; char letter; };
    for (const Item& item : {Item{1, 6, 'F'}, Item{15, 8, 'S'}, Item{25, 19, 'P'},
                             Item{46, 24, 'Q'}, Item{73, 6, 'E'}}) {
        for (int i = 0; i < item.width; ++i) {
            int column = item.column + i;
            int expected = i == 1 ? 0x1B : 0x1E;
            EXPECT_EQ(screen_attr(BAR_ROW, column), expected) << item.letter << " at " << column;
        }
        EXPECT_EQ(screen_char(BAR_ROW, item.column + 1), item.letter);
    }
}

// One line of a pull-down and where it should appear. top and left are the corner of the border.
// row counts from 0 inside it and includes blank rows, so an item stands on screen row top + 1 +
// row: " 1: Delete Column " with row 3 is on 3 + 1 + 3 = 7. letter is case-sensitive and means its
// first occurrence in text.
struct PullDownItem {
    char bar_letter;
    int top, left;
    int row;
    const char* text;
    char letter;
};

// The texts are padded to the full inner width of their pull-down, 7 cells for File (columns 2..8)
// and 18 for Data (9..26), so the colour checks reach from border to border. Gaps in the row
// numbers are the blank rows between groups.
const PullDownItem PULL_DOWN_ITEMS[] = {
    {'F', 3, 1, 0, " Load  ", 'L'},
    {'F', 3, 1, 1, " Save  ", 'S'},
    {'F', 3, 1, 2, " Drive ", 'D'},
    {'F', 3, 1, 3, " Print ", 'P'},
    {'D', 3, 8, 0, " Edit Data        ", 'D'},
    {'D', 3, 8, 1, " New              ", 'N'},
    {'D', 3, 8, 3, " 1: Delete Column ", '1'},
    {'D', 3, 8, 4, " 2: Insert Column ", '2'},
    {'D', 3, 8, 5, " 3: Swap Columns  ", '3'},
    {'D', 3, 8, 6, " 4: Delete Sample ", '4'},
    {'D', 3, 8, 7, " 5: Keep Sample   ", '5'},
    {'D', 3, 8, 8, " 6: Sort on Colum ", '6'},
    {'D', 3, 8, 9, " 7: Erase cells   ", '7'},
    {'P', 3, 25, 0, " cross Table of character columns                   ", 'T'},
    {'P', 3, 25, 2, " Binomial distribution                [Direct input]", 'B'},
    {'P', 3, 25, 3, " Single proportion (conf. lim. of p ) [Direct input]", 'S'},
    {'P', 3, 25, 5, " unpaired 2x2 table (Fisher, X\xFD-test) [Direct input]", 'F'},
    {'P', 3, 25, 6, " Paired 2x2 table (Binomial, McNemar) [Direct input]", 'P'},
    {'P', 3, 25, 8, " Chi-squared test (rxk table) & trend [Direct input]", 'C'},
    {'P', 3, 25, 9, " Mantel-Haenszel test (2x2 tables)                  ", 'M'},
    {'P', 3, 25, 11, " Life table (Kaplan-Meier)                          ", 'L'},
    {'Q', 3, 46, 0, " Median of single variable     ", 'M'},
    {'Q', 3, 46, 2, " correlation (Spearman)        ", 'S'},
    {'Q', 3, 46, 4, " n-sample test (Kruskal-Wallis)", 'K'},
    {'Q', 3, 46, 5, " one-sample test (Friedman)    ", 'F'},
};

TEST_F(Program, PullDownsShowTheirItemsWithLettersAndFirstItemHighlighted) {
    for (const PullDownItem& item : PULL_DOWN_ITEMS) {
        // The program is started afresh for each item, so the pull-down is newly opened and its
        // highlight is on row 0. Enter leaves the start screen and the letter opens the pull-down
        // from the bar.
        ASSERT_EQ(run_program({KEY_ENTER, key(item.bar_letter)}), STILL_RUNNING);
        int row = item.top + 1 + item.row;
        int column = item.left + 1;
        int width = static_cast<int>(std::strlen(item.text));
        EXPECT_EQ(screen_bytes(row, column, width), item.text);
        EXPECT_EQ(screen_attr(item.top, item.left), 0x17) << "border of " << item.text;
        // The letter need not start the text: in " correlation (Spearman)" the S is found at
        // offset 14, and only that cell should be in 0x1B. On the highlighted row 0 the letter is
        // not set apart.
        int letter_at = static_cast<int>(std::strchr(item.text, item.letter) - item.text);
        for (int i = 0; i < width; ++i) {
            int expected = item.row == 0 ? HIGHLIGHT : i == letter_at ? 0x1B : 0x1E;
            EXPECT_EQ(screen_attr(row, column + i), expected) << item.text << " at " << i;
        }
    }
}

TEST_F(Program, PullDownsStandInTheirRectanglesWithBlankRowsInTheWindowColour) {
    struct PullDown { char bar_letter; int top, left, bottom, right; int blank_row; };
    // The bottom border follows from the number of rows, blank ones included: Data has rows 0..9,
    // so its bottom is 3 + 1 + 10 = 14. blank_row is one of the blank rows, or -1 for File, which
    // has none.
    for (const PullDown& p : {PullDown{'F', 3, 1, 8, 9, -1}, PullDown{'D', 3, 8, 14, 27, 2},
                              PullDown{'P', 3, 25, 16, 78, 10}, PullDown{'Q', 3, 46, 10, 78, 3}}) {
        ASSERT_EQ(run_program({KEY_ENTER, key(p.bar_letter)}), STILL_RUNNING);
        EXPECT_EQ(screen_char(p.top, p.left), 0xDA) << p.bar_letter;
        EXPECT_EQ(screen_char(p.bottom, p.right), 0xD9) << p.bar_letter;
        EXPECT_EQ(screen_attr(p.bottom, p.right), 0x17) << p.bar_letter;
        EXPECT_EQ(screen_char(p.bottom + 1, p.left), ' ') << p.bar_letter;
        if (p.blank_row < 0) continue;
        const int row = p.top + 1 + p.blank_row;
        EXPECT_EQ(screen_bytes(row, p.left + 1, p.right - p.left - 1),
                  std::string(static_cast<std::size_t>(p.right - p.left - 1), ' '));
        // A row without an item keeps the window's own 0x10, while blanks inside an item's text
        // have the item's 0x1E. Comparing characters alone would not tell the two apart.
        for (int column = p.left + 1; column < p.right; ++column)
            EXPECT_EQ(screen_attr(row, column), 0x10) << p.bar_letter << " at " << column;
    }
}

TEST_F(Program, ItemFlagsDecideWhetherThePullDownStaysWhileTheCommandRuns) {
    // Flag 4: " 1: Delete Column " asks for its column below the open pull-down.
    ASSERT_EQ(run_program({KEY_ENTER, key('D'), key('1')}), STILL_RUNNING);
    // The bar counts as one window and the open pull-down as a second, so a third must belong to
    // the command. For " Edit Data " below, 2 means the bar and the edit window, with the
    // pull-down gone.
    EXPECT_GE(window_count(), 3);
    EXPECT_EQ(screen_bytes(3 + 1 + 3, 9, 18), " 1: Delete Column ");
    // Flag 0x10: the pull-down has closed before " Edit Data " opens its window.
    ASSERT_EQ(run_program({KEY_ENTER, key('D'), key('D')}), STILL_RUNNING);
    EXPECT_EQ(window_count(), 2);
}

TEST_F(Program, EscAtTheBarDrawsTheMenuAgainOnData) {
    // Left moves from Data to File first; otherwise the highlight would be on Data whether or not
    // Esc drew the menu again.
    ASSERT_EQ(run_program({KEY_ENTER, KEY_LEFT, KEY_ESC}), STILL_RUNNING);
    EXPECT_EQ(highlighted_bar_column(), DATA_COLUMN);
    EXPECT_EQ(window_count(), 1);
}

TEST_F(Program, ReopeningPullDownsFollowTheirType) {
    // 0x28: back on the item last highlighted; 8: on the first item.
    ASSERT_EQ(run_program({KEY_ENTER, key('P'), KEY_DOWN, KEY_DOWN, KEY_ESC, KEY_ENTER}),
              STILL_RUNNING);
    // Down passes over the blank row 1: the first press reaches row 2, the second row 3, Single
    // proportion.
    EXPECT_EQ(screen_attr(3 + 1 + 3, 26), HIGHLIGHT) << "Single proportion";
    EXPECT_EQ(screen_attr(3 + 1 + 0, 26), 0x1E);
    ASSERT_EQ(run_program({KEY_ENTER, key('Q'), KEY_UP, KEY_ESC, KEY_DOWN}), STILL_RUNNING);
    // Up on the first item wraps round to the last, row 5, and that is where the pull-down opens
    // again.
    EXPECT_EQ(screen_attr(3 + 1 + 5, 47), HIGHLIGHT) << "one-sample test";
    ASSERT_EQ(run_program({KEY_ENTER, key('F'), KEY_DOWN, KEY_ESC, KEY_ENTER}), STILL_RUNNING);
    EXPECT_EQ(screen_attr(3 + 1 + 0, 2), HIGHLIGHT) << "Load";
    // A new definition of the tree starts on the first item again.
    ASSERT_EQ(run_program({KEY_ENTER, key('P'), KEY_DOWN, KEY_ESC, KEY_ESC, key('P')}),
              STILL_RUNNING);
    EXPECT_EQ(screen_attr(3 + 1 + 0, 26), HIGHLIGHT) << "cross Table";
}

TEST_F(Program, SampleByLetterReturnsToTheBarOnDataByArrowsStaysOnSample) {
    ASSERT_EQ(run_program({KEY_ENTER, key('S')}), STILL_RUNNING);
    EXPECT_EQ(window_count(), 2) << "the sample window opens at once";
    ASSERT_EQ(run_program({KEY_ENTER, key('S'), KEY_ESC}), STILL_RUNNING);
    EXPECT_EQ(highlighted_bar_column(), DATA_COLUMN);
    // Esc at the bar itself would have put the highlight back on Data, as an earlier test shows.
    // Staying on Sample means that the Esc closed the window which Right had opened.
    ASSERT_EQ(run_program({KEY_ENTER, KEY_RIGHT, KEY_ESC}), STILL_RUNNING);
    EXPECT_EQ(highlighted_bar_column(), SAMPLE_COLUMN);
    EXPECT_EQ(window_count(), 1);
    // 'S' on the highlighted " Sample " opens the window again, then returns.
    ASSERT_EQ(run_program({KEY_ENTER, KEY_RIGHT, KEY_ESC, key('S')}), STILL_RUNNING);
    EXPECT_EQ(window_count(), 2);
    ASSERT_EQ(run_program({KEY_ENTER, KEY_RIGHT, KEY_ESC, key('S'), KEY_ESC}), STILL_RUNNING);
    EXPECT_EQ(highlighted_bar_column(), DATA_COLUMN);
    EXPECT_EQ(window_count(), 1);
}

TEST_F(Program, ExitHintShowsWhenExitIsReached) {
    // The first Left puts the bar on File. From there Exit is reached by End, by its letter, or by
    // a second Left that wraps round the end of the bar.
    for (int reach : {KEY_END, key('E'), KEY_LEFT}) {
        ASSERT_EQ(run_program({KEY_ENTER, KEY_LEFT, reach}), STILL_RUNNING);
        EXPECT_EQ(screen_bytes(5, 64, 13), " EXIT to DOS ") << reach;
        EXPECT_EQ(screen_bytes(6, 64, 13), "   <Enter>   ") << reach;
        // The hint fills rows 5..6 and columns 64..76. Two opposite corners are checked in its
        // colour, then the cells just above and just right of it in 0x07, which fixes its extent
        // on those sides.
        EXPECT_EQ(screen_attr(5, 64), 0x4F) << reach;
        EXPECT_EQ(screen_attr(6, 76), 0x4F) << reach;
        EXPECT_EQ(screen_attr(4, 64), 0x07) << reach;
        EXPECT_EQ(screen_attr(5, 77), 0x07) << reach;
    }
    // By the arrows the hint's key is consumed and the bar stays on Exit.
    ASSERT_EQ(run_program({KEY_ENTER, KEY_END, key('x')}), STILL_RUNNING);
    EXPECT_EQ(highlighted_bar_column(), EXIT_COLUMN);
    EXPECT_EQ(window_count(), 1);
}

TEST_F(Program, ExitWithoutChangesEndsWithStatusZeroInTheStartDirectory) {
    std::string start = working_directory();
    // After the letter E, the key that dismisses the hint also ends the program. After arrows or
    // End that key is only consumed, and Enter must follow. The last script presses E while the
    // bar is already on Exit, and the letter's rule applies again.
    for (const std::vector<int>& keys :
         {std::vector<int>{KEY_ENTER, key('E'), key('x')},
          std::vector<int>{KEY_ENTER, KEY_END, key('x'), KEY_ENTER},
          std::vector<int>{KEY_ENTER, KEY_LEFT, KEY_LEFT, key('x'), KEY_ENTER},
          std::vector<int>{KEY_ENTER, KEY_END, key('x'), key('E'), key('x')}}) {
        ASSERT_EQ(run_program(keys), 0);
        EXPECT_EQ(cell_grid, nullptr);
        EXPECT_TRUE(kit_screen().cursor_visible);
        for (int row = 0; row < 25; ++row) EXPECT_EQ(screen_row(row), padded("")) << row;
        EXPECT_EQ(working_directory(), start);
        EXPECT_EQ(headless_beep_count(), 0);
    }
}

// Data, Edit Data, "1" stored, Esc: the worksheet now has unsaved changes.
KeyScript change_a_cell() { return KeyScript{KEY_ENTER}.type("D").press(KEY_ENTER).enter_text("1").press(KEY_ESC); }

TEST_F(Program, ExitWithUnsavedChangesGoesOnOnlyWithEnter) {
    // E brings up the hint and x dismisses it; the script then runs out at the warning, which has
    // beeped once.
    ASSERT_EQ(run_program(change_a_cell().type("Ex")), STILL_RUNNING);
    EXPECT_EQ(screen_bytes(12, 25, 28), " Make sure, file is saved ! ");
    EXPECT_EQ(headless_beep_count(), 1);

    ASSERT_EQ(run_program(change_a_cell().type("Ex").press(KEY_ESC)), STILL_RUNNING);
    EXPECT_EQ(highlighted_bar_column(), EXIT_COLUMN);
    EXPECT_EQ(window_count(), 1);

    // The y does not confirm: two presses of Enter come after it, and two beeps are counted where
    // the script that stopped at the warning had one.
    ASSERT_EQ(run_program(change_a_cell().type("Exy").press(KEY_ENTER, 2)),
              0);
    EXPECT_EQ(headless_beep_count(), 2);
}

TEST_F(Program, ExitReturnsToTheStartDirectoryFromAnother) {
    // This run only sets up the worksheet and start_directory, which exit_program needs when it is
    // called directly below.
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    const std::string start = start_directory;
    if (start.empty()) GTEST_SKIP() << "the working directory is too long to be recorded";
    ASSERT_EQ(change_directory("/"), 0);
    // Setting the flag by hand brings up the warning about unsaved changes; the single Enter in
    // the script answers it.
    worksheet_modified = 1;
    headless_keys({KEY_ENTER});
    try {
        // Under the headless platform the end of the process arrives as a ProcessTerminated
        // exception carrying the status. FAIL is therefore reached only if exit_program returns to
        // its caller.
        exit_program();
        FAIL() << "Exit returned";
    } catch (const ProcessTerminated& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(working_directory(), start);
    EXPECT_EQ(cell_grid, nullptr);
}

std::string program_directory() {
    // On Linux /proc/self/exe is a link to the running executable. Resolving it gives the
    // program's directory whatever the current directory is.
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

TEST_F(Program, HelpRunsTheViewerBesideTheProgramAndRestoresTheScreen) {
    ASSERT_EQ(run_program({KEY_ENTER}), STILL_RUNNING);
    std::string before = screen_dump_with_attrs();
    ASSERT_EQ(run_program({KEY_ENTER, KEY_F1}), STILL_RUNNING);
    // The command is a relative path, so it depends on which directory is current when it runs.
    // The check of the working directory below makes sure that the start directory is current
    // again afterwards.
    EXPECT_EQ(headless_commands(), std::vector<std::string>{"./readme.com"});
    EXPECT_EQ(screen_dump_with_attrs(), before);
    EXPECT_EQ(working_directory(), std::string(start_directory));
    EXPECT_EQ(window_count(), 1);
}

TEST_F(Program, HelpWorksAtTheStartScreenAndLeavesItAsItWas) {
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    std::string start_screen = screen_dump_with_attrs();
    ASSERT_EQ(run_program({KEY_F1}), STILL_RUNNING);
    EXPECT_EQ(headless_commands(), std::vector<std::string>{"./readme.com"});
    EXPECT_EQ(screen_dump_with_attrs(), start_screen);
    EXPECT_EQ(window_count(), 0);
}

TEST_F(Program, HelpTypesTheTextWhenTheViewerCannotStart) {
    // The start is written out here instead of using run_program, because the viewer's result has
    // to be set after headless_start and before brivane_main. The result 1 stands for a viewer
    // that did not start, and the help text is then typed as a second command.
    drop_worksheet();
    headless_start();
    headless_set_command_result("./readme.com", 1);
    headless_keys({KEY_ENTER, KEY_F1});
    EXPECT_THROW(brivane_main(), KeyScriptExhausted);
    EXPECT_EQ(headless_commands(),
              (std::vector<std::string>{"./readme.com", "type shelp.txt|more"}));
    EXPECT_EQ(working_directory(), std::string(start_directory));
}

TEST_F(Program, HelpFilesStandBesideTheProgramsAndTheViewerIsExecutable) {
    std::filesystem::path directory = program_directory();
    // The other help tests compare only the recorded command strings, so this one looks on the
    // disk for the two files those commands name.
    EXPECT_TRUE(std::filesystem::exists(directory / "shelp.txt"));
    EXPECT_EQ(access((directory / "readme.com").c_str(), X_OK), 0);
}

TEST_F(Program, HelpReturnsToTheStartDirectoryAfterAnotherBecameCurrent) {
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    ASSERT_EQ(change_directory("/"), 0);
    headless_keys({KEY_F1});
    // F1 is handled inside read_key, which goes on waiting for a key after the help. The script is
    // empty by then, so the exception is the expected way out.
    EXPECT_THROW(read_key(), KeyScriptExhausted);
    EXPECT_EQ(working_directory(), std::string(start_directory));
}

TEST_F(Program, HelpWithoutAStartDirectoryReturnsWhereItWasCalled) {
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    // An empty start_directory is also what start-up leaves when the path is too long to record.
    // With nothing to return to, Help must restore the directory it was called from.
    start_directory[0] = '\0';
    ASSERT_EQ(change_directory("/"), 0);
    headless_keys({KEY_F1});
    EXPECT_THROW(read_key(), KeyScriptExhausted);
    EXPECT_EQ(working_directory(), "/");
}

TEST_F(Program, CriticalErrorsPrintTheirLineAtTheCursor) {
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    clear_console();
    move_console_cursor(10, 30);
    // The second argument selects the message. Here 1 is the drive, counted from A = 0, so B is
    // named; below, the value with its top bit set gives the device message. The line begins at
    // column 0 of the cursor's row, although the cursor was put at column 30 and then at column 5.
    critical_error_handler(0, 1, 0, 0);
    EXPECT_EQ(screen_row(10).substr(0, 28), " Disk error on drive B:     ");
    move_console_cursor(11, 5);
    critical_error_handler(0, static_cast<int16_t>(0x8000), 0, 0);
    EXPECT_EQ(screen_row(11).substr(0, 29), " Device error                ");
}

}  // namespace
