// What the kit needs from a display: the terminal (ncurses) or the headless
// backend of the tests.  The kit keeps the cell buffer; a backend shows it,
// delivers keys, and stands between the program and the host services.
#pragma once

#include <cstdint>
#include <string>

struct ScreenCell {
    unsigned char ch = ' ';
    unsigned char attr = 0x07;
};

struct ScreenBuffer {
    ScreenCell cells[25][80];
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Shows the buffer (only what changed since the last call, where the
    // backend can tell).
    virtual void present(const ScreenBuffer& screen) = 0;
    // Blocks until a key word is available and returns it.
    virtual int next_key() = 0;
    // Keys already typed and not yet read are dropped.
    virtual void flush_type_ahead() = 0;
    virtual void beep() = 0;
    // Hands the terminal back for a child process, and takes it again.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Restores the terminal for good (every exit path).
    virtual void shutdown() = 0;

    // Host services, reached through the backend so that a test backend can
    // record them instead.  The defaults are the host's own: commands through
    // the shell, the print spooler and process end (platform/dos.cpp), the
    // graphics mode shown in the terminal (platform/graphics_present.cpp).
    // A command line of at most 123 characters; 0 when it was started.
    virtual int run_command(const std::string& command_line);
    // command 2: the printer's status byte; command 0: print byte, answer
    // the status.
    virtual int printer_port(int command, int byte);
    // See end_printer_job in platform/dos.h.
    virtual const char* end_printer_job();
    [[noreturn]] virtual void end_process(int status);
    // Takes the terminal for the graphics mode; false when there is none to
    // show it on.  stop_graphics gives it back.
    virtual bool start_graphics();
    virtual void stop_graphics();
};

// The kit's screen, and the backend it draws on.
ScreenBuffer& kit_screen();
void set_backend(Backend* backend);
Backend* current_backend();
// Pushes the screen to the backend now.
void refresh_screen();

// Mouse events travel with the key words, above every key word: a button and
// the screen cell (row 0..24, column 0..79) it was pressed on.  The kit turns
// them into keys for plain key reads; menus and pick lists hit-test them.
constexpr int MOUSE_EVENT = 0x1000000;
constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 2;
constexpr int MOUSE_WHEEL_UP = 3;
constexpr int MOUSE_WHEEL_DOWN = 4;
constexpr int mouse_event(int button, int row, int column) {
    return MOUSE_EVENT | button << 16 | row << 8 | column;
}
constexpr bool is_mouse_event(int key) { return (key & MOUSE_EVENT) != 0; }
constexpr int mouse_button(int event) { return event >> 16 & 0xFF; }
constexpr int mouse_row(int event) { return event >> 8 & 0xFF; }
constexpr int mouse_column(int event) { return event & 0xFF; }
