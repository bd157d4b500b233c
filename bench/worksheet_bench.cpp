// The worksheet's own bookkeeping on a full sheet: the extent asked for
// again and again, and a compaction after half the rows are freed (what
// Delete Sample does on the first half).
#include <benchmark/benchmark.h>

#include "bench/bench_worksheet.h"

namespace {

void fill_every_cell() {
    start_bench_worksheet();
    for (int r = 0; r < MAX_ROWS; ++r)
        for (int c = 0; c < MAX_COLS; ++c) put_bench_number(r, c, static_cast<float>(r));
}

void BM_UpdateExtentOfFullSheet(benchmark::State& state) {
    fill_every_cell();
    for (auto _ : state) {
        update_extent();
        benchmark::DoNotOptimize(max_row_used);
    }
}
BENCHMARK(BM_UpdateExtentOfFullSheet);

void BM_CompactAfterFreeingFirstHalfOfRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fill_every_cell();
        for (int r = 0; r < MAX_ROWS / 2; ++r)
            for (int c = 0; c < MAX_COLS; ++c) free_cell(static_cast<int16_t>(r), static_cast<int16_t>(c));
        state.ResumeTiming();
        compact_worksheet();
    }
}
BENCHMARK(BM_CompactAfterFreeingFirstHalfOfRows)->Unit(benchmark::kMicrosecond);

}  // namespace
