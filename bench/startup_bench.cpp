// Start-up to the first screen on the headless backend, and the memory the
// program holds once it is up.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "tests/program_session.h"

namespace {

void BM_StartUpToFirstScreen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        drop_worksheet();
        state.ResumeTiming();
        headless_start();
        try {
            brivane_main();
        } catch (const KeyScriptExhausted&) {
        }
    }
}
BENCHMARK(BM_StartUpToFirstScreen)->Unit(benchmark::kMicrosecond);

// Peak resident memory of this process after a start-up: an upper bound for
// the program's own, which must stay below 10 MB.
void BM_PeakMemoryAfterStartUp(benchmark::State& state) {
    for (auto _ : state) run_program({});
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["peak_rss_MB"] = megabytes;
    if (megabytes >= 10.0) state.SkipWithError("peak memory is 10 MB or more");
}
BENCHMARK(BM_PeakMemoryAfterStartUp)->Iterations(1);

}  // namespace
