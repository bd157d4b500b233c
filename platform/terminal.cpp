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
#include "platform/terminal_writer.h"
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
constexpr int shift_tab = 0x0F00;
constexpr int keypad_centre = 0x4C00;
constexpr int ctrl_at = 0x0300;
constexpr int alt_enter = 0x1C00;
constexpr int alt_backspace = 0x0E00;
constexpr int alt_tab = 0xA500;
}  // namespace dos_key

#define beep curses_library_beep
#include <curses.h>
#undef beep

namespace {

constexpr int ESC_CHAR = 0x1B;
constexpr int ESC_DELAY_MS = 25;

// ---- key decoding ------------------------------------------------------------

// The keys of the cursor block, and the scan codes DOS gives them alone
// (Shift too), with Ctrl and with Alt.
enum class BlockKey { up, down, left, right, home, end, page_up, page_down, insert, del, none };

struct BlockScanCodes {
    int plain, ctrl, alt;
};

constexpr BlockScanCodes BLOCK_SCAN_CODES[] = {
    {0x48, 0x8D, 0x98}, {0x50, 0x91, 0xA0}, {0x4B, 0x73, 0x9B}, {0x4D, 0x74, 0x9D},
    {0x47, 0x77, 0x97}, {0x4F, 0x75, 0x9F}, {0x49, 0x84, 0x99}, {0x51, 0x76, 0xA1},
    {0x52, 0x92, 0xA2}, {0x53, 0x93, 0xA3},
};

// A modifier as xterm numbers it: 1 + (1 Shift, 2 Alt, 4 Ctrl).  Ctrl wins
// over Alt, and Shift alone gives the plain key, as on the PC keyboard.
enum class Modifier { none, ctrl, alt };

Modifier modifier_of(int xterm_parameter) {
    int bits = xterm_parameter - 1;
    if (bits & 4) return Modifier::ctrl;
    if (bits & 2) return Modifier::alt;
    return Modifier::none;
}

int block_key(BlockKey key, Modifier modifier) {
    if (key == BlockKey::none) return 0;
    const BlockScanCodes& codes = BLOCK_SCAN_CODES[static_cast<int>(key)];
    switch (modifier) {
    case Modifier::ctrl: return codes.ctrl << 8;
    case Modifier::alt: return codes.alt << 8;
    case Modifier::none: break;
    }
    return codes.plain << 8;
}

// F1 to F12 alone, with Shift, Ctrl and Alt.
int function_key(int number, Modifier modifier, bool shift) {
    if (number < 1 || number > 12) return 0;
    int first = shift ? 0x54 : 0x3B;
    int eleventh = shift ? 0x87 : 0x85;
    if (modifier == Modifier::ctrl) first = 0x5E, eleventh = 0x89;
    if (modifier == Modifier::alt) first = 0x68, eleventh = 0x8B;
    return (number <= 10 ? first + number - 1 : eleventh + number - 11) << 8;
}

// The library numbers F13 and up as F1 to F12 with Shift, Ctrl, Ctrl-Shift,
// Alt and Alt-Shift, twelve at a time.
int curses_function_key(int number) {
    int group = (number - 1) / 12;
    int key = (number - 1) % 12 + 1;
    Modifier modifiers[] = {Modifier::none, Modifier::none, Modifier::ctrl,
                            Modifier::ctrl, Modifier::alt,  Modifier::alt};
    if (group >= 6) return 0;
    return function_key(key, modifiers[group], group == 1);
}

BlockKey block_key_for_curses_code(int code) {
    switch (code) {
    case KEY_UP:
    case KEY_SR: return BlockKey::up;
    case KEY_DOWN:
    case KEY_SF: return BlockKey::down;
    case KEY_LEFT:
    case KEY_SLEFT: return BlockKey::left;
    case KEY_RIGHT:
    case KEY_SRIGHT: return BlockKey::right;
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
    case KEY_FIND: return BlockKey::home;
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
    case KEY_SELECT: return BlockKey::end;
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3: return BlockKey::page_up;
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3: return BlockKey::page_down;
    case KEY_IC:
    case KEY_SIC: return BlockKey::insert;
    case KEY_DC:
    case KEY_SDC: return BlockKey::del;
    default: return BlockKey::none;
    }
}

// Keys the terminal description names beyond the library's own codes, such
// as "kUP5" (Ctrl-Up) or "kpADD" (the keypad's plus).
int key_for_capability_name(const char* name) {
    struct Named {
        const char* name;
        BlockKey key;
    };
    static const Named BLOCK[] = {
        {"kUP", BlockKey::up},     {"kDN", BlockKey::down},      {"kLFT", BlockKey::left},
        {"kRIT", BlockKey::right}, {"kHOM", BlockKey::home},     {"kEND", BlockKey::end},
        {"kPRV", BlockKey::page_up}, {"kNXT", BlockKey::page_down}, {"kIC", BlockKey::insert},
        {"kDC", BlockKey::del},    {"ka2", BlockKey::up},        {"kb1", BlockKey::left},
        {"kb3", BlockKey::right},  {"kc2", BlockKey::down},
    };
    static const std::pair<const char*, char> KEYPAD[] = {
        {"kpADD", '+'}, {"kpSUB", '-'}, {"kpMUL", '*'}, {"kpDIV", '/'},
        {"kpDOT", '.'}, {"kpCMA", ','}, {"kpZRO", '0'},
    };
    if (name == nullptr) return 0;
    for (const auto& [keypad_name, c] : KEYPAD)
        if (std::strcmp(name, keypad_name) == 0) return key_for_char(static_cast<unsigned char>(c));
    for (const Named& named : BLOCK) {
        std::size_t length = std::strlen(named.name);
        if (std::strncmp(name, named.name, length) != 0) continue;
        const char* rest = name + length;
        if (*rest == '\0') return block_key(named.key, Modifier::none);
        if (rest[0] >= '2' && rest[0] <= '8' && rest[1] == '\0')
            return block_key(named.key, modifier_of(rest[0] - '0'));
    }
    return 0;
}

int key_for_curses_code(int code) {
    BlockKey block = block_key_for_curses_code(code);
    if (block != BlockKey::none) return block_key(block, Modifier::none);
    if (code >= KEY_F(1) && code <= KEY_F(63)) return curses_function_key(code - KEY_F0);
    switch (code) {
    case KEY_BACKSPACE: return dos_key::backspace;
    case KEY_ENTER: return dos_key::enter;
    case KEY_BTAB: return dos_key::shift_tab;
    case KEY_B2: return dos_key::keypad_centre;
    default: break;
    }
    return code > KEY_MAX ? key_for_capability_name(keyname(code)) : 0;
}

// Ctrl with a letter (and with @ [ \ ] ^ _) is its control byte, as on the
// PC keyboard, except where that byte is Enter, Tab or Backspace.
int key_for_character(int code_point) {
    switch (code_point) {
    case '\r':
    case '\n': return dos_key::enter;
    case 0x7F:
    case 0x08: return dos_key::backspace;
    case '\t': return dos_key::tab;
    case 0x00: return dos_key::ctrl_at;
    default: break;
    }
    if (code_point < 0x20) return key_for_char(static_cast<unsigned char>(code_point));
    if (code_point >= 0x80 && code_point < 0xA0) return 0;
    int byte = code_point < 0x7F ? code_point : unicode_to_cp865(static_cast<unsigned>(code_point));
    return byte == 0 ? 0 : key_for_char(static_cast<unsigned char>(byte));
}

// Alt with a key that gives a character: character 0 and the key's scan code
// (the digits and '-' '=' have scan codes of their own with Alt).
int alt_key(int c) {
    if (c >= '1' && c <= '9') return (0x78 + c - '1') << 8;
    switch (c) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    case '\r': return dos_key::alt_enter;
    case 0x7F:
    case 0x08: return dos_key::alt_backspace;
    case '\t': return dos_key::alt_tab;
    default: break;
    }
    if (c < 0x20 || c > 0x7E) return 0;
    int lower = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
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

// ESC [ n ~ (and rxvt's ESC [ n ^ for Ctrl, ESC [ n $ for Shift).
int key_for_tilde_code(int code, Modifier modifier) {
    static const BlockKey BLOCK[] = {BlockKey::none, BlockKey::home,      BlockKey::insert,
                                     BlockKey::del,  BlockKey::end,       BlockKey::page_up,
                                     BlockKey::page_down, BlockKey::home, BlockKey::end};
    if (code >= 1 && code <= 8) return block_key(BLOCK[code], modifier);
    static const int FUNCTION[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int i = 0; i < 12; ++i)
        if (FUNCTION[i] == code) return function_key(i + 1, modifier, false);
    return 0;
}

// The keypad in application mode: ESC O j to ESC O y.
int keypad_character(int final_byte) {
    static const char KEYPAD[] = "*+,-./0123456789";
    if (final_byte < 'j' || final_byte > 'y') return 0;
    return key_for_char(static_cast<unsigned char>(KEYPAD[final_byte - 'j']));
}

int key_for_final_byte(int introducer, int final_byte, const SequenceParameters& parameters) {
    Modifier modifier = modifier_of(parameters.modifier);
    switch (final_byte) {
    case 'A': return block_key(BlockKey::up, modifier);
    case 'B': return block_key(BlockKey::down, modifier);
    case 'C': return block_key(BlockKey::right, modifier);
    case 'D': return block_key(BlockKey::left, modifier);
    case 'H': return block_key(BlockKey::home, modifier);
    case 'F': return block_key(BlockKey::end, modifier);
    case 'E': return dos_key::keypad_centre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return function_key(final_byte - 'P' + 1, modifier, parameters.modifier == 2);
    case 'Z': return introducer == '[' ? dos_key::shift_tab : 0;
    case 'M': return introducer == 'O' ? dos_key::enter : 0;
    case '~': return introducer == '[' ? key_for_tilde_code(parameters.first, modifier) : 0;
    case '^': return introducer == '[' ? key_for_tilde_code(parameters.first, Modifier::ctrl) : 0;
    case '$': return introducer == '[' ? key_for_tilde_code(parameters.first, Modifier::none) : 0;
    case '@': return introducer == '[' ? key_for_tilde_code(parameters.first, Modifier::ctrl) : 0;
    default: break;
    }
    // rxvt: Shift with an arrow as ESC [ a..d, Ctrl with an arrow as ESC O a..d.
    if (final_byte >= 'a' && final_byte <= 'd') {
        static const BlockKey ARROWS[] = {BlockKey::up, BlockKey::down, BlockKey::right, BlockKey::left};
        return block_key(ARROWS[final_byte - 'a'], introducer == 'O' ? Modifier::ctrl : Modifier::none);
    }
    return introducer == 'O' ? keypad_character(final_byte) : 0;
}

// ESC '[' or ESC 'O', parameters, a final byte.  An unfinished sequence is
// dropped whole.
int decode_sequence(const std::vector<TerminalInput>& input, std::size_t& consumed) {
    int introducer = input[1].value;
    // '$' ends rxvt's Shift keys although it lies among the parameter bytes.
    auto is_final = [](const TerminalInput& unit) {
        return is_character(unit, 0x40, 0x7E) || is_character(unit, '$', '$');
    };
    std::size_t i = 2;
    while (i < input.size() && is_character(input[i], 0x20, 0x3F) && !is_final(input[i])) ++i;
    if (i == input.size() || !is_final(input[i])) {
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
    return key_for_final_byte(introducer, final_byte, parameters);
}

int decode_escape(const std::vector<TerminalInput>& input, std::size_t& consumed) {
    if (input.size() == 1 || input[1].is_key_code) return dos_key::esc;
    int next = input[1].value;
    if (next == ESC_CHAR) return dos_key::esc;
    if (next == '[' || (next == 'O' && input.size() > 2)) return decode_sequence(input, consumed);
    consumed = 2;
    return alt_key(next);
}

// ---- drawing ---------------------------------------------------------------------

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
        own_drawing_ = writer_.start(colours_.mode);
        writer_.set_width(COLS);
        mousemask(BUTTON1_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
        mouseinterval(0);
        build_glyphs(glyphs_);
        for (int byte = 0; byte < 256; ++byte)
            append_utf8(utf8_glyphs_[byte], static_cast<unsigned>(glyphs_[byte]));
        known_lines_ = LINES;
        known_columns_ = COLS;
        fits_ = terminal_fits();
        // The library takes the terminal (alternate screen, keypad, a clear
        // screen) at its first update; the cells are ours after it.
        if (!fits_)
            show_size_notice();
        else if (own_drawing_)
            refresh_through_library();
    }

    // What puts the attributes back to normal, for a fatal signal to send
    // before the library ends; "" when the library keeps them itself.
    std::string attribute_reset() const { return own_drawing_ ? writer_.normal_attributes() : ""; }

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
        hand_over();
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
        hand_over();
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
        if (own_drawing_) {
            write_own_changes();
            return;
        }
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

    void write_own_changes() {
        std::string bytes = writer_.draw(wanted_, shown_valid_ ? &shown_ : nullptr, utf8_glyphs_);
        std::fwrite(bytes.data(), 1, bytes.size(), output_);
        std::fflush(output_);
        shown_ = wanted_;
        shown_valid_ = true;
        if (wanted_.cursor_visible != cursor_visible_) {
            curs_set(wanted_.cursor_visible ? 1 : 0);
            cursor_visible_ = wanted_.cursor_visible;
        }
    }

    // Before the library writes: it takes the attributes to be the normal
    // ones, and what it writes leaves the cursor where the writer cannot
    // tell.
    void hand_over() {
        if (!own_drawing_) return;
        std::fputs(writer_.reset_attributes().c_str(), output_);
        std::fflush(output_);
    }

    // A whole update by the library, from a cleared screen.
    void refresh_through_library() {
        hand_over();
        clearok(curscr, TRUE);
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
        if (own_drawing_) refresh_through_library();
        else wrefresh(stdscr);
        shown_valid_ = false;
    }

    // After a resize or a child process the terminal's contents are not what
    // we last drew: everything is drawn again.
    void adapt_to_size() {
        known_lines_ = LINES;
        known_columns_ = COLS;
        writer_.set_width(COLS);
        fits_ = terminal_fits();
        if (!fits_) {
            show_size_notice();
            return;
        }
        werase(stdscr);
        clearok(curscr, TRUE);
        if (own_drawing_) refresh_through_library();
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
    // Where the terminal's description allows, the cells are written by our
    // own writer rather than through the library's update.
    TerminalWriter writer_;
    bool own_drawing_ = false;
    wchar_t glyphs_[256] = {};
    std::string utf8_glyphs_[256];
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
// Filled before the handlers are installed: a signal handler may only write.
char signal_attribute_reset[32] = {};

void restore_at_exit() {
    if (program_terminal != nullptr) program_terminal->shutdown();
}

void restore_on_signal(int signal_number) {
    std::size_t length = std::strlen(signal_attribute_reset);
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, signal_attribute_reset, length);
    }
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
    if (program_terminal == nullptr) return nullptr;
    std::snprintf(signal_attribute_reset, sizeof signal_attribute_reset, "%s",
                  program_terminal->attribute_reset().c_str());
    install_restore_handlers();
    return program_terminal;
}
