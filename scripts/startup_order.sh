#!/usr/bin/env bash
# Makes app/startup_functions.txt again: the application library's functions that run from the
# runner's start until it is idle after its first frame, which the library's link lays out
# together (see app/CMakeLists.txt). Run it after start-up changes, on a Release tree:
#
#   bash scripts/startup_order.sh build/release
#
# It starts the shell once natively (so that the second start finds what a first one leaves in
# its home, as every start but the first does), then once under callgrind, and lists every
# function of libshell_app.so that executed, sorted by name so that a new list differs from the
# old one only where start-up did.
set -euo pipefail

build=${1:?usage: startup_order.sh <release build directory>}
repo_root=$(cd "$(dirname "$0")/.." && pwd)
runner=$build/bundle/orvonix_os
yardstick=$build/bench/yardstick_bare_window
library=$build/bundle/lib/libshell_app.so
for f in "$runner" "$library"; do
  [ -e "$f" ] || { echo "startup_order.sh: $f is missing; build the bundle in $build first" >&2; exit 1; }
done
command -v valgrind > /dev/null || { echo "startup_order.sh: valgrind is missing (apt-get install valgrind)" >&2; exit 1; }

work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
display=:$((300 + RANDOM % 400))
Xvfb "$display" -screen 0 360x720x24 -nolisten tcp > /dev/null 2>&1 &
xpid=$!
sleep 1
export DISPLAY=$display

# Waits for the marker, then until the process has used no CPU for a while (its idle tasks done).
settle() {
  local pid=$1 quiet=0 last=-1 now
  for _ in $(seq 1 1200); do [ -e "$work/marker" ] && break; sleep 0.1; done
  [ -e "$work/marker" ] || { echo "startup_order.sh: no first frame" >&2; exit 1; }
  for _ in $(seq 1 600); do
    now=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    [ "$quiet" -ge 6 ] && return
    last=$now
    sleep 0.5
  done
}

# The first GTK client of a display sets up its GL visuals; neither measured start pays that.
if [ -x "$yardstick" ]; then
  DIRO_FIRST_FRAME_FILE=$work/marker "$yardstick" > /dev/null 2>&1 &
  pid=$!; settle $pid; kill $pid; wait $pid 2> /dev/null || true
  rm -f "$work/marker"
fi
DIRO_FIRST_FRAME_FILE=$work/marker "$runner" > /dev/null 2>&1 &
pid=$!; settle $pid; kill $pid; wait $pid 2> /dev/null || true
rm -f "$work/marker"

DIRO_FIRST_FRAME_FILE=$work/marker valgrind --tool=callgrind --demangle=no --compress-strings=no \
  --compress-pos=no --callgrind-out-file="$work/profile.%p" "$runner" > "$work/log" 2>&1 &
pid=$!
# valgrind runs the program in its own process, so the pid is the program's.
settle $pid
callgrind_control -d "$pid" > /dev/null
sleep 1
kill $pid; wait $pid 2> /dev/null || true

python3 - "$work" "$repo_root/app/startup_functions.txt" <<'EOF'
import glob, os, sys
work, out = sys.argv[1], sys.argv[2]
names = set()
for path in glob.glob(os.path.join(work, 'profile.*')):
    obj = ''
    for line in open(path, errors='replace'):
        if line.startswith('ob='):
            obj = line[3:].strip()
        elif line.startswith('fn=') and obj.endswith('/libshell_app.so'):
            name = line[3:].strip()
            # A function's cold part lies apart on purpose; names without a symbol are
            # callgrind's addresses.
            if '.cold' in name or name.startswith('0x') or ' ' in name:
                continue
            names.add(name)
if len(names) < 100:
    sys.exit(f'startup_order.sh: only {len(names)} functions of libshell_app.so ran; was the profile cut short?')
with open(out + '.tmp', 'w') as f:
    f.write('# The application library\'s functions that run until the shell is idle after its first\n')
    f.write('# frame (mangled). Made by scripts/startup_order.sh; app/CMakeLists.txt lays them out\n')
    f.write('# together. A name that no longer exists is skipped when linking.\n')
    for name in sorted(names):
        f.write(name + '\n')
os.replace(out + '.tmp', out)
print(f'{len(names)} functions -> {out}')
EOF
