#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# DIRO_TEST_BUILD_DIR, DIRO_TEST_JOBS, DIRO_TEST_TARGETS (build only these targets) and
# DIRO_TEST_REGEX (a ctest -R pattern) let several builds share one machine; the defaults build
# and run everything.
build_dir=${DIRO_TEST_BUILD_DIR:-build/test}
jobs=${DIRO_TEST_JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIRO_SANITIZE=ON -DDIRO_BUILD_TESTS=ON
build_targets=()
# shellcheck disable=SC2206 # a list of target names, split on blanks
[ -z "${DIRO_TEST_TARGETS:-}" ] || build_targets=(--target ${DIRO_TEST_TARGETS})
cmake --build "$build_dir" -j "$jobs" "${build_targets[@]}"

# Each test program runs on a virtual X server of its own (testing/with_display.sh). Tests
# never touch the user's real home: they get a private one, whose ancestors are writable by
# their owners only (unlike /tmp), since several parts refuse to keep files below a
# directory that others can write.
if [ "$(id -u)" -eq 0 ]; then
  safe_parent=/var/lib/orvonix-tests
else
  safe_parent="$HOME/.cache/orvonix-tests"
fi
mkdir -p "$safe_parent" && chmod 700 "$safe_parent"
test_home=$(mktemp -d -p "$safe_parent" run.XXXXXX)
trap 'rm -rf "$test_home"' EXIT
mkdir -p "$test_home/tmp" && chmod 700 "$test_home/tmp"
export TMPDIR="$test_home/tmp"
export HOME="$test_home" XDG_DATA_HOME="$test_home/.local/share" XDG_CONFIG_HOME="$test_home/.config" \
       XDG_CACHE_HOME="$test_home/.cache" XDG_STATE_HOME="$test_home/.local/state" \
       XDG_RUNTIME_DIR="$test_home/run" LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A test whose real peer (the private PulseAudio server, the mock system bus) does not start
# fails here instead of skipping (testing/support/include/diro/testing/required_peer.h).
export DIRO_REQUIRE_PEERS=1
ctest_filter=()
[ -z "${DIRO_TEST_REGEX:-}" ] || ctest_filter=(-R "$DIRO_TEST_REGEX")
ctest --test-dir "$build_dir" --output-on-failure -j "$((jobs / 2 > 0 ? jobs / 2 : 1))" "${ctest_filter[@]}"
