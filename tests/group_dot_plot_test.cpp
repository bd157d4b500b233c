// The group dot plot drawn for a known n-sample example, read back from the
// framebuffer (and written as a PNG beside the other test output).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_frame.h"
#include "charts/group_dot_plot.h"
#include "platform/graphics.h"
#include "platform/kit.h"
#include "tests/chart_capture.h"
#include "tests/worksheet_fixture.h"

namespace {

// Values 1..9 make 447 / 8 = 55.875 pixels a unit, exactly: a value v
// stands on row 16 + (9 - v) * 55.875, truncated.
int row_of(float v) { return static_cast<int>(16 + (9 - v) * 55.875); }

// Groups chosen as samples 2 and 1 (indexes 1, then 0): two slots, of width
// 279.5, at x = 179 (sample index 0) and 459 (index 1).  Sample index 1:
// 2, 4, 4, 6, 8 (median 4); sample index 0: 1, 5, 7, 9 (median 6); pooled
// median 5.
GroupDotPlotData known_example() {
    start_empty_worksheet();
    GroupDotPlotData data;
    data.title = default_column_name(0);
    data.values = {1, 2, 4, 4, 5, 6, 7, 8, 9};
    data.value_slots = {0, 1, 1, 1, 0, 1, 0, 1, 0};
    data.groups = {{1, 5, 4}, {0, 4, 6}};
    data.p = 1.0f;
    return data;
}

void plot(GroupDotPlotData& data, float p) {
    data.p = p;
    show_group_dots(data);
}

// One group in the slot of sample index slot.
GroupDotPlotData one_group(std::vector<float> values, int16_t slot, float median) {
    start_empty_worksheet();
    GroupDotPlotData data;
    data.title = default_column_name(0);
    data.value_slots.assign(values.size(), slot);
    data.groups = {{slot, static_cast<int>(values.size()), median}};
    data.values = std::move(values);
    data.p = 1.0f;
    return data;
}

// The 3 by 3 square of a dot centred on (x, y).
bool dot_at(int x, int y) { return block_at(x, y, 1, 1); }

TEST(GroupDotPlot, KnownExampleDrawsDotsMediansLabelsAndTitle) {
    GroupDotPlotData e = known_example();
    headless_keys(show_then_end_chart());
    plot(e, 0.05f);
    ASSERT_TRUE(wrote_chart_png("group_dot_plot.png"));

    EXPECT_EQ(headless_keys_left(), 0) << "the question and the key after the chart";
    EXPECT_EQ(text_at(0, 0), "1\xFA" "col     N=9     p < 0.0500");
    EXPECT_EQ(text_at(0, 16 - 4), "9");
    EXPECT_EQ(text_at(0, 463 - 4), "1");
    // Dots in the slot of their sample; the second 4 stacks 4 pixels right.
    for (float v : {1.0f, 5.0f, 7.0f, 9.0f}) EXPECT_TRUE(dot_at(179, row_of(v))) << v;
    for (float v : {2.0f, 4.0f, 6.0f, 8.0f}) EXPECT_TRUE(dot_at(459, row_of(v))) << v;
    EXPECT_TRUE(dot_at(463, row_of(4)));
    EXPECT_FALSE(dot_at(467, row_of(4)));
    EXPECT_EQ(read_pixel(183, row_of(5) - 1), 0) << "one dot of 5 only";
    // Group medians: a line from x - 5 to x + 15, the value left of it.
    for (int x = 454; x <= 474; ++x) EXPECT_EQ(read_pixel(x, row_of(4)), 15) << x;
    EXPECT_EQ(read_pixel(475, row_of(4)), 0);
    for (int x = 174; x <= 194; ++x) EXPECT_EQ(read_pixel(x, row_of(6)), 15) << x;
    EXPECT_EQ(text_at(459 - 10 - 24, row_of(4) - 4), "4");
    EXPECT_EQ(text_at(179 - 10 - 24, row_of(6) - 4), "6");
    // Group sizes on the bottom row, samples numbered from 1.
    EXPECT_EQ(text_at(459 - 24, 479 - 8), "n2=5");
    EXPECT_EQ(text_at(179 - 24, 479 - 8), "n1=4");
    // The pooled median 5: a dotted line across the box, its value at x = 0.
    int pooled = row_of(5);
    EXPECT_EQ(text_at(0, pooled - 4), "5");
    EXPECT_EQ(horizontal_pattern(40, pooled, 16), "##..##..##..##..");
    EXPECT_EQ(read_pixel(599, pooled) != 0, (599 - 40) % 4 < 2);
    EXPECT_EQ(read_pixel(600, pooled), 0);
    // y ticks at every unit from 9 down to 1, from x = 30 to 38.
    for (int v = 1; v <= 9; ++v) {
        for (int x = 30; x <= 38; ++x) EXPECT_NE(read_pixel(x, row_of(static_cast<float>(v))), 0) << v;
        EXPECT_EQ(read_pixel(29, row_of(static_cast<float>(v))), 0);
    }
    EXPECT_EQ(read_pixel(34, row_of(4) + 20), 0) << "no tick between units";
    // Back to the menu: the queued Esc is the next key.
    EXPECT_EQ(read_key(), KEY_ESC);
}

TEST(GroupDotPlot, ASingleFirstSampleStandsInTheFirstOfThreeSlots) {
    GroupDotPlotData data = one_group({1, 9}, 0, 5);
    headless_keys(show_then_end_chart());
    show_group_dots(data);
    // 559 / 3 per slot: x = 40 + 0.5 * 186.33 = 133.
    EXPECT_TRUE(dot_at(133, 16));
    EXPECT_TRUE(dot_at(133, 463));
    EXPECT_EQ(text_at(133 - 24, 471), "n1=2");
    EXPECT_EQ(text_at(0, 0), "1\xFA" "col     N=2     p < 1.0000");
}

// 0 .. 17: the scale 447 / 17 is kept in single precision and the lowest
// value's row is truncated from 16 + 17 x 26.294117 = 462.99999, so its dot
// is centred on row 462, one above the box's bottom.
TEST(GroupDotPlot, TheLowestDotStandsOnTheTruncatedRow) {
    GroupDotPlotData data = one_group({0, 17}, 0, 8.5f);
    headless_keys(show_then_end_chart());
    show_group_dots(data);
    EXPECT_TRUE(dot_at(133, 462));
    EXPECT_EQ(read_pixel(133, 464), 0);
    EXPECT_TRUE(dot_at(133, 16));
}

TEST(GroupDotPlot, EqualValuesOfAGroupStackToTheRightFourPixelsApart) {
    GroupDotPlotData data = one_group(std::vector<float>(10, 3.0f), 0, 3);
    data.values.insert(data.values.begin(), 1.0f);
    data.value_slots.insert(data.value_slots.begin(), int16_t{1});
    data.groups.push_back({1, 1, 1});
    data.p = 0.5f;
    headless_keys(show_then_end_chart());
    show_group_dots(data);
    int y = 16;  // 3 is the largest value
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(dot_at(179 + 4 * i, y)) << i;
    EXPECT_EQ(read_pixel(179 + 40, y - 1), 0);
}

TEST(GroupDotPlot, AStackRunningOffTheScreenEnds) {
    std::vector<float> values(101, 1.0f);
    values[0] = 0.0f;
    GroupDotPlotData data = one_group(values, 2, 1);
    headless_keys(show_then_end_chart());
    show_group_dots(data);
    // Slot x = 40 + 2.5 * 186.33 = 505; dots every 4 pixels up to the edge,
    // and 100 of them reach well past it.
    EXPECT_TRUE(dot_at(505, 16));
    EXPECT_TRUE(dot_at(505 + 4 * 33, 16));
    EXPECT_EQ(read_key(), KEY_ESC);
}

TEST(GroupDotPlot, AllValuesEqualAskNothingAndDrawNothing) {
    GroupDotPlotData data = one_group({4, 4}, 0, 4);
    data.value_slots[1] = 1;
    data.groups = {{0, 1, 4}, {1, 1, 4}};
    std::string before = screen_text();
    show_group_dots(data);  // no key in the script
    EXPECT_EQ(screen_text(), before);
    EXPECT_FALSE(graphics_active());
}

// A range whose scale single precision cannot hold is not offered (it drew
// an empty plot); values near +-3e38 keep finite labels and median.
TEST(GroupDotPlot, ExtremeRangesAreRefusedOrDrawnFinite) {
    GroupDotPlotData tiny = one_group({1e-38f, 2e-38f}, 0, 1.5e-38f);
    const std::string before = screen_text();
    show_group_dots(tiny);  // no key in the script: nothing is asked
    EXPECT_EQ(screen_text(), before);

    GroupDotPlotData huge = one_group({-3e38f, 3e38f}, 0, 0.0f);
    headless_keys(show_then_end_chart());
    show_group_dots(huge);
    EXPECT_EQ(text_at(0, 16 - 4), "3e+38");
    EXPECT_EQ(text_at(0, 463 - 4), "-3e+38");
    for (const GraphicsText& t : graphics_texts()) EXPECT_EQ(t.text.find("inf"), std::string::npos) << t.text;
    EXPECT_TRUE(dot_at(133, 16));
    EXPECT_TRUE(dot_at(133, 462));
}

TEST(GroupDotPlot, DecliningTheQuestionDrawsNothing) {
    GroupDotPlotData e = known_example();
    headless_keys({key('N'), key('z')});
    plot(e, 0.05f);
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(read_key(), key('z')) << "no Esc queued";
}

}  // namespace
