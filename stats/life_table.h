// The life table: the Kaplan-Meier product-limit estimate of one group's
// survival from its times and censoring flags, with a normal band built
// on the effective number at risk, and what the survival curves are drawn
// from.  Pure: plain values in, a result record out.
#pragma once

#include <span>
#include <string>
#include <vector>

// A group's table and curve end after the run of equal times that leaves
// this many rows or fewer at risk.
constexpr int LIFE_TABLE_LAST_AT_RISK = 5;

// One line of the table: a run of rows with equal times.  The counts are
// those before the run.
struct LifeTableLine {
    float time;
    int events;      // rows of the run that are not censored
    int at_risk;     // rows not yet walked
    int effective;   // n': the group's rows less those censored so far
    float proportion;  // q = 1 - events / at risk
    float survival;    // S after this time
    bool has_band;     // 0.1 < S < 0.9 and n' > 9
    float lower;       // S -/+ 1.96 sqrt(S (1 - S) / n'), kept within 0..1
    float upper;
};

struct LifeTable {
    std::vector<LifeTableLine> lines;
    // S after the time of each sorted row (tied rows share one value);
    // only the first step_count entries belong to the curve.
    std::vector<float> survival;
    int step_count = 0;
};

// times: the group's times in ascending order; censored[i] nonzero when
// row i is lost to follow-up rather than an event.
LifeTable compute_life_table(std::span<const float> times, std::span<const unsigned char> censored);

// The positions of times in ascending order of time.
std::vector<int> order_by_time(std::span<const float> times);

// Smallest and largest time over every row of every group.
struct TimeRange {
    float min = 3.0e38f;
    float max = -3.0e38f;
    void widen(float time);
};

// One group's curve: its name and the time and S of each step.
struct SurvivalCurve {
    std::string name;
    std::vector<float> times;
    std::vector<float> survival;
};

// The first step_count sorted times of a group with their S.
SurvivalCurve survival_curve(std::string name, std::span<const float> sorted_times, const LifeTable& table);

// What the survival chart is drawn from.
struct SurvivalCurves {
    std::string censoring_name;  // heads the chart
    std::string time_name;       // under the time axis
    std::vector<SurvivalCurve> groups;
    TimeRange range;
};
