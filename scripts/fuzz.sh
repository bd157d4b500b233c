#!/usr/bin/env bash
# Fuzzes the dBASE III reader with libFuzzer under AddressSanitizer.
#   scripts/fuzz.sh [--short] [seconds]   (--short: a bounded run of 20 s)
# Builds with clang into build-fuzz/ (edition 20x750); the corpus starts from
# the fixtures and grows in build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=300
if [ "${1:-}" = "--short" ]; then seconds=20; shift; fi
if [ -n "${1:-}" ]; then seconds="$1"; fi

out=build-fuzz
mkdir -p "$out/obj" "$out/corpus"
export FUZZ_FLAGS="-std=c++20 -g -O1 -fsanitize=address,fuzzer-no-link -DMAX_COLS=20 -DMAX_ROWS=750 -I."
export FUZZ_OBJ="$out/obj"
sources=$(ls platform/*.cpp worksheet/*.cpp shell/*.cpp stats/*.cpp charts/*.cpp 2>/dev/null | grep -v '^shell/main\.cpp$')

# Compile what changed since its object (or since any header), in parallel.
newest_header=$(ls -t platform/*.h worksheet/*.h shell/*.h stats/*.h charts/*.h 2>/dev/null | head -1)
for src in $sources; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then echo "$src"; fi
done | xargs -r -P "$(nproc)" -I{} sh -c 'clang++ $FUZZ_FLAGS -c {} -o "$FUZZ_OBJ/$(echo {} | tr / _).o"'
rm -f "$out/libcore.a"
objects=()
for src in $sources; do objects+=("$out/obj/$(echo "$src" | tr / _).o"); done
ar rcs "$out/libcore.a" "${objects[@]}"
# shellcheck disable=SC2086
clang++ $FUZZ_FLAGS -fsanitize=address,fuzzer tests/fuzz/dbf_fuzz.cpp "$out/libcore.a" \
  $(pkg-config --libs ncursesw 2>/dev/null || echo -lncursesw) -o "$out/dbf_fuzz"

cp -n tests/fixtures/*.dbf "$out/corpus/" 2>/dev/null || true
"$out/dbf_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  "$out/corpus" 2>&1 | tail -n 15
echo "fuzz run of ${seconds}s finished without a fault"
