// The window stack, text output and box lines, read back from the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

using Cells = std::vector<ScreenCell>;

// Copies the grid row by row, so a cell sits at index row * SCREEN_COLS + column and two snapshots
// can be compared index by index.
Cells snapshot() {
    Cells cells;
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < SCREEN_COLS; ++column)
            cells.push_back(kit_screen().cells[row][column]);
    return cells;
}

// Walks a and reads b at the same index, so b must hold at least as many cells; two results of
// snapshot() do.
bool same(const Cells& a, const Cells& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    return true;
}

// The bytes of screen row from column, count cells.
std::string bytes_at(int row, int column, int count) {
    std::string text;
    // The cast keeps box bytes above 0x7F comparable with the \x escapes in the expected strings.
    for (int i = 0; i < count; ++i) text += static_cast<char>(screen_char(row, column + i));
    return text;
}

class KitWindowTest : public ::testing::Test {
protected:
    // Tests here end with windows still open, while others count from an empty stack or draw on a
    // blank screen, so the platform is started again before each one.
    void SetUp() override { headless_start(); }
};

TEST_F(KitWindowTest, ClosingNestedWindowsRestoresEveryCellAndAttribute) {
    // A screen where each cell differs, so a misplaced restore shows.
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < SCREEN_COLS; ++column)
            kit_put_cell(row, column, static_cast<unsigned char>('A' + (row + column) % 26),
                         static_cast<unsigned char>(row * 7 + column));
    // No two cells share both values: one row down and seven columns back gives the same
    // attribute, but a letter six places away. The largest attribute is 24 * 7 + 79 = 247, which
    // still fits a byte.
    const Cells original = snapshot();

    const int outer = open_window(2, 3, 12, 40, BOX_SINGLE, 0x17, 0x1E);
    ASSERT_GT(outer, 0);
    write_text("outer text");
    // Taken after the text is written, so closing the inner window must bring back the outer one's
    // contents and not just its empty frame.
    const Cells with_outer = snapshot();

    // Overlaps the outer window in rows 8 to 12 and columns 30 to 40, so the cells saved for it
    // include outer border, outer interior and background.
    const int inner = open_window(8, 30, 20, 70, BOX_DOUBLE, 0x4F, 0x70);
    ASSERT_GT(inner, 0);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(active_window(), inner);
    EXPECT_EQ(window_count(), 2);
    write_text("inner");
    set_window_title(" T ", 2, 0x71);

    EXPECT_EQ(close_window(), 0);
    EXPECT_TRUE(same(snapshot(), with_outer));
    EXPECT_EQ(active_window(), outer);
    // The interior attribute of the outer window is current again, not the inner one's 0x70.
    EXPECT_EQ(active_window_attr(), 0x1E);

    EXPECT_EQ(close_window(), 0);
    EXPECT_TRUE(same(snapshot(), original));
    EXPECT_EQ(window_count(), 0);
    // With no window left, closing reports -1 instead of 0.
    EXPECT_EQ(close_window(), -1);
}

TEST_F(KitWindowTest, RefusesRectanglesOffScreenInvertedOrWithoutInterior) {
    struct Case { int top, left, bottom, right, box; };
    // Bottom and right are inclusive, so 25 and 80 are one past the last row and column. The last
    // case is two rows high, which a border uses up completely.
    const Case refused[] = {
        {-1, 0, 5, 5, BOX_SINGLE}, {0, 0, 25, 10, BOX_SINGLE}, {0, 0, 5, 80, BOX_SINGLE},
        {5, 0, 4, 10, BOX_SINGLE}, {0, 10, 5, 9, BOX_NONE},    {3, 3, 4, 10, BOX_SINGLE},
    };
    for (const Case& c : refused)
        EXPECT_EQ(open_window(c.top, c.left, c.bottom, c.right, c.box, 7, 7), 0)
            << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    EXPECT_EQ(window_count(), 0);
    // Without a border every cell is interior, so the full screen and even a single cell are valid
    // windows.
    EXPECT_GT(open_window(0, 0, 24, 79, BOX_NONE, 7, 7), 0);
    EXPECT_GT(open_window(24, 79, 24, 79, BOX_NONE, 7, 7), 0);
}

TEST_F(KitWindowTest, BordersAndInteriorTakeTheirBytesAndAttributes) {
    ASSERT_GT(open_window(1, 1, 4, 6, BOX_SINGLE, 0x17, 0x1E), 0);
    EXPECT_EQ(bytes_at(1, 1, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(bytes_at(2, 1, 6), "\xB3    \xB3");
    EXPECT_EQ(bytes_at(4, 1, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(screen_attr(1, 1), 0x17);
    EXPECT_EQ(screen_attr(2, 2), 0x1E);

    ASSERT_GT(open_window(10, 10, 12, 13, BOX_DOUBLE, 0x4F, 0x70), 0);
    EXPECT_EQ(bytes_at(10, 10, 4), "\xC9\xCD\xCD\xBB");
    EXPECT_EQ(bytes_at(11, 10, 4), "\xBA  \xBA");
    EXPECT_EQ(bytes_at(12, 10, 4), "\xC8\xCD\xCD\xBC");

    // No border: the text starts at the window's own corner.
    ASSERT_GT(open_window(20, 20, 21, 30, BOX_NONE, 0x44, 0x4F), 0);
    write_text("hi");
    EXPECT_EQ(bytes_at(20, 20, 2), "hi");
    EXPECT_EQ(screen_attr(20, 20), 0x4F);
    // The offsets count UTF-8 bytes: the ten blanks before the window take one byte each, the four
    // box characters three each.
    EXPECT_EQ(screen_row(10).substr(10, 4 * 3), "╔══╗");
}

TEST_F(KitWindowTest, TitleIsCentredOnTheTopBorderAndClippedBetweenTheCorners) {
    ASSERT_GT(open_window(4, 1, 24, 78, BOX_SINGLE, 0x00, 0x70), 0);
    set_window_title(" PRINT ", 2, 0x71);
    // 76 cells between the corners, 7 for the title: it starts 34 cells in.
    EXPECT_EQ(bytes_at(4, 36, 7), " PRINT ");
    // The title covers columns 36 to 42, so the cells on either side of it must still be border
    // line.
    EXPECT_EQ(screen_char(4, 35), 0xC4);
    EXPECT_EQ(screen_char(4, 43), 0xC4);
    EXPECT_EQ(screen_attr(4, 36), 0x71);

    // A new title replaces the old one entirely.
    set_window_title("X", 0, 0x71);
    // Position 0 puts the title directly after the left corner, where 2 centres it.
    EXPECT_EQ(screen_char(4, 2), 'X');
    EXPECT_EQ(bytes_at(4, 36, 7), std::string(7, '\xC4'));
    EXPECT_EQ(screen_attr(4, 36), 0x00);

    ASSERT_GT(open_window(0, 0, 2, 9, BOX_SINGLE, 0x17, 0x1E), 0);
    // Twelve letters meet eight cells between the corners: the title keeps its first eight
    // letters, although it is centred.
    set_window_title("ABCDEFGHIJKL", 2, 0x1E);
    // The literal is split because a hex escape would otherwise take the following A to F as
    // further digits.
    EXPECT_EQ(bytes_at(0, 0, 10), "\xDA" "ABCDEFGH" "\xBF");
}

TEST_F(KitWindowTest, TextWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
    // Interior: 3 rows of 10 cells at screen rows 1-3, columns 1-10.
    ASSERT_GT(open_window(0, 0, 4, 11, BOX_SINGLE, 0x17, 0x1E), 0);
    write_text("0123456789AB");
    EXPECT_EQ(bytes_at(1, 1, 10), "0123456789");
    EXPECT_EQ(bytes_at(2, 1, 10), "AB        ");
    int row = -1, column = -1;
    read_window_cursor(&row, &column);
    // Cursor positions count from 0 inside the interior: ten characters filled row 0 and two went
    // to row 1, so the next one goes to row 1, column 2.
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);

    set_text_attr(0x70);
    // The first line feed moves to the bottom row; the second finds no row below and scrolls,
    // which pushes the digits out and lifts AB to the top.
    write_formatted("\nthird%d\nlast", 3);
    EXPECT_EQ(bytes_at(1, 1, 10), "AB        ");
    EXPECT_EQ(bytes_at(2, 1, 10), "third3    ");
    EXPECT_EQ(bytes_at(3, 1, 10), "last      ");
    EXPECT_EQ(screen_attr(3, 1), 0x70);
    EXPECT_EQ(screen_attr(3, 9), 0x1E);  // the new line is blank in the window colour
    EXPECT_EQ(screen_char(4, 1), 0xC4);  // the border stays

    // Backspace moves without erasing and stops at column 0: L lands on l, X on L, and after two
    // backspaces Y on X, leaving the rest of the old word.
    write_text("\rL\bX\b\bY");
    EXPECT_EQ(bytes_at(3, 1, 4), "Yast");
}

TEST_F(KitWindowTest, AFullLastColumnWrapsOnlyWhenMoreTextFollows) {
    ASSERT_GT(open_window(0, 0, 3, 5, BOX_SINGLE, 7, 7), 0);  // 2 x 4 interior
    // The wrap after d is still pending when the line feed comes, and the two together move down
    // one row, not two.
    write_text("abcd\nefgh");
    // The bottom right cell is filled and nothing scrolled, no empty line.
    EXPECT_EQ(bytes_at(1, 1, 4), "abcd");
    EXPECT_EQ(bytes_at(2, 1, 4), "efgh");
    // From the pending position a backspace returns to the last column, so H replaces h; the i
    // that follows then carries out the wrap and scrolls.
    write_text("\bH");
    EXPECT_EQ(bytes_at(2, 1, 4), "efgH");
    write_text("i");
    EXPECT_EQ(bytes_at(1, 1, 4), "efgH");
    EXPECT_EQ(bytes_at(2, 1, 4), "i   ");
}

TEST_F(KitWindowTest, FormattedTextIsNotCutShort) {
    ASSERT_GT(open_window(0, 0, 24, 79, BOX_NONE, 7, 7), 0);
    write_formatted("%s|", std::string(1500, 'x').c_str());
    int row = 0, column = 0;
    read_window_cursor(&row, &column);
    // 1500 is 18 * 80 + 60, so the bar lands in row 18, column 60, and the cursor stops one cell
    // after it.
    EXPECT_EQ(row, 18);
    EXPECT_EQ(column, 61);
    EXPECT_EQ(screen_char(18, 60), '|');
}

TEST_F(KitWindowTest, CursorMovesOnlyInsideTheInterior) {
    ASSERT_GT(open_window(5, 5, 10, 20, BOX_SINGLE, 7, 7), 0);  // 4 x 14 interior
    EXPECT_EQ(move_window_cursor(3, 13), 0);
    for (auto [row, column] : {std::pair{4, 0}, {0, 14}, {-1, 0}, {0, -1}})
        EXPECT_EQ(move_window_cursor(row, column), -1) << row << "," << column;
    int row = 0, column = 0;
    read_window_cursor(&row, &column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 13);
    // The screen cursor is the window corner plus one for the border plus the interior position: 5
    // + 1 + 3 and 5 + 1 + 13. The refused moves left it there.
    EXPECT_EQ(kit_screen().cursor_row, 9);
    EXPECT_EQ(kit_screen().cursor_column, 19);
}

TEST_F(KitWindowTest, PaddedTextFillsExactlyItsWidth) {
    ASSERT_GT(open_window(0, 0, 3, 30, BOX_SINGLE, 7, 0x1E), 0);
    // The background of # tells a written space from an untouched cell: abc gets two spaces, the
    // longer text is cut to four letters, and the # after them must survive.
    kit_fill(1, 1, 1, 29, '#', 0x1E);
    move_window_cursor(0, 0);
    write_padded("abc", 5);
    write_padded("longer text", 4);
    EXPECT_EQ(bytes_at(1, 1, 10), "abc  long#");
    int row = 0, column = 0;
    read_window_cursor(&row, &column);
    EXPECT_EQ(column, 9);
}

TEST_F(KitWindowTest, FillsAreClippedToTheInteriorAndRecolouringKeepsText) {
    ASSERT_GT(open_window(2, 2, 6, 8, BOX_SINGLE, 0x17, 0x1E), 0);  // 3 x 5 interior
    // Rows are cut at both ends and columns at the right, so what remains is interior columns 3
    // and 4 of all three rows.
    fill_window_area(-3, 3, 10, 40, '*', 0x70);
    EXPECT_EQ(bytes_at(3, 2, 7), "\xB3   **\xB3");
    EXPECT_EQ(bytes_at(2, 2, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(screen_attr(2, 6), 0x17);

    move_window_cursor(1, 0);
    write_text("abc");
    move_window_cursor(1, 1);
    // Starts at interior column 1 and asks for 20 cells; the four up to the right edge change
    // colour, and their characters stay.
    recolor_at_cursor(0x4F, 20);
    EXPECT_EQ(bytes_at(4, 3, 5), "abc**");
    EXPECT_EQ(screen_attr(4, 3), 0x1E);
    EXPECT_EQ(screen_attr(4, 4), 0x4F);
    EXPECT_EQ(screen_attr(4, 7), 0x4F);
    EXPECT_EQ(screen_attr(4, 8), 0x17);  // not beyond the interior
}

TEST_F(KitWindowTest, LinesJoinTheSingleBorderAndEachOther) {
    // The sample definition grid: two full-width rules, three columns.
    ASSERT_GT(open_window(3, 15, 17, 65, BOX_SINGLE, 0x17, 0x1E), 0);
    draw_window_hline(1, 0, 49, BOX_SINGLE, 0x17);
    draw_window_hline(3, 0, 49, BOX_SINGLE, 0x17);
    // Twelve rows from row 1 reach row 12, the last interior row, so each column starts on the
    // first rule and ends against the bottom border.
    for (int column : {13, 27, 41}) draw_window_vline(1, column, 12, BOX_SINGLE, 0x17);

    const int rule = 3 + 1 + 1, second_rule = 3 + 1 + 3, grid = 15 + 1 + 13;
    EXPECT_EQ(screen_char(rule, 15), 0xC3);          // left border
    EXPECT_EQ(screen_char(rule, 65), 0xB4);          // right border
    EXPECT_EQ(screen_char(rule, 16), 0xC4);
    EXPECT_EQ(screen_char(rule, grid), 0xC2);        // column starts on the rule
    EXPECT_EQ(screen_char(second_rule, grid), 0xC5); // crosses the second
    EXPECT_EQ(screen_char(rule + 1, grid), 0xB3);
    EXPECT_EQ(screen_char(16, grid), 0xB3);
    EXPECT_EQ(screen_char(17, grid), 0xC1);          // bottom border
    EXPECT_EQ(screen_char(3, grid), 0xC4);           // top border untouched
    EXPECT_EQ(screen_char(rule - 1, grid), ' ');
    EXPECT_EQ(screen_attr(17, grid), 0x17);
}

TEST_F(KitWindowTest, LineEndingOnAnotherLineGetsTheTee) {
    ASSERT_GT(open_window(0, 0, 6, 10, BOX_SINGLE, 0x17, 0x1E), 0);  // 5 x 9 interior
    draw_window_vline(0, 5, 5, BOX_SINGLE, 0x17);
    // Covers interior columns 0 to 4 and stops beside the vertical line in column 5, which must
    // gain an arm to the left though the new line does not enter its cell.
    draw_window_hline(2, 0, 5, BOX_SINGLE, 0x17);  // from the left border to the line
    // Starts in column 7, with column 6 blank between it and the vertical line, so that line keeps
    // its plain shape in this row.
    draw_window_hline(3, 7, 2, BOX_SINGLE, 0x17);  // touches the right border only
    EXPECT_EQ(bytes_at(3, 0, 11), "\xC3\xC4\xC4\xC4\xC4\xC4\xB4   \xB3");
    EXPECT_EQ(bytes_at(4, 0, 11), "\xB3     \xB3 \xC4\xC4\xB4");
    EXPECT_EQ(screen_char(0, 6), 0xC2);
    EXPECT_EQ(screen_char(6, 6), 0xC1);
}

TEST_F(KitWindowTest, SingleLinesMeetADoubleBorderWithMixedJunctions) {
    ASSERT_GT(open_window(0, 0, 4, 6, BOX_DOUBLE, 0x17, 0x1E), 0);  // 3 x 5 interior
    draw_window_hline(1, 0, 5, BOX_SINGLE, 0x17);
    draw_window_vline(0, 2, 3, BOX_SINGLE, 0x17);
    // Each junction keeps the border's double stroke and adds a single arm; where the two single
    // lines cross, the plain single cross appears.
    EXPECT_EQ(screen_char(2, 0), 0xC7);  // ╟
    EXPECT_EQ(screen_char(2, 6), 0xB6);  // ╢
    EXPECT_EQ(screen_char(0, 3), 0xD1);  // ╤
    EXPECT_EQ(screen_char(4, 3), 0xCF);  // ╧
    EXPECT_EQ(screen_char(2, 3), 0xC5);

    ASSERT_GT(open_window(10, 0, 14, 6, BOX_SINGLE, 0x17, 0x1E), 0);
    draw_window_hline(1, 0, 5, BOX_DOUBLE, 0x17);
    EXPECT_EQ(screen_char(12, 0), 0xC6);  // ╞
    EXPECT_EQ(screen_char(12, 6), 0xB5);  // ╡
}

TEST_F(KitWindowTest, CentredTextAndCharactersAtPositionsLeaveTheCursor) {
    ASSERT_GT(open_window(0, 0, 4, 21, BOX_SINGLE, 7, 0x11), 0);  // 20 columns
    move_window_cursor(2, 3);
    // Four letters in 20 columns start 8 cells in, which is screen column 9 after the border.
    center_text(1, 0x70, "abcd");
    write_char_at(0, 19, 0x1A, 'z');
    write_char_at(0, 20, 0x1A, 'q');  // outside: nothing
    EXPECT_EQ(bytes_at(2, 9, 4), "abcd");
    EXPECT_EQ(screen_attr(2, 9), 0x70);
    EXPECT_EQ(screen_char(1, 20), 'z');
    EXPECT_EQ(screen_char(1, 21), 0xB3);
    int row = 0, column = 0;
    read_window_cursor(&row, &column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 3);
}

TEST_F(KitWindowTest, ConsoleOutputGoesStraightToTheScreen) {
    ASSERT_GT(open_window(5, 5, 10, 20, BOX_SINGLE, 7, 0x1E), 0);
    // Console positions count from the screen's corner and ignore the open window: row 24 lies
    // well below it.
    move_console_cursor(24, 1);
    write_console_formatted("(%d columns * %d rows)", 20, 750);
    EXPECT_EQ(screen_row(24).substr(0, 24), " (20 columns * 750 rows)");
    move_console_cursor(0, 0);
    write_console_text("Keys");
    move_console_cursor(0, 2);
    clear_to_line_end();
    // Clearing starts at the cursor itself, so columns 2 to 79 go blank and two letters remain.
    EXPECT_EQ(screen_row(0), "Ke" + std::string(78, ' '));
}

TEST_F(KitWindowTest, PrintWindowSendsTheInteriorRowByRow) {
    ASSERT_GT(open_window(0, 0, 3, 5, BOX_SINGLE, 7, 7), 0);  // 2 x 4 interior
    write_text("ab\n\xFA" "cde");
    EXPECT_EQ(print_window(), 0);
    // Short rows are sent padded to the interior width, borders are left out, and the byte 0xFA
    // reaches the printer unconverted.
    EXPECT_EQ(headless_printer_output(), "ab  \r\n\xFA" "cde\r\n");
}

TEST_F(KitWindowTest, ScreenRowsReadBackAsUnicode) {
    kit_put_cell(0, 0, 0xC9, 7);
    kit_put_cell(0, 1, 0x01, 7);
    kit_put_cell(0, 2, 0xFA, 7);
    kit_put_cell(0, 3, 0x9B, 7);
    // Ten bytes hold these four characters in UTF-8: three each for the first two, two each for
    // the others.
    EXPECT_EQ(screen_row(0).substr(0, 10), "╔☺·ø");
    // Each of the other 24 rows adds 80 blanks and one byte for a line break.
    EXPECT_EQ(screen_text().size(), screen_row(0).size() + 24 * 81);
}

}  // namespace
