/*
 * Drives the binomial window with scripted keys on the headless backend and compares the captured
 * screen with expected text and colours. Each test goes through run(), which types the fields and
 * checks whether the window paused. Snapshots add up within a test, so a test that runs the window
 * again clears them first.
 */
#include "stats/binomial_distribution_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "stats/ln_factorial.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"

namespace {

class BinomialWindow : public FreshWorksheet {
protected:
    void SetUp() override {
        FreshWorksheet::SetUp();
        build_ln_factorial();
    }
    // Types the three fields; the window either pauses (a snapshot, then
    // Enter) or closes at once.
    void run(const std::string& p, const std::string& x, const std::string& n, bool pauses) {
        // Each string carries its own closing key, Enter or Esc, so the three can simply be
        // joined.
        KeyScript script;
        script.type(p + x + n);
        if (pauses) script.snapshot().press(KEY_ENTER);
        run_to_end(run_binomial_distribution, script);
        // Counts the snapshots of the whole test so far, not just of this run.
        EXPECT_EQ(snapshots.size(), pauses ? 1u : 0u);
    }
};

TEST_F(BinomialWindow, WholeScreen) {
    run("0.5\r", "1\r", "8\r", true);
    ASSERT_EQ(snapshots.size(), 1u);
    // With p = 0.5 and N = 8 the probabilities are multiples of 1/256: x = 0 gives 1/256 =
    // 0.003906 and x = 1 gives 8/256 = 0.03125. The two-tailed p is 2 * 9/256 = 0.0703125.
    const std::vector<std::string> expected = {
        "",
        placed({{50, "p{ x >   1 }= 0.9648"}}),
        placed({{0, "  p= 0.5"}, {18, "x="}, {21, "1"}, {30, "N="}, {33, "8"}, {50, "p{ x =   1 }= 0.03125"}}),
        placed({{50, "p{ x <   1 }= 0.003906"}}),
        "",
        "",
        // 0.0703125 rounded up at its 5th digit.
        "  'Exact' two-tailed  binonial test:  p < 0.070313",
        "",
        "",
        placed({{2, "p{ x<=  0 }= 0.003906"}, {30, "p{ x>=  8 }= 0.003906"}}),
        placed({{2, "p{ x<=  0 }= 0.003906"}, {30, "p{ x>=  8 }= 0.003906"}}),
        placed({{2, "p{ x<=  1 }= 0.03516"}, {30, "p{ x>=  7 }= 0.03516"}}),
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    const ScreenSnapshot& screen = snapshots[0];
    EXPECT_TRUE(shows_centred_title(screen, " BINOMIAL DISTRIBUTION ", '\x1E'));
    // Snapshot coordinates are those of the screen: the frame's corner is at row 4, column 1, and
    // window row 0, column 0 is at row 5, column 2.
    EXPECT_EQ(screen.chars[4][1], '\xDA');
    EXPECT_EQ(screen.chars[24][78], '\xD9');
    EXPECT_EQ(screen.attrs[24][78], '\x00');
    EXPECT_EQ(screen.attrs[11].substr(2, 76), std::string(76, '\x1E'));
    // The typed fields stay in reverse video.
    EXPECT_EQ(screen.attrs[7].substr(2 + 21, 8), std::string(8, '\x70'));
}

// Text, an empty field and Esc all give an invalid p: shown and used as 0.5.
TEST_F(BinomialWindow, InvalidProbabilityIsHalf) {
    for (const char* p : {"X\r", "\r", "\x1b", "1\r", "-0.2\r"}) {
        snapshots.clear();
        run(p, "1\r", "8\r", true);
        ASSERT_EQ(snapshots.size(), 1u);
        // The trailing blanks matter: characters left over from a longer entry such as -0.2 would
        // fail the comparison.
        EXPECT_EQ(window_line(snapshots[0], 2).substr(0, 12), "  p= 0.5    ") << p;
        EXPECT_EQ(snapshots[0].attrs[7].substr(2 + 5, 7), std::string(7, '\x1E')) << p;
        EXPECT_EQ(window_line(snapshots[0], 6), "  'Exact' two-tailed  binonial test:  p < 0.070313") << p;
    }
}

TEST_F(BinomialWindow, CountsOutsideTheRulesCloseAtOnce) {
    struct Case {
        const char* x;
        const char* n;
        bool pauses;
    };
    // The pairs sit on both sides of the limits: N = 1 and 1001 close the window, 2 and 1000 do
    // not, and x may not exceed N. Esc for x still passes with a valid N, and so do -3 and -5.
    const Case cases[] = {
        {"9\r", "8\r", false},    {"0\r", "1\r", false},   {"0\r", "1001\r", false},
        {"1\r", "ABC\r", false},  {"\x1b", "\x1b", false}, {"0\r", "2\r", true},
        {"\x1b", "1000\r", true}, {"-3\r", "-5\r", true},
    };
    for (const Case& c : cases) {
        snapshots.clear();
        // The check that fails is inside run(), so the trace is what names the case.
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.n);
        run("0.3\r", c.x, c.n, c.pauses);
    }
}

TEST_F(BinomialWindow, TailLinesFromEightTrials) {
    run("0.5\r", "1\r", "7\r", true);
    for (int row = 9; row <= 11; ++row) EXPECT_EQ(window_line(snapshots[0], row), "");
    snapshots.clear();
    run("0.5\r", "1\r", "8\r", true);
    for (int row = 9; row <= 11; ++row) EXPECT_NE(window_line(snapshots[0], row), "");
}

// The mends on screen: P(X > x) summed directly, and a float32 underflow
// printed from double.
TEST_F(BinomialWindow, SmallTailsShowTheirTrueSize) {
    run("0.02\r", "10\r", "30\r", true);
    // Taken as one minus the rest in single precision this tail would be lost, since floats just
    // below 1 are about 6e-8 apart.
    EXPECT_EQ(window_line(snapshots[0], 1), placed({{50, "p{ x >  10 }= 7.875e-12"}}));
    snapshots.clear();
    run("0.9\r", "995\r", "1000\r", true);
    // 0.9^996 alone is about 2.7e-46, less than the smallest positive float, and the whole tail is
    // still below FLT_MIN, about 1.18e-38.
    EXPECT_EQ(window_line(snapshots[0], 1), placed({{50, "p{ x > 995 }= 1.144e-39"}}));
}

}  // namespace
