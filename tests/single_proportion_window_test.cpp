#include "stats/single_proportion_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "stats/ln_factorial.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"

namespace {

const std::string YES = "Y";
const std::string NO = "N";
const std::string ESC = "\x1b";

class SingleProportionWindow : public FreshWorksheet {
protected:
    void SetUp() override {
        FreshWorksheet::SetUp();
        build_ln_factorial();
    }
    // Runs the handler on typed text; a window that pauses is captured there
    // and closed with Enter.
    void run(const std::string& typed, bool pauses) {
        snapshots.clear();
        KeyScript script;
        script.type(typed);
        if (pauses) script.snapshot().press(KEY_ENTER);
        run_to_end(run_single_proportion, script);
        ASSERT_EQ(snapshots.size(), pauses ? 1u : 0u);
    }
    std::string line(int row) const { return window_line(snapshots.back(), row); }
};

std::string counts_row(const std::string& x, const std::string& n, const std::string& percent) {
    return placed({{0, "  x="}, {5, x}, {14, "N="}, {17, n}, {29, " p= " + percent}});
}

TEST_F(SingleProportionWindow, WholeScreen) {
    run("30\r100\r" + YES + YES + "\r", true);
    const std::vector<std::string> expected = {
        "",
        "",
        counts_row("30", "100", "30.00%"),
        "",
        "",
        "   p  = 30.0%  (21% to 39%)[95%]  (18% to 42%)[99%]  SE= 0.0458",
        "",
        "  p= ( 21.24%  to  39.98% )     95% Exact Conf.Lim.  (1-2*a)=2.5%",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    const ScreenSnapshot& screen = snapshots[0];
    EXPECT_TRUE(shows_centred_title(screen, " SINGLE PROPORTION:  p= x/N ", '\x1E'));
    EXPECT_EQ(screen.chars[4][1], '\xDA');
    EXPECT_EQ(screen.attrs[24][78], '\x00');
    // The exact line covers the level field: no reverse cells left on its row.
    EXPECT_EQ(screen.attrs[12].substr(2, 76), std::string(76, '\x1E'));
}

// Exact limits by the bisection (R emulation with float32 stores; R's
// binom.test beside): 90% 22.49 38.42 (R 22.49 38.42), 99% 18.90 43.06
// (R 18.90 43.06).  Esc in the field is an empty answer: 95%.
TEST_F(SingleProportionWindow, ExactLimitsAtATypedLevel) {
    run("30\r100\r" + YES + YES + "90\r", true);
    EXPECT_EQ(line(7), "  p= ( 22.49%  to  38.42% )     90% Exact Conf.Lim.  (1-2*a)=5.0%");
    run("30\r100\r" + YES + YES + "99\r", true);
    EXPECT_EQ(line(7), "  p= ( 18.90%  to  43.06% )     99% Exact Conf.Lim.  (1-2*a)=0.5%");
    run("30\r100\r" + YES + YES + ESC, true);
    EXPECT_EQ(line(7), "  p= ( 21.24%  to  39.98% )     95% Exact Conf.Lim.  (1-2*a)=2.5%");
    // x = 0 and x = N end at 0 and 100 exactly; R's binom.test: 13.72 and 86.28.
    run("0\r25\r" + YES + YES + "\r", true);
    EXPECT_EQ(line(7), "  p= ( 0.00%  to  13.72% )     95% Exact Conf.Lim.  (1-2*a)=2.5%");
    run("25\r25\r" + YES + YES + "\r", true);
    EXPECT_EQ(line(7), "  p= ( 86.28%  to  100.00% )     95% Exact Conf.Lim.  (1-2*a)=2.5%");
}

TEST_F(SingleProportionWindow, LevelOfFiftyOrBelowClosesTheWindow) {
    for (const char* level : {"50\r", "0\r", "AB\r", "-9\r"}) {
        SCOPED_TRACE(level);
        run("30\r100\r" + YES + YES + level, false);
    }
}

TEST_F(SingleProportionWindow, DecliningTheExactLimitsPauses) {
    for (const std::string& answer : {NO, ESC}) {
        run("30\r100\r" + YES + answer, true);
        EXPECT_EQ(line(7), "  Calculate 'exact' confidence limits for 'p' [Yes,No]?");
    }
}

TEST_F(SingleProportionWindow, NormalLineOnlyAboveTenExpected) {
    run("10\r40\r" + YES + NO, true);
    EXPECT_EQ(line(2), counts_row("10", "40", "25.00%"));
    EXPECT_EQ(line(5), "");
    run("11\r120\r" + YES + NO, true);
    EXPECT_EQ(line(5), "   p  = 9.2%  (4% to 15%)[95%]  (2% to 16%)[99%]  SE= 0.0276");
}

TEST_F(SingleProportionWindow, CountsOutsideTheRulesCloseAtOnce) {
    for (const char* counts : {"0\r0\r", "5\r4\r", "1\rABC\r", "\x1b\x1b", "3\r\r"}) {
        SCOPED_TRACE(counts);
        run(counts, false);
    }
}

// N above the table's end is never offered the exact limits.
TEST_F(SingleProportionWindow, ExactLimitsUpToATrialsOfAThousand) {
    run("500\r1001\r" + YES, true);
    EXPECT_EQ(line(7), "");
    EXPECT_EQ(line(5), "   p  = 50.0%  (47% to 53%)[95%]  (46% to 54%)[99%]  SE= 0.0158");
    run("-500\r-1000\r" + YES + YES + "\r", true);
    EXPECT_EQ(line(2), counts_row("-500", "-1000", "50.00%"));
    EXPECT_EQ(line(7), "  p= ( 46.86%  to  53.14% )     95% Exact Conf.Lim.  (1-2*a)=2.5%");
}

// No at " Correct [Yes,No]? " asks both counts again in blank fields; the
// earlier p and the question stay until they are written anew.
TEST_F(SingleProportionWindow, AnsweringNoAsksTheCountsAgain) {
    KeyScript script;
    script.type("5\r10\r" + NO).snapshot();
    script.type("3\r10\r" + YES + NO).snapshot().press(KEY_ENTER);
    run_to_end(run_single_proportion, script);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(window_line(snapshots[0], 2), counts_row("", "", "50.00%"));
    EXPECT_EQ(window_line(snapshots[0], 5), " Correct [Yes,No]?");
    EXPECT_EQ(window_line(snapshots[1], 2), counts_row("3", "10", "30.00%"));
    EXPECT_EQ(window_line(snapshots[1], 5), "");
}

}  // namespace
