#!/usr/bin/env bash
# Builds everything with warnings as errors, runs every test, then again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then a smoke run of
# the benchmarks and a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANE_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBRIVANE_WERROR=ON -DBRIVANE_SANITIZE=ON \
  -DBRIVANE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

for b in build/bench*; do
  # The smoke run leaves out R and the half-minute sweep of every exact
  # limit up to n = 1000: both are for a benchmark run.
  if [ -x "$b" ]; then BRIVANE_SKIP_R=1 "$b" --benchmark_min_time=0.01 --benchmark_filter=-Sweep; fi
done
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh --short; fi
echo "all tests passed"
