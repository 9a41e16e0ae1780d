#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for the given number of seconds
# (default 60), starting from its seed files (seeds/<target> in the tree) and the corpus kept by
# earlier runs. A crash stops the script with the fuzzer's report. DIRO_FUZZ_JOBS limits the
# build's jobs on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-60}
build_dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDIRO_BUILD_TESTS=OFF -DDIRO_BUILD_FUZZ=ON
cmake --build "$build_dir" -j "${DIRO_FUZZ_JOBS:-$(nproc)}" --target diro_fuzzers
for fuzzer in "$build_dir"/fuzz/*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  echo "== $name for ${seconds}s"
  corpus="$build_dir/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$build_dir/seeds/$name" ] && seeds=("$build_dir/seeds/$name")
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}"
done
