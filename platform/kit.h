// The text-window kit: one 80x25 screen of cells, a stack of windows over
// it, console output, keys with hot keys and a push-back queue, the menu
// engine, pick lists and the file picker.
//
// Coordinates: windows, pick lists and menus open at screen coordinates
// (rows 0..24, columns 0..79); output, cursor moves and fills take positions
// inside the active window, counted from 0 inside its border.  Text is code
// page 865 bytes.  Attributes are DOS bytes: background * 16 + foreground,
// 0x80 blink.
#pragma once

#include <cstdint>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

// Key words: scan code * 256 + character; character 0 for extended keys.
constexpr int KEY_ESC = 0x011B;
constexpr int KEY_ENTER = 0x1C0D;
constexpr int KEY_BACKSPACE = 0x0E08;
constexpr int KEY_TAB = 0x0F09;
constexpr int KEY_F1 = 0x3B00;
constexpr int KEY_ALT_P = 0x1900;
constexpr int KEY_UP = 0x4800;
constexpr int KEY_DOWN = 0x5000;
constexpr int KEY_LEFT = 0x4B00;
constexpr int KEY_RIGHT = 0x4D00;
constexpr int KEY_HOME = 0x4700;
constexpr int KEY_END = 0x4F00;
constexpr int KEY_PGUP = 0x4900;
constexpr int KEY_PGDN = 0x5100;
constexpr int KEY_DEL = 0x5300;

// The key word a plain character key gives (letters, digits, punctuation,
// code-page bytes), with the scan code the PC keyboard would report.
int key_for_char(unsigned char c);

// Box types: 0 single line, 1 double line, 5 no border.
constexpr int BOX_SINGLE = 0;
constexpr int BOX_DOUBLE = 1;
constexpr int BOX_NONE = 5;

using KitFunction = void (*)();

// ---- video, cursor, bell -------------------------------------------------
void init_video();
int init_mouse();  // 1 when a mouse is present
void hide_cursor();
void show_cursor();
void beep();

// ---- console output outside windows (screen coordinates, 0-based) --------
void clear_console();
void write_console_text(const char* text);
void write_console_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void move_console_cursor(int row, int column);
void clear_to_line_end();  // console: from the console cursor to column 79

// ---- windows ---------------------------------------------------------------
// Returns a positive handle, or 0 when the window cannot be opened (bad
// rectangle or no memory).  The window becomes the active one; its cursor is
// at (0, 0) and its text attribute is window_attr.
int open_window(int top, int left, int bottom, int right, int box_type,
                int border_attr, int window_attr);
// Closes the active window and restores the cells beneath it exactly.
// Returns 0, or -1 when no window is open.
int close_window();
int window_count();
int active_window();           // handle of the active window, 0 when none
int active_window_attr();      // window attribute of the active window
// position: 0 left, 1 right, 2 centred; clipped to the top border.
void set_window_title(const char* title, int position, int attr);
void set_text_attr(int attr);  // attribute of later output in the active window
int text_attr();

// Output at the window cursor with the current text attribute.  Text wraps
// at the right edge and scrolls at the bottom; "\n" goes to the start of the
// next line, "\r" to the start of this one, "\b" one column back.
void write_text(const char* text);
void write_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_char(char c);
// One cell at a window position, leaving the cursor where it is.
void write_char_at(int row, int column, int attr, char c);
// Exactly width cells: a longer text is cut, a shorter one padded with blanks.
void write_padded(const char* text, int width);
// Writes text centred on a window row in attr.
void center_text(int row, int attr, const char* text);
// Window positions, inclusive; clipped to the interior.
void fill_window_area(int top, int left, int bottom, int right, char c, int attr);
// Sets the attribute of count cells from the cursor, text unchanged.
void recolor_at_cursor(int attr, int count);
void clear_window(int attr);
void clear_window_line_end();  // window: from the cursor to the right edge
// A position outside the interior is refused (-1) and the cursor stays.
int move_window_cursor(int row, int column);
void read_window_cursor(int* row, int* column);
// Box lines at window positions; they join each other and the border with
// the matching junction characters.
void draw_window_hline(int row, int column, int length, int box_type, int attr);
void draw_window_vline(int row, int column, int length, int box_type, int attr);

// ---- keys ----------------------------------------------------------------
// Next key word: pushed keys first, then the keyboard (the mouse mapped to
// arrows, Enter and Esc).  Hot keys run inside it and are consumed.
int read_key();
// Empties the type-ahead (pushed keys stay), then reads one key.
int wait_key();
// Pushes a key word for the next read; 0 on success, -1 when the queue is full.
int push_key(int key);
// pass_key 0: the hot key is consumed after its function runs.
int set_hot_key(int key, KitFunction function, int pass_key);
void clear_hot_keys();
// Unbinds every hot key and keeps the bindings; resume_hot_keys binds them
// again (a full-screen mode that must not be drawn over, such as a chart).
void suspend_hot_keys();
void resume_hot_keys();
// Waits for Y, N (either case), Enter (the default) or Esc.  default_answer
// is 'Y', 'N' or 0 (= No).  Returns 'Y', 'N', or 0 for Esc.
int get_yes_no(int default_answer);

// ---- menus ---------------------------------------------------------------
// Pull-down types: 1 horizontal bar; 8 vertical pull-down; | 0x20 reopens on
// the item last highlighted.
// Item flags: 1 owns the pull-down defined next; 4 function runs with the
// pull-down shown; 0x10 the pull-down closes before the function runs.
int begin_menu(int top, int left, int bottom, int right, int box_type,
               int border_attr, int window_attr, KitFunction open_function);
int add_menu_item(int row, int column, const char* text, char select_char, int tag,
                  int flags, KitFunction function, int hot_key, int help_category);
// Attaches a hook to the item added last; it runs each time an arrow, Home,
// End, a letter or a click gives the item the highlight, also when it held
// it already (Enter alone chooses without it).
int set_item_hooks(KitFunction on_highlight);
int end_menu(int initial_tag, int type, int bar_width, int text_offset, int text_attr,
             int select_attr, int unselectable_attr, int bar_attr);
// Runs the tree defined since the last run; returns the tag of a chosen item
// with no function and no pull-down, or -1 (see kit_error_code).  The tree is
// released on return.
int run_menu();
// 0 none, 1 Esc at the bar, 2 no memory, 3 window failure, 4 faulty definition.
int kit_error_code();

// ---- pick lists ----------------------------------------------------------
// right = -1 fits the window to the longest entry.  Returns the chosen index
// (Enter or a click) or -1 for Esc.  Entries stand one to a row with a blank
// either side; a list shorter than the window shrinks it to the list.
int pick_string(int top, int left, int bottom, int right, int box_type, int border_attr,
                int window_attr, int bar_attr, const char* const* list, int initial,
                KitFunction open_function);
// Browses directories; returns the chosen file's absolute path (a buffer
// owned by the kit, valid until the next call) or nullptr on Esc.  Leaves the
// current directory unchanged.
const char* pick_file(int top, int left, int bottom, int right, int box_type, int border_attr,
                      int window_attr, int bar_attr, int title_flag, const char* mask,
                      KitFunction open_function);

// ---- printing --------------------------------------------------------------
// Sends the active window's interior to the printer device, CR LF after each
// row.  0 on success.
int print_window();
