#!/usr/bin/env python3
"""The include check on small CMake projects that write their library map as this build does:
includes that point down pass; each kind of include that points up is named with its file, its
header and both libraries."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_library_layers.py")
LAYERS_CMAKE = os.path.normpath(os.path.join(HERE, "..", "..", "cmake", "DiroLayers.cmake"))

# Libraries as CMake lines, and the files of the tree: `low` below `high` below `top`, a folder
# that two libraries publish (`records` below `accounts`, `browser` above both), a pair that link
# each other, a library that includes a higher one's folder privately, and a library whose folder
# holds the include folder of one above it.
TARGETS = """
add_library(low STATIC low/src/low.cpp)
target_include_directories(low PUBLIC low/include)
add_library(high STATIC high/src/high.cpp)
target_include_directories(high PUBLIC high/include)
target_link_libraries(high PUBLIC low)
add_library(top STATIC top/src/top.cpp)
target_include_directories(top PUBLIC top/include)
target_link_libraries(top PUBLIC high)

add_library(records STATIC browser/src/records.cpp)
target_include_directories(records PUBLIC browser/include)
add_library(accounts STATIC accounts/src/accounts.cpp)
target_include_directories(accounts PUBLIC accounts/include)
target_link_libraries(accounts PUBLIC records)
add_library(browser STATIC browser/src/browser.cpp)
target_include_directories(browser PUBLIC browser/include)
target_link_libraries(browser PUBLIC accounts records)

add_library(left STATIC left/left.cpp)
target_include_directories(left PUBLIC left/include)
add_library(right STATIC right/right.cpp)
target_include_directories(right PUBLIC right/include)
target_link_libraries(left PUBLIC right)
target_link_libraries(right PUBLIC left)

add_library(service STATIC service/src/service.cpp)
target_include_directories(service PUBLIC service/include PRIVATE screens/include)
add_library(screens STATIC screens/src/screens.cpp)
target_include_directories(screens PUBLIC screens/include)
target_link_libraries(screens PUBLIC service)

add_library(support STATIC support/support.cpp)
target_include_directories(support PUBLIC support)
add_library(kit STATIC support/kit/kit.cpp)
target_include_directories(kit PUBLIC support/kit/include)
target_link_libraries(kit PUBLIC support)
"""

# Every include here points down (or stays inside its library).
CLEAN = {
    "low/include/low/low.h": "#pragma once\n",
    "low/src/low.cpp": '#include <low/low.h>\n#include "low_private.h"\n#include <vector>\n',
    "low/src/low_private.h": "#pragma once\n",
    "high/include/high/high.h": "#pragma once\n#include <low/low.h>\n",
    "high/src/high.cpp": "#include <high/high.h>\n#include <low/low.h>\n",
    "top/include/top/top.h": "#pragma once\n",
    "top/src/top.cpp": "#include <top/top.h>\n#include <high/high.h>\n#include <low/low.h>\n",
    "browser/include/browser/transport.h": "#pragma once\n",
    "browser/include/browser/controller.h": "#pragma once\n#include <browser/transport.h>\n#include <accounts/host.h>\n",
    "browser/src/records.cpp": "#include <browser/transport.h>\n",
    "browser/src/browser.cpp": "#include <browser/controller.h>\n",
    "accounts/include/accounts/host.h": "#pragma once\n",
    "accounts/src/accounts.cpp": "#include <accounts/host.h>\n",
    "left/include/left/left.h": "#pragma once\n",
    "left/left.cpp": "#include <left/left.h>\n",
    "right/include/right/right.h": "#pragma once\n",
    "right/right.cpp": "#include <right/right.h>\n",
    "service/include/service/service.h": "#pragma once\n",
    "service/src/service.cpp": "#include <service/service.h>\n",
    "screens/include/screens/screens.h": "#pragma once\n#include <service/service.h>\n",
    "screens/src/screens.cpp": "#include <screens/screens.h>\n",
    "support/support.h": "#pragma once\n",
    "support/support.cpp": '#include "support.h"\n',
    "support/kit/include/kit/kit.h": "#pragma once\n#include <support.h>\n",
    "support/kit/kit.cpp": "#include <kit/kit.h>\n",
}


def run_check(files):
    """Configures a project of TARGETS over `files` and runs the check on its library map."""
    with tempfile.TemporaryDirectory() as root:
        source, build = os.path.join(root, "source"), os.path.join(root, "build")
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
            with open(os.path.join(source, name), "w") as file:
                file.write(text)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as file:
            file.write("cmake_minimum_required(VERSION 3.25)\nproject(layers LANGUAGES CXX)\n"
                       f"include({LAYERS_CMAKE})\n{TARGETS}\n"
                       "diro_write_library_map(${CMAKE_BINARY_DIR}/library_map.json)\n")
        configured = subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja"],
                                    capture_output=True, text=True)
        if configured.returncode != 0:
            raise AssertionError(configured.stdout + configured.stderr)
        done = subprocess.run([sys.executable, CHECK, os.path.join(build, "library_map.json")],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class LibraryLayersCheckTest(unittest.TestCase):
    def test_includes_that_point_down_pass(self):
        code, output = run_check(CLEAN)
        self.assertEqual(code, 0, output)
        self.assertIn("every include points down", output)

    def test_each_include_that_points_up_is_named(self):
        planted = dict(CLEAN)
        # A name relative to the including file, into the folder of a library above.
        planted["low/src/low.cpp"] += '#include "../../high/include/high/high.h"\n'
        # ... and into the folder of one that depends on it only through another.
        planted["low/include/low/low.h"] += '#include "../../../top/include/top/top.h"\n'
        # A header of a folder that a library above shares with the one linked.
        planted["accounts/src/accounts.cpp"] += "#include <browser/transport.h>\n"
        # Two libraries that link each other: every include between them points up.
        planted["left/left.cpp"] += "#include <right/right.h>\n"
        # A folder of a library above, included privately.
        planted["service/include/service/service.h"] += "#include <screens/screens.h>\n"
        # A folder inside the including library's own, of a library above.
        planted["support/support.cpp"] += '#include "kit/include/kit/kit.h"\n'
        code, output = run_check(planted)
        self.assertEqual(code, 1, output)
        expected = [
            'low/src/low.cpp (low) includes "../../high/include/high/high.h" '
            "(high/include/high/high.h), a header of high, which depends on low: high -> low",
            'low/include/low/low.h (low) includes "../../../top/include/top/top.h" '
            "(top/include/top/top.h), a header of top, which depends on low: top -> high -> low",
            "accounts/src/accounts.cpp (accounts) includes <browser/transport.h> "
            "(browser/include/browser/transport.h), a header of browser, which depends on accounts: "
            "browser -> accounts",
            "left/left.cpp (left) includes <right/right.h> (right/include/right/right.h), a header of "
            "right, which depends on left: right -> left",
            "service/include/service/service.h (service) includes <screens/screens.h> "
            "(screens/include/screens/screens.h), a header of screens, which depends on service: "
            "screens -> service",
            'support/support.cpp (support) includes "kit/include/kit/kit.h" (support/kit/include/kit/kit.h), '
            "a header of kit, which depends on support: kit -> support",
        ]
        reported = [line for line in output.splitlines() if "), a header of " in line]
        self.assertEqual(len(reported), len(expected), output)
        for line in expected:
            self.assertTrue(any(report.endswith(line) for report in reported), f"{line}\nin\n{output}")
        self.assertIn("6 includes point up a layer", output)


if __name__ == "__main__":
    unittest.main()
