// The median and percentiles of a full column of the largest edition's
// rows, with R's quantile and sd timed on the same values.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/r_reference.h"
#include "stats/ln_factorial.h"
#include "stats/median.h"
#include "worksheet/worksheet.h"

namespace {

// Measurements to one decimal, many of them tied, as a column of weights.
std::vector<float> full_column() {
    std::mt19937 random(15);
    std::normal_distribution<float> spread(70.0f, 12.0f);
    std::vector<float> values(MAX_ROWS);
    for (float& v : values) v = static_cast<float>(static_cast<int>(spread(random) * 10.0f)) / 10.0f;
    return values;
}

void BM_MedianPercentilesFullColumn(benchmark::State& state) {
    build_ln_factorial();
    const std::vector<float> values = full_column();
    for (auto _ : state) benchmark::DoNotOptimize(summarize_median(values));
    state.counters["values"] = MAX_ROWS;
}
BENCHMARK(BM_MedianPercentilesFullColumn)->Unit(benchmark::kMicrosecond);

// R's nearest equivalent: quantile (its default type) at the thirteen
// levels, mean and sd.  Ours also finds the median's binomial limits, which
// R has no single call for.
void BM_MedianPercentilesAgainstR(benchmark::State& state) {
    build_ln_factorial();
    const std::vector<float> values = full_column();
    for (auto _ : state) {
        const auto ours = [&] { benchmark::DoNotOptimize(summarize_median(values)); };
        print_r_ratio("median and percentiles, full column", ours, "x <- " + r_vector(values),
                      "quantile(x, c(0, 0.005, 0.025, 0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 0.95, 0.975, 0.995, 1));"
                      " mean(x); sd(x)");
    }
}
BENCHMARK(BM_MedianPercentilesAgainstR)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
