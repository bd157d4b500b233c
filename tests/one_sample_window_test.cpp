// The one-sample test driven by keys on the headless screen: its window read
// back row by row at each pause.
#include "stats/one_sample_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/prompts.h"
#include "tests/chart_capture.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

using Rows = std::vector<std::vector<float>>;

const int NO = key_for_char('N');
const int YES = key_for_char('Y');

// A column's line: its name, then its figures at columns 12 and 34.
std::string column_line(int column, const std::string& rank_sum, const std::string& median) {
    std::string line = " " + default_column_name(column);
    line.resize(12, ' ');
    line += rank_sum;
    line.resize(34, ' ');
    return line + median;
}

const std::string SAMPLE_1 = " 1\xFA" "sample";

class OneSampleHandler : public CommandTest<run_one_sample_test> {
protected:
    // The rows in columns 0.., every row a member of sample 0.
    void fill(const Rows& rows) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t j = 0; j < rows[r].size(); ++j)
                put_number(static_cast<int>(r), static_cast<int>(j), rows[r][j]);
            sample_members[0][r] = '*';
        }
        sample_size[0] = static_cast<int16_t>(rows.size());
    }
    // Sample 0, then columns 0 .. count - 1, then Esc.
    void choose_columns(int count) {
        script.choose_entry(0);
        for (int j = 0; j < count; ++j) script.choose_entry(j);
        script.press(KEY_ESC);
    }
};

// Three treatments in ten blocks with ties inside rows (the figures are R's
// friedman.test, as in the computation's tests).
const Rows TEN_BLOCKS = {{1, 3, 5}, {2, 2, 6}, {1, 4, 4}, {3, 5, 7}, {2, 6, 8},
                         {4, 4, 9}, {1, 2, 3}, {5, 3, 8}, {2, 7, 6}, {3, 5, 9}};

TEST_F(OneSampleHandler, FriedmanWithKendallAndThePairs) {
    fill(TEN_BLOCKS);
    choose_columns(3);
    script.snapshot();
    script.press(KEY_ENTER);  // the pause before the pairs
    script.snapshot();
    script.press(KEY_ENTER);
    script.snapshot();
    script.press(NO);  // " Show graph "
    run();
    ASSERT_EQ(snapshots.size(), 3u);
    const std::vector<std::string> before_pairs = {
        "",
        SAMPLE_1 + "   N= 10 matched rows",
        "",
        column_line(0, "Ranksum=   12.0", "Median= 2"),
        column_line(1, "Ranksum=   19.5", "Median= 4"),
        column_line(2, "Ranksum=   28.5", "Median= 6.5"),
        "",
        " Friedman test:   X\xFDR= 13.650   (X\xFDR)t= 14.757   df=  2      p < 0.00063",
        "",
        " Kendall coefficient of concordance: W= 0.738                p < 0.00063",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(before_pairs));
    std::vector<std::string> with_pairs = before_pairs;
    with_pairs.insert(with_pairs.end(), {"", "", " (1\xFA" "col - 3\xFA" "col) p < 0.05"});
    EXPECT_EQ(window_lines(snapshots[1]), paused_window(with_pairs));
    EXPECT_TRUE(snapshot_shows(2, 19, " Show graph "));
    // The window: rows 4-24, columns 1-78, the text in 0x70 and the centred
    // title in 0x71.
    EXPECT_TRUE(shows_centred_title(snapshots[1], " One-sample test ", '\x71'));
    EXPECT_EQ(snapshots[1].attrs[12].substr(2, 76), std::string(76, '\x70'));
    EXPECT_EQ(headless_beep_count(), 1);
    EXPECT_EQ(current_sample, 0);
}

// Every row tied throughout: zeros and p 1 where R gives NaN; no bell.
TEST_F(OneSampleHandler, EveryRowTiedShowsZerosAndNoEvidence) {
    fill({{2, 2, 2}, {5, 5, 5}, {1, 1, 1}, {7, 7, 7}});
    choose_columns(3);
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 7),
              " Friedman test:   X\xFDR=  0.000   (X\xFDR)t=  0.000   df=  2      p < 1.00000");
    EXPECT_EQ(window_line(snapshots[0], 9),
              " Kendall coefficient of concordance: W= 0.000                p < 1.00000");
    EXPECT_EQ(headless_beep_count(), 0);
}

// 12 untied differences (R: V 71, exact p 0.00928; the median of the Walsh
// averages and its exact limits from wilcox.test(..., conf.int = TRUE)).
TEST_F(OneSampleHandler, WilcoxonWithTheMedianOfTheWalshAverages) {
    const float d[] = {-0.25f, -0.5f, 1.25f, -1.5f, 2, 2.75f, 3, 3.5f, 4.25f, 5.5f, 6.25f, 7.75f};
    const float y[] = {10, 12, 9, 11, 14, 8, 13, 10, 12, 15, 9, 11};
    Rows rows;
    for (int i = 0; i < 12; ++i) rows.push_back({y[i] + d[i], y[i]});
    fill(rows);
    choose_columns(2);
    script.press(YES);  // calculate median of difference
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        SAMPLE_1 + "   N= 12 matched rows",
        "",
        column_line(0, "Ranksum=    71.0", "Median= 14.375"),
        column_line(1, "Ranksum=     7.0", "Median= 11"),
        "",
        " (12 non-zero differences)",
        "",
        " Wilcoxon signed rank test:  p < 0.01",
        "",
        " Median differance of (1\xFA" "col - 2\xFA" "col) in 1\xFA" "sample = 2.8125",
        "",
        " Confidence limits of median differences:",
        "",
        "    90% limit:    1.25        to         4.5",
        "    95% limit:    0.875       to         4.875",
        "    99% limit:    0.25        to         5.5",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    EXPECT_EQ(headless_beep_count(), 1);
}

// Limits whose "%g" takes twelve characters lose a digit to fit the field
// of eleven before " to".  Six differences of the same sign: Tw = 0 gives
// "p < 0.05"; K from the table at 6 is 2 and 0, no 99% limits.  R:
// wilcox.test(d, conf.int = TRUE, conf.level = 0.9): -16345678 to -13345678;
// the 95% pair is the extreme averages, -17345678 and -12345678.
TEST_F(OneSampleHandler, WideLimitsFitTheirField) {
    Rows rows;
    for (int i = 0; i < 6; ++i) rows.push_back({-12345678.0f - 1000000.0f * static_cast<float>(i), 0});
    fill(rows);
    choose_columns(2);
    script.press(YES);
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 8), " Wilcoxon signed rank test:  p < 0.05");
    EXPECT_EQ(window_line(snapshots[0], 10),
              " Median differance of (1\xFA" "col - 2\xFA" "col) in 1\xFA" "sample = -1.48457e+07");
    EXPECT_EQ(window_line(snapshots[0], 14), "    90% limit:    -1.6346e+07 to         -1.3346e+07");
    EXPECT_EQ(window_line(snapshots[0], 15), "    95% limit:    -1.7346e+07 to         -1.2346e+07");
    EXPECT_EQ(window_line(snapshots[0], 16), "");
}

// Zeros and ties: n' = 10, Tw = 7 gives "p < 0.05", and the bell rings for
// it (p is 0.05 in single precision).  Declining the question leaves the
// Walsh lines out.
TEST_F(OneSampleHandler, SignedRankAtFivePercentRings) {
    const float d[] = {0, 0, 1, 1, -1, 2, 2, 3, 4, -2, 5, 6};
    const float y[] = {20, 21, 22, 20, 23, 24, 20, 21, 22, 25, 20, 21};
    Rows rows;
    for (int i = 0; i < 12; ++i) rows.push_back({y[i] + d[i], y[i]});
    fill(rows);
    choose_columns(2);
    script.press(NO);  // calculate median of difference
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 3).substr(12, 16), "Ranksum=    48.0");
    EXPECT_EQ(window_line(snapshots[0], 4).substr(12, 16), "Ranksum=     7.0");
    EXPECT_EQ(window_line(snapshots[0], 6), " (10 non-zero differences)");
    EXPECT_EQ(window_line(snapshots[0], 8), " Wilcoxon signed rank test:  p < 0.05");
    EXPECT_EQ(window_line(snapshots[0], 10), "");
    EXPECT_EQ(headless_beep_count(), 1);
}

// 62 non-zero differences: the normal form, read as t with 61 df.
TEST_F(OneSampleHandler, SignedRankNormalForm) {
    Rows rows;
    for (int i = 1; i <= 64; ++i) {
        const float y = static_cast<float>(30 + i % 5);
        rows.push_back({y + static_cast<float>((i * 7) % 23 - 9), y});
    }
    fill(rows);
    choose_columns(2);
    script.press(NO);
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 6), " (62 non-zero differences)");
    EXPECT_EQ(window_line(snapshots[0], 8), " Wilcoxon signed rank test:  t=  2.38     df= 61       p < 0.0195");
    EXPECT_EQ(headless_beep_count(), 1);
}

// Esc after one column: N, the column's rank sum (N) and median; no test,
// no chart.
TEST_F(OneSampleHandler, EscAfterOneColumn) {
    fill({{4, 9}, {1, 9}, {3, 9}, {2, 9}, {8, 9}});
    free_cell(2, 0);  // row 3 is not matched
    choose_columns(1);
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        SAMPLE_1 + "   N= 4 matched rows",
        "",
        column_line(0, "Ranksum=    4.0", "Median= 3"),
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
}

// Two matched rows of three columns: only the N line, then the chart with
// p 1.0.
TEST_F(OneSampleHandler, TwoRowsGiveTheCountAndTheChart) {
    fill({{1, 2, 3}, {3, 1, 2}});
    choose_columns(3);
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(YES);  // " Show graph "
    script.press(key_for_char('x'));  // ends the chart
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        SAMPLE_1 + "   N= 2 matched rows",
        "",
        " 1\xFA" "col",
        " 2\xFA" "col",
        " 3\xFA" "col",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    ASSERT_FALSE(graphics_texts().empty());
    EXPECT_EQ(graphics_texts()[0].text, "1\xFA" "sample      N=2      p < 1.0000");
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(read_key(), KEY_ESC);
}

// All values negative: the chart's axis runs from the lowest to the highest
// value read (a maximum started at 3.0e-38 would take it up to 3e-38).  A
// row rejected at its second cell still counts its first in the range.
TEST_F(OneSampleHandler, ChartOfNegativeValuesKeepsTheirRange) {
    fill({{-9, -1}, {-5, -5}, {-7, -2}, {-20, -3}});
    free_cell(3, 1);
    choose_columns(2);
    script.press(KEY_ENTER);
    script.press(YES);
    script.press(key_for_char('x'));
    run();
    const std::vector<std::string> texts = chart_texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "1\xFA" "sample      N=3      p < 1.0000");
    EXPECT_EQ(texts[1], "-1");
    EXPECT_EQ(texts[2], "-20");
}

TEST_F(OneSampleHandler, EscAtTheSampleOrAnUndefinedSampleEnds) {
    for (bool undefined : {false, true}) {
        SetUp();
        fill({{1, 2}, {2, 3}, {3, 4}});
        if (undefined)
            script.choose_entry(3);
        else
            script.press(KEY_ESC);
        if (undefined) script.press(KEY_ENTER);  // closes "Sample not defined!"
        script.snapshot();
        script.press(KEY_ENTER);
        run();
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(window_line(snapshots[0], 1), " Sample:");
        EXPECT_EQ(current_sample, undefined ? 3 : 0);
        TearDown();
    }
}

// A column already chosen, or one without numbers, is asked again.
TEST_F(OneSampleHandler, RepeatedAndTextColumnsAreAskedAgain) {
    fill({{1, 2}, {2, 3}, {3, 1}});
    put_text(0, 2, "A");
    script.choose_entry(0);
    script.choose_entry(0);
    script.choose_entry(0);  // again
    script.choose_entry(2);  // text
    script.choose_entry(1);
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 3).substr(0, 6), " 1\xFA" "col");
    EXPECT_EQ(window_line(snapshots[0], 4).substr(0, 6), " 2\xFA" "col");
    EXPECT_EQ(window_line(snapshots[0], 6), " (3 non-zero differences)");
}

// Seventeen columns do not fit on rows 3 + j: the window starts again and
// lists them page by page.
TEST_F(OneSampleHandler, ManyColumnsAreListedPageByPage) {
    Rows rows(4);
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 17; ++j) rows[r].push_back(static_cast<float>((j * (r + 1)) % 7));
    fill(rows);
    choose_columns(17);
    script.snapshot();
    script.press(KEY_ENTER);  // after the first page
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);
    run();
    ASSERT_EQ(snapshots.size(), 2u);
    // The first page: the sample line, then sixteen columns on rows 3..18.
    EXPECT_EQ(window_line(snapshots[0], 1), SAMPLE_1 + "   N= 4 matched rows");
    EXPECT_EQ(window_line(snapshots[0], 2), "");
    for (int j = 0; j < 16; ++j) {
        const std::string line = window_line(snapshots[0], 3 + j);
        EXPECT_EQ(line.substr(0, 20), column_line(j, "Ranksum=", "").substr(0, 20)) << j;
        EXPECT_EQ(line.substr(34, 7), "Median=") << j;
    }
    EXPECT_EQ(window_line(snapshots[0], 3).substr(12), "Ranksum=    8.0       Median= 0");
    EXPECT_EQ(snapshots[0].chars[23][75], '>');
    // The end: the last column, then the test, scrolled up; no pairs for
    // more than twelve columns.
    EXPECT_EQ(window_line(snapshots[1], 12), column_line(16, "Ranksum=   41.0", "Median= 3"));
    // R friedman.test: 34.24, W = 34.24 / (4 x 16) = 0.535, p 0.005043.
    EXPECT_EQ(window_line(snapshots[1], 14),
              " Friedman test:   X\xFDR= 33.569   (X\xFDR)t= 34.240   df= 16      p < 0.00505");
    EXPECT_EQ(window_line(snapshots[1], 16),
              " Kendall coefficient of concordance: W= 0.535                p < 0.00505");
    EXPECT_EQ(window_line(snapshots[1], 17), "");
    EXPECT_EQ(headless_beep_count(), 0);
}

}  // namespace
