#!/usr/bin/env bash
# Installs what is missing, builds, and runs the shell: in a window when a display is there,
# otherwise under a virtual X server, writing a screenshot and saying where.
# Arguments after the script's name reach the application's entry point.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir=${DIRO_RUN_BUILD_DIR:-build/run}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIRO_BUILD_TESTS=OFF
cmake --build "$build_dir" -j "$(nproc)"
program="$build_dir/bundle/orvonix_os"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

# No display: run under Xvfb until the first frame, then photograph the screen.
shot="$PWD/$build_dir/screenshot.png"
marker=$(mktemp)
rm -f "$marker" "$shot"
export DIRO_FIRST_FRAME_FILE="$marker"
# The desktop form (DIRO_PRESENTATION=kaelo-dash) opens a 1440 x 900 window; the phone's 360 x 720.
screen=360x720
[ "${DIRO_PRESENTATION:-}" = "kaelo-dash" ] && screen=1440x900
xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
  "$1" "${@:4}" &
  pid=$!
  for _ in $(seq 1 300); do
    [ -s "$2" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  import -window root "$3" || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' run "$program" "$marker" "$shot" "$@"
rm -f "$marker"
if [ -s "$shot" ]; then
  echo "No display was found, so the shell ran under Xvfb; its screen is in $shot"
else
  echo "The shell did not draw its first frame under Xvfb; see the messages above." >&2
  exit 1
fi
