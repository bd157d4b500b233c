// Fisher's exact test at the largest N the ln(k!) table allows, beside R's
// fisher.test on the same table, and the paired table's exact branch.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/r_reference.h"
#include "stats/paired_two_by_two.h"
#include "stats/unpaired_two_by_two.h"
#include "stats/ln_factorial.h"

namespace {

const TwoByTwoCounts FULL_TABLE = {260, 240, 230, 270};  // N = 1000

void BM_UnpairedTwoByTwoAtThousand(benchmark::State& state) {
    // Built before the loop, so that the cost of the table stays out of the measured time.
    build_ln_factorial();
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_unpaired_two_by_two(FULL_TABLE, ln_factorial, LN_FACTORIAL_MAX).fisher_p);
}
BENCHMARK(BM_UnpairedTwoByTwoAtThousand)->Unit(benchmark::kMicrosecond);

void BM_PairedExactAtHundred(benchmark::State& state) {
    build_ln_factorial();
    // The middle counts, 60 + 40, make the hundred of the benchmark's name; all four add up to
    // 1000.
    const TwoByTwoCounts counts = {300, 60, 40, 600};
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_paired_tests(counts, ln_factorial, LN_FACTORIAL_MAX).sign_test_p);
}
BENCHMARK(BM_PairedExactAtHundred)->Unit(benchmark::kMicrosecond);

void BM_TwoByTwoVersusR(benchmark::State& state) {
    build_ln_factorial();
    for (auto _ : state) {
        const auto ours = [] {
            benchmark::DoNotOptimize(compute_unpaired_two_by_two(FULL_TABLE, ln_factorial, LN_FACTORIAL_MAX).fisher_p);
        };
        // matrix() fills by column, so 260, 230, 240, 270 gives R the rows 260 240 and 230 270.
        // The numbers are written out here and must change together with FULL_TABLE, or the two
        // sides time different tables.
        print_r_ratio("unpaired 2x2 at N 1000 (fisher.test)", ours, "m <- matrix(c(260, 230, 240, 270), 2)",
                      "fisher.test(m)");
    }
}
BENCHMARK(BM_TwoByTwoVersusR)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
