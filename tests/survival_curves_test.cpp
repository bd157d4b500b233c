// The survival curves drawn from a known record, read back from the
// framebuffer.  The box is x 40..599, y 16..463 in 640 x 480; times 0..559
// give one pixel a unit, so a step at time t stands at x = 40 + t, and a
// level S at y = 16 + (1 - S) x 447, truncated.
#include "charts/survival_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "tests/chart_capture.h"

namespace {

SurvivalCurves known_curves() {
    SurvivalCurves curves;
    curves.censoring_name = "LOST";
    curves.time_name = "TIME";
    curves.groups = {
        {"A", {100, 200}, {0.75f, 0.5f}},   // solid: x 140, 240; y 127, 239
        {"B", {50, 300}, {0.5f, 0.25f}},    // dotted: x 90, 340; y 239, 351
        {"C", {400}, {0.25f}},              // centre line: x 440, y 351
        {"D", {500}, {0.75f}},              // solid again: x 540, y 127
        {"E", {}, {}},                      // no steps
    };
    curves.range.min = 0;
    curves.range.max = 559;
    return curves;
}

void plot_and_end(const SurvivalCurves& curves) {
    headless_start();
    headless_keys(show_then_end_chart());
    plot_survival_curves(curves);
}

TEST(SurvivalCurvesChart, StepsStylesAndNames) {
    plot_and_end(known_curves());
    ASSERT_TRUE(wrote_chart_png("survival_curves.png"));
    EXPECT_EQ(headless_keys_left(), 0) << "the question and the key after the chart";

    // A: from 100% at the smallest time across to 140, down to 127, across
    // to 240, down to 239, and no further right.
    EXPECT_TRUE(horizontal_run(40, 140, 16));
    EXPECT_EQ(vertical_pattern(140, 17, 16), std::string(16, '#'));
    EXPECT_TRUE(horizontal_run(141, 240, 127));
    EXPECT_NE(read_pixel(240, 239), 0);
    EXPECT_EQ(read_pixel(245, 127), 0) << "the curve ends at its last step";
    // B dotted, C a centre line, D solid again (the fourth group).
    EXPECT_EQ(vertical_pattern(90, 16, 16), "##..##..##..##..");
    EXPECT_EQ(vertical_pattern(440, 16, 16), "#######...###...");
    EXPECT_EQ(vertical_pattern(540, 16, 16), std::string(16, '#'));
    EXPECT_NE(read_pixel(440, 348), 0);  // the pattern is off on 349..351
    EXPECT_EQ(read_pixel(440, 352), 0);
    // Each name a letter's width right of its curve's end, centred on it;
    // the group without steps at the upper left corner of the box.
    EXPECT_EQ(text_at(248, 235), "A");
    EXPECT_EQ(text_at(348, 347), "B");
    EXPECT_EQ(text_at(448, 347), "C");
    EXPECT_EQ(text_at(548, 123), "D");
    EXPECT_EQ(text_at(48, 12), "E");
    EXPECT_EQ(read_key(), KEY_ESC) << "the menu's way back";
}

TEST(SurvivalCurvesChart, TitleTimeAxisAndTenPercentLabels) {
    plot_and_end(known_curves());
    EXPECT_EQ(text_at(0, 0), "Survival proportion                 LOST censored");
    EXPECT_EQ(text_at((639 - 32) / 2, 471), "TIME");
    EXPECT_EQ(text_at(40, 471), "0");
    EXPECT_EQ(text_at(599, 471), "559");
    // The label position is summed in single precision by 44.7: the
    // eleventh sum, 463.00006, lies below the box, so 0% has no label and
    // no tick.
    const int label_rows[] = {12, 56, 101, 146, 190, 235, 280, 324, 369, 414};
    for (int i = 0; i < 10; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, "%3d%%", 100 - 10 * i);
        EXPECT_EQ(text_at(0, label_rows[i]), label) << i;
        EXPECT_NE(read_pixel(35, label_rows[i] + 4), 0) << "tick " << i;
    }
    EXPECT_EQ(text_at(0, 459), "<none>");
    EXPECT_EQ(read_pixel(35, 463), 0);
    // Time ticks every 100 from 40, below the right edge only.
    for (int x = 40; x < 599; x += 100) EXPECT_NE(read_pixel(x, 467), 0) << x;
    EXPECT_EQ(read_pixel(90, 467), 0);
}

// Without a range of times there is no chart and no question: no rows
// (the empty range), one time only, or a time that is not finite.
TEST(SurvivalCurvesChart, NoChartWithoutARange) {
    SurvivalCurves no_rows;
    SurvivalCurves one_time = known_curves();
    one_time.range.max = one_time.range.min;
    SurvivalCurves infinite = known_curves();
    infinite.range.max = std::numeric_limits<float>::infinity();
    for (const SurvivalCurves* curves : {&no_rows, &one_time, &infinite}) {
        headless_start();
        headless_keys(show_then_end_chart());
        plot_survival_curves(*curves);
        EXPECT_EQ(headless_keys_left(), 2);
        EXPECT_FALSE(graphics_active());
    }
}

}  // namespace
