// The n-sample test on a full column, and the median of differences at its
// largest product of group sizes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_worksheet.h"
#include "bench/r_reference.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "stats/n_sample.h"
#include "stats/sort.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

// Every row of column 0 holds a number; row r belongs to sample r % 12, and
// the samples' values rise with their index so that the pairs are compared.
void fill_full_column() {
    start_bench_worksheet();
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 10.0f);
    for (int row = 0; row < MAX_ROWS; ++row) {
        const int sample = row % SAMPLE_COUNT;
        put_bench_number(row, 0, static_cast<float>(static_cast<int>(sample * 2.0f + noise(random))));
        add_bench_member(sample, row);
    }
}

std::vector<int> twelve_sample_script() {
    std::vector<int> keys = {KEY_ENTER};  // the column
    for (int sample = 0; sample < SAMPLE_COUNT; ++sample) {
        keys.push_back(KEY_HOME);
        keys.insert(keys.end(), sample, KEY_DOWN);
        keys.push_back(KEY_ENTER);
    }
    keys.push_back(KEY_ENTER);  // the pause before the pairs
    keys.push_back(KEY_ENTER);  // the closing pause
    keys.push_back(key_for_char('N'));  // no chart
    return keys;
}

void BM_NSampleTestFullColumn(benchmark::State& state) {
    fill_full_column();
    run_window_each_iteration(state, run_n_sample_test, twelve_sample_script(), "the test");
    state.counters["values"] = MAX_ROWS;
    clear_worksheet();
}
BENCHMARK(BM_NSampleTestFullColumn)->Unit(benchmark::kMillisecond);

// The computation alone on the same twelve groups of a full column.
std::vector<std::vector<float>> full_column_groups() {
    fill_full_column();
    std::vector<std::vector<float>> groups(SAMPLE_COUNT);
    for (int row = 0; row < MAX_ROWS; ++row) groups[row % SAMPLE_COUNT].push_back(cell_slot(row, 0)->value);
    clear_worksheet();
    return groups;
}

void BM_NSampleComputationFullColumn(benchmark::State& state) {
    const std::vector<std::vector<float>> groups = full_column_groups();
    for (auto _ : state) benchmark::DoNotOptimize(compute_n_sample_test(groups).p);
    state.counters["values"] = MAX_ROWS;
}
BENCHMARK(BM_NSampleComputationFullColumn)->Unit(benchmark::kMicrosecond);

void BM_NSampleVersusR(benchmark::State& state) {
    const std::vector<std::vector<float>> groups = full_column_groups();
    std::vector<float> values;
    std::vector<int> owners;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (float v : groups[g]) {
            values.push_back(v);
            owners.push_back(static_cast<int>(g));
        }
    for (auto _ : state) {
        const auto ours = [&] { benchmark::DoNotOptimize(compute_n_sample_test(groups).p); };
        print_r_ratio("n-sample test (kruskal.test)", ours,
                      "x <- " + r_vector(values) + "; g <- factor(" + r_vector(owners) + ")", "kruskal.test(x, g)");
    }
}
BENCHMARK(BM_NSampleVersusR)->Iterations(1)->Unit(benchmark::kMillisecond);

// 126 x 126 = 15876 differences, just below the limit of 16000.
void BM_MedianOfDifferencesLargest(benchmark::State& state) {
    constexpr int SIZE = 126;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(0.0f, 100.0f);
    std::vector<float> x0(SIZE);
    std::vector<float> x1(SIZE);
    for (float& v : x0) v = spread(random);
    for (float& v : x1) v = spread(random);
    std::vector<double> work(SIZE * SIZE);
    for (auto _ : state) benchmark::DoNotOptimize(compute_median_difference(x0, x1, work.data()).median);
}
BENCHMARK(BM_MedianOfDifferencesLargest)->Unit(benchmark::kMillisecond);

}  // namespace
