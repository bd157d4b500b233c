// The life table of eleven groups over a full time column, beside R's
// survfit on the same data.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/r_reference.h"
#include "stats/life_table.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int GROUPS = 11;

// Row r belongs to group r % 11; whole-month times with many ties, one row
// in five censored.
struct Column {
    std::vector<float> times;
    std::vector<int> events;  // 1 event, 0 censored
    std::vector<int> groups;
};

Column full_column() {
    std::mt19937 random(21);
    std::exponential_distribution<float> months(1.0f / 30);
    std::bernoulli_distribution lost(0.2);
    Column column;
    for (int row = 0; row < MAX_ROWS; ++row) {
        column.times.push_back(static_cast<float>(static_cast<int>(months(random))));
        column.events.push_back(lost(random) ? 0 : 1);
        column.groups.push_back(row % GROUPS + 1);
    }
    return column;
}

// What the procedure computes per group once its rows are collected: the
// sort by time and the table.
float tabulate_groups(const Column& column) {
    float last_levels = 0;
    for (int g = 1; g <= GROUPS; ++g) {
        std::vector<float> times;
        std::vector<unsigned char> censored;
        for (std::size_t row = 0; row < column.times.size(); ++row) {
            if (column.groups[row] != g) continue;
            times.push_back(column.times[row]);
            censored.push_back(column.events[row] == 0 ? 1 : 0);
        }
        std::vector<float> sorted_times;
        std::vector<unsigned char> sorted_censored;
        for (int i : order_by_time(times)) {
            sorted_times.push_back(times[i]);
            sorted_censored.push_back(censored[i]);
        }
        const LifeTable table = compute_life_table(sorted_times, sorted_censored);
        if (!table.lines.empty()) last_levels += table.lines.back().survival;
    }
    return last_levels;
}

void BM_LifeTableElevenGroups(benchmark::State& state) {
    const Column column = full_column();
    for (auto _ : state) benchmark::DoNotOptimize(tabulate_groups(column));
    state.counters["rows"] = MAX_ROWS;
}
BENCHMARK(BM_LifeTableElevenGroups)->Unit(benchmark::kMicrosecond);

void BM_LifeTableElevenGroupsBesideR(benchmark::State& state) {
    const Column column = full_column();
    for (auto _ : state) {
        const auto ours = [&] { benchmark::DoNotOptimize(tabulate_groups(column)); };
        print_r_ratio("life table, 11 groups, full column", ours,
                      "suppressMessages(library(survival)); months <- " + r_vector(column.times) +
                          "; event <- " + r_vector(column.events) + "; group <- " + r_vector(column.groups),
                      "survfit(Surv(months, event) ~ group)");
    }
}
BENCHMARK(BM_LifeTableElevenGroupsBesideR)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
