// The r x k analysis of a full 7 x 7 table with its 36 components, and the
// trend test of a 2 x 7 table, each beside R's chisq.test on the same table.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/r_reference.h"
#include "stats/rxk_table.h"

namespace {

// The fixed seed makes each call with the same r and k give the same counts, so runs stay
// comparable. Indices start at 1, and row 0 and column 0 stay zero. by_column is appended to, not
// cleared, so it must come in empty.
ContingencyTable random_table(int r, int k, std::vector<int>& by_column) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> count(20, 500);
    ContingencyTable table{};
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= k; ++j) table.count[i][j] = count(random);
    // R's matrix() fills column by column, so the counts are listed in that order to give R the
    // same table.
    for (int j = 1; j <= k; ++j)
        for (int i = 1; i <= r; ++i) by_column.push_back(table.count[i][j]);
    return table;
}

void BM_RxkSevenBySeven(benchmark::State& state) {
    std::vector<int> counts;
    const ContingencyTable table = random_table(7, 7, counts);
    for (auto _ : state) benchmark::DoNotOptimize(analyse_rxk_table(table, 7, 7).p);
}
BENCHMARK(BM_RxkSevenBySeven)->Unit(benchmark::kMicrosecond);

void BM_RxkTwoBySevenTrend(benchmark::State& state) {
    std::vector<int> counts;
    const ContingencyTable table = random_table(2, 7, counts);
    for (auto _ : state) benchmark::DoNotOptimize(test_ranksum_trend(table, 7).t);
}
BENCHMARK(BM_RxkTwoBySevenTrend)->Unit(benchmark::kMicrosecond);

// print_r_ratio does its own repeated timing, so one iteration is enough; more would only repeat
// the R runs and print the lines again.
void BM_RxkVersusR(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> square;
        const ContingencyTable table = random_table(7, 7, square);
        print_r_ratio("r x k 7 x 7 (chisq.test)",
                      [&] { benchmark::DoNotOptimize(analyse_rxk_table(table, 7, 7).p); },
                      "m <- matrix(" + r_vector(square) + ", 7)", "chisq.test(m, correct = FALSE)");
        std::vector<int> wide;
        const ContingencyTable two_rows = random_table(2, 7, wide);
        // Our side does two jobs here while R runs chisq.test alone, so the trend test's time
        // counts against ours in the ratio.
        print_r_ratio("r x k 2 x 7 with trend (chisq.test)", [&] {
                          benchmark::DoNotOptimize(analyse_rxk_table(two_rows, 2, 7).p);
                          benchmark::DoNotOptimize(test_ranksum_trend(two_rows, 7).t);
                      },
                      "m <- matrix(" + r_vector(wide) + ", 2)", "chisq.test(m, correct = FALSE)");
    }
}
BENCHMARK(BM_RxkVersusR)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
