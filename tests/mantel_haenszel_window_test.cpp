#include "stats/mantel_haenszel_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "tests/screen_capture.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

using Strata = std::vector<StratumCounts>;

std::string listing_text(const Strata& strata) {
    const MantelHaenszelResult result = compute_mantel_haenszel(strata);
    std::string text;
    for (const StratumLine& line : result.strata) text += stratum_text(line);
    return text + pooled_text(result);
}

// The lines as printed.  The three examples are the figures the procedure's
// description gives, except that p is printed as a true upper bound: p =
// 0.0740422 (R's mantelhaen.test: 0.07404) shows as 0.07405, not 0.07404.
struct PrintedCase {
    const char* name;
    Strata strata;
    std::string text;
};

const PrintedCase PRINTED_CASES[] = {
    {"first example",
     {{10, 20, 5, 25}, {8, 12, 4, 16}},
     "\n     60     10     20       5      25       2.5     0.74 to 8.5     "
     "\n     40      8     12       4      16      2.67     0.65 to 11      "
     "\n    100  POOLED ESTIMATE OF ODDS RATIO=    2.57        1 to 6.5     "
     "\n\n X\xFD(mh)=3.191  df=1 p< 0.07405  OR(mh)=    2.57     0.91 to 7.2     "},
    {"second example",
     {{2, 1, 1, 2}, {3, 1, 1, 3}},
     "\n      6      2      1       1       2         4     0.13 to 1.2e+02 "
     "\n      8      3      1       1       3         9     0.37 to 2.2e+02 "
     "\n     14  POOLED ESTIMATE OF ODDS RATIO=    6.14      0.6 to 63      "
     "\n\n Invalid test: Violation of the 'rule of 5'"
     "\n\n X\xFD(mh)=0.979  df=1 p< 1.00000  OR(mh)=    6.14     0.17 to 2.2e+02 "},
    {"third example",
     {{0, 5, 3, 7}, {4, 6, 2, 8}, {6, 4, 3, 7}},
     "\n     15      0      5       3       7         0"
     "\n     20      4      6       2       8      2.67     0.36 to 20      "
     "\n     20      6      4       3       7       3.5     0.55 to 22      "
     "\n     55  POOLED ESTIMATE OF ODDS RATIO=    1.68"
     "\n\n X\xFD(mh)=0.3356 df=1 p< 1.00000  OR(mh)=    1.68     0.29 to 9.8     "},
    // Uncorrected X² 0.005982 (R), fewer digits to fit its field; limits
    // smaller first (ORmh below 1 gives 2.9 first).
    {"no overshooting correction, limits in order",
     {{10, 10, 10, 10}, {2, 3, 4, 5}},
     "\n     40     10     10      10      10         1     0.29 to 3.5     "
     "\n     14      2      3       4       5     0.833     0.09 to 7.7     "
     "\n     54  POOLED ESTIMATE OF ODDS RATIO=   0.957     0.32 to 2.8     "
     "\n\n X\xFD(mh)=0.006  df=1 p< 1.00000  OR(mh)=   0.957     0.32 to 2.9     "},
    // R: X² 2.692, p 0.1008.
    {"S = 0",
     {{3, 0, 2, 4}, {5, 2, 0, 1}},
     "\n      9      3      0       2       4"
     "\n      8      5      2       0       1"
     "\n     17  POOLED ESTIMATE OF ODDS RATIO= undefined"
     "\n\n Invalid test: Violation of the 'rule of 5'"
     "\n\n X\xFD(mh)=2.692  df=1 p< 0.10084"},
    {"V = 0",
     {{2, 3, 0, 0}, {0, 4, 0, 5}},
     "\n      5      2      3       0       0"
     "\n      9      0      4       0       5"
     "\n     14  POOLED ESTIMATE OF ODDS RATIO= undefined"
     "\n\n Invalid test: Violation of the 'rule of 5'"},
    {"no stratum",
     {},
     "\n      0  POOLED ESTIMATE OF ODDS RATIO= undefined"
     "\n\n Invalid test: Violation of the 'rule of 5'"},
    {"ORmh = 0",
     {{0, 3, 2, 5}, {4, 2, 3, 0}},
     "\n     10      0      3       2       5         0"
     "\n      9      4      2       3       0         0"
     "\n     19  POOLED ESTIMATE OF ODDS RATIO=       0"
     "\n\n Invalid test: Violation of the 'rule of 5'"
     "\n\n X\xFD(mh)=0.7711 df=1 p< 1.00000  OR(mh)=       0"},
    {"X² exactly 0",
     {{1, 1, 1, 5}},
     "\n      8      1      1       1       5         5     0.15 to 1.7e+02 "
     "\n      8  POOLED ESTIMATE OF ODDS RATIO=       5     0.15 to 1.7e+02 "
     "\n\n Invalid test: Violation of the 'rule of 5'"
     "\n\n X\xFD(mh)=0      df=1 p< 1.00000  OR(mh)=       5"},
    // Counts of 10^9: each figure in its field with fewer digits.  R: X²
    // 2105263156, estimate 4.333.
    // The tail beyond the cut comes back as 0: the smallest bound is shown.
    {"huge margins",
     {{3e9f, 2e9f, 1e9f, 4e9f}, {2e9f, 2e9f, 1e9f, 3e9f}},
     "\n  1e+10  3e+09  2e+09   1e+09   4e+09         6        6 to 6       "
     "\n  8e+09  2e+09  2e+09   1e+09   3e+09         3        3 to 3       "
     "\n1.8e+10  POOLED ESTIMATE OF ODDS RATIO=    4.33      4.3 to 4.3     "
     "\n\n X\xFD(mh)=2e+09  df=1 p< 0.00001  OR(mh)=    4.33      4.3 to 4.3     "},
};

TEST(MantelHaenszelTextTest, PrintedLines) {
    for (const PrintedCase& c : PRINTED_CASES) EXPECT_EQ(listing_text(c.strata), c.text) << c.name;
}

// ---- the handler on the headless screen ----------------------------------------

const char* const HEADING = "  Total Cas(+) Cas(-) Ctrl(+) Ctrl(-)  Odds ratio (95% confidence interval)";

class MantelHaenszelHandler : public CommandTest<run_mantel_haenszel> {
protected:
    // Row `row` of columns 0..3 holds a stratum of `sample`.
    void put_stratum(int row, int sample, const StratumCounts& s) {
        const float counts[4] = {s.a, s.b, s.c, s.d};
        for (int column = 0; column < 4; ++column) put_number(row, column, counts[column]);
        add_member_row(sample, row);
    }
};

// Fifteen strata among seventeen rows (one outside the sample, one with an
// empty cell), a text column and a column chosen twice on the way: a pause
// after the 13th line, then the listing scrolls on to the pooled results.
// Figures: R, with a, b, c, d = 2 + r %% 5, 3 + (r * 7) %% 6, 1 + (r * 3) %%
// 4, 4 + (r * 5) %% 7 for r = 0..14; mantelhaen.test gives X² 6.773, p
// 0.009254 (printed as the bound 0.00926), the estimate 2.032.
TEST_F(MantelHaenszelHandler, FifteenStrataPauseAfterThirteenAndScroll) {
    constexpr int SAMPLE = 2;
    int row = 0;
    for (int r = 0; r < 15; ++r) {
        if (r == 5) put_stratum(row++, 0, {1, 1, 1, 1});  // not a member of the chosen sample
        if (r == 9) {                                       // an empty cell: no stratum
            put_number(row, 0, 7);
            put_number(row, 1, 7);
            put_number(row, 2, 7);
            add_member_row(SAMPLE, row++);
        }
        put_stratum(row++, SAMPLE,
                    {2.0f + r % 5, 3.0f + (r * 7) % 6, 1.0f + (r * 3) % 4, 4.0f + (r * 5) % 7});
    }
    put_text(0, 4, "TEXT");
    script.choose_entry(SAMPLE);
    script.choose_entry(4);  // a text column: the list opens again
    script.choose_entry(0);
    script.choose_entry(0);  // taken for a already: the arrow and the list again
    script.choose_entry(1);
    script.snapshot();       // the list for c
    script.choose_entry(2);
    script.choose_entry(3);
    script.snapshot();       // after 13 strata
    script.press(KEY_ENTER);
    script.snapshot();       // the end
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 3u);

    // The column list stands over the right of these rows.
    auto starts = [&](int row, const std::string& text) {
        EXPECT_EQ(window_line(snapshots[0], row).substr(0, text.size()), text) << "row " << row;
    };
    starts(1, " 3\xFA" "sample ");
    starts(3, "   Cases 'Positive'   1\xFA" "col       ");
    starts(4, "    Cases 'Negative'  2\xFA" "col       ");
    starts(5, " Controls 'Positive'  --> ");

    const std::vector<std::string> strata = {
        "     10      2      3       1       4      2.67     0.16 to 45",
        "     20      3      4       4       9      1.69     0.25 to 11",
        "     19      4      5       3       7      1.87     0.28 to 12",
        "     18      5      6       2       5      2.08     0.28 to 16",
        "     24      6      7       1      10      8.57     0.84 to 88",
        "     22      2      8       4       8       0.5     0.07 to 3.5",
        "     15      3      3       3       6         2     0.24 to 17",
        "     14      4      4       2       4         2     0.22 to 18",
        "     20      5      5       1       9         9     0.81 to 1e+02",
        "     23      6      6       4       7      1.75     0.33 to 9.3",
        "     17      2      7       3       5     0.476    0.057 to 4",
        "     23      3      8       2      10      1.88     0.25 to 14",
        "     16      4      3       1       8      10.7     0.82 to 1.4e+02",
        "     19      5      4       4       6      1.88      0.3 to 12",
        "     18      6      5       3       4       1.6     0.24 to 11",
    };
    std::vector<std::string> first_page = {"3\xFA" "sample", "", HEADING};
    first_page.insert(first_page.end(), strata.begin(), strata.begin() + 13);
    EXPECT_EQ(window_lines(snapshots[1]), paused_window(first_page));

    // Two rows scrolled off; the first pause's '>' went up with its row.
    std::vector<std::string> last_page = {HEADING};
    last_page.insert(last_page.end(), strata.begin(), strata.end());
    last_page.push_back(with_pause_mark("    278  POOLED ESTIMATE OF ODDS RATIO=    2.03      1.2 to 3.5"));
    last_page.push_back("");
    last_page.push_back(" X\xFD(mh)=6.773  df=1 p< 0.00926  OR(mh)=    2.03      1.2 to 3.5");
    EXPECT_EQ(window_lines(snapshots[2]), paused_window(last_page));

    EXPECT_TRUE(shows_centred_title(snapshots[2], " MANTEL-HAENSZEL CHI-SQUARED TEST ", '\x71'));
    EXPECT_EQ(snapshots[2].attrs[10].substr(2, 76), std::string(76, '\x70'));
    EXPECT_EQ(headless_beep_count(), 0);
    EXPECT_EQ(current_sample, SAMPLE);
    EXPECT_EQ(current_column, 3);
}

// A count of 3.0005 is taken as it is; 2.9995 is refused with the bell and
// the error line below the strata already listed.
TEST_F(MantelHaenszelHandler, RefusedCountShowsTheErrorLine) {
    constexpr int SAMPLE = 1;
    put_stratum(0, SAMPLE, {2, 1, 3.0005f, 4});
    put_stratum(1, SAMPLE, {10, 20, 5, 25});
    put_stratum(2, SAMPLE, {1, 2.9995f, 4, 4});
    put_stratum(3, SAMPLE, {8, 12, 4, 16});
    script.choose_entry(SAMPLE);
    for (int column = 0; column < 4; ++column) script.choose_entry(column);
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    const std::vector<std::string> expected = {
        "2\xFA" "sample",
        "",
        HEADING,
        "10.0005      2      1  3.0005       4      2.67     0.16 to 45",
        "     60     10     20       5      25       2.5     0.74 to 8.5",
        "",
        " Error: The value 2.9995 is negative or not an integer",
    };
    EXPECT_EQ(window_lines(snapshots[0]), paused_window(expected));
    EXPECT_EQ(headless_beep_count(), 1);
    EXPECT_EQ(current_sample, SAMPLE);
}

// Esc at the sample leaves the window with its title only; a sample without
// rows shows its box and is still the current sample afterwards.
TEST_F(MantelHaenszelHandler, EscAndSampleNotDefined) {
    put_stratum(0, 0, {10, 20, 5, 25});
    script.press(KEY_ESC);
    script.snapshot();
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(window_lines(snapshots[0]), paused_window({}));

    snapshots.clear();
    script.choose_entry(5);
    script.snapshot();  // the box waits for its key
    script.press(KEY_ENTER);
    script.press(KEY_ENTER);
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(snapshot_shows(0, 13, "Sample not defined!"));
    EXPECT_EQ(window_line(snapshots[0], 1), " 6\xFA" "sample");
    EXPECT_EQ(current_sample, 5);
}

}  // namespace
