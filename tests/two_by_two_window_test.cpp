// The unpaired and paired 2x2 forms driven by keys on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "stats/ln_factorial.h"
#include "stats/paired_two_by_two_window.h"
#include "stats/unpaired_two_by_two_window.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"

namespace {

class TwoByTwoWindow : public FreshWorksheet {
protected:
    void SetUp() override {
        FreshWorksheet::SetUp();
        build_ln_factorial();
    }
    void counts(int a, int b, int c, int d) {
        for (int n : {a, b, c, d}) script.type(std::to_string(n) + "\r");
    }
    std::vector<std::string> lines(int snapshot, int from, int to) {
        std::vector<std::string> out;
        for (int row = from; row <= to; ++row) out.push_back(window_line(snapshots[snapshot], row));
        return out;
    }
    void run(void (*handler)()) { run_to_end(handler, script); }
    KeyScript script;
};

TEST_F(TwoByTwoWindow, UnpairedWorkedTableShowsEveryLine) {
    counts(40, 20, 20, 40);
    script.type("Y");
    script.snapshot();
    script.type("\r");  // the closing pause
    run(run_unpaired_two_by_two);
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        "              'Yes'        'No'",
        "  Sample 1   40          20         n1= 60         p1=  66.7%",
        "  Sample 2   20          40         n2= 60         p2=  33.3%",
        "             60          60         N=  120        p0=  50.0%",
        "",
        "",
        " Likelihood ratio: .........................  p(H)/p(Ho) = 894",
        "",
        // The table's own sum 0.00047159, rounded up at its 5th digit.
        " Fisher's exact test  (two-sided): ................... p < 0.0004716",
        "",
        " Chi-squared: ............. =  12.03      (df=1)       p < 0.00053",
        "",
        " Difference= 33.3%  (16% to 50%)[95%]  (11% to 56%)[99%]  SED= 0.0861",
        "",
        " Relative risk= 2  (1.3 to   3) [95%]  (1.2 to 3.4) [99%]",
        "",
        " Odds ratio   = 4  (1.9 to 8.5) [95%]  (1.5 to  11) [99%]",
        std::string(73, ' ') + ">",
    };
    EXPECT_EQ(lines(0, 0, 18), expected);
    EXPECT_EQ(snapshots[0].attrs[7][2], 0x1E);
    EXPECT_EQ(headless_beep_count(), 0);
}

// No at the question starts the entry again (the count fields blank, the
// other texts still shown); a first row of fewer than 2 closes the window
// without a pause.
TEST_F(TwoByTwoWindow, UnpairedNoAsksAgainAndASmallSampleCloses) {
    counts(3, 1, 1, 3);
    script.type("N");
    script.snapshot();
    script.type("1\r\r");  // n1 = 1
    run(run_unpaired_two_by_two);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_line(snapshots[0], 2), "  Sample 1                          n1= 4          p1=  75.0%");
    EXPECT_EQ(window_line(snapshots[0], 6), " Correct [Yes,No]?");
}

// The lines behind their gates: N 40 has no chi-square line and the
// effects need every expectation above 10; N 41 shows the test.
TEST_F(TwoByTwoWindow, UnpairedGates) {
    counts(3, 1, 1, 3);
    script.type("Y");
    script.snapshot();
    script.type("\r");
    run(run_unpaired_two_by_two);
    counts(10, 10, 10, 11);
    script.type("Y");
    script.snapshot();
    script.type("\r");
    run(run_unpaired_two_by_two);
    ASSERT_EQ(snapshots.size(), 2u);
    // Fisher: the tables with top-left 0, 1, 3 and 4 (R: fisher.test 0.48571).
    EXPECT_EQ(lines(0, 6, 10), (std::vector<std::string>{
                                   "",
                                   " Likelihood ratio: .........................  p(H)/p(Ho) = 2.85",
                                   "",
                                   " Fisher's exact test  (two-sided): ................... p < 0.48572",
                                   ""}));
    // Yates' term clipped at 0: |110 - 100| is below N / 2.
    EXPECT_EQ(window_line(snapshots[1], 11), " Chi-squared: ............. =   0.00      (df=1)       p < 1.00000");
    EXPECT_EQ(window_line(snapshots[1], 13), "");
}

TEST_F(TwoByTwoWindow, PairedMcNemar) {
    counts(300, 80, 120, 500);
    script.type("Y");
    script.snapshot();
    script.type("\r");
    run(run_paired_two_by_two);
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        "             B pos.      B neg.     False pos. A=     80/380    =  21.1%",
        "    A pos.   300         80         False neg. A=    120/620    =  19.4%",
        "    A neg.   120         500",
        "                                    Sensit. of A=    300/420    =  71.4%",
        "                                    Specif. of A=    500/580    =  86.2%",
        "",
        "  A pos.  ........ =    380/1000   =  38.0%",
        "  B pos.  ........ =    420/1000   =  42.0%",
        "  Accuracy observed=    800/1000   =  80.0%",
        "  Accuracy by chance ............. =  51.9%   Kappa=  58.4%   p < 0.0001",
        "",
        // R binom.test(80, 200): 0.0056852; the table's float terms give less.
        " 'Exact' binomial test  (two-sided): ...................  p < 0.0056845",
        "",
        // R mcnemar.test: 7.605.
        " McNemar's chi-squared =    7.61    (df=1)  ............  p < 0.00583",
        "",
        // -0.3 rounds to 0: shown without its sign.
        " Difference= -4.0%  (-7% to -1%)[95%]  (-8% to 0%)[99%]  SED= 0.0141",
        "",
        // An odds ratio below 1: the limits still smaller first.
        " Odds ratio= 0.667   (0.5 to 0.89) [95%]   (0.46 to 0.97) [99%]" + std::string(10, ' ') + ">",
    };
    EXPECT_EQ(lines(0, 0, 18), expected);
}

// The exact branch, and a table without discordant pairs closing at once.
TEST_F(TwoByTwoWindow, PairedExactBranchAndNoDiscordantPairs) {
    counts(20, 12, 4, 30);
    script.type("Y");
    script.snapshot();
    script.type("\r");
    run(run_paired_two_by_two);
    counts(5, 0, 0, 5);
    script.type("Y");  // kappa 100%, then the window closes without a pause
    run(run_paired_two_by_two);
    ASSERT_EQ(snapshots.size(), 1u);
    // R: binom.test(4, 16) 0.076813; the limits by the bisection, R's
    // Clopper-Pearson scaled the same way: -1.2 to 20.7, -4.8 to 22.0.
    EXPECT_EQ(lines(0, 12, 17), (std::vector<std::string>{
                                    " 'Exact' binomial test  (two-sided): ...................  p < 0.076813",
                                    "",
                                    " Difference= 12.1%    (-1.2% to 20.7%) [95%]    (-4.8% to 22.0%) [99%]",
                                    "",
                                    " Odds_ratio= 3   (0.91 to  13) [95%]   (0.67 to  21) [99%]",
                                    ""}));
}

}  // namespace
