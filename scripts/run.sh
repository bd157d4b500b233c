#!/usr/bin/env bash
# Builds the programs and starts one edition: 20 (default), 40, 60 or 100.
set -euo pipefail
cd "$(dirname "$0")/.."
edition="${1:-20}"
case "$edition" in 20|40|60|100) ;; *) echo "usage: $0 [20|40|60|100]" >&2; exit 2 ;; esac
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target "brivane$edition"
exec ./build/"brivane$edition"
