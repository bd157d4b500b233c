// The n-sample test's window, driven by keys on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/prompts.h"
#include "stats/n_sample_window.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

using Groups = std::vector<std::vector<float>>;

// Four groups whose pairs tell the critical z of k = 4 from its neighbours.
const Groups FOUR_GROUPS = {{2, 5, 18, 33, 21, 8},
                            {43, 10, 14, 56, 53, 47},
                            {68, 64, 45, 44, 32, 42},
                            {39, 66, 28, 15, 54, 71}};

const int NO = key_for_char('N');

class NSampleHandler : public CommandTest<run_n_sample_test> {
protected:
    // Column 0 gets the groups' values one group after the other, each group
    // flagged as the sample of the same index.
    void fill_groups(const Groups& groups) {
        int row = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            std::vector<int> rows;
            for (float v : groups[g]) {
                put_number(row, 0, v);
                rows.push_back(row++);
            }
            flag_member_rows(static_cast<int>(g), rows);
        }
    }
    // The column (entry 0) and the samples in order, then Esc at the next.
    void choose(const std::vector<int>& samples) {
        script.choose_entry(0);
        for (int s : samples) script.choose_entry(s);
        script.press(KEY_ESC);
    }
};

TEST_F(NSampleHandler, KruskalWallisWithPairs) {
    fill_groups({{1, 2, 2, 3, 5}, {2, 4, 4, 6, 7, 7}, {5, 8, 9, 9, 10}});
    choose({0, 1, 2});
    script.snapshot();
    script.press(KEY_ENTER);  // the pause before the pairs
    script.snapshot();
    script.press(KEY_ENTER);
    script.snapshot();
    script.press(NO);  // " Show graph "
    run();
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_TRUE(snapshot_shows(2, 19, " Show graph "));
    const std::vector<std::string> expected = {
        "",
        " Numeric colum: 1\xFA" "col",
        "",
        " 1\xFA" "sample  n=    5  RankSum=     20.5   Median= 2",
        " 2\xFA" "sample  n=    6  RankSum=     49.0   Median= 5",
        " 3\xFA" "sample  n=    5  RankSum=     66.5   Median= 9",
        "           N=   16  RANKSUM=    136.0",
        "",
        " Kruskal-Wallis Test:  KW=  9.382  KWt=  9.494    df=   2     p < 0.00868",
        "",
        " (1\xFA" "sample - 3\xFA" "sample) p < 0.05",
    };
    EXPECT_EQ(window_lines(snapshots[1]), paused_window(expected));
    // The pairs come after the pause.
    EXPECT_EQ(window_lines(snapshots[0]),
              paused_window(std::vector<std::string>(expected.begin(), expected.end() - 2)));
    // The window: rows 4-24, columns 1-78, a single line in attribute 0, the
    // text in 0x70 and the centred title in 0x71.
    EXPECT_TRUE(shows_centred_title(snapshots[1], " N-SAMPLE TEST (Mann-Whitney, Kruskal-Wallis) ", '\x71'));
    EXPECT_EQ(snapshots[1].chars[4][1], '\xDA');
    EXPECT_EQ(snapshots[1].chars[24][78], '\xD9');
    EXPECT_EQ(snapshots[1].attrs[24][78], '\x00');
    EXPECT_EQ(snapshots[1].attrs[8].substr(2, 76), std::string(76, '\x70'));
    EXPECT_EQ(headless_beep_count(), 1);
    EXPECT_EQ(current_sample, 2);
    EXPECT_EQ(sample_size[0], 5);
    EXPECT_EQ(sample_size[1], 6);
}

TEST_F(NSampleHandler, FourGroupsListOnlyThePairBeyondTheirCriticalZ) {
    fill_groups(FOUR_GROUPS);
    choose({0, 1, 2, 3});
    script.press(KEY_ENTER);  // the pause before the pairs
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        " Numeric colum: 1\xFA" "col",
        "",
        " 1\xFA" "sample  n=    6  RankSum=     32.0   Median= 13",
        " 2\xFA" "sample  n=    6  RankSum=     78.0   Median= 45",
        " 3\xFA" "sample  n=    6  RankSum=     98.0   Median= 44.5",
        " 4\xFA" "sample  n=    6  RankSum=     92.0   Median= 46.5",
        "           N=   24  RANKSUM=    300.0",
        "",
        // p lies just above 0.03037: rounded up, so that "p <" holds.
        " Kruskal-Wallis Test:  KW=  8.920  KWt=  8.920    df=   3     p < 0.03038",
        "",
        " (1\xFA" "sample - 3\xFA" "sample) p < 0.05",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    EXPECT_EQ(headless_beep_count(), 1);
}

// Yes at " Show graph ": the dot plot of the test's groups with its p, a
// key ends it, and the menu bar then reads the queued Esc first.
TEST_F(NSampleHandler, ChartAfterTheTestHandsTheMenuAnEsc) {
    fill_groups({{1, 2, 2, 3, 5}, {2, 4, 4, 6, 7, 7}, {5, 8, 9, 9, 10}});
    choose({0, 1, 2});
    script.press(KEY_ENTER);  // the pause before the pairs
    script.press(KEY_ENTER);
    script.type("Y");
    script.type("x");  // ends the chart
    run();
    ASSERT_FALSE(graphics_texts().empty());
    EXPECT_EQ(graphics_texts()[0].text, "1\xFA" "col     N=16     p < 0.0087");
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(read_key(), KEY_ESC);
    EXPECT_EQ(sample_size[2], 5);
}

TEST_F(NSampleHandler, MannWhitneyWithMedianOfDifferences) {
    fill_groups({{7.1f, 8.3f, 6.4f, 9.0f, 7.7f, 8.8f}, {5.2f, 6.0f, 7.3f, 4.9f, 5.5f, 6.6f}});
    choose({0, 1});
    script.type("Y");  // calculate median of difference
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        " Numeric colum: 1\xFA" "col",
        "",
        " 1\xFA" "sample  n=    6  RankSum=     54.0   Median= 8",
        " 2\xFA" "sample  n=    6  RankSum=     24.0   Median= 5.75",
        "           N=   12  RANKSUM=     78.0",
        "",
        // p lies just above 0.0409: rounded up, so that "p <" holds.
        " Mann-Whitney two-tailed test:   tt(1)=  2.32     df=  10     p < 0.0410",
        "",
        " Median differance of '1\xFA" "col' of (1\xFA" "sample - 2\xFA" "sample) = 2.05",
        "",
        " Confidence limits of median differences:",
        "",
        "   90% limit:    1           to         3.1",
        "   95% limit:    0.5         to         3.4",
        "   99% limit:    -0.2        to         3.9",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    EXPECT_EQ(headless_beep_count(), 1);
}

TEST_F(NSampleHandler, MedianOfDifferencesDeclined) {
    fill_groups({{7.1f, 8.3f, 6.4f, 9.0f, 7.7f, 8.8f}, {5.2f, 6.0f, 7.3f, 4.9f, 5.5f, 6.6f}});
    choose({0, 1});
    script.press(NO);
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 9), "");
}

TEST_F(NSampleHandler, SampleNotDefinedEndsTheList) {
    fill_groups({{3, 1, 4, 1, 5}});
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(3);  // 4·sample has no rows
    script.snapshot();
    script.press(KEY_ENTER);  // closes the message box
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);  // one group still gets its chart
    run();
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_TRUE(snapshot_shows(0, 13, "Sample not defined!"));
    const std::vector<std::string> expected = {
        "",
        " Numeric colum: 1\xFA" "col",
        "",
        " 1\xFA" "sample  n=    5  RankSum=     15.0   Median= 3",
        "           N=    5  RANKSUM=     15.0",
        "",
    };
    EXPECT_EQ(window_lines(snapshots[1], 6), expected);
    EXPECT_EQ(headless_beep_count(), 0);
    EXPECT_EQ(sample_size[3], 0);
}

TEST_F(NSampleHandler, RowSharedByTwoSamplesEndsTheTest) {
    fill_groups({{1, 2, 3}, {4, 5}});
    sample_members[1][2] = '*';  // row 2 (value 3) in both samples
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(1);
    script.snapshot();
    script.press(KEY_ENTER);  // no chart follows
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 6),
              " Error: (2\xFA" "sample has values in common with 1\xFA" "sample in row 3)");
    EXPECT_EQ(headless_beep_count(), 1);
}

TEST_F(NSampleHandler, SameSampleTwiceEndsTheListLikeEsc) {
    fill_groups({{1, 2, 3}, {4, 5, 6}});
    script.choose_entry(0);
    script.choose_entry(1);
    script.choose_entry(0);
    script.choose_entry(1);
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 5), "           N=    6  RANKSUM=     21.0");
    EXPECT_EQ(window_line(snapshots[0], 7).substr(0, 30), " Mann-Whitney two-tailed test:");
}

TEST_F(NSampleHandler, TextColumnIsRefusedAndEscEnds) {
    put_text(0, 0, "A");
    put_number(0, 1, 2.0f);
    flag_member_rows(0, {0});
    script.choose_entry(0);  // text: asked again
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 3), "");
}

// Two values, or every value tied: the lines stay finite and the p is 1.
TEST_F(NSampleHandler, DegenerateDataShowNoNanOrInfinity) {
    struct Case {
        Groups groups;
        int row;
        std::string line;
        bool chart;  // equal values give none
    };
    const Case cases[] = {
        {{{5}, {6}}, 7, " Mann-Whitney two-tailed test:   tt(1)=  0.00     df=   0     p < 1.0000", true},
        {{{2, 2}, {2, 2, 2}}, 7, " Mann-Whitney two-tailed test:   tt(1)=  0.00     df=   3     p < 1.0000",
         false},
        {{{7, 7}, {7}, {7, 7}}, 8,
         " Kruskal-Wallis Test:  KW=  0.000  KWt=  0.000    df=   2     p < 1.00000", false},
    };
    for (const Case& c : cases) {
        SetUp();
        fill_groups(c.groups);
        std::vector<int> samples;
        for (size_t g = 0; g < c.groups.size(); ++g) samples.push_back(static_cast<int>(g));
        choose(samples);
        script.snapshot();
        script.press(KEY_ENTER);
        if (c.chart) script.press(NO);
        run();
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(window_line(snapshots[0], c.row), c.line);
        EXPECT_EQ(headless_beep_count(), 0);
        TearDown();
    }
}

}  // namespace
