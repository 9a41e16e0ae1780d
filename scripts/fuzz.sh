#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for the given number of seconds
# (default 60). A crash stops the script with the fuzzer's report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-60}
build_dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDIRO_BUILD_TESTS=OFF -DDIRO_BUILD_FUZZ=ON
cmake --build "$build_dir" -j "$(nproc)" --target diro_fuzzers
for fuzzer in "$build_dir"/fuzz/*; do
  [ -x "$fuzzer" ] || continue
  echo "== $(basename "$fuzzer") for ${seconds}s"
  corpus="$build_dir/corpus/$(basename "$fuzzer")"
  mkdir -p "$corpus"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
done
