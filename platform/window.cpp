// The window stack: opening saves the cells beneath, closing puts them back;
// output, cursor, fills and box lines inside the active window.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/box_arms.h"
#include "platform/dos.h"
#include "platform/kit_internal.h"

namespace {

// The last element is the active window, the one all output goes to. kit_active_window hands out a
// pointer into this vector, so such a pointer holds only until the next open or close.
std::vector<KitWindow> windows;
// Raised before it is used, so the first handle is 1 and 0 stays free to mean "not opened" in
// open_window and "no window" in active_window.
int last_handle = 0;

// ---- box lines ----------------------------------------------------------------
// A cell's arms as a set (up, down, left, right) with one weight for its
// vertical and one for its horizontal arms.  Lines join by adding arms to the
// cells they meet.
constexpr int UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8;
constexpr int VERTICAL = UP | DOWN, HORIZONTAL = LEFT | RIGHT;

// Reduces the weights to presence: any weight other than 0 sets the bit of that arm.
int arm_set(const BoxArms& glyph) {
    return (glyph.up ? UP : 0) | (glyph.down ? DOWN : 0) | (glyph.left ? LEFT : 0) |
           (glyph.right ? RIGHT : 0);
}
// The larger of the two, because an absent arm counts as 0: a corner with only a down arm still
// yields that arm's weight, and a glyph with no vertical arm yields 0.
int vertical_weight(const BoxArms& glyph) { return std::max(glyph.up, glyph.down); }
int horizontal_weight(const BoxArms& glyph) { return std::max(glyph.left, glyph.right); }

// Finds the first glyph in BOX_ARMS with exactly this set of arms. A weight is compared only in a
// direction that has arms, so a plain horizontal line matches whatever vertical weight is passed.
unsigned char byte_of(int arms, int vertical, int horizontal) {
    // A lone arm is drawn as the whole line through the cell.
    if (arms == UP || arms == DOWN) arms = VERTICAL;
    if (arms == LEFT || arms == RIGHT) arms = HORIZONTAL;
    for (const BoxArms& glyph : BOX_ARMS) {
        if (arm_set(glyph) != arms) continue;
        if ((arms & VERTICAL) && vertical_weight(glyph) != vertical) continue;
        if ((arms & HORIZONTAL) && horizontal_weight(glyph) != horizontal) continue;
        return glyph.code;
    }
    // The single cross stands in for a combination of arms and weights that no table entry has.
    return 0xC5;
}

// Adds arms of one weight to a screen cell, keeping the arms it has.
void add_arms(int row, int column, int arms, int weight, int attr) {
    ScreenCell& cell = kit_screen().cells[row][column];
    int old_arms = 0, vertical = 0, horizontal = 0;
    // A cell that holds no box glyph contributes no arms, so the line simply replaces its
    // character.
    if (const BoxArms* old = box_arms_of(cell.ch)) {
        old_arms = arm_set(*old);
        vertical = vertical_weight(*old);
        horizontal = horizontal_weight(*old);
    }
    // A direction has one weight, so the new line's weight replaces the old one along its own
    // direction and leaves the other alone. A single line ending at the right-hand double border
    // adds LEFT with weight 1 to UP and DOWN with weight 2: vertical stays 2, horizontal becomes
    // 1.
    if (arms & VERTICAL) vertical = weight;
    if (arms & HORIZONTAL) horizontal = weight;
    if (vertical == 0) vertical = weight;
    if (horizontal == 0) horizontal = weight;
    kit_put_cell(row, column, byte_of(old_arms | arms, vertical, horizontal),
                 static_cast<unsigned char>(attr));
}

// Tests the frame and not the interior, so that lines can join the border. The bounds test comes
// first and keeps the lookup within the screen: in a window without a box, the cell before column
// 0 is outside the frame and never read.
bool is_line_cell(const KitWindow& window, int row, int column) {
    return window.frame.contains(row, column) &&
           box_arms_of(kit_screen().cells[row][column].ch) != nullptr;
}

// Box type 3 has double horizontal and single vertical lines; type 2 is the reverse.
int horizontal_weight_of(int box_type) { return box_type == BOX_DOUBLE || box_type == 3 ? 2 : 1; }
int vertical_weight_of(int box_type) { return box_type == BOX_DOUBLE || box_type == 2 ? 2 : 1; }

// Draws a line of cells from (row, column) in steps of (d_row, d_column),
// screen coordinates already clipped to the interior.  An end of the line
// that meets another line or the border joins it: both cells get the arm.
void draw_line(const KitWindow& window, int row, int column, int length, bool horizontal,
               int weight, int attr) {
    const int d_row = horizontal ? 0 : 1;
    const int d_column = horizontal ? 1 : 0;
    const int forward = horizontal ? RIGHT : DOWN;
    const int backward = horizontal ? LEFT : UP;
    // The cells just outside both ends of the line. For a line that starts in interior column 0 of
    // a boxed window, the one before it is the left border.
    const int before_row = row - d_row, before_column = column - d_column;
    const int after_row = row + d_row * length, after_column = column + d_column * length;
    const bool joins_before = is_line_cell(window, before_row, before_column);
    const bool joins_after = is_line_cell(window, after_row, after_column);
    for (int i = 0; i < length; ++i) {
        int arms = 0;
        // Inner cells get both arms, an end cell its outward arm only when there is a line to
        // meet. A free horizontal line of 3 gets RIGHT, LEFT and RIGHT, then LEFT; byte_of widens
        // the lone arms, so all three show as a full line.
        if (i > 0 || joins_before) arms |= backward;
        if (i < length - 1 || joins_after) arms |= forward;
        add_arms(row + d_row * i, column + d_column * i, arms, weight, attr);
    }
    // The cell met keeps its own colour; only its byte gains the arm.
    if (joins_before) {
        const ScreenCell& met = kit_screen().cells[before_row][before_column];
        add_arms(before_row, before_column, forward, weight, met.attr);
    }
    if (joins_after) {
        const ScreenCell& met = kit_screen().cells[after_row][after_column];
        add_arms(after_row, after_column, backward, weight, met.attr);
    }
}

// ---- cells inside the active window ------------------------------------------

void put_in_window(const KitWindow& window, int row, int column, unsigned char ch, int attr) {
    // Row and column count from the interior's top left corner. A cell outside the interior is
    // dropped silently, so the border cannot be overwritten from here.
    if (row < 0 || row >= window.interior.height() || column < 0 ||
        column >= window.interior.width())
        return;
    kit_put_cell(window.interior.top + row, window.interior.left + column, ch,
                 static_cast<unsigned char>(attr));
}

// The window keeps its cursor relative to the interior; it becomes a screen position only here.
void show_window_cursor(const KitWindow& window) {
    kit_set_screen_cursor(window.interior.top + window.cursor_row,
                          window.interior.left + window.cursor_column);
}

// Rows are copied from the top down, so each is read before it is overwritten. Whole cells move,
// colours included, while the freed bottom row takes window_attr and not the current text_attr. An
// interior of one row is just blanked.
void scroll_up(const KitWindow& window) {
    ScreenBuffer& screen = kit_screen();
    const KitRect& in = window.interior;
    for (int row = in.top; row < in.bottom; ++row)
        for (int column = in.left; column <= in.right; ++column)
            screen.cells[row][column] = screen.cells[row + 1][column];
    kit_fill(in.bottom, in.left, in.bottom, in.right, ' ',
             static_cast<unsigned char>(window.window_attr));
}

// Returns to column 0 as well as going down, so "\n" needs no "\r". On the last row the cursor
// stays and the contents move up instead.
void new_line(KitWindow& window) {
    window.cursor_column = 0;
    if (window.cursor_row < window.interior.height() - 1)
        ++window.cursor_row;
    else
        scroll_up(window);
}

// A character in the last column leaves the cursor there with the wrap
// pending: the next character goes to the next line, and a "\n" right after
// it gives no empty line, nor does filling the last cell scroll the window.
void put_printable(KitWindow& window, unsigned char c) {
    // With an interior 3 wide, "abcd" puts c in column 2 and sets the flag; only d triggers
    // new_line and lands in column 0 of the next row.
    if (window.wrap_pending) {
        window.wrap_pending = false;
        new_line(window);
    }
    put_in_window(window, window.cursor_row, window.cursor_column, c, window.text_attr);
    if (window.cursor_column < window.interior.width() - 1)
        ++window.cursor_column;
    else
        window.wrap_pending = true;
}

void output_char(KitWindow& window, char c) {
    const bool was_pending = window.wrap_pending;
    // Cleared first, so that "\n", "\r" and "\b" each cancel a pending wrap; the default branch
    // sets it again for put_printable to act on.
    window.wrap_pending = false;
    switch (c) {
    case '\n': new_line(window); return;
    case '\r': window.cursor_column = 0; return;
    case '\b':
        // Back from a pending wrap is the last column itself.
        if (!was_pending && window.cursor_column > 0) --window.cursor_column;
        return;
    default:
        window.wrap_pending = was_pending;
        put_printable(window, static_cast<unsigned char>(c));
    }
}

void restore_title_span(KitWindow& window) {
    // A negative title_left means that the border carries no title.
    if (window.title_left < 0) return;
    // The line byte must agree with the box: double horizontals for BOX_DOUBLE and type 3, single
    // for the rest.
    const unsigned char horizontal = window.box_type == BOX_DOUBLE || window.box_type == 3
                                         ? 0xCD : 0xC4;
    kit_fill(window.frame.top, window.title_left, window.frame.top, window.title_right,
             horizontal, static_cast<unsigned char>(window.border_attr));
    window.title_left = window.title_right = -1;
}

}  // namespace

KitWindow* kit_active_window() { return windows.empty() ? nullptr : &windows.back(); }

// Forgets the windows without putting back the cells they saved; the screen is left as it stands.
void kit_reset_windows() {
    windows.clear();
    last_handle = 0;
}

int open_window(int top, int left, int bottom, int right, int box_type, int border_attr,
                int window_attr) {
    const KitRect screen_rect{0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1};
    // All checks come before the first change, so a refused window leaves the screen, the stack
    // and the handle count untouched.
    if (!screen_rect.contains(top, left) || !screen_rect.contains(bottom, right) ||
        bottom < top || right < left)
        return 0;
    const int border = box_type == BOX_NONE ? 0 : 1;
    // A border needs room for at least one interior cell.
    if (bottom - top < 2 * border || right - left < 2 * border) return 0;

    KitWindow window;
    window.handle = ++last_handle;
    window.frame = {top, left, bottom, right};
    window.interior = {top + border, left + border, bottom - border, right - border};
    window.box_type = box_type;
    window.border_attr = border_attr;
    window.window_attr = window_attr;
    window.text_attr = window_attr;
    const ScreenBuffer& screen = kit_screen();
    // The cells must be saved before the box is drawn and the interior filled, or closing would
    // bring back the new window's own picture.
    window.saved.reserve(static_cast<size_t>(window.frame.height() * window.frame.width()));
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            window.saved.push_back(screen.cells[row][column]);

    kit_draw_box(top, left, bottom, right, box_type, border_attr);
    const KitRect& in = window.interior;
    kit_fill(in.top, in.left, in.bottom, in.right, ' ', static_cast<unsigned char>(window_attr));
    // The move takes the saved cells out of the local window, so from here on it is reached
    // through windows.back().
    windows.push_back(std::move(window));
    show_window_cursor(windows.back());
    return windows.back().handle;
}

// Only the topmost window can be closed, which is what makes its saved cells the right ones to
// restore. Returns -1 when none is open.
int close_window() {
    if (windows.empty()) return -1;
    const KitWindow& window = windows.back();
    ScreenBuffer& screen = kit_screen();
    size_t i = 0;
    // Must walk the frame row by row, as open_window did when it saved: the index i alone pairs
    // the cells.
    for (int row = window.frame.top; row <= window.frame.bottom; ++row)
        for (int column = window.frame.left; column <= window.frame.right; ++column)
            screen.cells[row][column] = window.saved[i++];
    // Ends the life of the window referred to above; the cursor then goes back to where the
    // uncovered window had it.
    windows.pop_back();
    if (windows.empty())
        kit_cursor_to_console();
    else
        show_window_cursor(windows.back());
    return 0;
}

int window_count() { return static_cast<int>(windows.size()); }

int active_window() { return windows.empty() ? 0 : windows.back().handle; }

// Without a window this is 0x07, light grey on black; text_attr answers the same.
int active_window_attr() { return windows.empty() ? 0x07 : windows.back().window_attr; }

void set_window_title(const char* title, int position, int attr) {
    KitWindow* window = kit_active_window();
    if (!window || window->box_type == BOX_NONE) return;
    // Done before the length is looked at, so an empty title removes the old one and a shorter one
    // leaves no remains beside it.
    restore_title_span(*window);
    // The two corners are kept free. In a frame 20 wide the room is 18, and a centred title of 5
    // starts (18 - 5) / 2 = 6 cells after the first free column; position 1 sets it to the right,
    // other values to the left.
    const int room = window->frame.width() - 2;
    const int length = std::min(static_cast<int>(std::strlen(title)), room);
    if (length == 0) return;
    int start = window->frame.left + 1;
    if (position == 1) start += room - length;
    if (position == 2) start += (room - length) / 2;
    kit_put_text(window->frame.top, start, title, attr, length);
    window->title_left = start;
    window->title_right = start + length - 1;
}

// Affects later output only; cells already written keep their colour.
void set_text_attr(int attr) {
    if (KitWindow* window = kit_active_window()) window->text_attr = attr;
}

int text_attr() {
    const KitWindow* window = kit_active_window();
    return window ? window->text_attr : 0x07;
}

// The text goes through output_char, so control characters act, and the screen cursor is moved
// once at the end.
void write_text(const char* text) {
    KitWindow* window = kit_active_window();
    if (!window) return;
    for (; *text != '\0'; ++text) output_char(*window, *text);
    show_window_cursor(*window);
}

void write_formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = format_arguments(format, arguments);
    va_end(arguments);
    write_text(text.c_str());
}

void write_char(char c) {
    const char text[2] = {c, '\0'};
    // A zero byte would be an empty text, so nothing is written and the cursor stays.
    if (c == '\0') return;
    write_text(text);
}

// Any byte, "\n" included, is stored as a glyph; the window's cursor and pending wrap are left
// alone.
void write_char_at(int row, int column, int attr, char c) {
    if (const KitWindow* window = kit_active_window())
        put_in_window(*window, row, column, static_cast<unsigned char>(c), attr);
}

void write_padded(const char* text, int width) {
    KitWindow* window = kit_active_window();
    if (!window) return;
    const int length = static_cast<int>(std::strlen(text));
    // "abc" in a width of 5 gives "abc" and two blanks; a longer text is cut at the width. Going
    // past the right edge wraps as in put_printable.
    for (int i = 0; i < width; ++i) {
        const char c = i < length ? text[i] : ' ';
        // Every byte is one cell here: the width is exact whatever the text holds.
        put_printable(*window, static_cast<unsigned char>(c));
    }
    show_window_cursor(*window);
}

void center_text(int row, int attr, const char* text) {
    const KitWindow* window = kit_active_window();
    if (!window || row < 0 || row >= window->interior.height()) return;
    const int width = window->interior.width();
    // A text wider than the interior is cut to it and starts in column 0. An odd remainder goes to
    // the right: 5 characters in a width of 10 start in column 2.
    const int length = std::min(static_cast<int>(std::strlen(text)), width);
    kit_put_text(window->interior.top + row, window->interior.left + (width - length) / 2, text,
                 attr, length);
}

void fill_window_area(int top, int left, int bottom, int right, char c, int attr) {
    const KitWindow* window = kit_active_window();
    if (!window) return;
    const KitRect& in = window->interior;
    // The bounds are relative to the interior, include bottom and right, and are clipped: a top of
    // -2 becomes the first interior row.
    kit_fill(std::max(in.top, in.top + top), std::max(in.left, in.left + left),
             std::min(in.bottom, in.top + bottom), std::min(in.right, in.left + right),
             static_cast<unsigned char>(c), static_cast<unsigned char>(attr));
}

void recolor_at_cursor(int attr, int count) {
    const KitWindow* window = kit_active_window();
    if (!window) return;
    const int row = window->interior.top + window->cursor_row;
    const int first = window->interior.left + window->cursor_column;
    // Clipped at the right edge. A count of 0 gives a last column before the first, so nothing is
    // coloured; characters and cursor do not change.
    const int last = std::min(window->interior.right, first + count - 1);
    for (int column = first; column <= last; ++column)
        kit_screen().cells[row][column].attr = static_cast<unsigned char>(attr);
}

// The attribute is used for this fill only: window_attr is unchanged, so a row scrolled in later
// still takes the window's own colour.
void clear_window(int attr) {
    KitWindow* window = kit_active_window();
    if (!window) return;
    const KitRect& in = window->interior;
    kit_fill(in.top, in.left, in.bottom, in.right, ' ', static_cast<unsigned char>(attr));
    window->cursor_row = window->cursor_column = 0;
    window->wrap_pending = false;
    show_window_cursor(*window);
}

void clear_window_line_end() {
    const KitWindow* window = kit_active_window();
    if (!window) return;
    const int row = window->interior.top + window->cursor_row;
    // Blanks from the cursor's own cell to the right edge, in the text colour, without moving the
    // cursor.
    kit_fill(row, window->interior.left + window->cursor_column, row, window->interior.right, ' ',
             static_cast<unsigned char>(window->text_attr));
}

int move_window_cursor(int row, int column) {
    KitWindow* window = kit_active_window();
    // A position outside the interior is refused with -1 and the cursor stays where it was; it is
    // not clipped.
    if (!window || row < 0 || row >= window->interior.height() || column < 0 ||
        column >= window->interior.width())
        return -1;
    window->cursor_row = row;
    window->cursor_column = column;
    // Without this, a wrap left by earlier output would send the next character to the line below
    // the chosen position.
    window->wrap_pending = false;
    show_window_cursor(*window);
    return 0;
}

void read_window_cursor(int* row, int* column) {
    const KitWindow* window = kit_active_window();
    *row = window ? window->cursor_row : 0;
    *column = window ? window->cursor_column : 0;
}

void draw_window_hline(int row, int column, int length, int box_type, int attr) {
    const KitWindow* window = kit_active_window();
    if (!window || row < 0 || row >= window->interior.height()) return;
    // Clips both ends, not just the start: column -3 with length 10 covers -3 to 6, so columns 0
    // to 6 are drawn, seven cells.
    const int first = std::max(column, 0);
    const int last = std::min(column + length - 1, window->interior.width() - 1);
    if (last < first) return;
    draw_line(*window, window->interior.top + row, window->interior.left + first,
              last - first + 1, true, horizontal_weight_of(box_type), attr);
}

void draw_window_vline(int row, int column, int length, int box_type, int attr) {
    const KitWindow* window = kit_active_window();
    if (!window || column < 0 || column >= window->interior.width()) return;
    // The same clipping along the rows; a column outside the interior draws nothing.
    const int first = std::max(row, 0);
    const int last = std::min(row + length - 1, window->interior.height() - 1);
    if (last < first) return;
    draw_line(*window, window->interior.top + first, window->interior.left + column,
              last - first + 1, false, vertical_weight_of(box_type), attr);
}

int print_window() {
    const KitWindow* window = kit_active_window();
    if (!window) return -1;
    // Collects the interior's characters without border or colours, each row ended by CR LF,
    // before the first byte is sent.
    std::string bytes;
    const ScreenBuffer& screen = kit_screen();
    for (int row = window->interior.top; row <= window->interior.bottom; ++row) {
        for (int column = window->interior.left; column <= window->interior.right; ++column)
            bytes += static_cast<char>(screen.cells[row][column].ch);
        bytes += "\r\n";
    }
    // The printer device is the first port, as under DOS.
    for (char byte : bytes) printer_port_io(0, static_cast<unsigned char>(byte), 0);
    return 0;
}
