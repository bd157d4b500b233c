// R's own functions timed in the same benchmark run, so that a procedure's
// speed is reported as a ratio to R on the same data.  Where Rscript is not
// installed, or BRIVANE_SKIP_R is set (the smoke run of the test command),
// the comparison is skipped with a line that says so.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// "c(1.5, 2, ...)": values as an R vector literal, exactly as float32.
inline std::string r_vector(const std::vector<float>& values) {
    std::string text = "c(";
    char number[32];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(number, sizeof number, "%s%.9g", i == 0 ? "" : ",", values[i]);
        text += number;
    }
    return text + ")";
}

inline std::string r_vector(const std::vector<int>& values) {
    std::string text = "c(";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : ",") + std::to_string(values[i]);
    return text + ")";
}

// Both sides are timed alike: calls in batches grown until one batch takes
// at least BATCH_SECONDS, then BATCHES such batches, the quickest kept (on
// a shared machine the other batches measure the machine's other work).
constexpr double BATCH_SECONDS = 0.05;
constexpr int BATCHES = 5;

// Seconds per call of fn.
template <typename Function>
double seconds_per_call(Function&& fn) {
    using Clock = std::chrono::steady_clock;
    auto batch = [&](long calls) {
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i) fn();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    long calls = 1;
    while (batch(calls) < BATCH_SECONDS && calls < (1L << 30)) calls *= 4;
    double quickest = batch(calls);
    for (int i = 1; i < BATCHES; ++i) quickest = std::min(quickest, batch(calls));
    return quickest / calls;
}

// Seconds per evaluation of r_call after r_setup, timed inside R; negative
// when R cannot be run.
inline double r_seconds_per_call(const std::string& r_setup, const std::string& r_call) {
    if (std::getenv("BRIVANE_SKIP_R") != nullptr) return -1;
    char path[] = "/tmp/brivane_r_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    const std::string script = r_setup + "\n" +
                               "f <- function() { " + r_call + " }\n"
                               "invisible(f())\n"
                               "batch <- function(n) system.time(for (i in seq_len(n)) f())[['elapsed']]\n"
                               "n <- 1\n"
                               "while (batch(n) < " + std::to_string(BATCH_SECONDS) + " && n < 1e6) n <- n * 4\n"
                               "t <- min(sapply(seq_len(" + std::to_string(2 * BATCHES) + "), function(i) batch(n)))\n"
                               "cat(sprintf('%.9g\\n', t / n))\n";
    const bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(fd);
    double seconds = -1;
    if (written) {
        const std::string command = std::string("Rscript --vanilla ") + path + " 2>/dev/null";
        if (FILE* r = popen(command.c_str(), "r")) {
            if (std::fscanf(r, "%lf", &seconds) != 1) seconds = -1;
            if (pclose(r) != 0) seconds = -1;
        }
    }
    unlink(path);
    return seconds;
}

// One line: our time, R's, and the ratio; or why R was not timed.  Ours is
// timed just before R and again just after, the quicker kept, and R over as
// many batches, so that the machine's load changing while R runs weighs on
// both sides alike.
template <typename Function>
void print_r_ratio(const char* name, Function&& ours_call, const std::string& r_setup, const std::string& r_call) {
    double ours = seconds_per_call(ours_call);
    const double r = r_seconds_per_call(r_setup, r_call);
    if (r < 0) {
        std::printf("%-40s ours %10.2f us; R not run (not installed or BRIVANE_SKIP_R set)\n", name,
                    ours * 1e6);
        return;
    }
    ours = std::min(ours, seconds_per_call(ours_call));
    std::printf("%-40s ours %10.2f us, R %10.2f us, R / ours = %.1f\n", name, ours * 1e6, r * 1e6, r / ours);
}
