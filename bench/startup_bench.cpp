// Start-up to the first screen on the headless backend, and the memory the
// program holds once it is up; then the shipped programs started in a
// pseudo-terminal beside /bin/true under the same harness.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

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

// ---- the real programs in a pseudo-terminal --------------------------------

// One start of a program in a fresh 80x25 pseudo-terminal: the seconds from
// the fork until the output holds `done_when` (or the program has ended and
// its output is all read, when that is empty), and the peak resident memory
// in kilobytes.  The child is killed once the screen is up.  A program still
// running tells its own peak (VmHWM, since the exec); of one that has ended
// only the rusage is left, which also counts the forked copy of this process
// before the exec, so it is an upper bound.
struct PtyStart {
    double seconds = -1;
    long peak_kilobytes = 0;
};

long peak_since_exec(pid_t pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return 0;
    long kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) break;
    std::fclose(status);
    return kilobytes;
}

PtyStart start_in_pty(const std::string& program, const std::string& done_when) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return {};
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string output;
    char buffer[65536];
    bool done = false;
    while (!done) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 5000) <= 0) break;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            done = done_when.empty();  // EIO once the child has ended
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
        done = !done_when.empty() && output.find(done_when) != std::string::npos;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long own_peak = done_when.empty() ? 0 : peak_since_exec(pid);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    close(master);
    return {done ? seconds : -1, own_peak > 0 ? own_peak : usage.ru_maxrss};
}

// The median start-up over the runs, and the largest peak memory.
void time_starts(benchmark::State& state, const std::string& program, const std::string& done_when) {
    std::vector<double> times;
    long peak = 0;
    for (auto _ : state) {
        const PtyStart run = start_in_pty(program, done_when);
        if (run.seconds < 0) {
            state.SkipWithError(("no start screen from " + program).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        times.push_back(run.seconds);
        peak = std::max(peak, run.peak_kilobytes);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_TrueInPty(benchmark::State& state) { time_starts(state, "/bin/true", ""); }
BENCHMARK(BM_TrueInPty)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Each edition up to its start screen, whose last line names its shape.
void BM_ProgramStartUpInPty(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = MAX_CELLS / columns;
    time_starts(state, std::string(BRIVANE_BINARY_DIR) + "/brivane" + std::to_string(columns),
                "(" + std::to_string(columns) + " columns * " + std::to_string(rows) + " rows)");
}
BENCHMARK(BM_ProgramStartUpInPty)->Arg(20)->Arg(40)->Arg(60)->Arg(100)->UseManualTime()->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
