#!/usr/bin/env bash
# Runs one test program on a virtual X server of its own, so that tests running in parallel
# never see each other's windows (screenshots read the server's frame buffer). Xvfb picks a
# free display number itself (-displayfd), so parallel starts cannot race for one.
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is missing: run scripts/setup.sh" >&2
  exit 1
fi
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 1 200); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display_number=$(head -n1 "$display_file")
[ -n "$display_number" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$display_number"
"$@"
