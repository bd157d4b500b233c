// The terminal backend's own writing of changed cells (see the header).
#include "platform/terminal_writer.h"

#include <algorithm>
#include <vector>

#include "platform/kit.h"
#include "platform/terminal.h"

// The library's beep and key names would clash with the kit's.
#define beep curses_library_beep
#include <curses.h>
#include <term.h>
#undef beep
// A capability's name, and a field of the kit's screen.
#undef cursor_visible

namespace {

// Delays ("$<5>") are for terminals of long ago; nothing here waits.
std::string without_padding(const char* sequence) {
    std::string out;
    for (const char* p = sequence; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            while (*p != '\0' && *p != '>') ++p;
            // An unfinished "$<" leaves p on the terminator; the loop's own ++p would then step
            // past the end of the string.
            if (*p == '\0') break;
            continue;
        }
        out += *p;
    }
    return out;
}

bool present_capability(const char* sequence) {
    // tigetstr answers -1 cast to a pointer for a name that is not a string capability, and null
    // for one the terminal lacks.
    return sequence != nullptr && sequence != reinterpret_cast<char*>(-1);
}

// Both kinds of absence come back as "", so callers need to test for empty alone.
std::string capability(const char* name) {
    const char* sequence = tigetstr(name);
    return present_capability(sequence) ? without_padding(sequence) : std::string();
}

// The capability with its parameters filled in; "" when there is none.
std::string filled(const std::string& sequence, int first, int second = 0) {
    if (sequence.empty()) return {};
    // tiparm returns the library's own buffer, which its next call reuses, so the result is copied
    // at once. A sequence with one parameter ignores second.
    const char* result = tiparm(sequence.c_str(), first, second);
    return result == nullptr ? std::string() : std::string(result);
}

// The parameters of an SGR sequence ESC [ params m: digits and ';' only.
bool sgr_parameters(const std::string& sequence, std::string& parameters) {
    if (sequence.size() < 3 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm')
        return false;
    parameters = sequence.substr(2, sequence.size() - 3);
    // ESC [ m is refused: inside a combined sequence an empty parameter counts as 0 and would
    // reset what was set before it.
    if (parameters.empty()) return false;
    for (char c : parameters)
        if (!(c == ';' || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The match must be exact because sgr_to writes "1", "5" and "7" as literals instead of keeping
// the terminal's own strings.
bool is_sgr(const char* name, const char* parameters) {
    std::string found;
    return sgr_parameters(capability(name), found) && found == parameters;
}

constexpr int BASIC_COLOURS = 8;

// The SGR parameters that set a terminal colour: the ANSI capability's
// (setaf, setab), or the older one's (setf, setb) where that is shorter.
// The older one numbers the eight basic colours as the PC does (1 blue,
// 4 red); above them entries disagree on its numbering, so it is not used
// there.  rxvt-unicode-256color, for one, sets every colour by 38;5;n but
// the basic ones by 3n in its older capability.
bool colour_parameters(const std::string& ansi, const std::string& older, int colour,
                       std::string& parameters) {
    if (!sgr_parameters(filled(ansi, colour), parameters)) return false;
    std::string shorter;
    // dos_to_ansi_colour is its own inverse, so it also turns a terminal colour into the older
    // numbering: red, 1, is asked for as 4. If the ANSI form gives "38;5;1" and the older one
    // "31", the two-byte form is kept; on a tie the ANSI one stays.
    if (colour < BASIC_COLOURS && sgr_parameters(filled(older, dos_to_ansi_colour(colour)), shorter) &&
        shorter.size() < parameters.size())
        parameters = shorter;
    return true;
}

}  // namespace

// Must return true before draw is used. A false return can come halfway, with some of the
// sequences already replaced.
bool TerminalWriter::start(ColourMode mode) {
    mode_ = mode;
    normal_ = capability("sgr0");
    // Searched for, not compared, since sgr0 may carry more, such as a character set switch. What
    // matters is that parameter 0 resets the attributes, which sgr_to relies on.
    if (normal_.find("\x1b[m") == std::string::npos && normal_.find("\x1b[0m") == std::string::npos)
        return false;
    if (!is_sgr("bold", "1") || !is_sgr("blink", "5")) return false;
    if (mode == ColourMode::none && !is_sgr("rev", "7")) return false;
    // Writing the last cell would wrap the cursor, and at the bottom
    // scroll the screen.
    if (tigetflag("am") > 0 && tigetflag("xenl") <= 0) return false;
    // With no colours both tables stay unfilled; rendition_for then leaves the colours at -1, so
    // they are never indexed.
    int foregrounds = mode == ColourMode::sixteen ? 16 : mode == ColourMode::eight ? 8 : 0;
    std::string setaf = capability("setaf"), setf = capability("setf");
    std::string setab = capability("setab"), setb = capability("setb");
    for (int colour = 0; colour < foregrounds; ++colour) {
        if (!colour_parameters(setaf, setf, colour, foreground_[colour])) return false;
        // background_ has eight entries, as the attribute byte has three background bits; the test
        // keeps colours 8 to 15 out of it.
        if (colour < BASIC_COLOURS && !colour_parameters(setab, setb, colour, background_[colour]))
            return false;
    }
    // The absolute move is the one movement that must exist, being usable from an unknown
    // position. The others may be "", and cursor_move passes over them.
    cursor_address_ = capability("cup");
    column_address_ = capability("hpa");
    row_address_ = capability("vpa");
    right_ = capability("cuf");
    left_ = capability("cub");
    down_ = capability("cud");
    up_ = capability("cuu");
    forget();
    return !cursor_address_.empty();
}

// With the position at -1 and the rendition unknown, the next draw starts with an absolute move
// and a full reset of attributes.
void TerminalWriter::forget() { state_ = State{}; }

// The low four bits are the foreground, the next three the background, the top one blink. For 0x9E
// (14 on 1, blinking) sixteen colours give 11 on 4; eight colours give 3 on 4 with bold for the
// brightness bit; without colour it is bold and reversed.
TerminalWriter::Rendition TerminalWriter::rendition_for(unsigned char attr) const {
    int foreground = attr & 0x0F;
    int background = attr >> 4 & 0x07;
    Rendition rendition;
    rendition.blink = (attr & 0x80) != 0;
    switch (mode_) {
    case ColourMode::sixteen:
        rendition.foreground = dos_to_ansi_colour(foreground);
        rendition.background = dos_to_ansi_colour(background);
        break;
    case ColourMode::eight:
        rendition.foreground = dos_to_ansi_colour(foreground & 7);
        rendition.background = dos_to_ansi_colour(background);
        rendition.bold = (foreground & 8) != 0;
        break;
    case ColourMode::none:
        // Every background but black shows as reverse. Attributes that differ in colour alone,
        // such as 0x07 and 0x02, become equal here and need no sequence between them.
        rendition.reverse = background != 0;
        rendition.bold = (foreground & 8) != 0;
        break;
    }
    return rendition;
}

std::string TerminalWriter::sgr_to(const Rendition& wanted, const State& state) const {
    if (state.rendition_known && state.rendition == wanted) return {};
    Rendition current = state.rendition;
    std::string parameters;
    auto add = [&parameters](const std::string& parameter) {
        if (!parameters.empty()) parameters += ';';
        parameters += parameter;
    };
    // An attribute is turned off by starting again from the normal ones.
    bool restart = !state.rendition_known || (current.bold && !wanted.bold) ||
                   (current.blink && !wanted.blink) || (current.reverse && !wanted.reverse);
    if (restart) {
        add("0");
        // Parameter 0 drops the colours too, so they must compare as unset below and be written
        // again. Turning off bold alone, with colours set by 33 and 44, gives ESC [0;33;44m.
        current = Rendition{};
    }
    if (wanted.bold && !current.bold) add("1");
    if (wanted.blink && !current.blink) add("5");
    if (wanted.reverse && !current.reverse) add("7");
    if (wanted.foreground != current.foreground)
        add(wanted.foreground < 0 ? "39" : foreground_[wanted.foreground]);
    if (wanted.background != current.background)
        add(wanted.background < 0 ? "49" : background_[wanted.background]);
    // parameters cannot be empty here: a rendition that differs without a restart has something to
    // turn on or a colour to change. An empty list would reset everything.
    return "\x1b[" + parameters + "m";
}

std::string TerminalWriter::cursor_move(int row, int column, const State& state) const {
    if (state.row == row && state.column == column) return {};
    // The absolute move works from any state and is the one to beat. With ANSI sequences, going
    // from column 10 to 12 in row 4 costs seven bytes this way (ESC [5;13H) and four as ESC [2C.
    std::string best = filled(cursor_address_, row, column);
    auto consider = [&best](const std::string& candidate) {
        if (!candidate.empty() && candidate.size() < best.size()) best = candidate;
    };
    // After a write into the last column the row is known but the column is -1; the tests below
    // then allow column addressing and the carriage return but no relative step.
    if (state.row == row) {
        consider(filled(column_address_, column));
        if (column == 0) consider("\r");
        if (state.column >= 0 && column > state.column) consider(filled(right_, column - state.column));
        if (state.column > column) consider(filled(left_, state.column - column));
    }
    if (state.column == column && state.row >= 0) {
        consider(filled(row_address_, row));
        if (row > state.row) consider(filled(down_, row - state.row));
        if (row < state.row) consider(filled(up_, state.row - row));
    }
    return best;
}

void TerminalWriter::write_cells(std::string& out, State& state, const ScreenCell* cells, int row,
                                 int from, int to, const std::string (&glyphs)[256]) const {
    // The cursor must already be at (row, from). State is brought up to date after each cell,
    // counting one column per glyph. Until set_width is called the width is 0, so the column
    // becomes unknown after every cell.
    for (int column = from; column < to; ++column) {
        Rendition wanted = rendition_for(cells[column].attr);
        out += sgr_to(wanted, state);
        state.rendition = wanted;
        state.rendition_known = true;
        out += glyphs[cells[column].ch];
        state.row = row;
        // In the terminal's last column the cursor waits to wrap.
        state.column = column + 1 < terminal_columns_ ? column + 1 : -1;
    }
}

std::vector<TerminalWriter::Span> TerminalWriter::changed_spans(const ScreenBuffer& wanted,
                                                                const ScreenBuffer* shown) {
    std::vector<Span> spans;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int column = 0; column < SCREEN_COLS; ++column) {
            if (shown != nullptr) {
                const ScreenCell& before = shown->cells[row][column];
                const ScreenCell& after = wanted.cells[row][column];
                if (before.ch == after.ch && before.attr == after.attr) continue;
            }
            // The row is compared as well: a span ending at column 5 of one row must not absorb a
            // change at column 5 of the next.
            if (!spans.empty() && spans.back().row == row && spans.back().to == column)
                ++spans.back().to;
            else
                spans.push_back({row, column, column + 1});
        }
    }
    return spans;
}

void TerminalWriter::write_span(std::string& out, State& state, const ScreenBuffer& wanted,
                                const Span& span, const std::string (&glyphs)[256]) const {
    constexpr int GAP_WORTH_WRITING = 8;
    const ScreenCell* cells = wanted.cells[span.row];
    Rendition first = rendition_for(cells[span.from].attr);
    // Empty when the cursor is already there, as then nothing needs to be written before the span.
    std::string jump = cursor_move(span.row, span.from, state);
    // Over a few unchanged cells, writing them again can cost less than
    // moving.
    if (state.row == span.row && state.column >= 0 && state.column < span.from &&
        span.from - state.column <= GAP_WORTH_WRITING) {
        std::string gap;
        // The gap is tried on a copy, so that a rejected attempt leaves state matching what is
        // really in out.
        State after_gap = state;
        write_cells(gap, after_gap, cells, span.row, state.column, span.from, glyphs);
        // Both sides include the change to the span's first attribute, since the gap's cells may
        // alter what that costs. Two plain characters beat a four-byte move, but not if they need
        // colours of their own.
        if (gap.size() + sgr_to(first, after_gap).size() <= jump.size() + sgr_to(first, state).size()) {
            out += gap;
            state = after_gap;
            jump.clear();
        }
    }
    if (!jump.empty()) {
        out += jump;
        state.row = span.row;
        state.column = span.from;
    }
    write_cells(out, state, cells, span.row, span.from, span.to, glyphs);
}

std::string TerminalWriter::write_spans(State& state, const ScreenBuffer& wanted,
                                        std::vector<Span> spans, SpanOrder order,
                                        const std::string (&glyphs)[256]) const {
    std::string out;
    while (!spans.empty()) {
        auto next = spans.begin();
        // Searched again for each span, because the span just written may have ended in another
        // attribute. With no match, or an unknown rendition, the first remaining span in screen
        // order is taken.
        if (order == SpanOrder::attribute_set_first && state.rendition_known) {
            auto same = std::find_if(spans.begin(), spans.end(), [&](const Span& span) {
                return rendition_for(wanted.cells[span.row][span.from].attr) == state.rendition;
            });
            if (same != spans.end()) next = same;
        }
        write_span(out, state, wanted, *next, glyphs);
        spans.erase(next);
    }
    // Placed last, since writing the spans moves the cursor. A hidden cursor stays where the
    // writing ended, and state records that place.
    if (wanted.cursor_visible) {
        int row = std::clamp(wanted.cursor_row, 0, SCREEN_ROWS - 1);
        int column = std::clamp(wanted.cursor_column, 0, SCREEN_COLS - 1);
        out += cursor_move(row, column, state);
        state.row = row;
        state.column = column;
    }
    return out;
}

std::string TerminalWriter::draw(const ScreenBuffer& wanted, const ScreenBuffer* shown,
                                 const std::string (&glyphs)[256]) {
    // Beyond a row's worth of changed cells the few sequences another order
    // saves are not worth writing everything twice.
    constexpr int CELLS_WORTH_REORDERING = SCREEN_COLS;
    const std::vector<Span> spans = changed_spans(wanted, shown);
    State after = state_;
    std::string out = write_spans(after, wanted, spans, SpanOrder::screen, glyphs);
    int changed = 0;
    for (const Span& span : spans) changed += span.to - span.from;
    if (spans.size() > 1 && changed <= CELLS_WORTH_REORDERING) {
        // The second attempt must start from the same state as the first, so state_ is left
        // untouched until one of them is chosen.
        State after_other = state_;
        std::string other = write_spans(after_other, wanted, spans, SpanOrder::attribute_set_first, glyphs);
        if (other.size() < out.size()) {
            out.swap(other);
            // The state has to go with the string chosen: the two orders can end at different
            // positions and in different attributes.
            after = after_other;
        }
    }
    // From here on the returned bytes count as written. If they do not all reach the terminal in
    // order, forget() must be called before the next draw.
    state_ = after;
    return out;
}

std::string TerminalWriter::reset_attributes() {
    // Read before forget() clears it. In the colour modes each cell sets both colours, so after a
    // written cell this is false; without colour a plain cell leaves it true.
    bool normal = state_.rendition_known && state_.rendition == Rendition{};
    forget();
    return normal ? std::string() : normal_;
}
