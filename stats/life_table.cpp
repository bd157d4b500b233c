/*
 * Turns one group's times and censoring flags into a product-limit survival table and the curve
 * cut from it. Rows must be in ascending time order, with the flags reordered alongside, because
 * ties are found only among neighbours; the sorting helper returns positions that can reorder
 * both. The table's step count then decides how much of the curve is kept.
 */
#include "stats/life_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>

namespace {

constexpr double NORMAL_95 = 1.96;

// Rows from first that share its time (equal as stored floats).
std::size_t run_length(std::span<const float> times, std::size_t first) {
    // Starts one past first, so a run has at least one row and the caller's loop moves on.
    std::size_t end = first + 1;
    while (end < times.size() && times[end] == times[first]) ++end;
    return end - first;
}

int censored_in(std::span<const unsigned char> censored, std::size_t first, std::size_t length) {
    int count = 0;
    for (std::size_t i = first; i < first + length; ++i)
        if (censored[i] != 0) ++count;
    return count;
}

// The band on S from n' alone; S is compared as the float it is stored in,
// so an S printed as 0.900 or 0.100 still gets its band.
void set_band(LifeTableLine& line) {
    const float s = line.survival;
    line.has_band = s > 0.1 && s < 0.9 && line.effective > 9;
    if (!line.has_band) return;
    // With S = 0.5 and n' = 25 this gives 0.1, so the band is 0.304 to 0.696.
    const float se = static_cast<float>(std::sqrt(static_cast<double>(s) * (1.0 - s) / line.effective));
    line.lower = std::max(0.0f, static_cast<float>(s - NORMAL_95 * se));
    line.upper = std::min(1.0f, static_cast<float>(s + NORMAL_95 * se));
}

}  // namespace

LifeTable compute_life_table(std::span<const float> times, std::span<const unsigned char> censored) {
    const int n = static_cast<int>(times.size());
    LifeTable table;
    table.survival.assign(times.size(), 0.0f);
    table.step_count = n;
    int at_risk = n;
    int effective = n;
    int censored_so_far = 0;
    float s = 1.0f;
    for (std::size_t first = 0; first < times.size();) {
        const std::size_t t = run_length(times, first);
        const int lost = censored_in(censored, first, t);
        const int events = static_cast<int>(t) - lost;
        censored_so_far += lost;
        // Tied censored rows still count as at risk here: 10 rows whose first run holds one event
        // and one censored row give q = 1 - 1/10 = 0.9.
        const float q = static_cast<float>(1.0 - static_cast<double>(events) / at_risk);
        s = static_cast<float>(static_cast<double>(s) * q);
        std::fill_n(table.survival.begin() + static_cast<std::ptrdiff_t>(first), t, s);
        LifeTableLine line{times[first], events, at_risk, effective, q, s, false, 0.0f, 0.0f};
        set_band(line);
        table.lines.push_back(line);
        at_risk -= static_cast<int>(t);
        // Updated after the line is stored, so a run's own censored rows lower n' only from the
        // next line on.
        effective = n - censored_so_far;
        first += t;
        // Tested after the run is stored, so even a small group gets one line; later survival
        // entries stay 0.
        if (at_risk <= LIFE_TABLE_LAST_AT_RISK) {
            table.step_count = static_cast<int>(first);
            break;
        }
    }
    return table;
}

std::vector<int> order_by_time(std::span<const float> times) {
    std::vector<int> order(times.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so tied times keep their row order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[a] < times[b]; });
    return order;
}

void TimeRange::widen(float time) {
    min = std::min(min, time);
    max = std::max(max, time);
}

SurvivalCurve survival_curve(std::string name, std::span<const float> sorted_times, const LifeTable& table) {
    const auto steps = static_cast<std::ptrdiff_t>(table.step_count);
    return SurvivalCurve{std::move(name), std::vector<float>(sorted_times.begin(), sorted_times.begin() + steps),
                         std::vector<float>(table.survival.begin(), table.survival.begin() + steps)};
}
