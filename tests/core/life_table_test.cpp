// The life table's computation on tables of cases.  References: S is
// R's survfit(Surv(time, event) ~ 1) (package survival 3.5.3); the band is
// this table's own S -/+ 1.96 sqrt(S (1 - S) / n'), computed independently
// in R with every float store emulated (readBin(writeBin(x, raw(), size = 4),
// "double", size = 4)); survfit's Greenwood band (conf.type = "plain") stands
// beside each line to show how the two differ.
#include "stats/life_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr double NO_BAND = -1.0;

struct ExpectedLine {
    float time;
    int events;
    int at_risk;
    int effective;
    double survival;
    double lower;  // NO_BAND when the line has none
    double upper;
};

struct Case {
    const char* name;
    std::vector<float> times;  // in worksheet order
    std::vector<unsigned char> censored;
    std::vector<ExpectedLine> lines;
    int step_count;
};

// Sorts the group's rows by time, as the procedure does, then tabulates.
LifeTable table_of(const std::vector<float>& times, const std::vector<unsigned char>& censored,
                   std::vector<float>* sorted_times = nullptr) {
    const std::vector<int> order = order_by_time(times);
    std::vector<float> sorted;
    std::vector<unsigned char> flags;
    for (int i : order) {
        sorted.push_back(times[i]);
        flags.push_back(censored[i]);
    }
    if (sorted_times != nullptr) *sorted_times = sorted;
    return compute_life_table(sorted, flags);
}

std::vector<float> reversed(std::vector<float> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

std::vector<unsigned char> reversed(std::vector<unsigned char> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

// 40 rows with ties and censored rows (in reverse time order, so that the
// sort is exercised): 26 lines, more than the 14 of a page.
const std::vector<float> MANY_TIMES = {1,  1,  2,  3,  3,  3,  4,  5,  5,  6,  7,  7,  8,  9,
                                       10, 10, 11, 12, 12, 13, 14, 15, 15, 16, 17, 18, 19, 20,
                                       20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
const std::vector<unsigned char> MANY_CENSORED = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                                  0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};

std::vector<unsigned char> none_censored(int n) { return std::vector<unsigned char>(n, 0); }

std::vector<float> repeated(float time, int count, std::vector<float> after) {
    std::vector<float> times(count, time);
    times.insert(times.end(), after.begin(), after.end());
    return times;
}

const Case CASES[] = {
    {"ties and censored rows over two pages", reversed(MANY_TIMES), reversed(MANY_CENSORED),
     {
        {1, 2, 40, 40, 0.95, NO_BAND, NO_BAND},  // Greenwood 0.8825..1.0000
        {2, 0, 38, 40, 0.95, NO_BAND, NO_BAND},  // Greenwood 0.8825..1.0000
        {3, 2, 37, 39, 0.898648649, 0.803930402, 0.993366838},  // Greenwood 0.8045..0.9928
        {4, 1, 34, 38, 0.872217806, 0.76606977, 0.978365779},  // Greenwood 0.7675..0.9769
        {5, 2, 33, 38, 0.819356121, 0.697031915, 0.941680253},  // Greenwood 0.6980..0.9407
        {6, 0, 31, 38, 0.819356121, 0.697031915, 0.941680253},  // Greenwood 0.6980..0.9407
        {7, 2, 30, 37, 0.764732379, 0.628056765, 0.901407957},  // Greenwood 0.6299..0.8995
        {8, 1, 28, 37, 0.737420509, 0.595631301, 0.879209697},  // Greenwood 0.5972..0.8776
        {9, 0, 27, 37, 0.737420509, 0.595631301, 0.879209697},  // Greenwood 0.5972..0.8776
        {10, 2, 26, 36, 0.680695854, 0.528401554, 0.83299011},  // Greenwood 0.5308..0.8305
        {11, 1, 24, 36, 0.652333527, 0.496765196, 0.8079018},  // Greenwood 0.4988..0.8059
        {12, 1, 23, 36, 0.6239712, 0.465737939, 0.78220439},  // Greenwood 0.4673..0.7806
        {13, 1, 21, 35, 0.594258285, 0.43157813, 0.756938398},  // Greenwood 0.4346..0.7539
        {14, 1, 20, 35, 0.564545371, 0.400281131, 0.728809536},  // Greenwood 0.4026..0.7265
        {15, 2, 19, 35, 0.505119543, 0.339477956, 0.670761049},  // Greenwood 0.3406..0.6696
        {16, 1, 17, 35, 0.475406628, 0.309956849, 0.640856326},  // Greenwood 0.3106..0.6402
        {17, 0, 16, 35, 0.475406628, 0.309956849, 0.640856326},  // Greenwood 0.3106..0.6402
        {18, 1, 15, 34, 0.443712853, 0.276712567, 0.610713065},  // Greenwood 0.2786..0.6088
        {19, 1, 14, 34, 0.412019078, 0.246572807, 0.577465296},  // Greenwood 0.2474..0.5766
        {20, 1, 13, 34, 0.380325303, 0.217141837, 0.543508768},  // Greenwood 0.2171..0.5436
        {21, 1, 11, 33, 0.345750275, 0.183475077, 0.508025467},  // Greenwood 0.1839..0.5076
        {22, 1, 10, 33, 0.311175248, 0.153211996, 0.469138443},  // Greenwood 0.1520..0.4704
        {23, 1, 9, 33, 0.27660022, 0.123979121, 0.429221302},  // Greenwood 0.1213..0.4319
        {24, 1, 8, 33, 0.242025193, 0.0958893299, 0.388161033},  // Greenwood 0.0921..0.3920
        {25, 1, 7, 33, 0.207450165, 0.069103308, 0.345797002},  // Greenwood 0.0644..0.3505
        {26, 1, 6, 33, 0.172875138, 0.0438569523, 0.301893294},  // Greenwood 0.0386..0.3071
     },
     35},
    // The three groups of the window's example; the second has four rows
    // and so prints its first time only.
    {"group of twelve", {2, 3, 3, 5, 7, 8, 8, 9, 11, 12, 14, 15}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
     {
        {2, 1, 12, 12, 0.916666667, NO_BAND, NO_BAND},  // Greenwood 0.7603..1.0000
        {3, 2, 11, 12, 0.75, 0.504999995, 0.995000005},  // Greenwood 0.5050..0.9950
        {5, 0, 9, 12, 0.75, 0.504999995, 0.995000005},  // Greenwood 0.5050..0.9950
        {7, 1, 8, 11, 0.65625, 0.375567228, 0.936932743},  // Greenwood 0.3815..0.9310
        {8, 2, 7, 11, 0.46875, 0.173846558, 0.763653457},  // Greenwood 0.1742..0.7633
     },
     7},
    {"group of four", {1, 4, 6, 10}, none_censored(4),
     {
        {1, 1, 4, 4, 0.75, NO_BAND, NO_BAND},  // Greenwood 0.3257..1.0000
     },
     1},
    {"group of eight", {3, 4, 4, 6, 7, 9, 10, 13}, {0, 0, 1, 0, 0, 0, 0, 0},
     {
        {3, 1, 8, 8, 0.875, NO_BAND, NO_BAND},  // Greenwood 0.6458..1.0000
        {4, 1, 7, 8, 0.75, NO_BAND, NO_BAND},  // Greenwood 0.4499..1.0000
     },
     3},
    // Ten distinct event times: the table stops when 5 remain.  S = 0.9
    // has its band because S is compared as the float it is stored in.
    {"ten distinct times", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, none_censored(10),
     {
        {1, 1, 10, 10, 0.9, 0.714058042, 1},  // Greenwood 0.7141..1.0000
        {2, 1, 9, 10, 0.8, 0.552077472, 1},  // Greenwood 0.5521..1.0000
        {3, 1, 8, 10, 0.7, 0.415969014, 0.984030962},  // Greenwood 0.4160..0.9840
        {4, 1, 7, 10, 0.6, 0.296358138, 0.90364188},  // Greenwood 0.2964..0.9036
        {5, 1, 6, 10, 0.5, 0.190096796, 0.809903204},  // Greenwood 0.1901..0.8099
     },
     5},
    // 17 of 20 events at the first time: S = 0.15, the lower limit clipped.
    {"17 of 20 at the first time", repeated(1, 17, {4, 6, 9}), none_censored(20),
     {
        {1, 17, 20, 20, 0.15, 0, 0.306493461},  // Greenwood 0.0000..0.3065
     },
     17},
    // S = 0.1 stored as a float is just above 0.1: the band shows.
    {"S of 0.100", repeated(1, 18, {2, 3}), none_censored(20),
     {
        {1, 18, 20, 20, 0.1, 0, 0.231480807},  // Greenwood 0.0000..0.2315
     },
     18},
    // n' of 9: never a band.
    {"n' of 9", {1, 1, 2, 3, 4, 5, 6, 7, 8}, none_censored(9),
     {
        {1, 2, 9, 9, 0.777777778, NO_BAND, NO_BAND},  // Greenwood 0.5062..1.0000
        {2, 1, 7, 9, 0.666666667, NO_BAND, NO_BAND},  // Greenwood 0.3587..0.9746
        {3, 1, 6, 9, 0.555555556, NO_BAND, NO_BAND},  // Greenwood 0.2309..0.8802
     },
     4},
    {"group without times", {}, {}, {}, 0},
};

TEST(LifeTableComputation, AgainstSurvfitAndTheBandFormula) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const LifeTable table = table_of(c.times, c.censored);
        EXPECT_EQ(table.step_count, c.step_count);
        ASSERT_EQ(table.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            const LifeTableLine& got = table.lines[i];
            const ExpectedLine& want = c.lines[i];
            EXPECT_EQ(got.time, want.time);
            EXPECT_EQ(got.events, want.events);
            EXPECT_EQ(got.at_risk, want.at_risk);
            EXPECT_EQ(got.effective, want.effective);
            EXPECT_NEAR(got.survival, want.survival, 1e-6);
            ASSERT_EQ(got.has_band, want.lower != NO_BAND);
            if (!got.has_band) continue;
            EXPECT_NEAR(got.lower, want.lower, 1e-7);
            EXPECT_NEAR(got.upper, want.upper, 1e-7);
        }
    }
}

// The q figures of ten distinct times, and the real division:
// 1 - 1 / 9 is 0.889, not the 1.000 an integer quotient would give.
TEST(LifeTableComputation, ProportionIsARealQuotient) {
    const LifeTable table = table_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, none_censored(10));
    const float expected[] = {0.9f, 8.0f / 9, 0.875f, 6.0f / 7, 5.0f / 6};
    ASSERT_EQ(table.lines.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(table.lines[i].proportion, expected[i], 1e-7) << i;
}

// Censored rows leave with the events of their run; a time held only by
// censored rows gives q = 1 and leaves S as it was.
TEST(LifeTableComputation, CensoredRowsInARun) {
    const LifeTable table = table_of({5, 5, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0});
    ASSERT_GE(table.lines.size(), 3u);
    EXPECT_EQ(table.lines[0].events, 2);
    EXPECT_EQ(table.lines[0].at_risk, 10);
    EXPECT_EQ(table.lines[1].at_risk, 7);
    EXPECT_EQ(table.lines[1].effective, 9);
    EXPECT_EQ(table.lines[1].events, 0);
    EXPECT_EQ(table.lines[1].proportion, 1.0f);
    EXPECT_EQ(table.lines[1].survival, table.lines[0].survival);
    EXPECT_EQ(table.lines[2].effective, 8);
}

// Tied rows share their S; the curve takes the rows up to the cut.
TEST(LifeTableComputation, CurveStepsUpToTheCut) {
    std::vector<float> sorted;
    const LifeTable table = table_of({2, 3, 3, 5, 7, 8, 8, 9, 11, 12, 14, 15},
                                     {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}, &sorted);
    const SurvivalCurve curve = survival_curve("A", sorted, table);
    EXPECT_EQ(curve.name, "A");
    EXPECT_EQ(curve.times, (std::vector<float>{2, 3, 3, 5, 7, 8, 8}));
    const std::vector<float> s = {11.0f / 12, 0.75f, 0.75f, 0.75f, 0.65625f, 0.46875f, 0.46875f};
    ASSERT_EQ(curve.survival.size(), s.size());
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(curve.survival[i], s[i], 1e-7) << i;
}

// The range starts empty (a maximum below every time, a minimum above) so
// that all-negative times give their own maximum, never 3e-38.
TEST(LifeTableComputation, TimeRangeOfNegativeTimes) {
    TimeRange range;
    EXPECT_LT(static_cast<double>(range.max) - range.min, 1e-10);
    for (float t : {-4.0f, -2.5f, -9.0f}) range.widen(t);
    EXPECT_EQ(range.min, -9.0f);
    EXPECT_EQ(range.max, -2.5f);
}

}  // namespace
