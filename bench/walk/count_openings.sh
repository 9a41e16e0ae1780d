#!/usr/bin/env bash
# Counts the instructions of each opening that bench_walk_destinations makes, from the click to
# its first frame, under callgrind: a count hardly moved by the machine's load, unlike the wall
# times. Each destination stands beside the empty page opened just before it.
#
#   bash bench/walk/count_openings.sh os/calendar,boost/boost-3d [build dir]
#
# Leaves each opening's profile in build/bench/openings (callgrind_annotate --inclusive=yes
# reads one).
set -euo pipefail
cd "$(dirname "$0")/../.."
destinations=${1:?destination ids, separated by commas}
build_dir=${2:-build/bench}
out="$build_dir/openings"
rm -rf "$out" && mkdir -p "$out"
DIRO_DESTINATIONS="$destinations" xvfb-run -a -s "-screen 0 360x720x24" \
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out.%p" \
  "$build_dir/bench/bench_walk_destinations" >"$out/bench.log" 2>&1 || {
  tail -20 "$out/bench.log"
  exit 1
}
echo "| opening | instructions |"
echo "|---|---|"
for profile in $(ls -v "$out"/callgrind.out.*); do
  awk '/^desc: Trigger: Client Request: /{sub(/^desc: Trigger: Client Request: /, ""); what=$0}
       /^summary: /{total=$2}
       END{if (what != "") printf "| %s | %.1f M |\n", what, total / 1e6}' "$profile"
done
