// Reading back a chart drawn on the headless backend: the texts it drew,
// probes of its pixels, and a PNG of the framebuffer beside the other test
// output.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "tests/screen_capture.h"

// Yes at " Show graph ", then the key that ends the chart.
inline KeyScript show_then_end_chart() { return KeyScript().type("Yx"); }

// The first text drawn at (x, y), or "<none>".
inline std::string text_at(int x, int y) {
    for (const GraphicsText& t : graphics_texts())
        if (t.x == x && t.y == y) return t.text;
    return "<none>";
}

// Every text drawn, in the order drawn.
inline std::vector<std::string> chart_texts() {
    std::vector<std::string> texts;
    for (const GraphicsText& t : graphics_texts()) texts.push_back(t.text);
    return texts;
}

inline bool chart_has_text(const std::string& text) {
    for (const GraphicsText& t : graphics_texts())
        if (t.text == text) return true;
    return false;
}

// Whether every pixel of the block centred on (x, y), half_width either
// side and half_height above and below, has the colour.
inline bool block_at(int x, int y, int half_width, int half_height, int colour = 15) {
    for (int dy = -half_height; dy <= half_height; ++dy)
        for (int dx = -half_width; dx <= half_width; ++dx)
            if (read_pixel(x + dx, y + dy) != colour) return false;
    return true;
}

// Whether every pixel of row y from x1 to x2 is lit.
inline bool horizontal_run(int x1, int x2, int y) {
    for (int x = x1; x <= x2; ++x)
        if (read_pixel(x, y) == 0) return false;
    return true;
}

// Whether every pixel of column x from y1 to y2 is lit.
inline bool vertical_run(int x, int y1, int y2) {
    for (int y = y1; y <= y2; ++y)
        if (read_pixel(x, y) == 0) return false;
    return true;
}

// count pixels rightwards from (x, y), '#' lit and '.' dark.
inline std::string horizontal_pattern(int x, int y, int count) {
    std::string pattern;
    for (int i = 0; i < count; ++i) pattern += read_pixel(x + i, y) ? '#' : '.';
    return pattern;
}

// count pixels downwards from (x, y), '#' lit and '.' dark.
inline std::string vertical_pattern(int x, int y, int count) {
    std::string pattern;
    for (int i = 0; i < count; ++i) pattern += read_pixel(x, y + i) ? '#' : '.';
    return pattern;
}

// Writes the framebuffer as name in the test output folder and says where;
// false when it could not be written.
inline bool wrote_chart_png(const std::string& name) {
    const std::string png = ::testing::TempDir() + name;
    if (!write_framebuffer_png(png.c_str())) return false;
    std::cout << "chart written to " << png << "\n";
    return true;
}
