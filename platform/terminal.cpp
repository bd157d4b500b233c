// The terminal backend.  The kit's cell buffer is the truth; this file only
// mirrors it onto the terminal (the cells that changed since the last
// present) and turns what the terminal sends into DOS key words.
#include "platform/terminal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/kit.h"
#include "platform/text.h"

// The curses header defines several of the kit's key names (KEY_UP,
// KEY_ENTER, ...) as macros and declares a beep() of its own: the kit's key
// words are kept under other names before it comes in, and its beep is
// renamed out of the way (the bell is sent through the terminal's own
// capability instead).
namespace dos_key {
constexpr int esc = KEY_ESC;
constexpr int enter = KEY_ENTER;
constexpr int backspace = KEY_BACKSPACE;
constexpr int tab = KEY_TAB;
constexpr int f1 = KEY_F1;
constexpr int up = KEY_UP;
constexpr int down = KEY_DOWN;
constexpr int left = KEY_LEFT;
constexpr int right = KEY_RIGHT;
constexpr int home = KEY_HOME;
constexpr int end = KEY_END;
constexpr int page_up = KEY_PGUP;
constexpr int page_down = KEY_PGDN;
constexpr int del = KEY_DEL;
}  // namespace dos_key

#define beep curses_library_beep
#include <curses.h>
#undef beep

namespace {

constexpr int ESC_CHAR = 0x1B;
constexpr int ESC_DELAY_MS = 25;

// ---- key decoding ------------------------------------------------------------

int key_for_curses_code(int code) {
    switch (code) {
    case KEY_UP: return dos_key::up;
    case KEY_DOWN: return dos_key::down;
    case KEY_LEFT: return dos_key::left;
    case KEY_RIGHT: return dos_key::right;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return dos_key::home;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return dos_key::end;
    case KEY_PPAGE:
    case KEY_A3: return dos_key::page_up;
    case KEY_NPAGE:
    case KEY_C3: return dos_key::page_down;
    case KEY_DC: return dos_key::del;
    case KEY_BACKSPACE: return dos_key::backspace;
    case KEY_ENTER: return dos_key::enter;
    case KEY_F(1): return dos_key::f1;
    default: return 0;
    }
}

int key_for_character(int code_point) {
    switch (code_point) {
    case '\r':
    case '\n': return dos_key::enter;
    case 0x7F:
    case 0x08: return dos_key::backspace;
    case '\t': return dos_key::tab;
    default: break;
    }
    if (code_point < 0x20 || (code_point >= 0x80 && code_point < 0xA0)) return 0;
    int byte = code_point < 0x7F ? code_point : unicode_to_cp865(static_cast<unsigned>(code_point));
    return byte == 0 ? 0 : key_for_char(static_cast<unsigned char>(byte));
}

bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Alt with a letter: the letter's scan code and character 0.
int alt_key(int letter) {
    int lower = letter >= 'A' && letter <= 'Z' ? letter + ('a' - 'A') : letter;
    return key_for_char(static_cast<unsigned char>(lower)) & 0xFF00;
}

bool is_character(const TerminalInput& unit, int low, int high) {
    return !unit.is_key_code && unit.value >= low && unit.value <= high;
}

struct SequenceParameters {
    int first = 1;
    int modifier = 1;
    bool any = false;
};

// Digits and ';' between the introducer and the final byte; anything else
// there (private markers) makes the sequence one we do not map.
bool parse_parameters(const std::vector<TerminalInput>& input, std::size_t from, std::size_t to,
                      SequenceParameters& parameters) {
    int values[2] = {0, 0};
    int index = 0;
    for (std::size_t i = from; i < to; ++i) {
        int c = input[i].value;
        if (c == ';') {
            if (++index > 1) return false;
        } else if (c >= '0' && c <= '9') {
            values[index] = std::min(values[index] * 10 + (c - '0'), 1000);
            parameters.any = true;
        } else {
            return false;
        }
    }
    if (values[0] != 0) parameters.first = values[0];
    if (index == 1) parameters.modifier = values[1];
    return true;
}

int key_for_tilde_code(int code) {
    switch (code) {
    case 1:
    case 7: return dos_key::home;
    case 3: return dos_key::del;
    case 4:
    case 8: return dos_key::end;
    case 5: return dos_key::page_up;
    case 6: return dos_key::page_down;
    case 11: return dos_key::f1;
    default: return 0;
    }
}

int key_for_final_byte(int introducer, int final_byte, const SequenceParameters& parameters) {
    switch (final_byte) {
    case 'A': return dos_key::up;
    case 'B': return dos_key::down;
    case 'C': return dos_key::right;
    case 'D': return dos_key::left;
    case 'H': return dos_key::home;
    case 'F': return dos_key::end;
    case 'P': return dos_key::f1;
    case 'M': return introducer == 'O' ? dos_key::enter : 0;
    case '~': return introducer == '[' ? key_for_tilde_code(parameters.first) : 0;
    default: return 0;
    }
}

// ESC '[' or ESC 'O', parameters, a final byte.  An unfinished sequence is
// dropped whole.
int decode_sequence(const std::vector<TerminalInput>& input, std::size_t& consumed) {
    int introducer = input[1].value;
    std::size_t i = 2;
    while (i < input.size() && is_character(input[i], 0x20, 0x3F)) ++i;
    if (i == input.size() || !is_character(input[i], 0x40, 0x7E)) {
        consumed = i;
        return 0;
    }
    int final_byte = input[i].value;
    consumed = i + 1;
    // An old-style mouse report the library did not take: three bytes follow.
    if (introducer == '[' && final_byte == 'M' && i == 2) {
        consumed = std::min(input.size(), consumed + 3);
        return 0;
    }
    SequenceParameters parameters;
    if (!parse_parameters(input, 2, i, parameters)) return 0;
    // A modified key (Ctrl-Up, Shift-F1, ...) has a key word of its own in
    // DOS that the system does not use.
    if (parameters.modifier != 1) return 0;
    return key_for_final_byte(introducer, final_byte, parameters);
}

int decode_escape(const std::vector<TerminalInput>& input, std::size_t& consumed) {
    if (input.size() == 1 || input[1].is_key_code) return dos_key::esc;
    int next = input[1].value;
    if (next == ESC_CHAR) return dos_key::esc;
    if (next == '[' || (next == 'O' && input.size() > 2)) return decode_sequence(input, consumed);
    consumed = 2;
    return is_ascii_letter(next) ? alt_key(next) : 0;
}

// ---- drawing ---------------------------------------------------------------------

// How the terminal shows DOS colours.
enum class ColourMode { sixteen, eight, none };

constexpr int DOS_BACKGROUNDS = 8;  // the fourth background bit is blink

struct ColourScheme {
    ColourMode mode = ColourMode::none;
    int foregrounds = 16;   // foreground colours that get a pair of their own
    int first_pair = 1;     // 0 when pair 0 has to serve light grey on black
};

// Pairs 1.. for every combination where the terminal has enough; otherwise
// the combination light grey on black takes pair 0, which the library fixes
// as white on black.
ColourScheme choose_colours() {
    ColourScheme scheme;
    if (!has_colors() || start_color() == ERR) return scheme;
    for (int foregrounds : {16, 8}) {
        if (COLORS < foregrounds) continue;
        int needed = foregrounds * DOS_BACKGROUNDS;
        if (COLOR_PAIRS > needed) {
            scheme = {foregrounds == 16 ? ColourMode::sixteen : ColourMode::eight, foregrounds, 1};
            return scheme;
        }
        if (COLOR_PAIRS >= needed) {
            scheme = {foregrounds == 16 ? ColourMode::sixteen : ColourMode::eight, foregrounds, 0};
            return scheme;
        }
    }
    return scheme;
}

int pair_number(const ColourScheme& scheme, int foreground, int background) {
    if (scheme.first_pair == 0) foreground ^= 7;  // light grey (7) on black -> 0
    return scheme.first_pair + background * scheme.foregrounds + foreground;
}

void define_colour_pairs(const ColourScheme& scheme) {
    if (scheme.mode == ColourMode::none) return;
    for (int background = 0; background < DOS_BACKGROUNDS; ++background) {
        for (int foreground = 0; foreground < scheme.foregrounds; ++foreground) {
            int pair = pair_number(scheme, foreground, background);
            if (pair == 0) continue;
            init_pair(static_cast<short>(pair), static_cast<short>(dos_to_ansi_colour(foreground)),
                      static_cast<short>(dos_to_ansi_colour(background)));
        }
    }
}

struct CellLook {
    attr_t attributes = A_NORMAL;
    short pair = 0;
};

CellLook look_for(const ColourScheme& scheme, unsigned char attr) {
    int foreground = attr & 0x0F;
    int background = attr >> 4 & 0x07;
    CellLook look;
    if (attr & 0x80) look.attributes |= A_BLINK;
    switch (scheme.mode) {
    case ColourMode::sixteen:
        look.pair = static_cast<short>(pair_number(scheme, foreground, background));
        break;
    case ColourMode::eight:
        look.pair = static_cast<short>(pair_number(scheme, foreground & 7, background));
        if (foreground & 8) look.attributes |= A_BOLD;
        break;
    case ColourMode::none:
        if (background != 0) look.attributes |= A_REVERSE;
        if (foreground & 8) look.attributes |= A_BOLD;
        break;
    }
    return look;
}

// The glyph of every code-page byte; a blank where the host cannot show the
// glyph in one column, so that no control byte reaches the terminal and the
// columns stay in place.
void build_glyphs(wchar_t (&glyphs)[256]) {
    for (int byte = 0; byte < 256; ++byte) {
        auto code_point = static_cast<wchar_t>(cp865_to_unicode(static_cast<unsigned char>(byte)));
        bool control = code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
        glyphs[byte] = control || wcwidth(code_point) != 1 ? L' ' : code_point;
    }
}

// The terminal's text must be UTF-8 whatever the host locale says; only the
// character type is taken from the locale, so numbers keep their '.'.
void use_utf8_characters() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool same_cell(const ScreenCell& a, const ScreenCell& b) { return a.ch == b.ch && a.attr == b.attr; }

const char SIZE_NOTICE[] = "Please enlarge the terminal to at least 80 x 25 characters.";

class TerminalBackend final : public Backend {
public:
    TerminalBackend(SCREEN* screen, FILE* output) : screen_(screen), output_(output) {
        set_term(screen_);
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        set_escdelay(ESC_DELAY_MS);
        colours_ = choose_colours();
        define_colour_pairs(colours_);
        mousemask(BUTTON1_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
        mouseinterval(0);
        build_glyphs(glyphs_);
        known_lines_ = LINES;
        known_columns_ = COLS;
        fits_ = terminal_fits();
        if (!fits_) show_size_notice();
    }

    ~TerminalBackend() override {
        shutdown();
        delscreen(screen_);
    }

    void present(const ScreenBuffer& screen) override {
        wanted_ = screen;
        if (ended_ || suspended_) return;
        follow_size_change();
        if (fits_) draw_changes();
    }

    int next_key() override {
        for (;;) {
            follow_size_change();
            if (pending_.empty()) pending_.push_back(read_blocking());
            TerminalInput first = pending_.front();
            if (first.is_key_code && (first.value == KEY_RESIZE || first.value == KEY_MOUSE)) {
                pending_.erase(pending_.begin());
                int event = first.value == KEY_RESIZE ? (adapt_to_size(), 0) : read_mouse();
                if (event != 0 && fits_) return event;
                continue;
            }
            if (!first.is_key_code && first.value == ESC_CHAR) collect_waiting_input();
            std::size_t consumed = 1;
            int key = decode_terminal_key(pending_, consumed);
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(consumed));
            // Keys typed while the notice stands would act on a screen the
            // user cannot see.
            if (key != 0 && fits_) return key;
        }
    }

    void flush_type_ahead() override {
        flushinp();
        pending_.clear();
    }

    void beep() override {
        const char* bell = tigetstr("bel");
        if (ended_ || suspended_ || bell == nullptr || bell == reinterpret_cast<char*>(-1)) return;
        // Straight to the terminal: the library would hold it back until the
        // next change of the screen.
        std::fputs(bell, output_);
        std::fflush(output_);
    }

    void suspend() override {
        if (ended_ || suspended_) return;
        def_prog_mode();
        endwin();
        suspended_ = true;
    }

    void resume() override {
        if (ended_ || !suspended_) return;
        suspended_ = false;
        reset_prog_mode();
        clearok(curscr, TRUE);
        adapt_to_size();
    }

    void shutdown() override {
        if (ended_) return;
        ended_ = true;
        if (suspended_) return;
        curs_set(1);
        endwin();
    }

private:
    static bool terminal_fits() { return LINES >= SCREEN_ROWS && COLS >= SCREEN_COLS; }

    void draw_cell(int row, int column, const ScreenCell& cell) {
        CellLook look = look_for(colours_, cell.attr);
        wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
        cchar_t shown;
        setcchar(&shown, text, look.attributes, look.pair, nullptr);
        mvwadd_wch(stdscr, row, column, &shown);
    }

    void draw_changes() {
        for (int row = 0; row < SCREEN_ROWS; ++row) {
            for (int column = 0; column < SCREEN_COLS; ++column) {
                const ScreenCell& cell = wanted_.cells[row][column];
                if (shown_valid_ && same_cell(cell, shown_.cells[row][column])) continue;
                draw_cell(row, column, cell);
            }
        }
        shown_ = wanted_;
        shown_valid_ = true;
        place_cursor();
        wrefresh(stdscr);
    }

    void place_cursor() {
        bool visible = wanted_.cursor_visible;
        if (visible != cursor_visible_) {
            curs_set(visible ? 1 : 0);
            cursor_visible_ = visible;
        }
        // A hidden cursor stays wherever the last drawing left it: moving it
        // back would cost bytes for nothing.
        leaveok(stdscr, visible ? FALSE : TRUE);
        if (visible) {
            wmove(stdscr, std::clamp(wanted_.cursor_row, 0, SCREEN_ROWS - 1),
                  std::clamp(wanted_.cursor_column, 0, SCREEN_COLS - 1));
        }
    }

    void show_size_notice() {
        werase(stdscr);
        wattrset(stdscr, A_NORMAL);
        mvwaddnstr(stdscr, 0, 0, SIZE_NOTICE, COLS);
        wrefresh(stdscr);
        shown_valid_ = false;
    }

    // After a resize or a child process the terminal's contents are not what
    // we last drew: everything is drawn again.
    void adapt_to_size() {
        known_lines_ = LINES;
        known_columns_ = COLS;
        fits_ = terminal_fits();
        if (!fits_) {
            show_size_notice();
            return;
        }
        werase(stdscr);
        clearok(curscr, TRUE);
        shown_valid_ = false;
        draw_changes();
    }

    // The library learns of a new size from its resize signal, and says so
    // with a resize key; that key can be lost to a flush of the type-ahead,
    // or the signal handled while we were not reading.  So the size is also
    // asked of the terminal itself.
    void follow_size_change() {
        winsize size{};
        if (ioctl(fileno(output_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
            (size.ws_row != LINES || size.ws_col != COLS))
            resizeterm(size.ws_row, size.ws_col);
        if (LINES != known_lines_ || COLS != known_columns_) adapt_to_size();
    }

    TerminalInput read_input() {
        wint_t unit = 0;
        int result = wget_wch(stdscr, &unit);
        if (result == ERR) return {true, ERR};
        return {result == KEY_CODE_YES, static_cast<int>(unit)};
    }

    TerminalInput read_blocking() {
        wtimeout(stdscr, -1);
        for (;;) {
            errno = 0;
            TerminalInput unit = read_input();
            if (!(unit.is_key_code && unit.value == ERR)) return unit;
            if (errno == EINTR) continue;
            // The terminal is gone (hung up, input closed): nothing more can
            // be read or shown.
            shutdown();
            std::exit(1);
        }
    }

    // What arrived together with an Esc: the rest of an escape sequence or
    // the letter of an Alt key.  The library has already waited the Esc
    // delay, so only what is there now is taken.
    void collect_waiting_input() {
        wtimeout(stdscr, 0);
        for (;;) {
            TerminalInput unit = read_input();
            if (unit.is_key_code && unit.value == ERR) break;
            pending_.push_back(unit);
        }
        wtimeout(stdscr, -1);
    }

    int read_mouse() {
        MEVENT event;
        if (getmouse(&event) != OK) return 0;
        if (event.y < 0 || event.y >= SCREEN_ROWS || event.x < 0 || event.x >= SCREEN_COLS) return 0;
        int button = 0;
        if (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) button = MOUSE_LEFT;
        else if (event.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) button = MOUSE_RIGHT;
        else if (event.bstate & BUTTON4_PRESSED) button = MOUSE_WHEEL_UP;
        else if (event.bstate & BUTTON5_PRESSED) button = MOUSE_WHEEL_DOWN;
        return button == 0 ? 0 : mouse_event(button, event.y, event.x);
    }

    SCREEN* screen_;
    FILE* output_;
    ColourScheme colours_;
    wchar_t glyphs_[256] = {};
    ScreenBuffer wanted_;
    ScreenBuffer shown_;
    bool shown_valid_ = false;
    bool fits_ = true;
    int known_lines_ = 0;
    int known_columns_ = 0;
    bool cursor_visible_ = true;
    bool suspended_ = false;
    bool ended_ = false;
    std::vector<TerminalInput> pending_;
};

std::unique_ptr<TerminalBackend> open_backend(FILE* output, FILE* input, const char* term_type) {
    use_utf8_characters();
    SCREEN* screen = newterm(term_type, output, input);
    if (screen == nullptr) return nullptr;
    return std::make_unique<TerminalBackend>(screen, output);
}

// ---- restoring the terminal on every way out ------------------------------------

TerminalBackend* program_terminal = nullptr;

void restore_at_exit() {
    if (program_terminal != nullptr) program_terminal->shutdown();
}

void restore_on_signal(int signal_number) {
    if (!isendwin()) endwin();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void install_restore_handlers() {
    std::atexit(restore_at_exit);
    struct sigaction action {};
    action.sa_handler = restore_on_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGSEGV, SIGABRT, SIGTERM, SIGHUP, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGQUIT})
        sigaction(signal_number, &action, nullptr);
}

}  // namespace

int decode_terminal_key(const std::vector<TerminalInput>& input, std::size_t& consumed) {
    consumed = input.empty() ? 0 : 1;
    if (input.empty()) return 0;
    const TerminalInput& first = input.front();
    if (first.is_key_code) return key_for_curses_code(first.value);
    if (first.value == ESC_CHAR) return decode_escape(input, consumed);
    return key_for_character(first.value);
}

std::unique_ptr<Backend> open_terminal_backend(FILE* output, FILE* input, const char* term_type) {
    return open_backend(output, input, term_type);
}

Backend* start_terminal_backend() {
    if (program_terminal != nullptr) return program_terminal;
    program_terminal = open_backend(stdout, stdin, nullptr).release();
    if (program_terminal != nullptr) install_restore_handlers();
    return program_terminal;
}
