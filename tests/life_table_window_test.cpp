// The life table driven by keys on the headless backend, its screens read
// back row by row.  The groups are those of the computation's tables, so
// the figures on screen are the ones checked there against survfit and the
// band's formula.
#include "stats/life_table_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "tests/chart_capture.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

const int NO = key_for_char('N');
const int YES = key_for_char('Y');

struct Row {
    int sample;
    float time;  // NO_TIME: the time cell is empty
    bool censored;
};
constexpr float NO_TIME = -1e30f;

class LifeTableWindow : public CommandTest<run_life_table> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        std::strcpy(column_name_buffers[0], "MONTHS");
        const char* names[] = {"LOST", "DRUG", "PLACEBO", "SHORT", "NOTIME"};
        for (int s = 0; s < 5; ++s) std::strcpy(sample_name_buffers[s], names[s]);
        life_table_time_column = 0;
    }

    void fill_group(int sample, const std::vector<float>& times, const std::vector<int>& censored) {
        std::vector<Row> rows;
        for (std::size_t i = 0; i < times.size(); ++i) rows.push_back({sample, times[i], censored[i] != 0});
        append(rows);
    }
    void append(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            const int row = next_row++;
            if (r.time == NO_TIME)
                put_number(row, 1, 0);
            else
                put_number(row, 0, r.time);
            add_member_row(r.sample, row);
            if (r.censored) add_member_row(0, row);
        }
    }
    int next_row = 0;
};

const std::string HEADINGS = "     MONTHS  Events  AtRisk   n' Proportion  LifeTable  95% Conf.Lim.";

TEST_F(LifeTableWindow, ThreeGroupsAndOneWithoutTimes) {
    fill_group(1, {2, 3, 3, 5, 7, 8, 8, 9, 11, 12, 14, 15}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0});
    fill_group(2, {1, 4, 6, 10}, {0, 0, 0, 0});
    fill_group(3, {3, 4, 4, 6, 7, 9, 10, 13}, {0, 0, 1, 0, 0, 0, 0, 0});
    append({{4, NO_TIME, false}, {4, NO_TIME, false}});
    script.choose_entry(0);  // the time column
    script.choose_entry(0);  // the censoring sample
    script.choose_entry(1);
    script.choose_entry(0);  // the censoring sample again: refused
    script.choose_entry(2);
    script.choose_entry(1);  // a group again: refused
    script.choose_entry(3);
    script.choose_entry(4);
    script.snapshot();  // the group list still open
    script.press(KEY_ESC);
    for (int g = 0; g < 4; ++g) {
        script.snapshot();  // each group's " >>" pause
        script.press(KEY_ENTER);
    }
    script.press(KEY_ENTER);  // the closing pause
    script.snapshot();
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 6u);

    // The questions with their answers, left of the open pick list.
    const std::vector<std::string> dialogue = {
        "",
        "",
        " Time between entry to study",
        " and a subsequent event           (column) -->  MONTHS",
        "",
        " Sample defining censored or",
        " (lost to follow-up) observations (sample)  --> LOST",
        "",
        "",
        " Sample(s) defining included observations:   DRUG",
        "                                             PLACEBO",
        "                                             SHORT",
        "                                             NOTIME",
    };
    for (std::size_t row = 0; row < dialogue.size(); ++row) {
        std::string left = window_line(snapshots[0], static_cast<int>(row)).substr(0, 60);
        left.erase(left.find_last_not_of(' ') + 1);
        EXPECT_EQ(left, dialogue[row]) << row;
    }

    EXPECT_EQ(window_lines(snapshots[1]), paused_window({
        "",
        " LIFE TABLE: DRUG:",
        "",
        HEADINGS,
        "          2      1      12   12     0.917     0.917",
        "          3      2      11   12     0.818     0.750     0.50 to 1.00",
        "          5      0       9   12     1.000     0.750     0.50 to 1.00",
        "          7      1       8   11     0.875     0.656     0.38 to 0.94",
        "          8      2       7   11     0.714     0.469     0.17 to 0.76",
        " >>",
    }));
    // Four rows: the first time only.
    EXPECT_EQ(window_lines(snapshots[2]), paused_window({
        "",
        " LIFE TABLE: PLACEBO:",
        "",
        HEADINGS,
        "          1      1       4    4     0.750     0.750",
        " >>",
    }));
    const std::vector<std::string> third = {
        "",
        " LIFE TABLE: SHORT:",
        "",
        HEADINGS,
        "          3      1       8    8     0.875     0.875",
        "          4      1       7    8     0.857     0.750",
        " >>",
    };
    EXPECT_EQ(window_lines(snapshots[3]), paused_window(third));
    // The group without times writes its " >>" below what the window shows.
    std::vector<std::string> fourth = third;
    fourth.push_back(" >>");
    EXPECT_EQ(window_lines(snapshots[4]), paused_window(fourth));
    EXPECT_TRUE(snapshot_shows(5, 19, " Show graph "));

    // The window: rows 4-24, columns 1-78, its centred title in 0x71 on a
    // text of 0x70.
    EXPECT_TRUE(shows_centred_title(snapshots[1], " LIFE TABLE (Kaplan-Meier) ", '\x71'));
    EXPECT_EQ(snapshots[1].chars[4][1], '\xDA');
    EXPECT_EQ(snapshots[1].chars[24][78], '\xD9');
    EXPECT_EQ(snapshots[1].attrs[9].substr(2, 76), std::string(76, '\x70'));
    EXPECT_EQ(current_sample, 4);
    EXPECT_EQ(life_table_time_column, 0);
}

// 40 rows, 26 lines: 14 on the first page and its pause, then the rest
// under fresh headings.
TEST_F(LifeTableWindow, LongTablePausesAfterFourteenLines) {
    fill_group(1, {1,  1,  2,  3,  3,  3,  4,  5,  5,  6,  7,  7,  8,  9,  10, 10, 11, 12, 12, 13,
                   14, 15, 15, 16, 17, 18, 19, 20, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
               {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(1);
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER);  // the page's pause
    script.snapshot();
    script.press(KEY_ENTER);  // the group's " >>"
    script.press(KEY_ENTER);  // the closing pause
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 2u);
    // The table of the computation's test in the window's formats, as R's
    // sprintf prints them.
    EXPECT_EQ(window_lines(snapshots[0]), paused_window({
        "",
        " LIFE TABLE: DRUG:",
        "",
        HEADINGS,
        "          1      2      40   40     0.950     0.950",
        "          2      0      38   40     1.000     0.950",
        "          3      2      37   39     0.946     0.899     0.80 to 0.99",
        "          4      1      34   38     0.971     0.872     0.77 to 0.98",
        "          5      2      33   38     0.939     0.819     0.70 to 0.94",
        "          6      0      31   38     1.000     0.819     0.70 to 0.94",
        "          7      2      30   37     0.933     0.765     0.63 to 0.90",
        "          8      1      28   37     0.964     0.737     0.60 to 0.88",
        "          9      0      27   37     1.000     0.737     0.60 to 0.88",
        "         10      2      26   36     0.923     0.681     0.53 to 0.83",
        "         11      1      24   36     0.958     0.652     0.50 to 0.81",
        "         12      1      23   36     0.957     0.624     0.47 to 0.78",
        "         13      1      21   35     0.952     0.594     0.43 to 0.76",
        "         14      1      20   35     0.950     0.565     0.40 to 0.73",
    }));
    EXPECT_EQ(window_lines(snapshots[1]), paused_window({
        "",
        " LIFE TABLE: DRUG:",
        "",
        HEADINGS,
        "         15      2      19   35     0.895     0.505     0.34 to 0.67",
        "         16      1      17   35     0.941     0.475     0.31 to 0.64",
        "         17      0      16   35     1.000     0.475     0.31 to 0.64",
        "         18      1      15   34     0.933     0.444     0.28 to 0.61",
        "         19      1      14   34     0.929     0.412     0.25 to 0.58",
        "         20      1      13   34     0.923     0.380     0.22 to 0.54",
        "         21      1      11   33     0.909     0.346     0.18 to 0.51",
        "         22      1      10   33     0.900     0.311     0.15 to 0.47",
        "         23      1       9   33     0.889     0.277     0.12 to 0.43",
        "         24      1       8   33     0.875     0.242     0.10 to 0.39",
        "         25      1       7   33     0.857     0.207     0.07 to 0.35",
        "         26      1       6   33     0.833     0.173     0.04 to 0.30",
        " >>",
    }));
}

// Exactly 14 lines: the page's pause, then the group's " >>" on the same
// page, in the last row.
TEST_F(LifeTableWindow, FourteenLinesFillOnePage) {
    std::vector<float> times;
    for (int t = 1; t <= 19; ++t) times.push_back(static_cast<float>(t));
    std::vector<int> censored(19, 0);
    censored[18] = 1;  // so that the censoring sample is defined
    fill_group(1, times, censored);
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(1);
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER);
    script.snapshot();
    script.press(KEY_ENTER, 2);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 2u);
    std::vector<std::string> page = window_lines(snapshots[0]);
    EXPECT_EQ(page[17], "         14      1       6   19     0.833     0.263     0.07 to 0.46");
    EXPECT_EQ(page[18], std::string(73, ' ') + ">");
    page[18] = with_pause_mark(" >>");
    EXPECT_EQ(window_lines(snapshots[1]), page);
}

// A group sample that is not defined ends the run: its box, the pause,
// and no tables and no chart.
TEST_F(LifeTableWindow, UndefinedGroupEndsTheRun) {
    fill_group(1, {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 0});
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(1);
    script.choose_entry(5);  // never defined
    script.snapshot();
    script.press(KEY_ENTER);  // the box
    script.press(KEY_ENTER);  // the closing pause
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(snapshot_shows(0, 13, "Sample not defined!"));
    EXPECT_EQ(life_table_time_column, -1);
}

// Esc at the time column or the censoring sample: the pause and no chart;
// Esc at the first group: no tables, and without rows no chart is offered.
TEST_F(LifeTableWindow, EscapesEndWithThePause) {
    fill_group(1, {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 1});
    struct Case {
        std::vector<int> picks;  // entries chosen before the Esc
        int time_column_after;
    };
    const Case cases[] = {{{}, -1}, {{0}, -1}, {{0, 0}, 0}};
    for (const Case& c : cases) {
        for (int entry : c.picks) script.choose_entry(entry);
        script.press(KEY_ESC);
        script.press(KEY_ENTER);  // the closing pause
        run();
        EXPECT_EQ(life_table_time_column, c.time_column_after);
    }
}

// Eleven groups, the most there can be besides the censoring sample: the
// eleventh name stands beside the tenth, inside the window; then every
// sample is refused until Esc.  A censoring sample that is not defined is
// reported and marks no row.
TEST_F(LifeTableWindow, ElevenGroups) {
    for (int s = 5; s < SAMPLE_COUNT; ++s) std::snprintf(sample_name_buffers[s], 12, "G%d", s + 1);
    for (int s = 1; s < SAMPLE_COUNT; ++s) fill_group(s, {static_cast<float>(s)}, {0});
    script.choose_entry(0);
    script.choose_entry(0);
    script.snapshot();
    script.press(KEY_ENTER);  // " Sample not defined! "
    for (int s = 1; s < SAMPLE_COUNT; ++s) script.choose_entry(s);
    script.choose_entry(3);  // refused: already a group
    script.snapshot();
    script.press(KEY_ESC);
    script.press(KEY_ENTER, SAMPLE_COUNT - 1);  // each group's " >>"
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_TRUE(snapshot_shows(0, 13, "Sample not defined!"));
    EXPECT_EQ(window_line(snapshots[1], 17).substr(0, 48), std::string(45, ' ') + "G10");
    EXPECT_EQ(window_line(snapshots[1], 18).substr(0, 63), std::string(45, ' ') + "G11" + std::string(12, ' ') + "G12");
}

// Yes at " Show graph ": the curves of all groups over the common range of
// times, which takes in rows past a group's cut (15, the largest, lies
// past the first group's).
TEST_F(LifeTableWindow, ChartOfAllGroups) {
    fill_group(1, {2, 3, 3, 5, 7, 8, 8, 9, 11, 12, 14, 15}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0});
    fill_group(2, {1, 4, 6, 10}, {0, 0, 0, 0});
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(1);
    script.choose_entry(2);
    script.press(KEY_ESC);
    script.press(KEY_ENTER, 3);
    script.press(YES);
    script.press(key_for_char('x'));  // ends the chart
    run();
    const std::vector<std::string> texts = chart_texts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Survival proportion                 LOST censored");
    EXPECT_EQ(texts[1], "MONTHS");
    EXPECT_EQ(texts[2], "1");
    EXPECT_EQ(texts[3], "15");
    EXPECT_EQ(texts[texts.size() - 2], "DRUG");
    EXPECT_EQ(texts.back(), "PLACEBO");
    EXPECT_EQ(read_key(), KEY_ESC);
}

// A time whose six digits do not fit the column prints with fewer; a
// negative zero prints as 0.
TEST_F(LifeTableWindow, TimesFitTheirColumn) {
    fill_group(1, {-1.234567e20f, -0.0f, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 0});
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(1);
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER, 2);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 4), "-1.2346e+20      1       7    7     0.857     0.857");
    EXPECT_EQ(window_line(snapshots[0], 5), "          0      1       6    7     0.833     0.714");
}

}  // namespace
