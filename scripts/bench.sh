#!/usr/bin/env bash
# Builds the benchmarks in an optimised tree and runs them (under Xvfb for the start-up
# benchmark). Pass a benchmark program's name to run only that one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=build/bench
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIRO_BUILD_TESTS=OFF -DDIRO_BUILD_BENCH=ON
cmake --build "$build_dir" -j "$(nproc)"
# The tables that the benchmarks print name the commit they measured.
DIRO_BENCH_COMMIT=$(git rev-parse --short HEAD 2>/dev/null || true)
export DIRO_BENCH_COMMIT
for program in "$build_dir"/bench/bench_*; do
  name=$(basename "$program")
  if [ $# -gt 0 ] && [ "$1" != "$name" ]; then continue; fi
  echo "== $name"
  xvfb-run -a -s "-screen 0 360x720x24" "$program"
done
