// The screen buffer, the backend it is shown on, console output and the
// box borders every window and list draws.
#include <cstdarg>
#include <cstdio>

#include "platform/kit_internal.h"

namespace {

constexpr unsigned char PLAIN_ATTR = 0x07;

// The one buffer that the drawing and cursor functions here change. Nothing they do reaches the
// display until refresh_screen hands the whole buffer to the backend.
ScreenBuffer screen;
// Null until set_backend is called; refresh_screen and beep then do nothing, and init_mouse
// returns 0.
Backend* backend = nullptr;
// Where the next console character goes. It is kept apart from screen.cursor_row and
// cursor_column, which windows can move without disturbing console output; kit_cursor_to_console
// brings the two together again.
int console_row = 0;
int console_column = 0;
std::vector<KitFunction> reset_functions;

// A box of type 5 has no border; 1 is all double; 2 and 3 mix the two (double
// sides, double top and bottom); every other type is drawn single.
struct BorderBytes {
    unsigned char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// BOX_NONE has no case here and would get the single border, so kit_draw_box returns before
// asking.
BorderBytes border_bytes(int box_type) {
    switch (box_type) {
    case BOX_DOUBLE: return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    case 2: return {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA};
    case 3: return {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};
    default: return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    }
}

void console_new_line() {
    console_column = 0;
    if (console_row < SCREEN_ROWS - 1) {
        ++console_row;
        return;
    }
    // Rows are copied from the top down, so each one is read before it is overwritten. The console
    // row stays on the bottom line.
    for (int row = 0; row < SCREEN_ROWS - 1; ++row)
        for (int column = 0; column < SCREEN_COLS; ++column)
            screen.cells[row][column] = screen.cells[row + 1][column];
    kit_fill(SCREEN_ROWS - 1, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, ' ', PLAIN_ATTR);
}

void console_put(char c) {
    switch (c) {
    case '\n': console_new_line(); return;
    case '\r': console_column = 0; return;
    // Backspace only steps left: it erases nothing and stops at column 0 rather than going back to
    // the row above.
    case '\b':
        if (console_column > 0) --console_column;
        return;
    default:
        kit_put_cell(console_row, console_column, static_cast<unsigned char>(c), PLAIN_ATTR);
        // The wrap happens as soon as the last column is filled, so console_column always stays
        // below SCREEN_COLS. A character put in the bottom right cell therefore scrolls the screen
        // at once and ends up one row higher.
        if (++console_column == SCREEN_COLS) console_new_line();
    }
}

}  // namespace

ScreenBuffer& kit_screen() { return screen; }

void set_backend(Backend* new_backend) { backend = new_backend; }

Backend* current_backend() { return backend; }

void refresh_screen() {
    if (backend) backend->present(screen);
}

// Cells outside the screen are dropped here, which lets kit_fill, kit_draw_box and kit_put_text
// work on areas that are partly off the screen.
void kit_put_cell(int row, int column, unsigned char ch, unsigned char attr) {
    if (row < 0 || row >= SCREEN_ROWS || column < 0 || column >= SCREEN_COLS) return;
    screen.cells[row][column] = ScreenCell{ch, attr};
}

// Returns the characters consumed, counting those clipped at the screen's edge.
int kit_put_text(int row, int column, const char* text, int attr, int max_width) {
    int count = 0;
    for (; text[count] != '\0' && count < max_width; ++count)
        kit_put_cell(row, column + count, static_cast<unsigned char>(text[count]),
                     static_cast<unsigned char>(attr));
    return count;
}

// All four bounds are inclusive, and a reversed range writes nothing: a box with left 4 and right
// 5 asks for columns 5 to 4 between its corners and gets none.
void kit_fill(int top, int left, int bottom, int right, unsigned char ch, unsigned char attr) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) kit_put_cell(row, column, ch, attr);
}

void kit_draw_box(int top, int left, int bottom, int right, int box_type, int attr) {
    if (box_type == BOX_NONE) return;
    const BorderBytes bytes = border_bytes(box_type);
    const auto a = static_cast<unsigned char>(attr);
    kit_fill(top, left + 1, top, right - 1, bytes.horizontal, a);
    kit_fill(bottom, left + 1, bottom, right - 1, bytes.horizontal, a);
    kit_fill(top + 1, left, bottom - 1, left, bytes.vertical, a);
    kit_fill(top + 1, right, bottom - 1, right, bytes.vertical, a);
    kit_put_cell(top, left, bytes.top_left, a);
    kit_put_cell(top, right, bytes.top_right, a);
    kit_put_cell(bottom, left, bytes.bottom_left, a);
    kit_put_cell(bottom, right, bytes.bottom_right, a);
}

void kit_set_screen_cursor(int row, int column) {
    screen.cursor_row = row;
    screen.cursor_column = column;
}

void kit_cursor_to_console() { kit_set_screen_cursor(console_row, console_column); }

std::string format_arguments(const char* format, va_list arguments) {
    va_list again;
    // The first vsnprintf, which only measures, uses up arguments, so the copy for the second must
    // be taken before it. A format error gives a negative length and an empty text.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// A function registered twice still runs once per reset.
void kit_on_reset(KitFunction reset) {
    for (KitFunction known : reset_functions)
        if (known == reset) return;
    reset_functions.push_back(reset);
}

void kit_reset() {
    kit_reset_windows();
    kit_reset_keys();
    kit_fill(0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, ' ', PLAIN_ATTR);
    console_row = 0;
    console_column = 0;
    screen.cursor_row = 0;
    screen.cursor_column = 0;
    screen.cursor_visible = true;
    // These run last, in order of registration, and find the screen blank and the console at 0, 0.
    // The list itself survives the reset.
    for (KitFunction reset : reset_functions) reset();
}

// ---- video, cursor, bell ---------------------------------------------------

// The display is the backend, installed before the system starts: there is
// no video mode to detect.
void init_video() {}

int init_mouse() { return backend ? 1 : 0; }

void hide_cursor() { screen.cursor_visible = false; }

void show_cursor() { screen.cursor_visible = true; }

void beep() {
    if (backend) backend->beep();
}

// ---- console ---------------------------------------------------------------

void clear_console() {
    kit_fill(0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, ' ', PLAIN_ATTR);
    move_console_cursor(0, 0);
}

void write_console_text(const char* text) {
    for (; *text != '\0'; ++text) console_put(*text);
    kit_set_screen_cursor(console_row, console_column);
}

void write_console_formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = format_arguments(format, arguments);
    va_end(arguments);
    write_console_text(text.c_str());
}

void move_console_cursor(int row, int column) {
    // A position off the screen is ignored whole, which keeps console_row and console_column valid
    // for console_put.
    if (row < 0 || row >= SCREEN_ROWS || column < 0 || column >= SCREEN_COLS) return;
    console_row = row;
    console_column = column;
    kit_set_screen_cursor(row, column);
}

void clear_to_line_end() {
    kit_fill(console_row, console_column, console_row, SCREEN_COLS - 1, ' ', PLAIN_ATTR);
}
