// The Mantel-Haenszel test on as many strata as the worksheet has rows: the
// computation alone, beside R's mantelhaen.test on the same tables, and the
// whole window driven by keys.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/bench_worksheet.h"
#include "bench/r_reference.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "stats/mantel_haenszel.h"
#include "worksheet/worksheet.h"

namespace {

// Whole counts of 1 to 30, cases more often positive than controls, so
// that every stratum has an odds ratio and limits.
std::vector<StratumCounts> random_strata(int count) {
    std::mt19937 random(19);
    std::uniform_int_distribution<int> low(1, 20);
    std::uniform_int_distribution<int> high(5, 30);
    std::vector<StratumCounts> strata(static_cast<std::size_t>(count));
    auto draw = [&](std::uniform_int_distribution<int>& range) { return static_cast<float>(range(random)); };
    for (StratumCounts& s : strata) {
        const float a = draw(high), b = draw(low), c = draw(low), d = draw(high);
        s = {a, b, c, d};
    }
    return strata;
}

void BM_MantelHaenszelAllRows(benchmark::State& state) {
    const std::vector<StratumCounts> strata = random_strata(MAX_ROWS);
    for (auto _ : state) benchmark::DoNotOptimize(compute_mantel_haenszel(strata));
    state.counters["strata"] = MAX_ROWS;
}
BENCHMARK(BM_MantelHaenszelAllRows)->Unit(benchmark::kMicrosecond);

std::vector<float> role_counts(const std::vector<StratumCounts>& strata, float StratumCounts::*role) {
    std::vector<float> counts;
    for (const StratumCounts& s : strata) counts.push_back(s.*role);
    return counts;
}

void BM_MantelHaenszelBesideR(benchmark::State& state) {
    const std::vector<StratumCounts> strata = random_strata(MAX_ROWS);
    for (auto _ : state) {
        const auto ours = [&] { benchmark::DoNotOptimize(compute_mantel_haenszel(strata)); };
        // x[, , k] = matrix(c(a, c, b, d), 2): cases in the first row.
        const std::string setup = "a <- " + r_vector(role_counts(strata, &StratumCounts::a)) +
                                  "; b <- " + r_vector(role_counts(strata, &StratumCounts::b)) +
                                  "; c <- " + r_vector(role_counts(strata, &StratumCounts::c)) +
                                  "; d <- " + r_vector(role_counts(strata, &StratumCounts::d)) +
                                  "; x <- array(rbind(a, c, b, d), c(2, 2, length(a)))";
        const std::string name = "Mantel-Haenszel, " + std::to_string(MAX_ROWS) + " strata";
        print_r_ratio(name.c_str(), ours, setup, "mantelhaen.test(x, correct = TRUE)");
    }
}
BENCHMARK(BM_MantelHaenszelBesideR)->Iterations(1)->Unit(benchmark::kMillisecond);

// Columns 0..3 hold a stratum in every row, all rows in sample 0.
void fill_full_worksheet(const std::vector<StratumCounts>& strata) {
    start_bench_worksheet();
    for (int row = 0; row < MAX_ROWS; ++row) {
        const StratumCounts& s = strata[static_cast<std::size_t>(row)];
        const float counts[4] = {s.a, s.b, s.c, s.d};
        for (int column = 0; column < 4; ++column) put_bench_number(row, column, counts[column]);
        add_bench_member(0, row);
    }
}

// The sample, the four columns, a key at every 13th stratum and at the end.
std::vector<int> full_run_script() {
    std::vector<int> keys = {KEY_HOME, KEY_ENTER};
    for (int column = 0; column < 4; ++column) {
        keys.push_back(KEY_HOME);
        keys.insert(keys.end(), column, KEY_DOWN);
        keys.push_back(KEY_ENTER);
    }
    keys.insert(keys.end(), MAX_ROWS / 13 + 1, KEY_ENTER);
    return keys;
}

void BM_MantelHaenszelWindowAllRows(benchmark::State& state) {
    fill_full_worksheet(random_strata(MAX_ROWS));
    run_window_each_iteration(state, run_mantel_haenszel, full_run_script(), "the test");
    clear_worksheet();
}
BENCHMARK(BM_MantelHaenszelWindowAllRows)->Unit(benchmark::kMillisecond);

}  // namespace
