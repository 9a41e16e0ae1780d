#!/usr/bin/env bash
# Runs one test program on a virtual X server of its own, so that tests running in parallel
# never see each other's windows (screenshots read the server's frame buffer). Xvfb picks a
# free display number itself (-displayfd), so parallel starts cannot race for one.
# Whatever the test leaves running in its process group is ended with it: a straggler that
# kept the test's output open would hold CTest until its time-out.
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is missing: run scripts/setup.sh" >&2
  exit 1
fi

stop() {  # stop PID: TERM, then KILL if it is still there after two seconds
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 1 40); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -9 "$1" 2>/dev/null
}

session_bus=()
if command -v dbus-run-session >/dev/null 2>&1; then session_bus=(dbus-run-session --); fi

# A cache of its own too: what the shell keeps there between starts (rendered icons, for one)
# would otherwise land in the cache of whoever runs the tests and carry over between tests.
cache_home=$(mktemp -d)
export XDG_CACHE_HOME="$cache_home"

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'stop "$xvfb_pid"; rm -f "$display_file"; rm -rf "$cache_home"' EXIT
for _ in $(seq 1 200); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display_number=$(head -n1 "$display_file")
[ -n "$display_number" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$display_number"

set -m  # the test gets a process group of its own
# A session bus of its own that ends with it: otherwise GLib starts one on demand whose daemon
# leaves the process group and outlives the test, and hundreds of those exhaust the machine's
# file-watch instances (the backend emulators then fail to start).
"${session_bus[@]}" "$@" &
test_pid=$!
wait "$test_pid"
status=$?
kill -9 -- "-$test_pid" 2>/dev/null
exit "$status"
