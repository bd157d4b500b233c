// The profiles of matched rows drawn for known rows, read back from the
// framebuffer (and written as a PNG beside the other test output).
#include "charts/row_profiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charts/chart_frame.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "tests/chart_capture.h"
#include "tests/worksheet_fixture.h"

namespace {

void show(const RowProfiles& profiles) {
    headless_keys(show_then_end_chart());
    show_row_profiles(profiles);
}

// The plot box is 40..599 by 16..463: three slots of 559 / 3 put the
// columns at x = 133, 319 and 505; values 1..9 make 447 / 8 = 55.875 pixels
// a unit, so v stands on row 16 + (9 - v) * 55.875, truncated.
int row_of(float v) { return static_cast<int>(16 + (9 - v) * 55.875); }
const int SLOT_X[3] = {133, 319, 505};

RowProfiles three_columns() {
    return RowProfiles{"1\xFA" "sample", {"1\xFA" "col", "2\xFA" "col", "3\xFA" "col"}, {1, 5, 9, 9, 9, 3}, 2, 1, 9,
                       0.05f};
}

TEST(RowProfiles, PolylinesNamesAndTitle) {
    start_empty_worksheet();
    show(three_columns());
    ASSERT_TRUE(wrote_chart_png("row_profiles.png"));
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(text_at(40, 0), "1\xFA" "sample      N=2      p < 0.0500");
    EXPECT_EQ(text_at(0, 16 - 4), "9");
    EXPECT_EQ(text_at(0, 463 - 4), "1");
    // Names centred under their slots on the bottom text row: 40 pixels
    // wide, so 20 left of the slot.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(text_at(SLOT_X[j] - 20, 471), std::to_string(j + 1) + "\xFA" "col") << j;
    // Every point of each row is on its polyline.
    const float rows[2][3] = {{1, 5, 9}, {9, 9, 3}};
    for (const auto& row : rows)
        for (int j = 0; j < 3; ++j) EXPECT_NE(read_pixel(SLOT_X[j], row_of(row[j])), 0) << j;
    // The second row's first segment is level at the top: every pixel on it.
    for (int x = SLOT_X[0]; x <= SLOT_X[1]; ++x) EXPECT_NE(read_pixel(x, row_of(9)), 0) << x;
    // The first row rises through the middle of its first segment, and
    // nothing is drawn left of the first slot or right of the last.
    EXPECT_NE(read_pixel(226, (row_of(1) + row_of(5)) / 2) + read_pixel(226, (row_of(1) + row_of(5)) / 2 + 1), 0);
    EXPECT_EQ(read_pixel(SLOT_X[0] - 1, row_of(1)), 0);
    EXPECT_EQ(read_pixel(SLOT_X[2] + 1, row_of(9)), 0);
    // y ticks at every unit from x = 30 to 38.
    for (int v = 1; v <= 9; ++v) EXPECT_NE(read_pixel(34, row_of(static_cast<float>(v))), 0) << v;
    EXPECT_EQ(read_pixel(34, row_of(4) + 20), 0);
    EXPECT_EQ(read_key(), KEY_ESC);
}

// A hundred columns in slots under six pixels wide: the names that fit are
// drawn, none off the screen and none over another; the lines stay in the
// plot box.
TEST(RowProfiles, ManyColumnsDrawNothingOffTheScreen) {
    start_empty_worksheet();
    RowProfiles profiles{"1\xFA" "sample", {}, {}, 3, -50, 200, 1.0f};
    // Eleven characters each, so the first would start left of the screen.
    for (int j = 0; j < 100; ++j) {
        char name[16];
        std::snprintf(name, sizeof name, "COLUMN_%04d", j + 1);
        profiles.column_names.push_back(name);
    }
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 100; ++j)
            profiles.rows.push_back(static_cast<float>(r == 1 ? 200 - j : (j * 37) % 250 - 50));
    show(profiles);
    int names = 0;
    int free_from = 0;
    for (const GraphicsText& t : graphics_texts()) {
        if (t.y != 471) continue;
        ++names;
        EXPECT_GE(t.x, free_from) << t.text;
        EXPECT_LE(t.x + measure_text_width(t.text.c_str()), 640) << t.text;
        free_from = t.x + measure_text_width(t.text.c_str());
    }
    EXPECT_GT(names, 5);
    EXPECT_EQ(text_at(0, 471), "COLUMN_0001");
    int stray = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool in_frame = x >= 30 && x <= 601 && y >= 14 && y <= 465;
            // (the frame, and the y ticks from x = 30)
            if (!in_frame && read_pixel(x, y) != 0 && !is_text_pixel(x, y)) ++stray;
        }
    EXPECT_EQ(stray, 0) << "line pixels outside the plot box";
}

// One column, one row, a range of 0.00001 or none read: nothing is asked
// and nothing drawn.
TEST(RowProfiles, OfferedOnlyWithTwoColumnsTwoRowsAndARange) {
    RowProfiles one_row = three_columns();
    one_row.n = 1;
    RowProfiles flat = three_columns();
    flat.vmin = 4;
    flat.vmax = 4.000005f;
    RowProfiles unread = three_columns();
    unread.vmin = 3.0e38f;
    unread.vmax = -3.0e38f;
    const RowProfiles refused[] = {one_row, RowProfiles{"s", {"a"}, {1, 2}, 2, 1, 2, 1.0f}, flat, unread};
    for (const RowProfiles& p : refused) {
        start_empty_worksheet();
        const std::string before = screen_text();
        show_row_profiles(p);  // no key in the script
        EXPECT_EQ(screen_text(), before);
        EXPECT_FALSE(graphics_active());
    }
    RowProfiles narrow = three_columns();
    narrow.vmin = 4;
    narrow.vmax = 4.001f;
    start_empty_worksheet();
    headless_keys({key('N')});
    show_row_profiles(narrow);
    EXPECT_EQ(headless_keys_left(), 0) << "asked";
}

}  // namespace
