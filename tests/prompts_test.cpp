// The shared dialogs on the headless screen: input field rules, yes/no,
// the file-saved warning, the Wait! box, message boxes, pick lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/prompts.h"
#include "tests/program_session.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"

namespace {

// Base for the tests that need a screen to draw on. Its full-screen window, borderless and in
// 0x07, is the one open window at the start, so a window_count() of 1 later on means that a dialog
// took down what it opened.
class Prompts : public FreshWorksheet {
protected:
    void SetUp() override {
        FreshWorksheet::SetUp();
        ASSERT_NE(open_window(0, 0, 24, 79, BOX_NONE, 0x07, 0x07), 0);
    }
};

// One run of read_text_field: keys is the script typed into it, width the limit passed to it, and
// expected the whole string it must leave in the buffer.
struct FieldCase {
    const char* what;
    std::vector<int> keys;
    int width;
    std::string expected;
};

TEST_F(Prompts, InputFieldRules) {
    const FieldCase cases[] = {
        {"letters upper-cased", KeyScript().type("abc\r"), 8, "ABC"},
        {"comma becomes point", KeyScript().type("1,5\r"), 8, "1.5"},
        {"blank and quote become underscore", KeyScript().type("a b\"c\r"), 8, "A_B_C"},
        {"minus only first", KeyScript().type("-1-2\r"), 8, "-1_2"},
        {"minus after a digit", KeyScript().type("1-2\r"), 8, "1_2"},
        {"Esc gives empty", KeyScript().type("12\x1b"), 8, ""},
        {"arrow ends like Enter", {key('1'), key('2'), KEY_DOWN}, 8, "12"},
        {"Left ends too", {key('7'), KEY_LEFT}, 8, "7"},
        {"width limit", KeyScript().type("1234567\r"), 6, "123456"},
        {"Backspace at the start", {KEY_BACKSPACE, key('1'), KEY_ENTER}, 8, "1"},
        {"Backspace drops the last", {key('1'), key('2'), KEY_BACKSPACE, key('3'), KEY_ENTER}, 8,
         "13"},
        {"minus first again after Backspace", {key('1'), KEY_BACKSPACE, key('-'), KEY_ENTER}, 8,
         "-"},
        {"Nordic lower case to capitals", {0x86, 0x91, 0x9B, KEY_ENTER}, 8, "\x8F\x92\x9D"},
        {"Enter at once", {KEY_ENTER}, 8, ""},
        {"other control characters are stored", {KEY_TAB, key('1'), KEY_ENTER}, 8, "\t1"},
        {"a function key ends the input", {key('4'), 0x3C00}, 8, "4"},
    };
    for (const FieldCase& c : cases) {
        // Restarting for each case drops the sentinel that the previous case left unread;
        // otherwise the next field would read that key first. The restart drops the windows too,
        // so the base window has to be opened again.
        headless_start();
        open_window(0, 0, 24, 79, BOX_NONE, 0x07, 0x07);
        headless_keys(c.keys);
        headless_keys({KEY_F1 + 1});  // a sentinel the field must leave unread
        char buffer[16];
        // With no zero byte in the buffer beforehand, the comparison holds only if the field
        // writes its own terminator. After Esc or an immediate Enter that means a zero in
        // buffer[0].
        std::memset(buffer, 'x', sizeof buffer);
        read_text_field(buffer, 3, 1, static_cast<int16_t>(c.width));
        EXPECT_EQ(std::string(buffer), c.expected) << c.what;
        EXPECT_EQ(headless_keys_left(), 1) << c.what;
        // While it is being edited the field is drawn in 0x70; the attribute set before the call
        // must be back in force when it returns.
        EXPECT_EQ(text_attr(), 0x07) << c.what;
        EXPECT_FALSE(kit_screen().cursor_visible) << c.what;
    }
}

TEST_F(Prompts, InputFieldEchoesInReverseVideoOverBlankedCells) {
    // The Z stands inside the field but beyond the two characters typed below, which reach columns
    // 1 and 2. A blank at column 5 afterwards therefore comes from the field clearing its cells,
    // not from the echo.
    write_char_at(3, 5, 0x07, 'Z');
    headless_type("ab");
    // The script holds no ending key, so the field asks for a third key and the exception leaves
    // the call there. The screen stays as it was in mid-input, which is how these tests look at a
    // dialog that is still open.
    EXPECT_THROW({
        char buffer[9];
        read_text_field(buffer, 3, 1, 8);
    }, KeyScriptExhausted);
    EXPECT_EQ(screen_char(3, 1), 'A');
    EXPECT_EQ(screen_char(3, 2), 'B');
    // A width of 8 paints nine cells, columns 1 to 9, one more than the characters it accepts.
    // Column 10 is checked below to keep the normal attribute.
    for (int column = 1; column <= 9; ++column) EXPECT_EQ(screen_attr(3, column), 0x70) << column;
    EXPECT_EQ(screen_char(3, 5), ' ');
    EXPECT_EQ(screen_attr(3, 10), 0x07);
    EXPECT_TRUE(kit_screen().cursor_visible);

    // Backspace blanks the dropped character's cell, still in reverse video.
    headless_start();
    open_window(0, 0, 24, 79, BOX_NONE, 0x07, 0x07);
    headless_keys({key('a'), key('b'), KEY_BACKSPACE});
    EXPECT_THROW({
        char buffer[9];
        read_text_field(buffer, 3, 1, 8);
    }, KeyScriptExhausted);
    EXPECT_EQ(screen_char(3, 1), 'A');
    EXPECT_EQ(screen_char(3, 2), ' ');
    EXPECT_EQ(screen_attr(3, 2), 0x70);
    int row, column;
    // The base window starts at (0,0) without a border, so window and screen positions agree. The
    // field starts at column 1, two letters take the cursor to 3, and Backspace brings it back to
    // 2.
    read_window_cursor(&row, &column);
    EXPECT_EQ(column, 2);
}

TEST_F(Prompts, ConfirmYesNoIsYesOnlyForY) {
    struct Case { int key; int16_t answer; };
    for (const Case& c : {Case{key('y'), 1}, Case{key('Y'), 1}, Case{key('n'), 0},
                          Case{KEY_ENTER, 0}, Case{KEY_ESC, 0}}) {
        headless_keys({c.key});
        EXPECT_EQ(confirm_yes_no("Delete?"), c.answer) << c.key;
        // The box must be gone after a No as well as after a Yes.
        EXPECT_EQ(window_count(), 1);
    }
}

TEST_F(Prompts, ConfirmYesNoShowsMessageAndQuestion) {
    // The message is centred in the interior: 14 characters in 38 columns leave 24, half of that
    // is 12, and 21 + 12 gives column 33.
    EXPECT_THROW(confirm_yes_no("Delete column?"), KeyScriptExhausted);
    // Box (17,20)-(22,59): interior rows 18..21, columns 21..58, 38 wide.
    EXPECT_EQ(screen_bytes(19, 33, 14), "Delete column?");
    EXPECT_EQ(screen_attr(19, 33), 0x70);
    // The question is centred on the last interior row: 9 characters leave 29 columns, half
    // rounded down is 14, and 21 + 14 gives column 35.
    EXPECT_EQ(screen_bytes(21, 35, 9), "[Yes,No]?");
    EXPECT_EQ(screen_attr(21, 35), 0x1A);
    EXPECT_EQ(screen_attr(17, 20), 0x84);
    EXPECT_EQ(screen_attr(18, 21), 0x11);
}

// Unlike confirm_yes_no, this dialog takes Enter as consent and treats a typed y as a refusal.
TEST_F(Prompts, DiscardChangesGoesOnOnlyWithEnter) {
    struct Case { int key; int16_t answer; };
    for (const Case& c : {Case{KEY_ENTER, 1}, Case{KEY_ESC, 0}, Case{key('y'), 0},
                          Case{KEY_DOWN, 0}}) {
        // The count runs on through the loop, so each pass compares against its own starting
        // value: exactly one beep per dialog.
        int beeps = headless_beep_count();
        headless_keys({c.key});
        EXPECT_EQ(confirm_discard_changes(), c.answer) << c.key;
        EXPECT_EQ(headless_beep_count(), beeps + 1);
        EXPECT_EQ(window_count(), 1);
    }
    EXPECT_THROW(confirm_discard_changes(), KeyScriptExhausted);
    EXPECT_EQ(screen_row(12).substr(25, 28), " Make sure, file is saved ! ");
    EXPECT_EQ(screen_attr(12, 26), 0x4F);
}

TEST_F(Prompts, WaitBoxClosesOnlyItself) {
    show_wait_box(1);
    EXPECT_EQ(window_count(), 2);
    EXPECT_EQ(screen_row(23).substr(72, 7), " Wait! ");
    // Closing must also bring back what lay under the box, here the blanks of the base window.
    show_wait_box(0);
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(screen_row(23).substr(72, 7), "       ");

    show_wait_box(0);
    EXPECT_EQ(window_count(), 1) << "no Wait! box open: the caller's window stays";

    show_wait_box(1);
    // The new window is now on top of the Wait! box. A close that simply took the topmost window
    // would remove this one instead.
    int other = open_window(5, 5, 10, 40, BOX_SINGLE, 0x07, 0x07);
    show_wait_box(0);
    EXPECT_EQ(active_window(), other) << "a window above the Wait! box is not closed";
}

// The headless backend, keeping the last screen the kit sent to it.
class PresentedScreen : public Backend {
public:
    // The wrapped backend is borrowed: it is not deleted here and must outlive this object.
    explicit PresentedScreen(Backend* headless) : headless_(headless) {}
    // Each frame replaces the one before, so last holds the newest and presents tells how many
    // there were.
    void present(const ScreenBuffer& screen) override { last = screen; ++presents; }
    // Keys still come from the wrapped backend, so a key script keeps working; the empty overrides
    // below pass nothing on to it.
    int next_key() override { return headless_->next_key(); }
    void flush_type_ahead() override {}
    void beep() override {}
    void suspend() override {}
    void resume() override {}
    void shutdown() override {}
    ScreenBuffer last;
    int presents = 0;

private:
    Backend* headless_;
};

// Reads a captured frame, whereas screen_bytes reads the kit's own screen, which can hold changes
// that have not been sent yet.
std::string presented_text(const ScreenBuffer& screen, int row, int column, int width) {
    std::string text;
    for (int c = column; c < column + width; ++c) text += static_cast<char>(screen.cells[row][c].ch);
    return text;
}

// Long work reads no key: the box must reach the terminal as it opens.
TEST_F(Prompts, WaitBoxIsSentToTheTerminalWhenItOpens) {
    // current_backend() has to be read before set_backend, so that the wrapper holds the headless
    // backend and not itself.
    PresentedScreen terminal(current_backend());
    set_backend(&terminal);
    show_wait_box(1);
    // The counter starts at 0 after SetUp has opened its window, and no key is read in between, so
    // this single frame must come from show_wait_box itself.
    EXPECT_EQ(terminal.presents, 1);
    EXPECT_EQ(presented_text(terminal.last, 23, 72, 7), " Wait! ");
    EXPECT_EQ(terminal.last.cells[23][73].attr, 0x4F);
    show_wait_box(0);
    // terminal is a local object that the kit still points to. The headless backend has to be put
    // back before the test returns and destroys it.
    headless_start();
}

TEST_F(Prompts, PauseMarksAndWaitsWithoutMovingTheCursor) {
    // A position well away from the mark at (18,73), so that a cursor left behind by drawing the
    // mark would show in the checks below.
    move_window_cursor(4, 7);
    headless_keys({key('q'), key('r')});
    pause_for_key();
    EXPECT_EQ(screen_char(18, 73), '>');
    EXPECT_EQ(screen_attr(18, 73), 0x9A);
    int row, column;
    read_window_cursor(&row, &column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 7);
    // Two keys were queued and the pause may take just one; the second belongs to whatever reads
    // next.
    EXPECT_EQ(headless_keys_left(), 1);
}

TEST_F(Prompts, MessageBoxesShowTheirTextUntilAKey) {
    EXPECT_THROW(report_sample_not_defined(), KeyScriptExhausted);
    EXPECT_EQ(screen_row(13).substr(30, 21), " Sample not defined! ");
    headless_start();
    open_window(0, 0, 24, 79, BOX_NONE, 0x07, 0x07);
    // warn_mixed_column is given an index, so the quoted AGE in the expected text shows that it
    // looks the name up in column_names.
    std::strcpy(column_names[2], "AGE");
    EXPECT_THROW(warn_mixed_column(2), KeyScriptExhausted);
    EXPECT_EQ(screen_bytes(9, 10, 54),
              " Warning: Character and numerical entry mixed in 'AGE'");
    headless_start();
    open_window(0, 0, 24, 79, BOX_NONE, 0x07, 0x07);
    // One key for each of the two boxes. None left over and one window open at the end show that
    // each box took a single key and closed.
    headless_keys({key('x'), key('x')});
    report_sample_not_defined();
    warn_mixed_column(0);
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(headless_keys_left(), 0);
}

TEST_F(Prompts, PickColumnStoresAChoiceAndKeepsTheColumnOnEsc) {
    current_column = 3;
    headless_keys({KEY_ESC});
    EXPECT_EQ(pick_column(2, 10), -1);
    EXPECT_EQ(current_column, 3);
    // The list opens on the current column, so one Down from 3 picks 4. The choice is both
    // returned and stored in current_column, while Esc above returned -1 and changed nothing.
    headless_keys({KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(pick_column(2, 10), 4);
    EXPECT_EQ(current_column, 4);
    EXPECT_EQ(window_count(), 1);
}

TEST_F(Prompts, PickSampleStartsOnTheCurrentSampleAndNeverStoresIt) {
    current_sample = 2;
    headless_keys({KEY_DOWN, KEY_ENTER});
    // The choice is handed back only as the return value; a caller that wants it to become the
    // current sample has to store it.
    EXPECT_EQ(pick_sample(2, 10), 3);
    EXPECT_EQ(current_sample, 2);
    headless_keys({KEY_ESC});
    EXPECT_EQ(pick_sample(2, 10), -1);
}

// The list window from (row, column): rows down to row + 13 for the twelve
// samples and row + 14 for the columns, as wide as the longest name with a
// blank either side; border 0x1B, interior 0x1A, the bar 0x70.
TEST_F(Prompts, PickListsStandWhereAskedInTheirColours) {
    struct Case { bool samples; int bottom_offset; const char* const* names; int count; };
    for (const Case& c : {Case{true, 13, sample_names, SAMPLE_COUNT},
                          Case{false, 14, column_names, MAX_COLS}}) {
        // The list of the previous pass is still open, because the exception left the call while
        // it waited for a key. Starting afresh clears it away.
        start_empty_worksheet();
        // Index 1 puts the bar on the second entry, so the first one, at top + 1, can be checked
        // in the plain interior colour.
        current_sample = 1;
        current_column = 1;
        std::size_t longest = 0;
        for (int i = 0; i < c.count; ++i) longest = std::max(longest, std::strlen(c.names[i]));
        const int top = 3, left = 12;
        const int bottom = top + c.bottom_offset;
        // Border, blank, name, blank, border make longest + 4 columns. With a longest name of 8
        // and left at 12, right is 23.
        const int right = left + static_cast<int>(longest) + 3;
        EXPECT_THROW(c.samples ? pick_sample(top, left) : pick_column(top, left),
                     KeyScriptExhausted);
        // The corners are code page 437 single-line characters: 0xDA top left, 0xC0 bottom left,
        // 0xD9 bottom right. The blanks checked just outside show that the box is no larger.
        EXPECT_EQ(screen_char(top, left), 0xDA) << c.samples;
        EXPECT_EQ(screen_char(bottom, left), 0xC0) << c.samples;
        EXPECT_EQ(screen_char(bottom, right), 0xD9) << c.samples;
        EXPECT_EQ(screen_char(bottom + 1, left), ' ') << c.samples;
        EXPECT_EQ(screen_char(top, right + 1), ' ') << c.samples;
        EXPECT_EQ(screen_attr(top, left), 0x1B) << c.samples;
        EXPECT_EQ(screen_attr(bottom, right), 0x1B) << c.samples;
        // The expected row fills the interior, longest + 2 characters. For a longest name of 8 and
        // a first name of 5 that is 1 + 5 + 4 = 10.
        EXPECT_EQ(screen_bytes(top + 1, left + 1, static_cast<int>(longest) + 2),
                  " " + std::string(c.names[0]) +
                      std::string(longest + 1 - std::strlen(c.names[0]), ' '));
        EXPECT_EQ(screen_attr(top + 1, left + 1), 0x1A) << c.samples;
        for (int column = left + 1; column < right; ++column)
            EXPECT_EQ(screen_attr(top + 2, column), 0x70) << c.samples << " bar at " << column;
        EXPECT_EQ(screen_bytes(top + 2, left + 2, static_cast<int>(std::strlen(c.names[1]))),
                  c.names[1]);
    }
}

TEST(ParseNumber, FiniteDecimalNumbersOnly) {
    struct Case { const char* text; double value; };
    for (const Case& c : {Case{"1.5", 1.5}, Case{"-2", -2.0}, Case{" 3.25", 3.25},
                          Case{"1.2.3", 1.2}, Case{"1e3", 1000.0}, Case{"", 0.0},
                          Case{"ABC", 0.0}, Case{"inf", 0.0}, Case{"nan", 0.0},
                          Case{"0x10", 0.0}, Case{"-", 0.0}, Case{".", 0.0}}) {
        // None of the cases expects -99, so text that is no number must make parse_number store 0
        // and not leave the value alone. The C library's strtod would accept inf, nan and 0x10,
        // which must give 0 here, while 1.2.3 gives the number it starts with.
        double value = -99;
        parse_number(c.text, &value);
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(CompareLabels, OrdersTextReferencesByUnsignedBytes) {
    const char* labels[] = {"B", "\x8F", "A", "AB"};
    // qsort passes pointers to the array elements, so compare_labels receives the addresses of the
    // label pointers. As a signed char 0x8F would be negative and sort first; as an unsigned byte
    // it is 143 and follows B, which is 66.
    std::qsort(labels, 4, sizeof labels[0], compare_labels);
    EXPECT_STREQ(labels[0], "A");
    EXPECT_STREQ(labels[1], "AB");
    EXPECT_STREQ(labels[2], "B");
    EXPECT_STREQ(labels[3], "\x8F");
}

}  // namespace
