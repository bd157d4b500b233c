// The scatter plot read back from the framebuffer (and written as a PNG
// beside the other test output).
#include "charts/scatter_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "charts/chart_frame.h"
#include "platform/graphics.h"
#include "platform/kit.h"
#include "tests/chart_capture.h"
#include "tests/worksheet_fixture.h"

namespace {

// x = -2..2 and y = -1, -2, 0, 2, 1: the box 40..599 by 16..463 gives
// 559 / 4 = 139.75 pixels a unit across and 447 / 4 = 111.75 down.
ScatterPlot known_plot() {
    ScatterPlot plot;
    plot.x = {-2, -1, 0, 1, 2};
    plot.y = {-1, -2, 0, 2, 1};
    plot.x_name = "X";
    plot.y_name = "Y";
    plot.sample_name = "1\xFA" "sample";
    plot.x_min = -2;
    plot.x_max = 2;
    plot.y_min = -2;
    plot.y_max = 2;
    plot.rs = 0.8f;
    plot.p = 1.0f;
    // The window's line Y = 0 + 0.8 X: an intercept of exactly 0 is drawn.
    plot.line = true;
    plot.a = 0.0f;
    plot.b = 0.8f;
    plot.r = 0.8f;
    return plot;
}

void show(const ScatterPlot& plot) {
    start_empty_worksheet();
    headless_keys(show_then_end_chart());
    show_chart([&] { draw_scatter(plot); });
}

// A circle of radius 2 around (x, y): its four extreme points lit, the
// centre dark.
bool circle_at(int x, int y) {
    return read_pixel(x + 2, y) == 15 && read_pixel(x - 2, y) == 15 && read_pixel(x, y + 2) == 15 &&
           read_pixel(x, y - 2) == 15 && read_pixel(x, y) == 0;
}

bool lit_near(int x, double y) {
    const int row = static_cast<int>(y);
    for (int r = row - 1; r <= row + 1; ++r)
        if (read_pixel(x, r) != 0 && !is_text_pixel(x, r)) return true;
    return false;
}

// Columns x0..x0 + 15 along the line from (40, 418) to (599, 60): '#' where
// the line has a pixel.
std::string line_pattern(int x0) {
    std::string pattern;
    for (int x = x0; x < x0 + 16; ++x) pattern += lit_near(x, 418 - (x - 40) * 358.0 / 559) ? '#' : '.';
    return pattern;
}

TEST(ScatterPlot, KnownPlotDrawsCirclesLabelsTicksAndTheLine) {
    show(known_plot());
    ASSERT_TRUE(wrote_chart_png("scatter_plot.png"));
    EXPECT_EQ(headless_keys_left(), 0) << "the question and the key after the chart";

    EXPECT_EQ(text_at(0, 0), "Y            1\xFA" "sample   N=5   r(Spearman)=+0.80   p < 1.0000");
    EXPECT_EQ(text_at((639 - 8) / 2, 463 + 8), "X");
    EXPECT_EQ(text_at(0, 16 - 4), "2");
    EXPECT_EQ(text_at(0, 463 - 4), "-2");
    EXPECT_EQ(text_at(40, 479 - 8), "-2");
    EXPECT_EQ(text_at(599, 479 - 8), "2");
    // (x, y) at column 40 + (x + 2) 139.75 and row 16 + (2 - y) 111.75,
    // both truncated.
    const int circles[5][2] = {{40, 351}, {179, 463}, {319, 239}, {459, 16}, {599, 127}};
    for (const auto& c : circles) EXPECT_TRUE(circle_at(c[0], c[1])) << c[0] << ", " << c[1];
    // Ticks at every unit: down from the box on the x axis, left of it on
    // the y axis.
    for (int x : {40, 179, 319, 459, 599})
        for (int y = 465; y <= 472; ++y) EXPECT_NE(read_pixel(x, y), 0) << x << ", " << y;
    EXPECT_EQ(read_pixel(110, 468), 0) << "no tick between units";
    for (int y : {16, 127, 239, 351, 463})
        for (int x = 30; x <= 38; ++x) EXPECT_NE(read_pixel(x, y), 0) << x << ", " << y;
    // The dotted line from (40, row of -1.6 = 418) to (599, row of 1.6 =
    // 60), its label at the right end.
    EXPECT_EQ(line_pattern(40), "##..##..##..##..");
    EXPECT_EQ(line_pattern(300), line_pattern(300 + 4 * 40)) << "dotted all along";
    EXPECT_TRUE(lit_near(300, 418 - 260 * 358.0 / 559) || lit_near(302, 418 - 262 * 358.0 / 559));
    EXPECT_EQ(text_at(599 - 64, 60), "r=+0.80");
    EXPECT_EQ(read_key(), KEY_ESC) << "queued for the menu";
}

TEST(ScatterPlot, NoLineWithoutTheFlag) {
    ScatterPlot plot = known_plot();
    plot.line = false;
    plot.a = 0.5f;  // figures of no meaning without the flag
    show(plot);
    EXPECT_EQ(line_pattern(40), "................");
    EXPECT_FALSE(chart_has_text("r=+0.80"));
    EXPECT_TRUE(circle_at(319, 239));
}

// Slopes far beyond the box: the line is drawn to the screen's edge, the
// label stays inside the box's rows and nothing lands outside the screen.
TEST(ScatterPlot, ASteepLineIsClippedAndItsLabelStaysOnTheScreen) {
    struct Case {
        float b;
        int label_row;
    };
    const Case cases[] = {{1000.0f, 16}, {-1000.0f, 463}, {3.0e38f, 16}, {-3.0e38f, 463}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        ScatterPlot plot = known_plot();
        plot.b = c.b;
        plot.r = c.b > 0 ? 0.5f : -0.5f;
        show(plot);
        EXPECT_EQ(text_at(599 - 64, c.label_row), c.b > 0 ? "r=+0.50" : "r=-0.50");
        for (const GraphicsText& t : graphics_texts()) {
            EXPECT_GE(t.x, 0);
            EXPECT_GE(t.y, 0);
            EXPECT_LE(t.x + 8 * static_cast<int>(t.text.size()), 640) << t.text;
            EXPECT_LE(t.y + 8, 480) << t.text;
        }
        EXPECT_EQ(read_key(), KEY_ESC);
    }
    // Y = 1000 X runs from row 223 739 (at x = -2) to row -223 260 (at
    // x = 2): it crosses the screen where X is about 0, at column 319 or
    // 320, also in the gap between the title and the box.
    ScatterPlot plot = known_plot();
    plot.b = 1000.0f;
    show(plot);
    bool crosses_the_gap_above_the_box = false;
    for (int x = 318; x <= 321; ++x) crosses_the_gap_above_the_box |= lit_near(x, 10);
    EXPECT_TRUE(crosses_the_gap_above_the_box);
}

TEST(ScatterPlot, DrawnOnlyForTwoPairsAndPositiveFiniteRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> x;
        float x_min;
        float x_max;
        bool drawable;
    };
    const Case cases[] = {
        {{1, 2}, 1, 2, true},
        {{1}, 1, 1, false},
        {{3, 3}, 3, 3, false},
        {{0, 0}, 0, 0, false},
        {{1, 2}, 1, nan, false},
        {{1, 2}, -inf, 2, false},
        {{-3.0e38f, 3.0e38f}, -3.0e38f, 3.0e38f, true},  // 6e38 in double
    };
    for (const Case& c : cases) {
        ScatterPlot plot = known_plot();
        plot.x = c.x;
        plot.y = std::vector<float>(c.x.size(), 0.0f);
        plot.x_min = c.x_min;
        plot.x_max = c.x_max;
        EXPECT_EQ(scatter_plot_drawable(plot), c.drawable) << c.x_min << " .. " << c.x_max;
    }
}

}  // namespace
