// The framebuffer: line styles and thickness, clipping whatever the
// coordinates, text, circles, the font and the PNG image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"

namespace {

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        headless_start();
        ASSERT_TRUE(enter_graphics(""));
    }
    void TearDown() override { leave_graphics(); }
};

int lit_pixels() {
    int count = 0;
    for (unsigned char p : graphics_pixels()) count += p != 0;
    return count;
}

std::string row_pattern(int y, int x_from, int count) {
    std::string out;
    for (int x = x_from; x < x_from + count; ++x) out += read_pixel(x, y) ? '#' : '.';
    return out;
}

TEST_F(Graphics, ModeIs640By480AndStartsClearInWhite) {
    EXPECT_EQ(get_max_x(), 639);
    EXPECT_EQ(get_max_y(), 479);
    EXPECT_EQ(measure_text_width("W"), 8);
    EXPECT_EQ(measure_text_width("n1="), 24);
    EXPECT_EQ(measure_text_height("W"), 8);
    EXPECT_EQ(lit_pixels(), 0);
    draw_line(10, 10, 10, 10);
    EXPECT_EQ(read_pixel(10, 10), 15);
    // A new mode starts from a clear framebuffer again.
    ASSERT_TRUE(enter_graphics(""));
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(Graphics, LineStylesFollowTheirPatterns) {
    set_draw_color(14);
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    draw_line(0, 10, 15, 10);
    set_line_style(LINE_DOTTED, 0, THIN_LINE);
    draw_line(0, 20, 15, 20);
    set_line_style(LINE_CENTRE, 0, THIN_LINE);
    draw_line(0, 30, 15, 30);
    EXPECT_EQ(row_pattern(10, 0, 16), "################");
    EXPECT_EQ(row_pattern(20, 0, 16), "##..##..##..##..");
    EXPECT_EQ(row_pattern(30, 0, 16), "#######...###...");
    EXPECT_EQ(read_pixel(0, 10), 14);
    // Vertical lines take the pattern along their length.
    set_line_style(LINE_DOTTED, 0, THIN_LINE);
    draw_line(100, 0, 100, 7);
    std::string column;
    for (int y = 0; y < 8; ++y) column += read_pixel(100, y) ? '#' : '.';
    EXPECT_EQ(column, "##..##..");
}

TEST_F(Graphics, ThickLinesAreThreePixelsAcrossTheirDirection) {
    set_line_style(LINE_SOLID, 0, THICK_LINE);
    // The dot of the dot plot: a vertical line of three pixels, 3 by 3.
    draw_line(50, 99, 50, 101);
    for (int y = 97; y <= 103; ++y) {
        EXPECT_EQ(row_pattern(y, 48, 5), y >= 99 && y <= 101 ? ".###." : ".....") << y;
    }
    // The marker of the percentile curve: a 7 by 3 dash.
    draw_line(197, 200, 203, 200);
    EXPECT_EQ(row_pattern(198, 196, 9), ".........");
    for (int y = 199; y <= 201; ++y) EXPECT_EQ(row_pattern(y, 196, 9), ".#######.") << y;
    EXPECT_EQ(row_pattern(202, 196, 9), ".........");
    EXPECT_EQ(lit_pixels(), 9 + 21);
}

TEST_F(Graphics, DiagonalsAndRectangles) {
    draw_line(0, 0, 9, 9);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(read_pixel(i, i), 15);
    EXPECT_EQ(lit_pixels(), 10);
    set_draw_color(7);
    draw_rectangle(38, 14, 601, 465);
    EXPECT_EQ(read_pixel(38, 14), 7);
    EXPECT_EQ(read_pixel(601, 465), 7);
    EXPECT_EQ(read_pixel(320, 14), 7);
    EXPECT_EQ(read_pixel(38, 200), 7);
    EXPECT_EQ(read_pixel(320, 200), 0);
    EXPECT_EQ(lit_pixels(), 10 + 2 * (601 - 38 + 1) + 2 * (465 - 14 - 1));
}

// Lines whose endpoints lie far off the framebuffer, or are not numbers.
struct FarLine {
    const char* what;
    double x1, y1, x2, y2;
    int expected_pixels;
};

TEST_F(Graphics, FarEndpointsAreClippedAndNonNumbersDrawNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FarLine lines[] = {
        {"across the whole width", -1e30, 100, 1e30, 100, 640},
        {"down the whole height", 320, -1e9, 320, 1e12, 480},
        {"diagonal from far above left", -1e6, -1e6, 1e6, 1e6, 480},
        {"extreme doubles", -1.7e308, 240, 1.7e308, 240, 640},
        {"wholly left of the screen", -500, -10, -1, 500, 0},
        {"wholly below", 0, 480, 639, 2000, 0},
        {"infinite endpoint", 0, 0, inf, 0, 0},
        {"not a number", nan, 10, 20, 10, 0},
        {"not a number at the end", 5, 10, 20, nan, 0},
    };
    for (const FarLine& line : lines) {
        ASSERT_TRUE(enter_graphics(""));
        set_line_style(LINE_SOLID, 0, THIN_LINE);
        draw_line(line.x1, line.y1, line.x2, line.y2);
        EXPECT_EQ(lit_pixels(), line.expected_pixels) << line.what;
        set_line_style(LINE_SOLID, 0, THICK_LINE);
        draw_line(line.x1, line.y1, line.x2, line.y2);  // must not write outside either
    }
    ASSERT_TRUE(enter_graphics(""));
    draw_line(-1e6, -1e6, 1e6, 1e6);
    EXPECT_EQ(read_pixel(0, 0), 15);
    EXPECT_EQ(read_pixel(479, 479), 15);
    EXPECT_EQ(read_pixel(480, 480), 0);
}

TEST_F(Graphics, ReadPixelOutsideTheFramebufferGivesZero) {
    set_line_style(LINE_SOLID, 0, THICK_LINE);
    draw_rectangle(0, 0, 639, 479);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double outside[][2] = {{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {1e30, 5}, {5, -1e30}, {nan, 5}, {5, nan}};
    for (const auto& p : outside) EXPECT_EQ(read_pixel(p[0], p[1]), 0) << p[0] << "," << p[1];
    EXPECT_EQ(read_pixel(0, 0), 15);
    EXPECT_EQ(read_pixel(639, 479), 15);
    // Coordinates are truncated toward zero.
    EXPECT_EQ(read_pixel(639.9, 479.9), 15);
    EXPECT_EQ(read_pixel(-0.5, 0), 15);
}

TEST_F(Graphics, PenMovesWithLineToAndIgnoresNonNumbers) {
    move_to(10, 20);
    line_to(30.7, 20.2);
    EXPECT_EQ(get_current_x(), 30);
    EXPECT_EQ(get_current_y(), 20);
    EXPECT_EQ(row_pattern(20, 9, 23), ".#####################.");
    line_to(std::nan(""), 5);
    move_to(std::numeric_limits<double>::infinity(), 0);
    EXPECT_EQ(get_current_x(), 30);
    EXPECT_EQ(get_current_y(), 20);
    // draw_line leaves the pen where it was.
    draw_line(0, 0, 5, 5);
    EXPECT_EQ(get_current_x(), 30);
}

TEST_F(Graphics, CirclesAreSymmetricAndClipped) {
    draw_circle(100, 100, 2);
    EXPECT_EQ(read_pixel(102, 100), 15);
    EXPECT_EQ(read_pixel(98, 100), 15);
    EXPECT_EQ(read_pixel(100, 102), 15);
    EXPECT_EQ(read_pixel(100, 98), 15);
    EXPECT_EQ(read_pixel(100, 100), 0);
    int count = lit_pixels();
    draw_circle(0, 0, 2);  // three quarters fall off the screen
    EXPECT_LT(lit_pixels() - count, count);
    draw_circle(std::nan(""), 5, 2);
    draw_circle(5, 5, 1e300);
    draw_circle(-1e300, 5, 3);
}

TEST_F(Graphics, TextDrawsTheGlyphsAndIsClippedAtTheEdge) {
    set_draw_color(12);
    draw_text_at(16, 8, "A");
    const unsigned char* glyph = font_glyph('A');
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            bool on = (glyph[row] >> (7 - column) & 1) != 0;
            EXPECT_EQ(read_pixel(16 + column, 8 + row), on ? 12 : 0) << row << "," << column;
            if (on) {
                EXPECT_TRUE(is_text_pixel(16 + column, 8 + row));
            }
        }
    }
    draw_text_at(630, 470, "WWWW");  // runs off to the right and the bottom
    draw_text_at(-1e300, 5, "W");
    draw_text_at(std::nan(""), 5, "W");
    ASSERT_EQ(graphics_texts().size(), 2u);
    EXPECT_EQ(graphics_texts()[0].text, "A");
    EXPECT_EQ(graphics_texts()[0].x, 16);
    EXPECT_EQ(graphics_texts()[0].color, 12);
    EXPECT_EQ(graphics_texts()[1].y, 470);
    draw_line(0, 300, 10, 300);
    EXPECT_FALSE(is_text_pixel(5, 300));
}

TEST(Font, EveryByteHasItsOwnGlyph) {
    std::vector<std::string> seen(256);
    for (int c = 0; c < 256; ++c) seen[c] = std::string(reinterpret_cast<const char*>(font_glyph(c)), 8);
    const std::string blank(8, '\0');
    for (int c = 1; c < 255; ++c) {
        if (c == ' ') continue;
        EXPECT_NE(seen[c], blank) << "byte " << c;
        for (int d = 1; d < c; ++d) {
            if (d != ' ') {
                EXPECT_NE(seen[c], seen[d]) << "bytes " << d << " and " << c;
            }
        }
    }
    EXPECT_EQ(seen[0], blank);
    EXPECT_EQ(seen[' '], blank);
    EXPECT_EQ(seen[255], blank);
}

// Arms of the box characters: up, down, left, right; 0 none, 1 single,
// 2 double.  Each arm must reach its edge on the tracks its neighbour uses
// (single on 3, double on 2 and 4), so that boxes join without gaps.
struct BoxCase {
    unsigned char code;
    int up, down, left, right;
};

std::string edge_tracks(int weight) {
    std::string out(8, '.');
    if (weight == 1) out[3] = '#';
    if (weight == 2) out[2] = out[4] = '#';
    return out;
}

TEST(Font, BoxDrawingArmsMeetTheirNeighbours) {
    const BoxCase boxes[] = {
        {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
        {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
        {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
        {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
        {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
        {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
        {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
        {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
        {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
        {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
    };
    for (const BoxCase& box : boxes) {
        const unsigned char* g = font_glyph(box.code);
        auto bits = [&](int row) {
            std::string out;
            for (int c = 0; c < 8; ++c) out += (g[row] >> (7 - c) & 1) ? '#' : '.';
            return out;
        };
        auto column = [&](int c) {
            std::string out;
            for (int r = 0; r < 8; ++r) out += (g[r] >> (7 - c) & 1) ? '#' : '.';
            return out;
        };
        EXPECT_EQ(bits(0), edge_tracks(box.up)) << std::hex << int(box.code) << " top";
        EXPECT_EQ(bits(7), edge_tracks(box.down)) << std::hex << int(box.code) << " bottom";
        EXPECT_EQ(column(0), edge_tracks(box.left)) << std::hex << int(box.code) << " left";
        EXPECT_EQ(column(7), edge_tracks(box.right)) << std::hex << int(box.code) << " right";
    }
    // A corner closes: the double corner's outer line turns on (2, 2).
    const unsigned char* corner = font_glyph(0xC9);
    EXPECT_EQ(corner[2], 0x3F);
    EXPECT_EQ(corner[3], 0x20);
    EXPECT_EQ(corner[4], 0x2F);
}

// ---- the PNG image, read back by a small independent reader -----------------

uint32_t crc_bitwise(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

TEST_F(Graphics, PngHoldsTheFramebufferWithItsPalette) {
    set_draw_color(4);
    draw_line(0, 0, 639, 479);
    set_draw_color(9);
    draw_text_at(100, 100, "Hello");
    std::string png = framebuffer_png();
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    std::string idat;
    std::string palette;
    size_t at = 8;
    std::vector<std::string> types;
    while (at + 8 <= png.size()) {
        uint32_t length = be32(png, at);
        std::string type = png.substr(at + 4, 4);
        std::string data = png.substr(at + 8, length);
        EXPECT_EQ(be32(png, at + 8 + length), crc_bitwise(type + data)) << type;
        types.push_back(type);
        if (type == "IHDR") {
            EXPECT_EQ(be32(data, 0), 640u);
            EXPECT_EQ(be32(data, 4), 480u);
            EXPECT_EQ(data[8], 8);
            EXPECT_EQ(data[9], 3);
        }
        if (type == "PLTE") palette = data;
        if (type == "IDAT") idat += data;
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    ASSERT_EQ(palette.size(), 48u);
    EXPECT_EQ(palette.substr(4 * 3, 3), std::string("\xAA\x00\x00", 3));   // red
    EXPECT_EQ(palette.substr(15 * 3, 3), std::string("\xFF\xFF\xFF", 3));  // white
    // zlib header, stored blocks, Adler-32.
    ASSERT_GE(idat.size(), 2u);
    EXPECT_EQ((uint8_t(idat[0]) * 256 + uint8_t(idat[1])) % 31, 0);
    std::string raw;
    size_t pos = 2;
    bool last = false;
    while (!last) {
        ASSERT_LT(pos + 5, idat.size());
        last = (idat[pos] & 1) != 0;
        ASSERT_EQ((idat[pos] >> 1) & 3, 0) << "stored block";
        unsigned length = uint8_t(idat[pos + 1]) | uint8_t(idat[pos + 2]) << 8;
        unsigned inverse = uint8_t(idat[pos + 3]) | uint8_t(idat[pos + 4]) << 8;
        ASSERT_EQ(length ^ 0xFFFF, inverse);
        raw += idat.substr(pos + 5, length);
        pos += 5 + length;
    }
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(be32(idat, pos), b << 16 | a);
    ASSERT_EQ(raw.size(), 641u * 480u);
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
        EXPECT_EQ(raw[y * 641u], 0) << "filter byte of row " << y;
        for (int x = 0; x < 640; ++x) mismatches += uint8_t(raw[y * 641u + 1 + x]) != read_pixel(x, y);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
