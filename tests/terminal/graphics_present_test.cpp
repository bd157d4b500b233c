// The graphics mode shown on a pseudo-terminal: the test plays the terminal,
// answers (or not) the question what it can show, and reads back the sixel
// stream, the kitty image or, through libvterm, the character rendering.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/kit.h"
#include "tests/terminal/vterm_screen.h"

namespace {

using namespace std::chrono_literals;

// The text backend the graphics mode suspends: it only counts.
class TextBackendStandIn : public Backend {
public:
    void present(const ScreenBuffer&) override {}
    int next_key() override { return KEY_ESC; }
    void flush_type_ahead() override {}
    void beep() override {}
    // The two counts let a test check that one enter and leave gives up the text screen once and
    // takes it back once.
    void suspend() override { ++suspended; }
    void resume() override { ++resumed; }
    void shutdown() override {}
    int suspended = 0;
    int resumed = 0;
};

// Each test gets its own pseudo-terminal. The graphics code opens the slave end by its path, while
// the test reads and writes the master end as the terminal would.
class GraphicsOnTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        // With 80 x 25 cells this makes a cell 16 x 40 pixels, so the 24 rows left beside a spare
        // one are 960 high, exactly twice 480.
        size.ws_xpixel = 1280;
        size.ws_ypixel = 1000;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        set_graphics_terminal_path(ttyname(slave_));
        previous_ = current_backend();
        // Must be in place before enter_graphics, which suspends the current backend and puts it
        // back on leaving.
        set_backend(&text_);
        reader_ = std::make_unique<MasterReader>(master_);
    }
    // Graphics mode ends first, while the terminal and text_ still exist; the reader goes before
    // the master descriptor it reads is closed.
    void TearDown() override {
        leave_graphics();
        reader_.reset();
        set_backend(previous_);
        set_graphics_terminal_path("/dev/tty");
        close(slave_);
        close(master_);
    }

    // Enters the graphics mode while answering the terminal's questions with
    // answer (nothing when empty); returns what the terminal received.
    std::string enter_answering(const std::string& answer) {
        // Entering waits for the terminal's reply, so it runs on a second thread while this one
        // plays the terminal.
        auto entered = std::async(std::launch::async, [] { return enter_graphics(""); });
        std::string received;
        auto deadline = std::chrono::steady_clock::now() + 3s;
        // The whole text received so far is searched, so a query split between two reads is still
        // found.
        while (received.find("\x1b[c") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            received += reader_->take();
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_NE(received.find("\x1b[c"), std::string::npos) << "the attributes query";
        if (!answer.empty()) {
            EXPECT_EQ(write(master_, answer.data(), answer.size()), ssize_t(answer.size()));
        }
        // get() waits until entering has finished, so the last take() can add what was sent after
        // the answer.
        EXPECT_TRUE(entered.get());
        return received + reader_->take();
    }

    // Coordinates are in 640 x 480 pixels whatever the terminal shows; the tests work out their
    // cells from these numbers.
    void draw_sample_chart() {
        set_draw_color(7);
        draw_rectangle(38, 14, 601, 465);
        set_draw_color(15);
        draw_line(320, 100, 320, 400);
        draw_text_at(80, 0, "N=9");
        draw_text_at(0, 231, "5");
    }

    // Shows the picture (the kit shows its screen before each key read).
    std::string shown() {
        current_backend()->present(kit_screen());
        return reader_->take_when_quiet();
    }

    int master_ = -1;
    int slave_ = -1;
    Backend* previous_ = nullptr;
    TextBackendStandIn text_;
    std::unique_ptr<MasterReader> reader_;
};

std::string cells_text(const VtermScreen& screen, int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) VtermScreen::append_utf8(text, screen.code_point(row, column + i));
    return text;
}

TEST_F(GraphicsOnTerminal, PlainTerminalGetsCharactersWithTheTextsInPlace) {
    // The attributes list no 4 (sixel) and no kitty reply comes, which leaves characters.
    std::string setup = enter_answering("\x1b[?62;22c");
    EXPECT_EQ(text_.suspended, 1);
    EXPECT_NE(current_backend(), &text_) << "the graphics screen takes the keys";
    VtermScreen screen(25, 80);
    // The setup output goes in first, since it holds the switch to the alternate screen and the
    // hiding of the cursor.
    screen.feed(setup);
    EXPECT_TRUE(screen.alternate_screen());
    EXPECT_FALSE(screen.cursor_visible());
    draw_sample_chart();
    screen.feed(shown());
    // Texts as real characters: x / 8 is the column, the text's middle row.
    EXPECT_EQ(cells_text(screen, 0, 10, 3), "N=9");
    // A text row is 480 / 25 = 19.2 pixels high: the text at y 231 has its middle at 235, and 235
    // / 19.2 falls in row 12.
    EXPECT_EQ(cells_text(screen, 12, 0, 1), "5");
    // Lines as braille dots: the frame's corner and the vertical line.
    EXPECT_GE(screen.code_point(0, 4), 0x2800u);
    EXPECT_LE(screen.code_point(0, 4), 0x28FFu);
    // Rows 6 to 19 cover y 115.2 to 384, wholly inside the line's 100 to 400. U+2800 is braille
    // without dots, so it does not count as drawn.
    for (int row = 6; row <= 19; ++row) {
        uint32_t c = screen.code_point(row, 40);
        EXPECT_TRUE(c > 0x2800 && c <= 0x28FF) << row;
    }
    // A cell with nothing drawn in it must be a space, not an empty braille character.
    EXPECT_EQ(screen.code_point(12, 30), U' ');
    EXPECT_EQ(screen.foreground(12, 40), 15);
    // A key ends the wait; leaving hands the terminal back.
    ASSERT_EQ(write(master_, "x", 1), 1);
    EXPECT_EQ(current_backend()->next_key(), key_for_char('x'));
    leave_graphics();
    screen.feed(reader_->take_when_quiet());
    EXPECT_FALSE(screen.alternate_screen());
    EXPECT_EQ(current_backend(), &text_);
    EXPECT_EQ(text_.resumed, 1);
}

int count_of(const std::string& text, char c, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to && i < text.size(); ++i) n += text[i] == c;
    return n;
}

TEST_F(GraphicsOnTerminal, SixelTerminalGetsAScaledSixelImage) {
    // The 4 in the list announces sixel.
    enter_answering("\x1b[?64;1;2;4;6;22c");
    draw_sample_chart();
    std::string stream = shown();
    // 1280 x 1000 pixels with a text row spare: twice 640 x 480.
    size_t start = stream.find("\x1bP0;1;0q\"1;1;1280;960");
    ASSERT_NE(start, std::string::npos) << stream.substr(0, 80);
    size_t end = stream.find("\x1b\\", start);
    ASSERT_NE(end, std::string::npos);
    // 960 / 6 = 160, so the last band is closed by a '-' too.
    EXPECT_EQ(count_of(stream, '-', start, end), 160) << "bands of six rows";
    // Sixel colour parts run from 0 to 100, and the registers keep the drawing colours' numbers.
    EXPECT_NE(stream.find("#15;2;100;100;100"), std::string::npos);
    EXPECT_NE(stream.find("#7;2;66;66;66"), std::string::npos);
    // Starts behind ESC P and stops before the closing ESC, so a control byte anywhere between
    // fails.
    for (size_t i = start + 2; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(stream[i]);
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " at " << i;
    }
}

// Gathers six bits a digit and emits a byte once eight are there. "QQ==" gives 16 and 16, twelve
// bits: the first eight are 65, 'A', and the other four are dropped. Padding is skipped.
std::string base64_decoded(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int digit = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26
                  : c >= '0' && c <= '9' ? c - '0' + 52 : c == '+' ? 62 : c == '/' ? 63 : -1;
        if (digit < 0) continue;
        // Old bits are never cleared; they shift out of the unsigned value, and at most the low
        // twelve matter.
        value = value << 6 | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xFF);
        }
    }
    return out;
}

TEST_F(GraphicsOnTerminal, KittyTerminalGetsThePngOverTheCells) {
    enter_answering("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
    draw_sample_chart();
    std::string stream = shown();
    // The PNG (f=100) is stretched over 80 x 24 cells, and m=1 says that more pieces follow.
    size_t first = stream.find("\x1b_Ga=T,f=100,q=2,C=1,c=80,r=24,m=1;");
    ASSERT_NE(first, std::string::npos) << stream.substr(0, 80);
    std::string payload;
    size_t at = first;
    bool last = false;
    while (!last) {
        // The control part separates its keys with commas, so the first semicolon ends it and the
        // data starts behind it.
        size_t data = stream.find(';', at) + 1;
        size_t end = stream.find("\x1b\\", data);
        ASSERT_NE(end, std::string::npos);
        // The four characters before the data tell whether this is the final piece.
        last = stream.compare(data - 4, 4, "m=0;") == 0;
        payload += stream.substr(data, end - data);
        at = end + 2;
    }
    EXPECT_EQ(base64_decoded(payload), framebuffer_png());
    leave_graphics();
    // A kitty image is not part of the cells' text, so it needs a delete command of its own.
    EXPECT_NE(reader_->take_when_quiet().find("\x1b_Ga=d"), std::string::npos) << "image deleted";
}

TEST_F(GraphicsOnTerminal, EachChartAsksTheTerminalAgain) {
    enter_answering("\x1b[?62;4c");
    EXPECT_NE(shown().find("\x1bP"), std::string::npos);
    leave_graphics();
    // Drops what leaving sent, so that the searches below see the second session alone.
    reader_->take_when_quiet();
    enter_answering("\x1b[?62c");
    std::string stream = shown();
    EXPECT_EQ(stream.find("\x1bP"), std::string::npos);
    // The characters start by moving the cursor to the top left cell.
    EXPECT_NE(stream.find("\x1b[1;1H"), std::string::npos) << "characters this time";
}

}  // namespace
