// The exact binomial limits (inside the "Wait!" box the procedures show,
// and alone beside R) and the binomial distribution at the largest N the
// ln(k!) table allows, beside R's binom.test on the same counts; and a
// sweep of the limits over every x <= n <= 1000 at the two levels the
// procedures use, which must end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/r_reference.h"
#include "platform/headless.h"
#include "shell/prompts.h"
#include "stats/binomial_distribution.h"
#include "stats/exact_binomial_limits.h"
#include "stats/exact_test.h"
#include "stats/ln_factorial.h"

namespace {

constexpr int N = LN_FACTORIAL_MAX;

BinomialLimits limits_in_wait_box(int x, int n, float alpha) {
    show_wait_box(1);
    const float p = static_cast<float>(static_cast<double>(x) / n);
    const BinomialLimits limits = compute_exact_binomial_limits(x, n, p, alpha, ln_factorial);
    show_wait_box(0);
    return limits;
}

void BM_ExactLimitsInWaitBox(benchmark::State& state) {
    headless_start();
    build_ln_factorial();
    const int x = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(limits_in_wait_box(x, N, 0.025f));
}
BENCHMARK(BM_ExactLimitsInWaitBox)->Arg(1)->Arg(500)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_BinomialDistribution(benchmark::State& state) {
    build_ln_factorial();
    for (auto _ : state) benchmark::DoNotOptimize(compute_binomial_distribution(0.5, 480, N, ln_factorial));
}
BENCHMARK(BM_BinomialDistribution)->Unit(benchmark::kMillisecond);

void BM_AgainstR(benchmark::State& state) {
    headless_start();
    build_ln_factorial();
    for (auto _ : state) {
        print_r_ratio("exact limits 500/1000 (binom.test CI)",
                      [] {
                          const float p = static_cast<float>(500.0 / N);
                          benchmark::DoNotOptimize(compute_exact_binomial_limits(500, N, p, 0.025f, ln_factorial));
                      },
                      "", "binom.test(500, 1000)$conf.int");
        print_r_ratio("binomial distribution 480/1000",
                      [] {
                          benchmark::DoNotOptimize(compute_binomial_distribution(0.5, 480, N, ln_factorial));
                      },
                      "a <- c(0.005, 0.025, 0.05)",
                      "list(binom.test(480, 1000)$p.value, qbinom(a, 1000, 0.5), qbinom(a, 1000, 0.5, FALSE), "
                      "pbinom(480, 1000, 0.5, FALSE), dbinom(480, 1000, 0.5), pbinom(479, 1000, 0.5))");
    }
}
BENCHMARK(BM_AgainstR)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every 0 <= x <= n <= 1000 at both levels: the bisection ends each time.
// Counted: the limits whose tail sum missed the tolerance (the halvings
// stopped because the midpoint froze), which should be none.
double tail_at(int from, int to, int n, float t) {
    double sum = 0;
    for (int i = from; i <= to; ++i)
        sum += std::exp(table_log_choose(n, i, ln_factorial)) * std::pow(t, i) * std::pow(1.0 - t, n - i);
    return sum;
}

void BM_ExactLimitsSweep(benchmark::State& state) {
    build_ln_factorial();
    long limits = 0;
    long missed = 0;
    for (auto _ : state)
        for (float alpha : {0.025f, 0.005f})
            for (int n = 1; n <= N; ++n)
                for (int x = 0; x <= n; ++x) {
                    const float p = static_cast<float>(static_cast<double>(x) / n);
                    const BinomialLimits got = compute_exact_binomial_limits(x, n, p, alpha, ln_factorial);
                    limits += 2;
                    if (x > 0 && std::fabs(tail_at(x, n, n, got.lower) - alpha) > 1.01 * EXACT_LIMIT_TOLERANCE) ++missed;
                    if (x < n && std::fabs(tail_at(0, x, n, got.upper) - alpha) > 1.01 * EXACT_LIMIT_TOLERANCE) ++missed;
                }
    state.counters["limits"] = static_cast<double>(limits);
    state.counters["missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_ExactLimitsSweep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
