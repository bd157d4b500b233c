// What the terminal backend writes for the cells that changed.  The library
// would set the two colours of a cell with two sequences and put the
// terminal back to its default attributes after every update; here each
// change of attribute is one combined SGR sequence with each colour in the
// shortest form the terminal's description gives, the attribute stays set
// from one present to the next, the changed cells that need no change of
// attribute can go first, and the cursor moves by the shortest sequence the
// terminal has.  Used only where the terminal's description gives its
// attributes as ANSI SGR sequences.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

// How the terminal shows DOS colours.
enum class ColourMode { sixteen, eight, none };

class TerminalWriter {
public:
    // Reads the sequences of the library's current terminal; false when
    // they are not the ANSI ones this writer combines, or when writing the
    // last cell of the screen could scroll it.
    bool start(ColourMode mode);
    // The terminal's width in columns: writing into its last column leaves
    // the cursor where the terminal pleases.
    void set_width(int terminal_columns) { terminal_columns_ = terminal_columns; }
    // Cursor and attribute unknown: someone else wrote to the terminal.
    void forget();
    // The bytes that turn the screen shown into the screen wanted (every
    // cell when shown is null), the cursor placed when it is visible: the
    // shorter of the changes in screen order and in the other order.
    // glyphs are the UTF-8 forms of the 256 code-page bytes.
    std::string draw(const ScreenBuffer& wanted, const ScreenBuffer* shown,
                     const std::string (&glyphs)[256]);
    // The sequence that puts the attributes back to the terminal's normal
    // ones, or "" when they are known to be normal; the library assumes
    // them when it writes.
    std::string reset_attributes();
    // That sequence whatever the state.
    const std::string& normal_attributes() const { return normal_; }

private:
    struct Rendition {
        int foreground = -1;  // terminal colour, -1 for the default
        int background = -1;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        bool operator==(const Rendition&) const = default;
    };
    struct State {
        int row = -1;  // -1: not known
        int column = -1;
        bool rendition_known = false;
        Rendition rendition;
    };

    // Changed cells [from, to) of a row.
    struct Span {
        int row, from, to;
    };
    // Screen order, or first the spans that start in the attribute already
    // set: a change that leaves the attribute as another one found it
    // (the editor's cursor moving between cells) saves its sequences.
    enum class SpanOrder { screen, attribute_set_first };

    Rendition rendition_for(unsigned char attr) const;
    std::string sgr_to(const Rendition& wanted, const State& state) const;
    std::string cursor_move(int row, int column, const State& state) const;
    static std::vector<Span> changed_spans(const ScreenBuffer& wanted, const ScreenBuffer* shown);
    // The spans in that order, then the cursor placed when it is visible.
    std::string write_spans(State& state, const ScreenBuffer& wanted, std::vector<Span> spans,
                            SpanOrder order, const std::string (&glyphs)[256]) const;
    // Moves to the span (or writes the few cells before it) and writes it.
    void write_span(std::string& out, State& state, const ScreenBuffer& wanted, const Span& span,
                    const std::string (&glyphs)[256]) const;
    // Writes the cells [from, to) of a row at the cursor.
    void write_cells(std::string& out, State& state, const ScreenCell* cells, int row, int from,
                     int to, const std::string (&glyphs)[256]) const;

    ColourMode mode_ = ColourMode::none;
    int terminal_columns_ = 0;
    State state_;
    std::string foreground_[16];
    std::string background_[8];
    std::string cursor_address_, column_address_, row_address_;
    std::string right_, left_, down_, up_;
    std::string normal_;
};
