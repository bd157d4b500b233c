// The terminal backend on a pseudo-terminal, read back through a terminal
// emulator: glyphs, colours, cursor, what it costs to write, keys, mouse and
// the hand-over to child processes.
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/text.h"
#include "tests/terminal/vterm_screen.h"

// For the terminal's own capabilities, read by the reference drawing.
#include <curses.h>

namespace {

constexpr int ESC_KEY = 0x011B;

class TerminalBackendTest : public ::testing::Test {
protected:
    void open_terminal(int rows, int columns, const char* term_type = "xterm-256color") {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        output_ = fdopen(dup(slave_), "w");
        input_ = fdopen(dup(slave_), "r");
        reader_ = std::make_unique<MasterReader>(master_);
        screen_ = std::make_unique<VtermScreen>(rows, columns);
        backend_ = open_terminal_backend(output_, input_, term_type);
        ASSERT_NE(backend_, nullptr);
    }
    void SetUp() override {
        // A key that never comes would hang the run: fail it instead.
        alarm(60);
    }
    void TearDown() override {
        close_terminal();
        alarm(0);
    }
    void close_terminal() {
        backend_.reset();
        reader_.reset();
        if (output_) std::fclose(output_);
        if (input_) std::fclose(input_);
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
        output_ = input_ = nullptr;
        slave_ = master_ = -1;
    }

    void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Presents and returns what the backend wrote for it.
    std::string present(const ScreenBuffer& buffer) {
        screen_->feed(reader_->take_when_quiet());
        backend_->present(buffer);
        std::string bytes = reader_->take_when_quiet();
        screen_->feed(bytes);
        return bytes;
    }
    bool shows(const std::function<bool()>& condition) { return wait_until(*reader_, *screen_, condition); }

    int master_ = -1;
    int slave_ = -1;
    FILE* output_ = nullptr;
    FILE* input_ = nullptr;
    std::unique_ptr<MasterReader> reader_;
    std::unique_ptr<VtermScreen> screen_;
    std::unique_ptr<Backend> backend_;
};

ScreenBuffer blank_screen(unsigned char attr = 0x07) {
    ScreenBuffer buffer;
    for (auto& row : buffer.cells)
        for (auto& cell : row) cell = {' ', attr};
    buffer.cursor_visible = false;
    return buffer;
}

void put_text(ScreenBuffer& buffer, int row, int column, const std::string& text, unsigned char attr) {
    for (unsigned char c : text) buffer.cells[row][column++] = {c, attr};
}

TEST_F(TerminalBackendTest, EveryCodePageByteIsDrawnAsItsGlyph) {
    open_terminal(30, 100);
    ScreenBuffer buffer = blank_screen();
    for (int byte = 0; byte < 256; ++byte) buffer.cells[byte / 64][byte % 64].ch = static_cast<unsigned char>(byte);
    present(buffer);
    for (int byte = 0; byte < 256; ++byte) {
        unsigned expected = byte == 0 ? U' ' : cp865_to_unicode(static_cast<unsigned char>(byte));
        EXPECT_EQ(screen_->code_point(byte / 64, byte % 64), expected) << "byte " << byte;
    }
    // Nothing spilled past the glyphs: the row goes on blank.
    EXPECT_EQ(screen_->code_point(3, 64), U' ');
    EXPECT_EQ(screen_->code_point(4, 0), U' ');
}

TEST_F(TerminalBackendTest, DosAttributesBecomeTerminalColours) {
    open_terminal(30, 100);
    ScreenBuffer buffer = blank_screen();
    for (int background = 0; background < 8; ++background)
        for (int foreground = 0; foreground < 16; ++foreground)
            buffer.cells[background][foreground] = {'X', static_cast<unsigned char>(background * 16 + foreground)};
    buffer.cells[10][0] = {'>', 0x9E};
    present(buffer);
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            EXPECT_EQ(screen_->foreground(background, foreground), dos_to_ansi_colour(foreground))
                << "attribute " << background * 16 + foreground;
            EXPECT_EQ(screen_->background(background, foreground), dos_to_ansi_colour(background))
                << "attribute " << background * 16 + foreground;
            EXPECT_FALSE(screen_->cell(background, foreground).attrs.blink);
        }
    }
    // The menu's colours by name: yellow on blue, yellow on magenta;
    // 0x9E blinks yellow on blue.
    EXPECT_EQ(screen_->foreground(1, 14), 11);
    EXPECT_EQ(screen_->background(1, 14), 4);
    EXPECT_EQ(screen_->background(5, 14), 5);
    EXPECT_EQ(screen_->foreground(10, 0), 11);
    EXPECT_EQ(screen_->background(10, 0), 4);
    EXPECT_TRUE(screen_->cell(10, 0).attrs.blink);
}

// A terminal of 8 colours shows bright foregrounds bold.
TEST_F(TerminalBackendTest, EightColourTerminalShowsBrightAsBold) {
    open_terminal(30, 100, "xterm");
    ScreenBuffer buffer = blank_screen();
    buffer.cells[0][0] = {'Y', 0x1E};
    buffer.cells[0][1] = {'w', 0x17};
    buffer.cells[0][2] = {'r', 0x74};
    present(buffer);
    EXPECT_EQ(screen_->foreground(0, 0), 3);
    EXPECT_EQ(screen_->background(0, 0), 4);
    EXPECT_TRUE(screen_->cell(0, 0).attrs.bold);
    EXPECT_EQ(screen_->foreground(0, 1), 7);
    EXPECT_EQ(screen_->background(0, 1), 4);
    EXPECT_FALSE(screen_->cell(0, 1).attrs.bold);
    EXPECT_EQ(screen_->foreground(0, 2), 1);
    EXPECT_EQ(screen_->background(0, 2), 7);
}

TEST_F(TerminalBackendTest, OnlyChangedCellsAreWritten) {
    open_terminal(30, 100);
    ScreenBuffer buffer = blank_screen(0x1E);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            buffer.cells[row][column] = {static_cast<unsigned char>('A' + (row + column) % 26),
                                         static_cast<unsigned char>((row * 7 + column) % 128)};
    std::string full = present(buffer);
    EXPECT_GT(full.size(), 2000u);

    buffer.cells[12][40] = {0xFD, 0x5E};
    std::string one_cell = present(buffer);
    EXPECT_LT(one_cell.size(), 64u);
    EXPECT_EQ(screen_->code_point(12, 40), U'\u00B2');
    EXPECT_EQ(screen_->background(12, 40), 5);
    EXPECT_EQ(screen_->code_point(12, 41), static_cast<std::uint32_t>('A' + (12 + 41) % 26));

    EXPECT_LT(present(buffer).size(), 16u);
}

// The attribute stays set from one present to the next, so a later change
// that turns blink or bold off must say so, and one in the attribute
// already set needs no sequence.
TEST_F(TerminalBackendTest, AttributesHoldAcrossPresents) {
    for (const char* term_type : {"xterm-256color", "xterm"}) {
        close_terminal();
        open_terminal(30, 100, term_type);
        ScreenBuffer buffer = blank_screen();
        buffer.cells[0][0] = {'>', 0x9E};
        present(buffer);
        buffer.cells[0][1] = {'a', 0x1E};
        present(buffer);
        buffer.cells[0][2] = {'b', 0x1E};
        EXPECT_EQ(present(buffer), "b") << term_type;
        buffer.cells[0][3] = {'c', 0x17};
        present(buffer);
        EXPECT_TRUE(screen_->cell(0, 0).attrs.blink) << term_type;
        for (int column = 1; column <= 3; ++column) {
            EXPECT_FALSE(screen_->cell(0, column).attrs.blink) << term_type << column;
            EXPECT_EQ(screen_->background(0, column), 4) << term_type << column;
        }
        EXPECT_EQ(screen_->foreground(0, 2), std::string(term_type) == "xterm" ? 3 : 11);
        EXPECT_FALSE(screen_->cell(0, 3).attrs.bold) << term_type;
        EXPECT_EQ(screen_->foreground(0, 3), 7) << term_type;
    }
}

// The current terminal's capability with its parameters, without the delays
// ("$<5>") of old terminals.
std::string capability(const char* name, int first = 0, int second = 0) {
    const char* sequence = tigetstr(name);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = tiparm(sequence, first, second); *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            while (p[1] != '\0' && *p != '>') ++p;
            continue;
        }
        out += *p;
    }
    return out;
}

// Every cell drawn alone with the terminal's own capabilities: its position,
// the normal attributes, then bold, blink, reverse and the two colours each
// by its own sequence, as the DOS attribute asks on a terminal of that many
// colours (16, 8 or none).
std::string reference_drawing(const ScreenBuffer& buffer, int colours) {
    std::string out;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const ScreenCell& cell = buffer.cells[row][column];
            int foreground = cell.attr & 0x0F;
            int background = cell.attr >> 4 & 0x07;
            out += capability("cup", row, column) + capability("sgr0");
            if (colours < 16 && (foreground & 8)) out += capability("bold");
            if (cell.attr & 0x80) out += capability("blink");
            if (colours == 0 && background != 0) out += capability("rev");
            if (colours > 0) {
                out += capability("setaf", dos_to_ansi_colour(colours == 16 ? foreground : foreground & 7));
                out += capability("setab", dos_to_ansi_colour(background));
            }
            append_utf8(out, cp865_to_unicode(cell.ch));
        }
    }
    return out;
}

// A cell's character, colours, bold, blink and reverse, as text.
std::string cell_look(const VtermScreen& screen, int row, int column) {
    VTermScreenCell cell = screen.cell(row, column);
    return std::to_string(screen.code_point(row, column)) + " " +
           std::to_string(screen.foreground(row, column)) + "/" +
           std::to_string(screen.background(row, column)) + " bold " + std::to_string(cell.attrs.bold) +
           " blink " + std::to_string(cell.attrs.blink) + " reverse " + std::to_string(cell.attrs.reverse);
}

// The first of the 80x25 cells that looks different on the two screens, ""
// when none does.
std::string first_difference(const VtermScreen& shown, const VtermScreen& reference) {
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            if (cell_look(shown, row, column) != cell_look(reference, row, column))
                return "cell " + std::to_string(row) + "," + std::to_string(column) + ": " +
                       cell_look(shown, row, column) + " instead of " + cell_look(reference, row, column);
    return {};
}

// Whatever order and whatever forms of sequence the backend chooses, the
// terminal shows after every present what drawing each cell alone with the
// terminal's own capabilities shows: on every terminal type measured, over
// all 256 attributes, a highlight moving among cells as in the editor, and
// small changes at random places.
TEST_F(TerminalBackendTest, ScreenShownIsTheOneTheTerminalsOwnCapabilitiesDraw) {
    const std::pair<const char*, int> terminals[] = {
        {"xterm-256color", 16}, {"xterm", 8},  {"linux", 8},
        {"screen-256color", 16}, {"tmux-256color", 16}, {"rxvt-unicode-256color", 16},
        {"vt100", 0},
    };
    for (const auto& [term_type, colours] : terminals) {
        SCOPED_TRACE(term_type);
        close_terminal();
        open_terminal(30, 100, term_type);
        // "" when the backend's drawing comes to show what the reference does.
        auto shows_as_reference = [&, colours = colours](const ScreenBuffer& buffer) {
            backend_->present(buffer);
            VtermScreen reference(30, 100);
            reference.feed(reference_drawing(buffer, colours));
            wait_until(*reader_, *screen_, [&] { return first_difference(*screen_, reference).empty(); },
                       std::chrono::milliseconds(2000));
            return first_difference(*screen_, reference);
        };

        ScreenBuffer buffer = blank_screen(0x1E);
        for (int i = 0; i < 25 * 80; ++i)
            buffer.cells[i / 80][i % 80] = {static_cast<unsigned char>(i % 3 ? 'A' + i % 26 : 0xFA),
                                            static_cast<unsigned char>(i * 7 % 256)};
        EXPECT_EQ(shows_as_reference(buffer), "");

        buffer = blank_screen(0x1E);
        put_text(buffer, 9, 3, "10.25", 0x1E);
        for (int step = 0; step < 12; ++step) {
            int row = 13 + step % 3;
            put_text(buffer, row, 8, std::to_string(step) + "    ", 0x70);
            put_text(buffer, 9, 3, std::to_string(step * 10) + "  ", 0x1E);
            EXPECT_EQ(shows_as_reference(buffer), "") << "move " << step;
            put_text(buffer, row, 8, std::to_string(step) + "    ", step % 2 ? 0x1E : 0x9F);
        }

        unsigned seed = 12345;
        auto next = [&seed](unsigned range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        for (int step = 0; step < 40; ++step) {
            for (unsigned change = 0, changes = 1 + next(12); change < changes; ++change)
                buffer.cells[next(25)][next(80)] = {static_cast<unsigned char>('a' + next(26)),
                                                    static_cast<unsigned char>(next(256))};
            EXPECT_EQ(shows_as_reference(buffer), "") << "change " << step;
        }
    }
}

// Without colours a background shows reversed and a bright foreground bold.
TEST_F(TerminalBackendTest, TerminalWithoutColoursShowsReverseAndBold) {
    open_terminal(30, 100, "vt100");
    ScreenBuffer buffer = blank_screen();
    buffer.cells[0][0] = {'Y', 0x1E};
    buffer.cells[0][1] = {'w', 0x07};
    buffer.cells[0][2] = {'r', 0x70};
    present(buffer);
    EXPECT_TRUE(screen_->cell(0, 0).attrs.reverse);
    EXPECT_TRUE(screen_->cell(0, 0).attrs.bold);
    EXPECT_FALSE(screen_->cell(0, 1).attrs.reverse);
    EXPECT_FALSE(screen_->cell(0, 1).attrs.bold);
    EXPECT_TRUE(screen_->cell(0, 2).attrs.reverse);
    EXPECT_FALSE(screen_->cell(0, 2).attrs.bold);
}

TEST_F(TerminalBackendTest, CursorFollowsTheBuffer) {
    open_terminal(30, 100);
    ScreenBuffer buffer = blank_screen();
    buffer.cursor_visible = true;
    buffer.cursor_row = 24;
    buffer.cursor_column = 1;
    present(buffer);
    EXPECT_TRUE(screen_->cursor_visible());
    EXPECT_EQ(screen_->cursor().row, 24);
    EXPECT_EQ(screen_->cursor().col, 1);

    buffer.cursor_visible = false;
    present(buffer);
    EXPECT_FALSE(screen_->cursor_visible());
}

// Growing the terminal again is checked with the real program, whose
// terminal sends it the resize signal.
TEST_F(TerminalBackendTest, SmallTerminalShowsANoticeInstead) {
    open_terminal(20, 60);
    ScreenBuffer buffer = blank_screen();
    put_text(buffer, 0, 0, "Keys: <Enter>", 0x07);
    present(buffer);
    EXPECT_NE(screen_->row_text(0).find("80 x 25"), std::string::npos) << screen_->row_text(0);
    EXPECT_EQ(screen_->row_text(0).find("Keys:"), std::string::npos);
}

TEST_F(TerminalBackendTest, KeysArriveAsDosKeyWords) {
    open_terminal(30, 100);
    present(blank_screen());
    const std::vector<std::pair<std::string, int>> cases = {
        {"\x1bOA", 0x4800},  {"\x1b[A", 0x4800}, {"\x1b[B", 0x5000}, {"\x1bOP", 0x3B00},
        {"\x1b[3~", 0x5300}, {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100}, {"\x1bOH", 0x4700},
        {"\x1bOF", 0x4F00},  {"\x7f", 0x0E08},    {"\r", 0x1C0D},     {"\x1bp", 0x1900},
        {"\x1b", ESC_KEY},   {"q", 0x1071},
        // Extended keys the library knows by the terminal's description
        // (F5, Insert, Shift-F1, Ctrl-Up and Ctrl-Right as xterm sends them,
        // Alt-Down), Alt with a digit, and Ctrl with a letter.
        {"\x1b[15~", 0x3F00}, {"\x1b[2~", 0x5200}, {"\x1b[1;2P", 0x5400},
        {"\x1b[1;5A", 0x8D00}, {"\x1b[1;5C", 0x7400}, {"\x1b[1;3B", 0xA000},
        {"\x1b" "1", 0x7800},  {"\x01", 0x1E01},
    };
    for (const auto& [sent, key] : cases) {
        type(sent);
        EXPECT_EQ(backend_->next_key(), key) << "after " << sent.size() << " bytes " << sent.substr(1);
    }
    type("\xc3\xb8");  // ø
    EXPECT_EQ(backend_->next_key() & 0xFF, 0x9B);
    // Ctrl-C is a key like any other (no signal): its control byte.
    type("\x03z");
    EXPECT_EQ(backend_->next_key(), 0x2E03);
    EXPECT_EQ(backend_->next_key(), 0x2C7A);
}

TEST_F(TerminalBackendTest, MouseButtonsArriveWithTheirCell) {
    open_terminal(30, 100);
    present(blank_screen());
    type("\x1b[<0;11;4M\x1b[<0;11;4m");
    EXPECT_EQ(backend_->next_key(), mouse_event(MOUSE_LEFT, 3, 10));
    type("\x1b[<2;1;1M\x1b[<2;1;1m");
    EXPECT_EQ(backend_->next_key(), mouse_event(MOUSE_RIGHT, 0, 0));
    // A click beside the 80x25 screen means nothing.
    type("\x1b[<0;90;4M\x1b[<0;90;4mq");
    EXPECT_EQ(backend_->next_key(), 0x1071);
}

TEST_F(TerminalBackendTest, TypeAheadIsFlushed) {
    open_terminal(30, 100);
    present(blank_screen());
    type("abc");
    reader_->take_when_quiet();
    backend_->flush_type_ahead();
    type("z");
    EXPECT_EQ(backend_->next_key(), 0x2C7A);
}

TEST_F(TerminalBackendTest, BeepRingsTheBell) {
    open_terminal(30, 100);
    present(blank_screen());
    backend_->beep();
    EXPECT_TRUE(shows([&] { return screen_->bells() == 1; }));
}

TEST_F(TerminalBackendTest, ChildProcessGetsTheNormalTerminalAndTheScreenComesBack) {
    open_terminal(30, 100);
    ScreenBuffer buffer = blank_screen();
    put_text(buffer, 0, 0, "Keys:", 0x07);
    put_text(buffer, 2, 1, " File ", 0x1E);
    present(buffer);
    EXPECT_TRUE(screen_->alternate_screen());

    backend_->suspend();
    EXPECT_TRUE(shows([&] { return !screen_->alternate_screen() && screen_->cursor_visible(); }));
    // What a child writes meanwhile.
    const std::string child_output = "\x1b[2J\x1b[Hchild output";
    ASSERT_EQ(write(slave_, child_output.data(), child_output.size()), static_cast<ssize_t>(child_output.size()));

    backend_->resume();
    EXPECT_TRUE(shows([&] {
        return screen_->alternate_screen() && screen_->row_text(0).rfind("Keys: ", 0) == 0 &&
               screen_->row_text(2).rfind("  File ", 0) == 0;
    })) << screen_->row_text(0);
    EXPECT_EQ(screen_->background(2, 2), 4);
}

TEST_F(TerminalBackendTest, ShutdownRestoresTheTerminal) {
    open_terminal(30, 100);
    present(blank_screen());
    EXPECT_TRUE(shows([&] { return screen_->alternate_screen() && !screen_->cursor_visible(); }));
    backend_->shutdown();
    EXPECT_TRUE(shows([&] { return !screen_->alternate_screen() && screen_->cursor_visible(); }));
}

}  // namespace
