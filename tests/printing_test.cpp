// Printing end to end on the headless backend: the sample listing's bytes,
// its dialog, the printer-not-ready box, Alt-P and where a job went.
#include "shell/printing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "tests/program_session.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"
#include "tests/screen_capture.h"

namespace {

constexpr int NOT_READY = 0x10;

// Gives row 1 as "\r\n   1   ", seven characters after the line break like the " row   " of
// HEADER, so the column cells that follow line up under their names.
std::string row_line(int row_number) {
    char text[16];
    std::snprintf(text, sizeof text, "\r\n%4d   ", row_number);
    return text;
}

// Header and rows begin with their line break instead of ending with one. FIRST_SAMPLE ends with a
// break as well, which leaves an empty line between the sample's name and the header.
const std::string HEADER = "\r\n row   ";
const std::string FIRST_SAMPLE = "\r\n1\xFAsample\r\n";
const std::string CLOSING = "\r\n>>>\f";

class Printing : public FreshWorksheet {
protected:
    // Rows 0, 2, 4, ... as the members of sample 0, each with a number in
    // column 0 so the worksheet reaches them.
    static void make_members(int count) {
        // For a count of 3 the members are rows 0, 2 and 4, holding 0, 1 and 2. The gaps make a
        // listing that numbers members instead of worksheet rows fail.
        std::vector<int> rows;
        for (int m = 0; m < count; ++m) {
            put_number(2 * m, 0, static_cast<float>(m));
            rows.push_back(2 * m);
        }
        flag_member_rows(0, rows);
    }
    // The note, the second key, sample 0, the column keys, Yes, the pause.
    static KeyScript listing_keys(const KeyScript& column_keys) {
        // column_keys has to end with the Esc that closes the column choice, because the key after
        // it answers the print question.
        return KeyScript{KEY_ENTER, KEY_ENTER, KEY_ENTER}.then(column_keys).type("y").press(KEY_ENTER);
    }
};

TEST_F(Printing, ListingOfNumbersTextsAndEmptyCells) {
    put_number(0, 0, 1.5f);
    put_text(0, 1, "AB");
    put_number(1, 0, 7.0f);  // not a member: prints nothing
    put_text(2, 1, "X");     // its number cell is empty
    put_number(3, 0, -1234.5678f);
    put_text(3, 1, "ABCDEF");
    flag_member_rows(0, {0, 2, 3});
    // The first Enter takes the column the list opens on, so the current column is fixed before
    // the keys are counted from it.
    current_column = 0;

    // Column 0, then column 1 (one Down from the last chosen), then Esc.
    ASSERT_TRUE(run_handler(print_sample_listing, listing_keys({KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC})));
    // Each cell is ten characters, right-aligned, and a space, in the header as in the rows:
    // -1234.5678 rounds to the nine characters of -1234.568 and gets one space in front. An empty
    // cell in a chosen column prints as *0*. Row 2 is missing because it is not flagged.
    const std::string expected = FIRST_SAMPLE + HEADER + "     1\xFA" "col      2\xFA" "COL " +
                                 "\r\n   1   " + "     1.500 " + "        AB " +
                                 "\r\n   3   " + "       *0* " + "         X " +
                                 "\r\n   4   " + " -1234.568 " + "    ABCDEF " + CLOSING;
    EXPECT_EQ(headless_printer_output(), expected);
    EXPECT_STREQ(column_names[1], "2\xFA" "COL") << "a text column's name is upper-cased";
    EXPECT_EQ(current_column, 1);
    EXPECT_EQ(current_sample, 0);
}

TEST_F(Printing, HeadersEveryTenRowsAndFormFeedsEveryFifty) {
    struct Case {
        int members;
        std::vector<int> header_before;  // 1-based member numbers
        bool form_feed_after_fiftieth;
    };
    // The header counts members, not row numbers. Fifty members get their form feed although no
    // member follows, so that output ends with two form feeds, this one and the one in CLOSING.
    const Case cases[] = {
        {25, {1, 11, 21}, false},
        {50, {1, 11, 21, 31, 41}, true},
        {51, {1, 11, 21, 31, 41, 51}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        // Starts over for each case, since the comparison below takes the whole printer output and
        // a flag left from another case would add rows.
        start_empty_worksheet();
        make_members(c.members);
        // Esc at the first "colum -->": rows carry only their numbers.
        ASSERT_TRUE(run_handler(print_sample_listing, listing_keys({KEY_ESC})));
        std::string expected = FIRST_SAMPLE;
        std::size_t next_header = 0;
        for (int m = 1; m <= c.members; ++m) {
            if (next_header < c.header_before.size() && c.header_before[next_header] == m) {
                expected += HEADER;
                ++next_header;
            }
            // Member m stands at index 2 * (m - 1) and prints one more than that, so member 11 is
            // row 21.
            expected += row_line(2 * (m - 1) + 1);
            // The form feed follows the fiftieth row at once, ahead of the header for member 51.
            if (m == 50 && c.form_feed_after_fiftieth) expected += "\f";
        }
        expected += CLOSING;
        EXPECT_EQ(headless_printer_output(), expected);
    }
}

TEST_F(Printing, DialogScreens) {
    // run_handler returns false when the keys run out while the command still waits, which leaves
    // the screen as it was at that prompt. The key lists below grow step by step to stop at later
    // prompts.
    make_members(2);
    // The note waits for a key, and so does the ready printer once more.
    EXPECT_FALSE(run_handler(print_sample_listing, {}));
    EXPECT_TRUE(screen_shows(" PRINT "));
    const std::string note = "  note:  < Alt P > dumps any text-window to printer";
    EXPECT_EQ(screen_bytes(7, 2, static_cast<int>(note.size())), note);
    headless_start();
    EXPECT_FALSE(run_handler(print_sample_listing, {KEY_ENTER}));
    EXPECT_TRUE(screen_shows("note:")) << "no sample list yet";
    // Only the dialog is open; a list of samples would count as a second window.
    EXPECT_EQ(window_count(), 1);

    // At the second column: the sample's name, six marks, the first name.
    headless_start();
    // The four keys pass the note, the ready printer, sample 0 and column 0. The name then
    // replaces the first prompt on row 8 and the second prompt stands on row 9, so after Esc the
    // question is on row 11.
    EXPECT_FALSE(run_handler(print_sample_listing, {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(screen_bytes(6, 2, 9), " 1\xFAsample");
    for (int row = 8; row <= 13; ++row) EXPECT_EQ(screen_char(row, 2), '*') << row;
    EXPECT_EQ(screen_bytes(8, 4, 11), "1\xFA" "col      ") << "name over its prompt";
    EXPECT_EQ(screen_bytes(9, 4, 9), "colum -->");

    // Esc there: the question stands two rows below the last prompt.
    headless_start();
    EXPECT_FALSE(run_handler(print_sample_listing, {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC}));
    EXPECT_EQ(screen_bytes(11, 2, 18), "  Print [Yes,No]? ");
}

TEST_F(Printing, RefusedColumnsOpenTheListAgain) {
    make_members(2);
    // Sample 1 has row 0 alone while sample 0 has rows 0 and 2, so the single printed row shows
    // that the chosen sample's flags are used.
    flag_member_rows(1, {0});
    put_text(0, 2, "T");  // column 1 stays empty
    current_column = 0;
    // A refused column still moves the list's position: after column 1 is refused, one Down
    // reaches column 2, not column 1 again. Had the repeat of column 0 been accepted, its name
    // would stand twice in the header.
    const std::vector<int> keys = {
        KEY_ENTER, KEY_ENTER,
        KEY_DOWN, KEY_ENTER,             // sample 1
        KEY_ENTER,                       // column 0
        KEY_ENTER,                       // column 0 again: refused
        KEY_DOWN, KEY_ENTER,             // column 1, empty: refused
        KEY_DOWN, KEY_ENTER,             // column 2
        KEY_ESC, key('y'), KEY_ENTER};
    ASSERT_TRUE(run_handler(print_sample_listing, keys));
    EXPECT_EQ(current_sample, 1);
    EXPECT_EQ(headless_printer_output(), "\r\n2\xFAsample\r\n" + HEADER + "     1\xFA" "col      3\xFA" "COL " +
                                             "\r\n   1   " + "     0.000 " + "         T " + CLOSING);
}

TEST_F(Printing, SampleOfSizeZeroIsSkippedWithoutAMessage) {
    make_members(1);
    // The size and the member flag are cleared together so that the two agree.
    sample_size[0] = 0;
    sample_members[0][0] = 0;
    // Enter on sample 0 (size 0) opens the list again; Esc then ends.
    ASSERT_TRUE(run_handler(print_sample_listing, {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC, KEY_ENTER}));
    EXPECT_EQ(headless_printer_output(), "");
}

TEST_F(Printing, NoOrEscAtThePrintQuestionPrintsNothing) {
    make_members(3);
    // Enter is not taken as Yes at this question, unlike at the printer box, where it means go on.
    for (int answer : {key('n'), KEY_ESC, KEY_ENTER}) {
        SCOPED_TRACE(answer);
        headless_start();
        // No final key: the command waits at its '>' pause.
        EXPECT_FALSE(run_handler(print_sample_listing, {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC, answer}));
        EXPECT_EQ(headless_printer_output(), "");
        // The pause mark stands at row 23, column 75, written as offsets from the dialog's corner
        // at row 5, column 2.
        EXPECT_EQ(screen_char(5 + 18, 2 + 73), '>');
        EXPECT_EQ(screen_attr(5 + 18, 2 + 73), 0x9A);
    }
    headless_start();
    EXPECT_TRUE(run_handler(print_sample_listing, {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC, key('n'), KEY_ENTER}));
    EXPECT_EQ(window_count(), 0);
}

TEST_F(Printing, PrinterNotReadyBox) {
    struct Case {
        int status;
        int key;
        int16_t expected;
    };
    // Three results are told apart: a ready printer gives its status without a box or a key, Enter
    // at the box gives 1, and another key, Alt-P included, gives 0. A caller can therefore go on
    // with any nonzero result. A key of 0 in the table means that none is queued.
    const Case cases[] = {
        {0x90, 0, PRINTER_READY_STATUS},
        {0xD0, KEY_ENTER, 1},
        {0x10, KEY_ENTER, 1},
        {0x08, KEY_ESC, 0},
        {0x10, key('y'), 0},
        {0x10, KEY_ALT_P, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        start_empty_worksheet();
        headless_set_printer_status(c.status);
        if (c.key != 0) headless_keys({c.key});
        EXPECT_EQ(confirm_printer_ready(), c.expected);
        EXPECT_EQ(headless_beep_count(), c.status == 0x90 ? 0 : 1);
        EXPECT_EQ(window_count(), 0);
    }

    // With no key queued the box stays open, so its text and colours can be read. The row above
    // the text is blank in the same colour, with no frame characters.
    headless_start();
    headless_set_printer_status(0xD0);
    EXPECT_FALSE(run_handler([] { confirm_printer_ready(); }, {}));
    EXPECT_EQ(screen_bytes(12, 24, 30), " Make sure, printer is ready !");
    EXPECT_EQ(screen_attr(12, 25), 0x4F);
    EXPECT_EQ(screen_attr(11, 24), 0x4F);
    EXPECT_EQ(screen_bytes(11, 24, 31), std::string(31, ' '));
}

TEST_F(Printing, ListingWithPrinterNotReady) {
    make_members(1);
    headless_set_printer_status(NOT_READY);
    // Another key at the first box ends the command at its pause.
    ASSERT_TRUE(run_handler(print_sample_listing, {KEY_ENTER, KEY_ESC, KEY_ENTER}));
    EXPECT_EQ(headless_printer_output(), "");
    EXPECT_EQ(headless_beep_count(), 1);

    // Enter at both boxes prints all the same; the job went to a file.
    headless_start();
    headless_set_printer_status(NOT_READY);
    headless_set_printer_job_result("/home/user/printer-job-001.txt");
    // In order: the note, the first box, the second key, sample 0, Esc at the first column, Yes,
    // and the second box. The printer is checked again after Yes, hence two beeps. No column is
    // chosen, so the row carries only its number.
    const std::vector<int> keys = {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC, key('y'), KEY_ENTER};
    EXPECT_FALSE(run_handler(print_sample_listing, keys));
    EXPECT_EQ(headless_printer_output(), FIRST_SAMPLE + HEADER + row_line(1) + CLOSING);
    EXPECT_EQ(headless_beep_count(), 2);
    EXPECT_TRUE(screen_shows(" Printed to file: /home/user/printer-job-001.txt ")) << screen_text();
    EXPECT_EQ(screen_char(5 + 18, 2 + 73), ' ') << "the pause comes after the box";

    headless_start();
    headless_set_printer_status(NOT_READY);
    headless_set_printer_job_result("/home/user/printer-job-001.txt");
    std::vector<int> whole = keys;
    whole.insert(whole.end(), {KEY_ENTER, KEY_ENTER});  // the box, then the pause
    EXPECT_TRUE(run_handler(print_sample_listing, whole));
    EXPECT_EQ(window_count(), 0);
}

class AltP : public Printing {
protected:
    void SetUp() override {
        Printing::SetUp();
        // These tests run without the main program, so the key is bound here; the program's own
        // binding is checked by the last test.
        set_hot_key(KEY_ALT_P, print_window_hot_key, 0);
    }
    // A small result window waiting for a key, as a procedure leaves it.
    static void open_result_window() {
        // Rows 10 to 13 and columns 10 to 19 less the frame leave two rows of eight characters,
        // which is why the copies pad "first" and "second" to eight. A failed ASSERT leaves only
        // this helper, not the test that called it.
        ASSERT_NE(open_window(10, 10, 13, 19, BOX_SINGLE, 0x07, 0x70), 0);
        write_text("first\nsecond");
    }
};

TEST_F(AltP, CopiesTheWaitingWindowThenTwoLineFeeds) {
    open_result_window();
    headless_keys({KEY_ALT_P, key('x')});
    // The hot key is handled inside read_key and not returned, so the caller sees only the x. The
    // copy holds the inside of the window without its frame.
    EXPECT_EQ(read_key(), key('x'));
    EXPECT_EQ(headless_printer_output(), "first   \r\nsecond  \r\n\n\n");
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(headless_beep_count(), 0);
}

TEST_F(AltP, CopiesTheExitHintWhole) {
    headless_keys({KEY_ALT_P, KEY_ENTER});
    show_exit_hint();
    EXPECT_EQ(headless_printer_output(), " EXIT to DOS \r\n   <Enter>   \r\n\n\n");
}

TEST_F(AltP, PrinterNotReady) {
    open_result_window();
    headless_set_printer_status(NOT_READY);
    // Esc is used up by the box, and x reaches the waiting window.
    headless_keys({KEY_ALT_P, KEY_ESC, key('x')});
    EXPECT_EQ(read_key(), key('x'));
    EXPECT_EQ(headless_printer_output(), "") << "a refusal prints nothing";

    headless_keys({KEY_ALT_P, KEY_ENTER, key('x')});
    EXPECT_EQ(read_key(), key('x'));
    EXPECT_EQ(headless_printer_output(), "first   \r\nsecond  \r\n\n\n") << "Enter prints anyway";
    // Counts both presses, one beep for each box.
    EXPECT_EQ(headless_beep_count(), 2);
}

TEST_F(AltP, AgainInsideItsOwnBoxIsARefusal) {
    open_result_window();
    headless_set_printer_status(NOT_READY);
    // The second Alt-P arrives while the first is still being handled. It does not start another
    // copy but counts as a key other than Enter, which the box takes as a refusal.
    headless_keys({KEY_ALT_P, KEY_ALT_P, key('x')});
    EXPECT_EQ(read_key(), key('x'));
    EXPECT_EQ(headless_beep_count(), 1) << "exactly one box was opened";
    EXPECT_EQ(headless_printer_output(), "");
    EXPECT_EQ(window_count(), 1);
}

TEST_F(AltP, TellsWhereAJobWentThatWasNotSpooled) {
    struct Case {
        std::string file_name;
        std::string shown;
    };
    // This path has 91 characters. The box keeps its last 56 behind "...", and with the 18
    // characters before and the space after that makes 78, the widest text allowed below.
    const std::string long_name = "/" + std::string(70, 'd') + "/printer-job-001.txt";
    const Case cases[] = {
        {"/tmp/printer-job-002.txt", " Printed to file: /tmp/printer-job-002.txt "},
        {long_name, " Printed to file: ..." + long_name.substr(long_name.size() - 56) + " "},
        {"", " Not printed, and no file could be written ! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name);
        start_empty_worksheet();
        set_hot_key(KEY_ALT_P, print_window_hot_key, 0);
        open_result_window();
        headless_set_printer_job_result(c.file_name.c_str());
        // The keys end at the message box, so it is still on the screen when row 12 is read.
        EXPECT_FALSE(run_handler([] { read_key(); }, {KEY_ALT_P}));
        const std::string row = screen_row(12);
        EXPECT_NE(row.find(c.shown), std::string::npos) << row;
        EXPECT_LE(c.shown.size(), 78u);
        // The box is centred: a text of 78 characters starts at column 1.
        EXPECT_EQ(screen_attr(12, (80 - static_cast<int>(c.shown.size())) / 2), 0x4F);

        // One key closes the box; the window waits on.
        start_empty_worksheet();
        set_hot_key(KEY_ALT_P, print_window_hot_key, 0);
        open_result_window();
        headless_set_printer_job_result(c.file_name.c_str());
        headless_keys({KEY_ALT_P, KEY_ENTER, key('x')});
        EXPECT_EQ(read_key(), key('x'));
        EXPECT_EQ(window_count(), 1);
    }
}

}  // namespace

namespace {

// Through the real program: the bindings of the menu item and the hot key.
TEST(PrintingInTheProgram, PrintItemAndAltPAtTheExitHint) {
    ASSERT_EQ(run_program({KEY_ENTER, key('F'), key('P')}), STILL_RUNNING);
    EXPECT_NE(screen_text().find("note:  < Alt P > dumps any text-window to printer"), std::string::npos)
        << screen_text();

    // Alt-P does not end the hint, so the program is still running after the copy.
    ASSERT_EQ(run_program({KEY_ENTER, KEY_END, KEY_ALT_P}), STILL_RUNNING);
    EXPECT_EQ(headless_printer_output(), " EXIT to DOS \r\n   <Enter>   \r\n\n\n");
}

}  // namespace
