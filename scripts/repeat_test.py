#!/usr/bin/env python3
"""Runs one CTest test many times, several copies at once, and counts the runs that fail.

    python3 scripts/repeat_test.py [--build-dir build/test] [--runs 200] [--parallel 16]
                                   [--keep-failures DIR] TEST [TEST...]

`ctest --repeat` runs a test again only after the previous run ended, so it never shows what a
test does while copies of itself load the machine. This starts the test's own CTest command
(testing/with_display.sh with its program and arguments, in its working directory, with the
environment CTest gives it and the one scripts/test.sh adds) as separate processes, each with a
private home of its own as scripts/test.sh makes one, `--parallel` at a time, until `--runs`
have ended. A run fails when it exits non-zero or outlives its CTest time-out. The output of
each failed run is kept (with --keep-failures) and its last lines are printed.
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent


def ctest_tests(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", str(build_dir), "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    return {test["name"]: test for test in json.loads(listing)["tests"]}


def test_property(test, name, default=None):
    for item in test.get("properties", []):
        if item["name"] == name:
            return item["value"]
    return default


def private_home(parent):
    """A home like scripts/test.sh's: below a directory only its owner may write."""
    home = pathlib.Path(tempfile.mkdtemp(prefix="run.", dir=parent))
    for directory in ("tmp", "run"):
        (home / directory).mkdir(mode=0o700)
    return home


def environment_for(test, home):
    environment = dict(os.environ)
    for assignment in test_property(test, "ENVIRONMENT", []):
        name, _, value = assignment.partition("=")
        environment[name] = value
    environment.update({
        "HOME": str(home),
        "TMPDIR": str(home / "tmp"),
        "XDG_DATA_HOME": str(home / ".local/share"),
        "XDG_CONFIG_HOME": str(home / ".config"),
        "XDG_CACHE_HOME": str(home / ".cache"),
        "XDG_STATE_HOME": str(home / ".local/state"),
        "XDG_RUNTIME_DIR": str(home / "run"),
        "LIBGL_ALWAYS_SOFTWARE": "1",
        "NO_AT_BRIDGE": "1",
        "DIRO_REQUIRE_PEERS": "1",
    })
    return environment


def run_once(test, parent, index):
    """Returns (index, passed, seconds, output)."""
    home = private_home(parent)
    timeout = float(test_property(test, "TIMEOUT", 1500))
    started = time.monotonic()
    try:
        # A session of its own, so that a run that times out is ended with all it started.
        process = subprocess.Popen(test["command"], cwd=test_property(test, "WORKING_DIRECTORY"),
                                   env=environment_for(test, home), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        try:
            output, _ = process.communicate(timeout=timeout)
            passed = process.returncode == 0
            verdict = "" if passed else f"\n[exit status {process.returncode}]"
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            output, _ = process.communicate()
            passed = False
            verdict = f"\n[timed out after {timeout:.0f} s]"
        text = output.decode("utf-8", "replace") + verdict
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return index, passed, time.monotonic() - started, text


def repeat(test, runs, parallel, keep_failures):
    parent = pathlib.Path(tempfile.mkdtemp(prefix="repeat-"))
    parent.chmod(0o700)
    failures = 0
    durations = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=parallel) as pool:
            pending = [pool.submit(run_once, test, parent, index) for index in range(runs)]
            for future in concurrent.futures.as_completed(pending):
                index, passed, seconds, output = future.result()
                durations.append(seconds)
                if passed:
                    continue
                failures += 1
                tail = "\n".join(output.splitlines()[-40:])
                print(f"--- {test['name']} run {index} failed:\n{tail}\n---", flush=True)
                if keep_failures:
                    keep = pathlib.Path(keep_failures)
                    keep.mkdir(parents=True, exist_ok=True)
                    (keep / f"{test['name']}.{index}.log").write_text(output)
    finally:
        shutil.rmtree(parent, ignore_errors=True)
    return failures, durations


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tests", nargs="+", metavar="TEST")
    parser.add_argument("--build-dir", default=str(REPOSITORY / "build/test"))
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--parallel", type=int, default=16)
    parser.add_argument("--keep-failures", metavar="DIR")
    arguments = parser.parse_args()
    if arguments.runs < 1 or arguments.parallel < 1:
        parser.error("--runs and --parallel take a positive number")

    # Started in the background by a script, this process ignores interrupts, and the tests
    # would inherit that (a tool they stop with SIGINT would not stop): they start with the
    # dispositions of a terminal's commands instead.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)

    known = ctest_tests(arguments.build_dir)
    missing = [name for name in arguments.tests if name not in known]
    if missing:
        parser.error("no such CTest test: " + ", ".join(missing))

    any_failed = False
    for name in arguments.tests:
        started = time.monotonic()
        failures, durations = repeat(known[name], arguments.runs, arguments.parallel,
                                     arguments.keep_failures)
        any_failed = any_failed or failures > 0
        print(f"{name}: {failures} of {arguments.runs} runs failed, {arguments.parallel} at a time "
              f"(runs {min(durations):.1f}-{max(durations):.1f} s, "
              f"{time.monotonic() - started:.0f} s in all)", flush=True)
    return 1 if any_failed else 0


if __name__ == "__main__":
    sys.exit(main())
