// The one-sample test on ten columns over every row of the edition, and the
// Walsh limits at their largest N, each beside R on the same data.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/r_reference.h"
#include "stats/one_sample.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int FRIEDMAN_COLUMNS = 10;

// rows x columns values, row after row; column j is shifted by j / 4 so
// that the columns differ.
std::vector<float> matched_rows(int rows, int columns, unsigned seed) {
    // The fixed seed gives the same data on every run of a build, so timings stay comparable; the
    // draws go row by row, so changing the column count changes which value lands where.
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> values;
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < columns; ++j) values.push_back(noise(random) + j * 0.25f);
    return values;
}

// Undoes the row-after-row layout for one column by stepping a whole row at a time: with 2 columns
// and j = 1 it takes indices 1, 3, 5 and so on. It needs 0 <= j < columns.
std::vector<float> column_of(const std::vector<float>& rows, int columns, int j) {
    std::vector<float> column;
    for (std::size_t i = j; i < rows.size(); i += columns) column.push_back(rows[i]);
    return column;
}

// Built on the first call and kept for the whole run, so our test and R's get the same values.
const std::vector<float>& friedman_data() {
    static const std::vector<float> data = matched_rows(MAX_ROWS, FRIEDMAN_COLUMNS, 3);
    return data;
}

const std::vector<float>& walsh_data() {
    static const std::vector<float> data = matched_rows(WALSH_MAX_DIFFERENCES, 2, 7);
    return data;
}

float friedman_once() {
    const OneSampleTest test = compute_one_sample_test(friedman_data().data(), MAX_ROWS, FRIEDMAN_COLUMNS);
    return test.p;
}

// The signed-rank test and the median of the Walsh averages with its limits.
float wilcoxon_with_limits_once(std::vector<float>& averages) {
    // Each row is one pair, its two values side by side, and the second is shifted by 0.25.
    const std::vector<float>& rows = walsh_data();
    const OneSampleTest test = compute_one_sample_test(rows.data(), WALSH_MAX_DIFFERENCES, 2);
    const std::vector<float> differences = paired_differences(rows.data(), WALSH_MAX_DIFFERENCES);
    const WalshEstimate estimate = compute_walsh_estimate(differences.data(), WALSH_MAX_DIFFERENCES, averages.data());
    // Adding up one figure from each result makes the returned value depend on both computations.
    // The first limits are read without a check, so this N must yield them.
    return test.p + estimate.median + estimate.limits[0]->first;
}

void BM_FriedmanTenColumnsFullSample(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(friedman_once());
    state.counters["rows"] = MAX_ROWS;
}
BENCHMARK(BM_FriedmanTenColumnsFullSample)->Unit(benchmark::kMicrosecond);

void BM_WilcoxonWalshLimits255(benchmark::State& state) {
    // The work buffer is allocated once, outside the timed loop, and every iteration overwrites
    // it.
    std::vector<float> averages(static_cast<std::size_t>(walsh_average_count(WALSH_MAX_DIFFERENCES)));
    for (auto _ : state) benchmark::DoNotOptimize(wilcoxon_with_limits_once(averages));
}
BENCHMARK(BM_WilcoxonWalshLimits255)->Unit(benchmark::kMicrosecond);

void BM_OneSampleBesideR(benchmark::State& state) {
    for (auto _ : state) {
        // R fills a matrix by column unless told otherwise, so byrow = TRUE is what keeps each row
        // together as one block.
        const std::string friedman_setup = "m <- matrix(" + r_vector(friedman_data()) + ", ncol = " +
                                           std::to_string(FRIEDMAN_COLUMNS) + ", byrow = TRUE)";
        print_r_ratio("friedman.test, 10 columns x MAX_ROWS", friedman_once, friedman_setup,
                      "friedman.test(m)");
        std::vector<float> averages(static_cast<std::size_t>(walsh_average_count(WALSH_MAX_DIFFERENCES)));
        // R takes the pairs as two vectors; both keep the row order, which the paired test relies
        // on.
        const std::string walsh_setup = "x <- " + r_vector(column_of(walsh_data(), 2, 0)) + "\ny <- " +
                                        r_vector(column_of(walsh_data(), 2, 1));
        print_r_ratio("wilcox.test paired, conf.int, N = 255",
                      [&] { benchmark::DoNotOptimize(wilcoxon_with_limits_once(averages)); },
                      walsh_setup, "wilcox.test(x, y, paired = TRUE, exact = TRUE, conf.int = TRUE)");
    }
}
// One iteration prints each comparison once; otherwise the library would choose the count and
// could repeat the R runs.
BENCHMARK(BM_OneSampleBesideR)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
