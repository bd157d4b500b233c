// The correlation driven by keys on the headless screen: the window read
// back row by row, and the scatter plot it offers.
#include "stats/correlation_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "tests/chart_capture.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

const int NO = key_for_char('N');
const int YES = key_for_char('Y');

const std::string X_NAME = "1\xFA" "col";
const std::string Y_NAME = "2\xFA" "col";
const std::string SAMPLE_NAME = "1\xFA" "sample";

class CorrelationWindow : public CommandTest<run_correlation> {
protected:
    // X in column 0 and Y in column 1, every row a member of sample 0.
    void fill(const std::vector<float>& x, const std::vector<float>& y) {
        for (std::size_t row = 0; row < x.size(); ++row) {
            put_number(static_cast<int>(row), 0, x[row]);
            put_number(static_cast<int>(row), 1, y[row]);
        }
        for (std::size_t row = 0; row < x.size(); ++row) add_member_row(0, static_cast<int>(row));
    }
    // Sample 0, then X in column 0 and Y in column 1.
    void choose_sample_and_columns() {
        script.choose_entry(0);
        script.choose_entry(0);
        script.choose_entry(1);
    }
};

// The rising case of the computation's tests (R: cor.test, lm), with row 5
// holding X = 100 and no Y: that row is skipped.  Column 2 holds a text
// and is refused after its warning; Y chosen as X again is ignored.
TEST_F(CorrelationWindow, FullResultWithASkippedRow) {
    const std::vector<float> x = {1, 2, 2, 3, 4, 100, 5, 5, 5, 6, 7, 8, 9};
    const std::vector<float> y = {2, 1, 3, 3, 5, 0, 4, 6, 6, 8, 7, 9, 9};
    fill(x, y);
    free_cell(5, 1);
    put_text(0, 2, "ABC");
    put_number(1, 2, 7);
    script.choose_entry(0);  // the sample
    script.choose_entry(2);  // mixed: a warning, then asked again
    script.press(KEY_ENTER);   // closes the warning
    script.choose_entry(0);  // X
    script.choose_entry(0);  // X again for Y: asked again
    script.choose_entry(1);  // Y
    script.snapshot();
    script.press(KEY_ENTER);
    script.press(NO);  // " Show graph "
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        " " + SAMPLE_NAME,
        "",
        " " + X_NAME + "      2 ties  T(x)=         30",
        " " + Y_NAME + "      3 ties  T(y)=         18",
        "",
        " Spearman's rank correlation:  N= 12   sum(D\xFD)=12.5          rs= +0.956",
        " Spearman's rank correlation:  corrected for ties ---------> rs= +0.956",
        "",
        " Spearman  rs:       t=     10.3   df= 10    p <   0.001",
        "",
        "",
        " Linear Regression:  t=     8.92   df= 10    p <   0.001     r = +0.942",
        "",
        " Regression Line:    " + Y_NAME + " = 0.395604 + 1.02198 * " + X_NAME,
        "",
        " Confidence limits of r:  95%lim.(+0.80 to +0.98)  99%lim.(+0.72 to +0.99)",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    // Rows 4-24, columns 1-78: a single line in 0, text in 0x70, the title
    // centred in 0x71.
    EXPECT_TRUE(shows_centred_title(snapshots[0], " Correlation ", '\x71'));
    EXPECT_EQ(snapshots[0].chars[4][1], '\xDA');
    EXPECT_EQ(snapshots[0].chars[24][78], '\xD9');
    EXPECT_EQ(snapshots[0].attrs[11].substr(2, 76), std::string(76, '\x70'));
    EXPECT_EQ(headless_beep_count(), 1) << "Spearman's p below 0.05";
    EXPECT_EQ(current_sample, 0);
}

// Yes at " Show graph ": the plot of the twelve pairs (the skipped row's
// X = 100 is not among them), and the menu then reads the queued Esc.
TEST_F(CorrelationWindow, ScatterPlotOfTheUsedRows) {
    fill({1, 2, 2, 3, 4, 100, 5, 5, 5, 6, 7, 8, 9}, {2, 1, 3, 3, 5, 0, 4, 6, 6, 8, 7, 9, 9});
    free_cell(5, 1);
    choose_sample_and_columns();
    script.press(KEY_ENTER);
    script.press(YES);
    script.press(key_for_char('x'));  // ends the chart
    run();
    const std::vector<std::string> texts = chart_texts();
    const std::vector<std::string> expected = {
        Y_NAME + "        " + SAMPLE_NAME + "   N=12   r(Spearman)=+0.96   p < 0.0001",
        X_NAME, "9", "1", "1", "9", "r=+0.94"};
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(read_key(), KEY_ESC);
}

// The window printed "Y = 0 + 0.8 * X": the chart draws that line, its
// label at the right end's row, 16 + (2 - 1.6) x 447 / 4 = 60; with five
// pairs no Spearman test ran, so its p is 1.
TEST_F(CorrelationWindow, AnInterceptOfZeroStillDrawsTheLine) {
    fill({-2, -1, 0, 1, 2}, {-1, -2, 0, 2, 1});
    choose_sample_and_columns();
    script.press(KEY_ENTER);
    script.press(YES);
    script.press(key_for_char('x'));
    run();
    ASSERT_FALSE(graphics_texts().empty());
    EXPECT_EQ(graphics_texts().front().text,
              Y_NAME + "        " + SAMPLE_NAME + "   N=5   r(Spearman)=+0.80   p < 1.0000");
    const GraphicsText& label = graphics_texts().back();
    EXPECT_EQ(label.text, "r=+0.80");
    EXPECT_EQ(label.x, 599 - 64);
    EXPECT_EQ(label.y, 60);
}

// The edge cases, each to the pause: what is left out and whether a chart
// is offered.
TEST_F(CorrelationWindow, EdgeCasesLeaveOutWhatIsUndefined) {
    struct Case {
        const char* name;
        std::vector<float> x;
        std::vector<float> y;
        std::vector<std::string> lines;  // from row 6 on
        bool chart;
    };
    const Case cases[] = {
        // X constant: no coefficient, no test, no line, no chart.
        {"constant X", {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5},
         {" Spearman's rank correlation:  N=  5   sum(D\xFD)=10",
          " No correlation: " + X_NAME + " holds the same value in every row"},
         false},
        // Three pairs: the line, but no limits.  R: cor.test 0.988654, t
        // 6.58; lm 0.133333 + 0.95 x.
        {"three pairs", {1, 2, 3}, {1, 2.2f, 2.9f},
         {" Spearman's rank correlation:  N=  3   sum(D\xFD)=0             rs= +1.000",
          " Spearman's rank correlation:  corrected for ties ---------> rs= +1.000", "", "",
          " Linear Regression:  t=     6.58   df=  1    p <   0.121     r = +0.989", "",
          " Regression Line:    " + Y_NAME + " = 0.133333 + 0.95 * " + X_NAME, "", ""},
         true},
        // Tied ranks in reverse: rs corrected -1 (not -0.778); r = -1: no
        // Pearson line, and the chart has no regression line.
        {"reversed", {1, 2, 2, 3}, {3, 2, 2, 1},
         {" Spearman's rank correlation:  N=  4   sum(D\xFD)=18            rs= -0.800",
          " Spearman's rank correlation:  corrected for ties ---------> rs= -1.000", "", "", ""},
         true},
        // An intercept of exactly 0 is printed; slope 0.8 (R: lm).
        {"intercept 0", {-2, -1, 0, 1, 2}, {-1, -2, 0, 2, 1},
         {" Spearman's rank correlation:  N=  5   sum(D\xFD)=4             rs= +0.800",
          " Spearman's rank correlation:  corrected for ties ---------> rs= +0.800", "", "",
          " Linear Regression:  t=     2.31   df=  3    p <   0.105     r = +0.800", "",
          " Regression Line:    " + Y_NAME + " = 0 + 0.8 * " + X_NAME, "",
          " Confidence limits of r:  95%lim.(-0.28 to +0.99)  99%lim.(-0.62 to +0.99)"},
         true},
        // A falling slope is printed as it is: "+ -1.13550".
        {"falling", {1, 2, 2, 3, 4, 4, 4, 5, 6, 7, 8}, {9, 8, 8, 7, 7, 5, 6, 4, 3, 3, 1},
         {" Spearman's rank correlation:  N= 11   sum(D\xFD)=428           rs= -0.945",
          " Spearman's rank correlation:  corrected for ties ---------> rs= -0.981", "",
          " Spearman  rs:       t=     15.4   df=  9    p <   0.001", "", "",
          " Linear Regression:  t=     12.9   df=  9    p <   0.001     r = -0.974", "",
          " Regression Line:    " + Y_NAME + " = 10.2939 + -1.1355 * " + X_NAME},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fill(c.x, c.y);
        choose_sample_and_columns();
        script.snapshot();
        script.press(KEY_ENTER);
        if (c.chart) script.press(NO);
        run();
        ASSERT_EQ(snapshots.size(), 1u);
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(window_line(snapshots[0], static_cast<int>(6 + i)), c.lines[i]) << "row " << 6 + i;
        TearDown();
    }
}

TEST_F(CorrelationWindow, EscBeforeTheSecondColumnEndsWithTheNamesOnly) {
    fill({1, 2, 3}, {3, 1, 2});
    script.choose_entry(0);
    script.choose_entry(0);
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_lines(snapshots[0]), paused_window({"", " " + SAMPLE_NAME, "", " " + X_NAME}));
}

TEST_F(CorrelationWindow, FewerThanTwoPairsShowNoResult) {
    fill({1, 2}, {3, 4});
    free_cell(1, 0);
    choose_sample_and_columns();
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_lines(snapshots[0]), paused_window({"", " " + SAMPLE_NAME, "", " " + X_NAME, " " + Y_NAME}));
}

TEST_F(CorrelationWindow, SampleNotDefinedEndsTheScreen) {
    fill({1, 2, 3}, {3, 1, 2});
    script.choose_entry(2);
    script.snapshot();
    script.press(KEY_ENTER);  // the message box
    script.press(KEY_ENTER);  // the pause
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(snapshot_shows(snapshots[0], "Sample not defined!"));
    EXPECT_EQ(current_sample, 2);
}

// A signed figure that rounds to zero is printed without a minus.
TEST(SignedFigure, NegativeZeroIsPrintedAsZero) {
    EXPECT_EQ(without_negative_zero(-0.0004, 3), 0.0);
    EXPECT_FALSE(std::signbit(without_negative_zero(-0.0004, 3)));
    EXPECT_EQ(without_negative_zero(-0.0006, 3), -0.0006);
    EXPECT_EQ(without_negative_zero(-0.004, 2), 0.0);
    EXPECT_EQ(without_negative_zero(0.25, 2), 0.25);
    EXPECT_FALSE(std::signbit(without_negative_zero(-0.0, 2)));
}

}  // namespace
