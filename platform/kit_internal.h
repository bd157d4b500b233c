// Inside the kit: what the menu engine, the pick lists and the DOS layer
// share with the screen, window and key code.  Not for the system's own code.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit.h"

// ---- screen cells (screen coordinates; cells off the screen are ignored) ---
void kit_put_cell(int row, int column, unsigned char ch, unsigned char attr);
// Writes up to max_width bytes of text from (row, column); returns the count.
int kit_put_text(int row, int column, const char* text, int attr, int max_width);
void kit_fill(int top, int left, int bottom, int right, unsigned char ch, unsigned char attr);
// A border of box_type around the rectangle (nothing for BOX_NONE).
void kit_draw_box(int top, int left, int bottom, int right, int box_type, int attr);
// The cursor the terminal shows (screen coordinates); the console's own
// cursor takes it back when the last window closes.
void kit_set_screen_cursor(int row, int column);
void kit_cursor_to_console();

// printf-style text of any length.
std::string format_arguments(const char* format, va_list arguments);

// ---- windows ---------------------------------------------------------------
struct KitRect {
    int top = 0;
    int left = 0;
    int bottom = -1;
    int right = -1;
    bool contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
};

struct KitWindow {
    int handle = 0;
    KitRect frame;     // the whole rectangle, border included
    KitRect interior;  // equal to frame when there is no border
    int box_type = BOX_SINGLE;
    int border_attr = 0x07;
    int window_attr = 0x07;
    int text_attr = 0x07;
    int cursor_row = 0;  // window positions
    int cursor_column = 0;
    bool wrap_pending = false;  // a character stands in the last column
    int title_left = -1;  // screen columns the title covers on the top border
    int title_right = -1;
    std::vector<ScreenCell> saved;  // the cells beneath the frame, row by row
};

// The active window, or nullptr when none is open.
KitWindow* kit_active_window();

// ---- keys ------------------------------------------------------------------
// The next key word or mouse event (see backend.h): pushed keys first, then
// the backend; hot keys run and are consumed here.  Mouse events come back
// as they are, for code that hit-tests the click.
int kit_read_raw_key();
// The key word read_key gives for a raw key: a left click is Enter, the
// right button Esc, the wheel Up and Down; 0 for an event that is no key.
int kit_key_for_event(int raw);

// ---- reset (headless sessions) -----------------------------------------------
// Registers a function that kit_reset calls, so that state kept elsewhere in
// the kit (menus) starts fresh with the windows.  Registering twice is harmless.
void kit_on_reset(KitFunction reset);
// Pick lists leave their outcome in kit_error_code too: 0, or 3 when their
// window could not be opened.
void set_kit_error_code(int code);
// Forgets every window, pushed key and hot key, blanks the screen in
// attribute 7 and homes the cursors; then runs the registered resets.
void kit_reset();
void kit_reset_keys();
void kit_reset_windows();
