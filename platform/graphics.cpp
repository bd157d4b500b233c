// The framebuffer and its drawing operations, and the PNG image of it.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"

namespace {

// Low nibble: the colour; TEXT_FLAG marks pixels of a text, which the
// character rendering shows as real characters instead.
constexpr unsigned char TEXT_FLAG = 0x10;
constexpr unsigned char COLOUR_MASK = 0x0F;

// One bit per pixel along a line, the first pixel in the top bit.
constexpr unsigned LINE_PATTERNS[3] = {
    0xFFFF,  // solid
    0xCCCC,  // dotted: two on, two off
    0xFE38,  // centre line: a long dash, a short one
};

// Larger circles are not drawn: the work stays bounded whatever the radius.
constexpr double MAX_CIRCLE_RADIUS = 1 << 20;

// Everything the drawing calls share. The pen, the style and the pixels stay as they are until a
// call changes them or enter_graphics resets them.
struct GraphicsState {
    unsigned char pixels[GRAPHICS_HEIGHT][GRAPHICS_WIDTH] = {};
    int color = 15;
    unsigned pattern = LINE_PATTERNS[LINE_SOLID];
    int thickness = THIN_LINE;
    double pen_x = 0;
    double pen_y = 0;
    bool active = false;
    std::vector<GraphicsText> texts;
    // Goes up with drawing and on enter_graphics and is never set back, so a caller can compare
    // two readings to see whether a repaint is due.
    unsigned long generation = 0;
};

GraphicsState& state() {
    static GraphicsState graphics;
    return graphics;
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The one place that writes single pixels, so clipping lives here. A pixel is replaced whole: a
// line drawn over text also clears its TEXT_FLAG.
void plot(double x, double y, unsigned char flags) {
    // Tested on the doubles, before the casts, because converting an out-of-range double to int is
    // undefined. Written as a negated "inside" test, it also turns NaN away.
    if (!(x >= 0 && x < GRAPHICS_WIDTH && y >= 0 && y < GRAPHICS_HEIGHT)) return;
    state().pixels[static_cast<int>(y)][static_cast<int>(x)] =
        static_cast<unsigned char>((state().color & COLOUR_MASK) | flags);
}

// The pattern repeats every 16 pixels. With 0xCCCC, distances 0 and 1 read bits 15 and 14 (on), 2
// and 3 read bits 13 and 12 (off), and distance 16 is back at bit 15.
bool pattern_bit(unsigned pattern, double distance) {
    int bit = static_cast<int>(std::fmod(std::fabs(distance), 16.0));
    return (pattern >> (15 - bit) & 1) != 0;
}

// One pixel wide line between pixel positions.  Steps along the main axis
// only over the part that lies on the framebuffer, so that far endpoints
// cost nothing; the other coordinate is computed in double precision.
void raster_line(double x1, double y1, double x2, double y2, unsigned pattern) {
    double dx = x2 - x1;
    double dy = y2 - y1;
    // The longer axis is the one stepped along, so the slope stays within -1 to 1 and the line has
    // no gaps.
    bool along_x = std::fabs(dx) >= std::fabs(dy);
    double from = along_x ? x1 : y1;
    double to = along_x ? x2 : y2;
    double minor_from = along_x ? y1 : x1;
    double run = along_x ? dx : dy;
    // A run of 0 means both ends are the same point; the slope of 0 avoids a division by zero and
    // the loop plots that point once.
    double slope = run == 0 ? 0 : (along_x ? dy : dx) / run;
    double limit = (along_x ? GRAPHICS_WIDTH : GRAPHICS_HEIGHT) - 1;
    // The steps go upwards even for a line drawn right to left or bottom to top. A line wholly
    // beside the framebuffer on this axis gives low > high and no steps.
    double low = std::max(0.0, std::min(from, to));
    double high = std::min(limit, std::max(from, to));
    for (double major = low; major <= high; ++major) {
        // Distance counts from the first endpoint, not from the clipped start, so clipping does
        // not shift the dashes.
        if (!pattern_bit(pattern, major - from)) continue;
        // Rounds to the nearest pixel. From (0,0) to (4,2) the slope is 0.5 and the pixels are
        // (0,0), (1,1), (2,1), (3,2), (4,2).
        double minor = std::floor(minor_from + (major - from) * slope + 0.5);
        if (along_x) {
            plot(major, minor, 0);
        } else {
            plot(minor, major, 0);
        }
    }
}

void line_between(double x1, double y1, double x2, double y2) {
    if (!finite(x1, y1) || !finite(x2, y2)) return;
    // Whole-number endpoints keep the stepping in raster_line on pixel positions. Truncation goes
    // towards zero: -2.7 becomes -2.
    x1 = std::trunc(x1);
    y1 = std::trunc(y1);
    x2 = std::trunc(x2);
    y2 = std::trunc(y2);
    GraphicsState& g = state();
    ++g.generation;
    if (g.thickness != THICK_LINE) {
        raster_line(x1, y1, x2, y2, g.pattern);
        return;
    }
    // A thick line is three thin ones side by side, shifted across the main axis. This test must
    // match along_x in raster_line; the shift then leaves the distance along the line alone and
    // the dashes of all three line up.
    bool across_y = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    for (int offset = -1; offset <= 1; ++offset) {
        double ox = across_y ? 0 : offset;
        double oy = across_y ? offset : 0;
        raster_line(x1 + ox, y1 + oy, x2 + ox, y2 + oy, g.pattern);
    }
}

// Midpoint circle in integers: one eighth is computed and mirrored into the other seven. For
// radius 3 the computed points are (3,0), (3,1) and (2,2). Radius 0 plots just the centre. The
// line pattern is not used here.
void circle_points(long cx, long cy, long radius) {
    long x = radius;
    long y = 0;
    long error = 1 - radius;
    while (x >= y) {
        const long points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y},
                                   {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : points) {
            plot(static_cast<double>(cx + p[0]), static_cast<double>(cy + p[1]), 0);
        }
        ++y;
        // A negative error means the midpoint lies inside the circle, so x stays; otherwise x
        // moves one pixel inwards with this step of y.
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

// ---- PNG ------------------------------------------------------------------

uint32_t crc32_of(const std::string& bytes, size_t from) {
    // The table for the reflected CRC-32 that PNG uses, one entry per byte value, is built on the
    // first call and kept.
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        built = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG lengths and checksums and the zlib trailer require.
void put_u32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the chunk type and data but not the length, so it starts after the four
    // length bytes. type must be exactly four characters.
    size_t start = out.size();
    out += type;
    out += data;
    put_u32(out, crc32_of(out, start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string zlib_stored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t pos = 0;
    // Runs at least once, so empty input still yields the final block that ends the stream.
    do {
        // A stored block has a 16-bit length, so 65535 bytes is the most it can hold; 100000 bytes
        // become blocks of 65535 and 34465.
        size_t length = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + length == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        // The length goes low byte first, followed by its complement, which the decoder checks.
        // This is the opposite byte order to the checksum at the end.
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(~length & 0xFF);
        out += static_cast<char>(~length >> 8 & 0xFF);
        out.append(raw, pos, length);
        pos += length;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes: a starts at 1, and b sums the successive values of a. A
    // single zero byte gives a = 1, b = 1, stored as 0x00010001.
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_u32(out, b << 16 | a);
    return out;
}

}  // namespace

bool enter_graphics(const char* directory) {
    (void)directory;  // the driver is built in
    // Drawing state is reset before the presentation starts, so it begins with a blank
    // framebuffer. The generation is raised rather than reset, so a count seen earlier cannot come
    // up again as current.
    GraphicsState& g = state();
    std::memset(g.pixels, 0, sizeof g.pixels);
    g.color = 15;
    g.pattern = LINE_PATTERNS[LINE_SOLID];
    g.thickness = THIN_LINE;
    g.pen_x = g.pen_y = 0;
    g.texts.clear();
    ++g.generation;
    Backend* backend = current_backend();
    if (!(backend != nullptr ? backend->start_graphics() : start_graphics_presentation())) return false;
    // Set only once the presentation has started, since leave_graphics does nothing while this is
    // false.
    g.active = true;
    return true;
}

void leave_graphics() {
    if (!state().active) return;
    if (Backend* backend = current_backend())
        backend->stop_graphics();
    else
        stop_graphics_presentation();
    state().active = false;
}

bool graphics_active() { return state().active; }

int get_max_x() { return GRAPHICS_WIDTH - 1; }
int get_max_y() { return GRAPHICS_HEIGHT - 1; }

// Eight pixels per byte, the same step draw_text_at uses; "ABC" measures 24.
int measure_text_width(const char* text) { return 8 * static_cast<int>(std::strlen(text)); }
int measure_text_height(const char*) { return 8; }

void set_line_style(int style, unsigned, int thickness) {
    // An unknown style keeps the previous pattern, and so never indexes outside the table. The
    // thickness is still applied.
    if (style >= LINE_SOLID && style <= LINE_CENTRE) state().pattern = LINE_PATTERNS[style];
    state().thickness = thickness == THICK_LINE ? THICK_LINE : THIN_LINE;
}

void set_draw_color(int color) { state().color = color & COLOUR_MASK; }

void draw_line(double x1, double y1, double x2, double y2) { line_between(x1, y1, x2, y2); }

// Each side is a line of its own, so the pattern starts afresh at each corner, going round from
// the top left.
void draw_rectangle(double left, double top, double right, double bottom) {
    line_between(left, top, right, top);
    line_between(right, top, right, bottom);
    line_between(right, bottom, left, bottom);
    line_between(left, bottom, left, top);
}

void draw_circle(double x, double y, double radius) {
    // The negated radius test rejects NaN as well as negative and oversized values.
    if (!finite(x, y) || !(radius >= 0 && radius <= MAX_CIRCLE_RADIUS)) return;
    // A centre this far off cannot reach the framebuffer with such a radius.
    if (std::fabs(x) > 4 * MAX_CIRCLE_RADIUS || std::fabs(y) > 4 * MAX_CIRCLE_RADIUS) return;
    ++state().generation;
    long cx = static_cast<long>(x);
    long cy = static_cast<long>(y);
    long r = static_cast<long>(radius);
    if (state().thickness == THICK_LINE) {
        // Thick circles are the rings r - 1 to r + 1. For radius 0 the inner ring would be
        // negative, so only rings 0 and 1 are drawn.
        for (long ring = std::max(0L, r - 1); ring <= r + 1; ++ring) circle_points(cx, cy, ring);
    } else {
        circle_points(cx, cy, r);
    }
}

void move_to(double x, double y) {
    if (!finite(x, y)) return;
    state().pen_x = std::trunc(x);
    state().pen_y = std::trunc(y);
}

void line_to(double x, double y) {
    if (!finite(x, y)) return;
    // Draw before moving: the line starts at the old pen position. The pen moves even when the
    // line falls outside the framebuffer.
    line_between(state().pen_x, state().pen_y, x, y);
    move_to(x, y);
}

namespace {
// The pen is kept as a double and may lie far beyond the int range, where a plain cast would be
// undefined.
int clamp_to_int(double v) { return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0)); }
}  // namespace

int get_current_x() { return clamp_to_int(state().pen_x); }
int get_current_y() { return clamp_to_int(state().pen_y); }

void draw_text_at(double x, double y, const char* text) {
    if (!finite(x, y)) return;
    x = std::trunc(x);
    y = std::trunc(y);
    GraphicsState& g = state();
    ++g.generation;
    // The limit keeps the casts to int valid. The text is recorded even where its pixels are
    // clipped, so the list can hold texts that show nothing.
    if (std::fabs(x) < 1e6 && std::fabs(y) < 1e6) {
        g.texts.push_back({static_cast<int>(x), static_cast<int>(y), g.color, text});
    }
    for (size_t i = 0; text[i] != '\0'; ++i) {
        double left = x + 8.0 * static_cast<double>(i);
        // Later characters lie further right still, so the rest can be skipped. Characters left of
        // the edge are clipped pixel by pixel in plot.
        if (left >= GRAPHICS_WIDTH) break;
        const unsigned char* glyph = font_glyph(static_cast<unsigned char>(text[i]));
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The top bit of a glyph row is its leftmost pixel. Clear bits plot nothing, so
                // the background shows through between the strokes.
                if (glyph[row] >> (7 - column) & 1) plot(left + column, y + row, TEXT_FLAG);
            }
        }
    }
}

int read_pixel(double x, double y) {
    x = std::trunc(x);
    y = std::trunc(y);
    // Outside the framebuffer, or for NaN, the answer is 0, the same as for a pixel of colour 0.
    if (!(x >= 0 && x < GRAPHICS_WIDTH && y >= 0 && y < GRAPHICS_HEIGHT)) return 0;
    return state().pixels[static_cast<int>(y)][static_cast<int>(x)] & COLOUR_MASK;
}

// A copy, row by row from the top, with the text flag removed so that each byte is a colour from 0
// to 15.
std::vector<unsigned char> graphics_pixels() {
    std::vector<unsigned char> out(static_cast<size_t>(GRAPHICS_WIDTH) * GRAPHICS_HEIGHT);
    const unsigned char* from = &state().pixels[0][0];
    for (size_t i = 0; i < out.size(); ++i) out[i] = from[i] & COLOUR_MASK;
    return out;
}

bool is_text_pixel(int x, int y) {
    if (x < 0 || x >= GRAPHICS_WIDTH || y < 0 || y >= GRAPHICS_HEIGHT) return false;
    return (state().pixels[y][x] & TEXT_FLAG) != 0;
}

// Refers to the live list: a later draw_text_at may move its elements and enter_graphics empties
// it.
const std::vector<GraphicsText>& graphics_texts() { return state().texts; }

unsigned long graphics_generation() { return state().generation; }

void palette_rgb(int color, unsigned char rgb[3]) {
    static const unsigned char PALETTE[16][3] = {
        {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
        {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
        {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
        {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
    };
    // The mask keeps the index inside the table; 17 gives the entry for 1.
    std::memcpy(rgb, PALETTE[color & COLOUR_MASK], 3);
}

std::string framebuffer_png() {
    std::string header;
    put_u32(header, GRAPHICS_WIDTH);
    put_u32(header, GRAPHICS_HEIGHT);
    // The explicit length is needed: without it the string would stop at the first zero byte,
    // after two of the five.
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8-bit palette, no interlace
    std::string palette;
    for (int c = 0; c < 16; ++c) {
        unsigned char rgb[3];
        palette_rgb(c, rgb);
        palette.append(reinterpret_cast<const char*>(rgb), 3);
    }
    std::string raw;
    raw.reserve(static_cast<size_t>(GRAPHICS_WIDTH + 1) * GRAPHICS_HEIGHT);
    for (int y = 0; y < GRAPHICS_HEIGHT; ++y) {
        // PNG expects a filter byte before each row, hence the GRAPHICS_WIDTH + 1 in the reserve
        // above.
        raw += '\0';  // no filter
        for (int x = 0; x < GRAPHICS_WIDTH; ++x) {
            raw += static_cast<char>(state().pixels[y][x] & COLOUR_MASK);
        }
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", header);
    put_chunk(png, "PLTE", palette);
    put_chunk(png, "IDAT", zlib_stored(raw));
    put_chunk(png, "IEND", "");
    return png;
}

bool write_framebuffer_png(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::string png = framebuffer_png();
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}
