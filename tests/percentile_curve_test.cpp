// The percentile curve drawn for small known examples, read back from the
// framebuffer (the first also written as a PNG beside the other test output).
#include "charts/percentile_curve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_frame.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "tests/chart_capture.h"

namespace {

// Answers Yes at " Show graph " and ends the chart with a key.
void plot_answering_yes(const std::vector<float>& sorted, float median) {
    headless_start();
    headless_keys(show_then_end_chart());
    plot_percentile_curve({sorted, median, "GROUP A", "WEIGHT"});
    EXPECT_EQ(headless_keys_left(), 0) << "the question and the key after the chart";
}

// The 7 by 3 dash of a value's mark, centred on (x, y).
bool mark_at(int x, int y) { return block_at(x, y, 3, 1); }

bool x_tick_at(int x) { return vertical_run(x, 465, 472); }

// Values 1, 2, 3, 4 in 640 x 480 (box 40..599 by 16..463): 559 / 3 pixels a
// unit, kept in single precision as 186.333328, so the values stand at
// x = 40, 226, 412 and 598 (3 x 186.333328 = 558.99998, truncated);
// 447 / 4 = 111.75 pixels a point, so at y = 351, 239, 127, 16 (25 .. 100
// percent).
TEST(PercentileCurve, FourValuesDrawTitleLabelsAxisMedianAndPoints) {
    plot_answering_yes({1, 2, 3, 4}, 2.5f);
    ASSERT_TRUE(wrote_chart_png("percentile_curve.png"));

    EXPECT_EQ(text_at(40, 0), "GROUP A   (N= 4)");
    EXPECT_EQ(text_at(40, 471), "1");
    EXPECT_EQ(text_at(599, 471), "4") << "the maximum starts at the box's right edge";
    EXPECT_EQ(text_at((639 - 8 * 6) / 2, 471), "WEIGHT");
    // Percent labels every 44.7 pixels from the top, centred on their ticks
    // from x = 32 to 38; no 0%.
    const int percent_rows[] = {16, 60, 105, 150, 194, 239, 284, 328, 373, 418};
    const char* percent_texts[] = {"100%", " 90%", " 80%", " 70%", " 60%", " 50%", " 40%", " 30%", " 20%", " 10%"};
    for (int i = 0; i < 10; ++i) {
        const int y = percent_rows[i];
        EXPECT_EQ(text_at(0, static_cast<int>((16 + 44.7 * i) - 4)), percent_texts[i]) << i;
        for (int x = 32; x <= 38; ++x) EXPECT_EQ(read_pixel(x, y), 15) << i << " at " << x;
        EXPECT_EQ(read_pixel(31, y), 0) << i;
    }
    EXPECT_EQ(graphics_texts().size(), 4u + 10u + 1u) << "no 0% label";
    EXPECT_EQ(read_pixel(35, 463), 0) << "no 0% tick";
    // Ticks every unit below the box, the last at its inclusive right edge.
    for (int x : {40, 226, 412, 599}) EXPECT_TRUE(x_tick_at(x)) << x;
    EXPECT_EQ(read_pixel(319, 470), 0);
    // The median 2.5 at x = 319: its label a "W" to the right, half-way
    // down; a dotted line from top to bottom of the box.
    EXPECT_EQ(text_at(327, 16 + 447 / 2), "2.5 (median)");
    EXPECT_EQ(vertical_pattern(319, 16, 12), "##..##..##..");
    EXPECT_NE(read_pixel(319, 460), read_pixel(319, 462));
    // The points, the first joined to the lower left corner straight up.
    EXPECT_TRUE(mark_at(40, 351));
    EXPECT_TRUE(mark_at(226, 239));
    EXPECT_TRUE(mark_at(412, 127));
    EXPECT_TRUE(mark_at(598, 16));
    for (int y = 353; y <= 463; ++y) EXPECT_EQ(read_pixel(40, y), 15) << y;
    EXPECT_EQ(read_pixel(133, 295), 15) << "the segment from the first point to the second";
    EXPECT_EQ(read_pixel(133, 350), 0);
    EXPECT_EQ(read_key(), KEY_ESC) << "the Esc queued for the menu bar";
}

// All below zero: -9.5 .. -2.5 over 7 units of 79.857140 pixels (single
// precision, so the maximum stands at 598 again), ticks at the whole values
// -9 .. -3, the first half a unit in.
TEST(PercentileCurve, AllNegativeValuesDrawTheirTicksAtTheWholeValues) {
    plot_answering_yes({-9.5f, -7, -4, -2.5f}, -5.5f);
    EXPECT_EQ(text_at(40, 471), "-9.5");
    EXPECT_EQ(text_at(599, 471), "-2.5");
    for (int x : {79, 159, 239, 319, 399, 479, 559}) EXPECT_TRUE(x_tick_at(x)) << x;
    for (int x : {40, 599}) EXPECT_FALSE(x_tick_at(x)) << x;
    EXPECT_TRUE(mark_at(40, 351));
    EXPECT_TRUE(mark_at(239, 239));   // -7
    EXPECT_TRUE(mark_at(479, 127));   // -4
    EXPECT_TRUE(mark_at(598, 16));
    EXPECT_EQ(text_at(359 + 8, 239), "-5.5 (median)");  // 40 + 4 x 79.857
}

// Equal values stand one above the other; numbers that would run off the
// right edge end at it (the maximum) or stand left of the line (the median).
TEST(PercentileCurve, TiesStackAndLabelsStayOnTheScreen) {
    plot_answering_yes({0, 990000, 990000, 1000000}, 990000);
    EXPECT_EQ(text_at(599, 471), "1e+06") << "fits in the margin";
    EXPECT_TRUE(mark_at(593, 239));  // 40 + 0.99 x 559 = 593.41, at 50 and 75 percent
    EXPECT_TRUE(mark_at(593, 127));
    EXPECT_EQ(text_at(593 - 8 - 8 * 15, 16 + 447 / 2), "990000 (median)");
    plot_answering_yes({1, 2, 1234567}, 2);
    EXPECT_EQ(text_at(640 - 8 * 11, 471), "1.23457e+06");
}

// No question and no chart when the values do not spread: one value, equal
// values, and 0 and 0.00001 (below the threshold in single precision).
TEST(PercentileCurve, NoChartBelowTheRangeThreshold) {
    for (const std::vector<float>& sorted : {std::vector<float>{7}, std::vector<float>{3, 3, 3},
                                             std::vector<float>{0, 0.00001f}, std::vector<float>{}}) {
        headless_start();
        headless_keys(show_then_end_chart());
        plot_percentile_curve({sorted, 0, "A", "B"});
        EXPECT_EQ(headless_keys_left(), 2) << sorted.size();
        EXPECT_FALSE(graphics_active());
    }
    EXPECT_TRUE(percentile_curve_drawable(std::vector<float>{0, 0.00002f}));
}

}  // namespace
