// The correlation on a full column pair: the computation alone, the window
// end to end, and the computation beside R's cor.test and lm on the same
// data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_worksheet.h"
#include "bench/r_reference.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "stats/correlation.h"
#include "worksheet/worksheet.h"

namespace {

struct ColumnPair {
    std::vector<float> x;
    std::vector<float> y;
};

// MAX_ROWS pairs, rounded to whole numbers so that both ranks hold many ties.
ColumnPair full_column_pair() {
    std::mt19937 random(23);
    std::normal_distribution<float> value(50.0f, 15.0f);
    std::normal_distribution<float> noise(0.0f, 10.0f);
    ColumnPair pair;
    for (int row = 0; row < MAX_ROWS; ++row) {
        const float x = std::round(value(random));
        pair.x.push_back(x);
        pair.y.push_back(std::round(0.6f * x + noise(random)));
    }
    return pair;
}

double computed_figures(const ColumnPair& pair) {
    const Correlation c = compute_correlation(pair.x, pair.y);
    return c.rs_corrected + c.spearman_p + c.r + c.p + c.a + c.b + c.limits_95.lower + c.limits_99.upper;
}

void BM_CorrelationFullColumnPair(benchmark::State& state) {
    const ColumnPair pair = full_column_pair();
    for (auto _ : state) benchmark::DoNotOptimize(computed_figures(pair));
    state.counters["pairs"] = MAX_ROWS;
}
BENCHMARK(BM_CorrelationFullColumnPair)->Unit(benchmark::kMicrosecond);

void fill_worksheet(const ColumnPair& pair) {
    start_bench_worksheet();
    for (int row = 0; row < MAX_ROWS; ++row) {
        put_bench_number(row, 0, pair.x[row]);
        put_bench_number(row, 1, pair.y[row]);
        add_bench_member(0, row);
    }
}

// Sample 0, X in column 0, Y in column 1, the pause, no chart.
const std::vector<int> WINDOW_SCRIPT = {KEY_ENTER, KEY_HOME, KEY_ENTER, KEY_HOME, KEY_DOWN, KEY_ENTER,
                                        KEY_ENTER, key_for_char('N')};

void BM_CorrelationWindowFullColumnPair(benchmark::State& state) {
    fill_worksheet(full_column_pair());
    run_window_each_iteration(state, run_correlation, WINDOW_SCRIPT, "the correlation");
    clear_worksheet();
}
BENCHMARK(BM_CorrelationWindowFullColumnPair)->Unit(benchmark::kMicrosecond);

void BM_CorrelationBesideR(benchmark::State& state) {
    const ColumnPair pair = full_column_pair();
    for (auto _ : state) {
        const auto ours = [&] { benchmark::DoNotOptimize(computed_figures(pair)); };
        print_r_ratio("correlation, 750 pairs", ours, "x <- " + r_vector(pair.x) + "; y <- " + r_vector(pair.y),
                      "cor.test(x, y, method = 'spearman', exact = FALSE); cor.test(x, y);"
                      " cor.test(x, y, conf.level = 0.99); lm(y ~ x)");
    }
}
BENCHMARK(BM_CorrelationBesideR)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
