#!/usr/bin/env python3
"""The package check on small source trees: a need that setup.sh's list covers passes, and one
that it does not cover, or that nothing on the machine provides, fails and says where."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_setup_packages.py")


def run_check(packages, files):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        with open(os.path.join(root, "scripts", "setup.sh"), "w") as setup:
            setup.write("packages=(\n  " + " ".join(packages) + "\n)\n")
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as source:
                source.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class SetupPackagesCheckTest(unittest.TestCase):
    def test_needs_against_the_list(self):
        cases = [
            # (what setup.sh lists, a source, passes, a word of the complaint)
            (["xvfb"], 'start("/usr/bin/Xvfb");', True, ""),
            ([], 'start("/usr/bin/Xvfb");', False, "package xvfb"),
            # Every Debian system has coreutils; python3-minimal comes with python3.
            ([], 'run("/bin/chmod 600");', True, ""),
            (["python3"], 'run("/usr/bin/python3");', True, ""),
            ([], 'tools.require("Xvfb");', False, "package xvfb"),
            (["xvfb"], 'tools_->find("Xvfb");', True, ""),
            ([], 'run("/usr/bin/diro-no-such-tool");', False, "not on this machine"),
            ([], 'tools().require("diro-no-such-tool");', False, "not on this machine"),
            # A path inside another string's text, or the tail of one put together, is not a need.
            ([], 'x = "name = \\"/usr/share/diro-none.wav\\"";', True, ""),
            ([], 'p = bundle + "/lib/diro-none.so";', True, ""),
            # A JSON member found by name is not a tool.
            ([], 'tool.find("diro-none");', True, ""),
        ]
        for packages, source, passes, complaint in cases:
            with self.subTest(packages=packages, source=source):
                code, output = run_check(packages, {"app/x/src/x.cpp": source})
                self.assertEqual(code == 0, passes, output)
                if not passes:
                    self.assertIn("app/x/src/x.cpp needs", output)
                    self.assertIn(complaint, output)

    def test_a_test_resolver_over_fake_tools_is_not_a_need(self):
        code, output = run_check([], {"app/x/tests/x_test.cpp": 'fakeTools.require("diro-none");'})
        self.assertEqual(code, 0, output)
        code, output = run_check([], {"app/x/tests/x_test.cpp": 'ToolResolver().find("diro-none");'})
        self.assertNotEqual(code, 0, output)

    def test_a_script_command_is_a_need(self):
        code, output = run_check([], {"scripts/x.sh": "command -v Xvfb >/dev/null\n"})
        self.assertNotEqual(code, 0, output)
        self.assertIn("package xvfb", output)


if __name__ == "__main__":
    unittest.main()
