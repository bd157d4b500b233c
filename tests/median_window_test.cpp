// The median screen driven by keys on the headless backend, its window read
// back row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "stats/ln_factorial.h"
#include "tests/chart_capture.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

const std::string SAMPLE_1 = "1\xFA" "sample";
const std::string COLUMN_1 = "1\xFA" "col";

class MedianPercentilesWindow : public CommandTest<run_median_percentiles> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        build_ln_factorial();
    }

    // Column `column` holds the values in rows 0.., every row a member of
    // sample 0; a member row with an empty cell and a row outside the
    // sample are skipped.
    void fill_sample(const std::vector<float>& values, int column = 0) {
        int row = 0;
        for (float v : values) {
            put_number(row, column, v);
            sample_members[0][row++] = '*';
        }
        sample_members[0][row++] = '*';
        put_number(row, column, 1e6f);  // not a member
        sample_size[0] = static_cast<int16_t>(values.size() + 1);
    }
    // Sample and column chosen, the screen taken at its pause, then the
    // answer at " Show graph " (none where no chart is offered).
    void run_to_pause(int sample, int column, int answer) {
        script.choose_entry(sample);
        script.choose_entry(column);
        script.snapshot();
        script.press(KEY_ENTER);
        if (answer != 0) script.press(answer);
        run();
    }
};

const int NO = key_for_char('N');
const int YES = key_for_char('Y');

// The twenty values of the computation's tests: percentiles, limits, mean
// and spread as referenced there.
const std::vector<float> TWENTY = {12.5f, 7.25f, 9, 7.25f, 15.75f, 3.5f, 9, 11, 7.25f, 20.5f,
                                   6,     9,     13.25f, 4.75f, 8.5f, 10, 9, 17, 5.5f, 11};

TEST_F(MedianPercentilesWindow, TwentyValuesWithBracketAndLabels) {
    fill_sample(TWENTY);
    run_to_pause(0, 0, NO);
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        " Sample        =  " + SAMPLE_1 + std::string(60 - 18 - SAMPLE_1.size(), ' ') + "Mean= 9.85",
        " Numeric colum =  " + COLUMN_1 + std::string(51 - 18 - COLUMN_1.size(), ' ') + "Std_Deviation= 4.26537",
        " N= 20" + std::string(55 - 6, ' ') + "Std_Error= 0.953767",
        "",
        "        Percentiles   Confidence limits of median",
        " Min. ---> 3.5",
        "  0.5% ...           ...  6",
        "  2.5% ...           ...  7.25\xC4\xC4\xC4\xC4\xC4\xBF",
        "  5.0% ... 4.75      ...  7.25     \xB3",
        " 10.0% ... 5.5       ...  7.25     \xB3",
        " 25.0% ... 7.25                    \xB3",
        " Median -> 9         ...  9        \xB3 95% Confidence interval of the Median",
        " 75.0% ... 11                      \xB3",
        " 90.0% ... 15.75     ...  11       \xB3",
        " 95.0% ... 17        ...  11       \xB3",
        " 97.5% ...           ...  11  \xC4\xC4\xC4\xC4\xC4\xD9",
        " 99.5%               ...  13.25",
        " Max. ---> 20.5",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    // Rows 4..24, columns 1..78, a black single line, text in 0x70 and the
    // centred title in 0x71.
    const ScreenSnapshot& snap = snapshots[0];
    EXPECT_TRUE(shows_centred_title(snap, " MEDIAN ", '\x71'));
    EXPECT_EQ(snap.chars[4][1], '\xDA');
    EXPECT_EQ(snap.chars[24][78], '\xD9');
    EXPECT_EQ(snap.attrs[24][78], '\x00');
    EXPECT_EQ(snap.attrs[17].substr(2, 76), std::string(76, '\x70'));
    EXPECT_EQ(current_sample, 0);
    EXPECT_EQ(current_column, 0);
}

// %g would print 1.23457e+06, eleven characters where ten are free, and the
// next field or the border would take its tail; each figure takes fewer
// digits until it fits: ten before the limits' column and the border, nine
// before the bracket's bar.
TEST_F(MedianPercentilesWindow, LargeFiguresFitTheirFields) {
    fill_sample({1234567, 1235134, 1234000}, 1);
    run_to_pause(0, 1, NO);
    ASSERT_EQ(snapshots.size(), 1u);
    const std::string column_2 = "2\xFA" "col";
    const std::vector<std::string> expected = {
        "",
        " Sample        =  " + SAMPLE_1 + std::string(60 - 18 - SAMPLE_1.size(), ' ') + "Mean= 1.2346e+06",
        " Numeric colum =  " + column_2 + std::string(51 - 18 - column_2.size(), ' ') + "Std_Deviation= 567",
        " N= 3" + std::string(55 - 5, ' ') + "Std_Error= 327.358",
        "",
        "        Percentiles   Confidence limits of median",
        " Min. ---> 1.234e+06",
        "  0.5% ...",
        "  2.5% ...                    \xC4\xC4\xC4\xC4\xC4\xBF",
        "  5.0% ...                         \xB3",
        " 10.0% ...                         \xB3",
        " 25.0% ...                         \xB3",
        " Median -> 1.2346e+06...  1.235e+06\xB3 95% Confidence interval of the Median",
        " 75.0% ...                         \xB3",
        " 90.0% ...                         \xB3",
        " 95.0% ...                         \xB3",
        " 97.5% ...                    \xC4\xC4\xC4\xC4\xC4\xD9",
        " 99.5%",
        " Max. ---> 1.2351e+06",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    EXPECT_EQ(current_column, 1);
}

// Seven equal values: the spread is 0, not a residue of rounding, and with
// no range there is no chart to offer.
TEST_F(MedianPercentilesWindow, EqualValuesShowNoSpread) {
    fill_sample(std::vector<float>(7, 3.3f));
    run_to_pause(0, 0, 0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 1).substr(60), "Mean= 3.3");
    EXPECT_EQ(window_line(snapshots[0], 2).substr(51), "Std_Deviation= 0");
    EXPECT_EQ(window_line(snapshots[0], 3).substr(55), "Std_Error= 0");
    EXPECT_EQ(window_line(snapshots[0], 7), "  0.5% ...") << "no 99% limits for seven values";
    EXPECT_EQ(window_line(snapshots[0], 8), "  2.5% ...           ...  3.3 \xC4\xC4\xC4\xC4\xC4\xBF");
}

// Esc at the sample, a sample without rows, or two values: the window
// pauses at its mark and closes, and no chart is offered.
TEST_F(MedianPercentilesWindow, EndsWithoutResultAtEscEmptySampleAndTwoValues) {
    fill_sample({4, 9});
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_lines(snapshots[0]), paused_window({"", " Sample        ="}));

    script.choose_entry(3);  // 4·sample has no rows
    script.snapshot();
    script.press(KEY_ENTER);  // closes the message box
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_TRUE(snapshot_shows(1, 13, "Sample not defined!"));
    EXPECT_EQ(window_lines(snapshots[2]), paused_window({"", " Sample        =  4\xFA" "sample"}));
    EXPECT_EQ(current_sample, 3);

    script.choose_entry(0);
    script.choose_entry(0);
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 4u);
    EXPECT_EQ(window_lines(snapshots[3]),
              paused_window({"", " Sample        =  " + SAMPLE_1, " Numeric colum =  " + COLUMN_1}));
}

// Yes at " Show graph ": the curve of the sample's values, and the menu bar
// reads the queued Esc first.
TEST_F(MedianPercentilesWindow, ChartOfTheSampleAfterTheScreen) {
    fill_sample(TWENTY);
    script.choose_entry(0);
    script.choose_entry(0);
    script.press(KEY_ENTER);
    script.press(YES);
    script.press(key_for_char('x'));  // ends the chart
    run();
    ASSERT_GE(graphics_texts().size(), 3u);
    EXPECT_EQ(graphics_texts()[0].text, SAMPLE_1 + "   (N= 20)");
    EXPECT_EQ(graphics_texts()[1].text, "3.5");
    EXPECT_EQ(graphics_texts()[2].text, "20.5");
    EXPECT_TRUE(chart_has_text("9 (median)"));
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(read_key(), KEY_ESC);
}

}  // namespace
