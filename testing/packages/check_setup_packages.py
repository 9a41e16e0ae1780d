#!/usr/bin/env python3
"""Fails when the build, the product or a test needs a program or file from outside the tree
that scripts/setup.sh does not install.

A machine that somebody set up by hand may have a package that a clean Debian 12 lacks; a
test that relies on it then passes there and fails for everybody else. So every program or
file that the sources name by an absolute system path, every tool that they find by name
through the tool resolver, and every command that a script looks for, must be owned by a
package on setup.sh's list or by one that every Debian system has (priority "required").

Usage: check_setup_packages.py <source directory>
"""

import os
import re
import subprocess
import sys

# Paths that the sources name but that no Debian package provides, each with why it is not
# needed on this machine.
NOT_FROM_DEBIAN = {
    "/usr/bin/open": "the website opener's macOS form, never started on Linux",
    "/usr/local/libexec/diro-gps-fix": "the phone's GPS reader, installed with the phone's own image",
    "/usr/lib/webkit/WebKitWebProcess": "a link target written into a fixture process tree, never opened",
}

SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".sh", ".py", ".js", ".mjs", ".cmake", "CMakeLists.txt")
SYSTEM_PATH = re.compile(r'"(/(?:usr/(?:local/)?)?(?:s?bin|lib|libexec|share)/[A-Za-z0-9_.+@-][^"\s<>*]*)')
# A tool found by name through the tool resolver: tools.require("x"), tools_->find("x"),
# ToolResolver::shared().require("x"), ToolResolver().find("x").
RESOLVED_TOOL = re.compile(
    r'(?:\b\w*(?:[Tt]ools|[Rr]esolver)\w*(?:\(\))?|ToolResolver(?:::shared)?\(\))\s*(?:\.|->)\s*'
    r'(?:require|find)\("([A-Za-z0-9_.+-]+)"\)')
# The helpers that resolve a tool's name themselves.
NAMED_TOOL = re.compile(r'\b(?:checked|resolveDiroMediaTool)\("([A-Za-z0-9_.+-]+)"')
SCRIPT_COMMAND = re.compile(r'\bcommand -v ([A-Za-z0-9_.+-]+)')
# Where the tool resolver looks, in its order.
TOOL_DIRECTORIES = ["/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"]


def setup_packages(root):
    """The package names of setup.sh's list, and those it installs on a condition."""
    text = open(os.path.join(root, "scripts", "setup.sh")).read()
    listed = re.search(r"^packages=\((.*?)^\)", text, re.S | re.M)
    if not listed:
        sys.exit("scripts/setup.sh has no packages=( ... ) list")
    names = set()
    for line in listed.group(1).splitlines():
        names.update(line.split("#", 1)[0].split())
    names.update(re.findall(r"apt-get install [^\n]*? ([a-z0-9][a-z0-9.+-]+)\s*$", text, re.M))
    return names


def tracked_sources(root):
    """The source files below `root`, as paths relative to it; build trees and installed npm
    packages are not sources."""
    for directory, subdirectories, files in os.walk(root):
        relative = os.path.relpath(directory, root)
        subdirectories[:] = sorted(d for d in subdirectories
                                   if not (d.startswith((".", "build")) or d == "node_modules"))
        for file in sorted(files):
            name = os.path.normpath(os.path.join(relative, file))
            if name.endswith(SOURCE_SUFFIXES) and not name.startswith("testing/packages/"):
                yield name


def is_test_file(name):
    return "/tests/" in name or name.startswith("testing/") or name.startswith("bench/")


def needed(root):
    """What the sources need from outside the tree: {path or tool name: first file naming it}."""
    paths, tools = {}, {}
    for name in tracked_sources(root):
        try:
            text = open(os.path.join(root, name), errors="replace").read()
        except OSError:
            continue
        for match in SYSTEM_PATH.finditer(text):
            # A path inside another string's text ("\"/usr/...\"") or the tail of one that is
            # put together ("bundle + "/lib/x.so"") names nothing on the system itself.
            before = text[:match.start()].rstrip(" ")
            if before.endswith(("\\", "+", "/")):
                continue
            path = match.group(1).rstrip("/\\")
            if os.path.basename(path) and path not in ("/usr/bin", "/usr/sbin", "/usr/lib", "/usr/share"):
                paths.setdefault(path, name)
        for match in RESOLVED_TOOL.finditer(text):
            call = match.group(0)
            # A test's resolver over a directory of fake tools names tools that are not there.
            if is_test_file(name) and "ToolResolver()" not in call and "ToolResolver::shared()" not in call:
                continue
            tools.setdefault(match.group(1), name)
        if not is_test_file(name):
            for match in NAMED_TOOL.finditer(text):
                tools.setdefault(match.group(1), name)
        if name.endswith(".sh"):
            for match in SCRIPT_COMMAND.finditer(text):
                tools.setdefault(match.group(1), name)
    return paths, tools


def usr_merged_forms(path):
    """The path and its other spelling on a merged /usr (/bin/x and /usr/bin/x are one file)."""
    forms = [path]
    for short in ("/bin/", "/sbin/", "/lib/"):
        if path.startswith(short):
            forms.append("/usr" + path)
        elif path.startswith("/usr" + short):
            forms.append(path[len("/usr"):])
    return forms


def owner(path):
    """The package that installs `path`, or None."""
    candidates = usr_merged_forms(path)
    real = os.path.realpath(path)
    if real != path:
        candidates += usr_merged_forms(real)
    for candidate in candidates:
        found = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        for line in found.stdout.splitlines():
            if line.startswith("diversion by"):
                continue
            package, _, owned = line.partition(": ")
            if owned.strip() == candidate:
                return package.split(":")[0].split(",")[0].strip()
    return None


def installed_packages():
    """{package: (priority, essential, the names it depends on, the names it provides)} of
    every installed package."""
    listing = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package}\t${Priority}\t${Essential}\t${Depends}, ${Pre-Depends}\t${Provides}\t${Status}\n"],
        capture_output=True, text=True, check=True).stdout
    packages = {}
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) != 6 or not fields[5].endswith(" installed"):
            continue
        names = lambda text: [re.sub(r"[:(].*", "", part).strip() for part in re.split(r"[,|]", text) if part.strip()]
        packages[fields[0]] = (fields[1], fields[2] == "yes", names(fields[3]), names(fields[4]))
    return packages


def allowed_packages(listed):
    """What a clean Debian 12 has once setup.sh ran: the packages every Debian system has
    (priority required, or essential), the listed ones, and everything these depend on."""
    packages = installed_packages()
    providers = {}
    for name, (_, _, _, provides) in packages.items():
        for virtual in provides:
            providers.setdefault(virtual, set()).add(name)
    roots = {name for name, (priority, essential, _, _) in packages.items() if priority == "required" or essential}
    allowed, pending = set(), list(roots | (listed & packages.keys()))
    while pending:
        name = pending.pop()
        if name in allowed:
            continue
        allowed.add(name)
        for dependency in packages.get(name, ("", False, [], []))[2]:
            for candidate in {dependency} | providers.get(dependency, set()):
                if candidate in packages and candidate not in allowed:
                    pending.append(candidate)
    return allowed


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    allowed = allowed_packages(setup_packages(root))
    paths, tools = needed(root)
    problems = []

    def check(path, what, where):
        package = owner(path)
        if package is None:
            problems.append(f"{where} needs {what}, which no installed package provides: "
                            "scripts/setup.sh should install the package that does")
        elif package not in allowed:
            problems.append(f"{where} needs {what}, from the package {package}, "
                            "which scripts/setup.sh does not install")

    for path, where in sorted(paths.items()):
        if path in NOT_FROM_DEBIAN:
            continue
        if not os.path.lexists(path):
            problems.append(f"{where} needs {path}, which is not on this machine: "
                            "scripts/setup.sh should install the package that provides it")
            continue
        check(path, path, where)
    for tool, where in sorted(tools.items()):
        found = next((os.path.join(d, tool) for d in TOOL_DIRECTORIES if os.path.isfile(os.path.join(d, tool))), None)
        if found is None:
            problems.append(f"{where} needs the tool \"{tool}\", which is not on this machine: "
                            "scripts/setup.sh should install the package that provides it")
            continue
        check(found, f"the tool \"{tool}\" ({found})", where)

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(paths)} system paths and {len(tools)} tools, all from packages that scripts/setup.sh installs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
