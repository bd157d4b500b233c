// The r x k entry grid driven by keys on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "stats/rxk_table_window.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"

namespace {

class RxkWindow : public CommandTest<run_rxk_chi_square> {
protected:
    // Esc ends the grid, Enter the closing pause.
    void run() {
        script.press(KEY_ESC).press(KEY_ENTER);
        CommandTest::run();
    }
};

TEST_F(RxkWindow, TwoByTwoIsAnalysedOnceCompleteAndAgainAfterAnEdit) {
    script.type("2\r2\r");
    script.type("12\r5\r7\r");
    script.snapshot();  // one cell missing: no analysis
    script.type("18\r");
    script.snapshot();
    script.type("20\r");  // the cursor stayed on the last cell: analysed again
    script.snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_EQ(window_line(snapshots[0], 1), "       c1     c2");
    EXPECT_EQ(window_line(snapshots[0], 2), " r1    12     5");
    EXPECT_EQ(window_line(snapshots[0], 3), " r2    7");
    EXPECT_EQ(window_line(snapshots[0], 5), "");
    EXPECT_EQ(window_line(snapshots[1], 3), " r2    7      18");
    // R: chisq.test(matrix(c(12, 7, 5, 18), 2)): X-squared 5.7892, p 0.01612.
    EXPECT_EQ(window_line(snapshots[1], 5), " N= 42   X\xFD= 5.79    v= 1  p < 0.0162");
    EXPECT_EQ(window_line(snapshots[2], 3), " r2    7      20");
    EXPECT_EQ(window_line(snapshots[2], 5).substr(0, 8), " N= 44  ");
}

TEST_F(RxkWindow, RowsAboveColumnsAreSwappedAndTheGridMovesWithinItsEdges) {
    script.type("5\r3\r");
    script.press(KEY_UP);
    script.press(KEY_LEFT);   // stays at r1 c1
    script.type("4\r");     // r1 c1, then the cursor moves to c2
    script.press(KEY_RIGHT, 9);  // stops at c5
    script.type("-3\r");    // refused: c5 keeps its state
    script.type("ab\r");    // text counts as 0; from the last column to r2 c1
    script.press(KEY_RIGHT, 9);
    script.press(KEY_DOWN, 5);  // stops at r3
    script.type("7\r");     // r3 c5 (the last cell): the cursor stays
    script.snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 1), "       c1     c2     c3     c4     c5");
    EXPECT_EQ(window_line(snapshots[0], 2), " r1    4                           0");
    EXPECT_EQ(window_line(snapshots[0], 4), " r3                                7");
    EXPECT_EQ(window_line(snapshots[0], 5), "");
    EXPECT_EQ(snapshots[0].attrs[5 + 4][2 + 35], 0x70) << "the cursor on the last cell";
}

// A 3 x 7 table has 12 components: the 12th would fall below the window's
// last row, so the listing pauses and goes on at the top of its page.
TEST_F(RxkWindow, ComponentsPastTheWindowPauseAndGoOnAtTheTop) {
    script.type("3\r7\r");
    const int counts[3][7] = {{30, 22, 25, 18, 40, 33, 27}, {12, 35, 20, 28, 15, 30, 25}, {25, 18, 30, 22, 19, 24, 36}};
    for (const auto& row : counts)
        for (int c : row) script.type(std::to_string(c) + "\r");
    script.snapshot();  // at the ">>" pause
    script.press(KEY_ENTER);
    script.snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 2u);
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(window_line(snapshots[0], 7 + n).substr(0, 6), " v" + std::to_string(n) + (n < 10 ? " : " : ": "));
    EXPECT_EQ(window_line(snapshots[0], 6), " N= 534   X\xFD= 34.24   v= 12  p < 0.0007");
    EXPECT_EQ(window_line(snapshots[0], 8), " v1 : r1/2 - c1/2  X\xFD=   10.85  p< 0.0010 *");
    EXPECT_EQ(window_line(snapshots[0], 9), " v2 : r2/3 - c1/2  X\xFD=    2.86   NS");
    EXPECT_EQ(window_line(snapshots[0], 18), " v11: r1/2 - c6/7  X\xFD=    0.11   NS" + std::string(38, ' ') + ">>");
    EXPECT_EQ(window_line(snapshots[1], 8), " v12: r2/3 - c6/7  X\xFD=    3.32   NS");
    for (int row = 9; row <= 18; ++row) EXPECT_EQ(window_line(snapshots[1], row), "") << row;
}

// Rows 1 and 2 rising and falling: the trend line on row 16, after the
// components.  R: wilcox.test(correct = FALSE) gives |z| 3.9217 and the
// same rank sum; the p is this system's t tail at 52 degrees of freedom
// (R's pt: 0.00026).
TEST_F(RxkWindow, TwoByKTableShowsTheTrend) {
    script.type("2\r4\r2\r5\r8\r12\r12\r8\r5\r2\r");
    script.snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 5).substr(0, 9), " N= 54   ");
    EXPECT_EQ(window_line(snapshots[0], 16), " Ranksum for trend: n1= 27  Rs(1)= 962.0  t= 3.92     p< 0.0005");
}

TEST_F(RxkWindow, ARuleStopsTheTestAndTheTrendStillRuns) {
    script.type("2\r3\r10\r0\r10\r10\r0\r10\r");
    script.snapshot();
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 5), " N= 40 (expected frequency < 1)");
    for (int row = 6; row <= 15; ++row) EXPECT_EQ(window_line(snapshots[0], row), "") << row;
    EXPECT_EQ(window_line(snapshots[0], 16), " Ranksum for trend: n1= 20  Rs(1)= 410.0  t= 0       NS");
}

}  // namespace
