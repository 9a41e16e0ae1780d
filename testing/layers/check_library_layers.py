#!/usr/bin/env python3
"""Fails when a library includes a header of a library that depends on it.

Libraries point down: a library may include the headers of those it links (directly or
through them), never those of a library that links it, or the two can no longer be built,
tested or understood one without the other. The build says what each library is: the library
map that the configure step writes (cmake/DiroLayers.cmake) gives every library's sources, the
include folders it sets itself, the libraries it links and the include path its sources are
compiled with. Each of its files' includes is found as the compiler finds it (a quoted name
beside the including file first, then the include path in order), and the header's library is
the one whose folder holds it: the deepest include folder that a library publishes, or the
folder of its sources, that holds the header (several libraries when they share that folder);
a folder that a library includes only privately counts only where no such folder holds it.

Usage: check_library_layers.py <library_map.json>
"""

import json
import os
import re
import sys

HEADER_SUFFIXES = (".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


class Library:
    def __init__(self, entry):
        self.name = entry["name"]
        self.sources = [os.path.normpath(s) for s in entry["sources"]]
        self.published = [os.path.normpath(d) for d in entry["published_includes"]]
        self.own = [os.path.normpath(d) for d in entry["own_includes"]]
        self.links = entry["links"]
        self.include_path = [os.path.normpath(d) for d in entry["include_path"] if d]

    def include_folders(self):
        """The folders whose headers, at any depth, may be this library's."""
        return sorted(set(self.published + self.own))

    def source_folders(self):
        """The folders of its sources: a header beside them may be this library's."""
        return sorted({os.path.dirname(s) for s in self.sources})


def within(path, folder):
    return path == folder or path.startswith(folder + os.sep)


class LibraryMap:
    def __init__(self, document):
        self.source_dir = os.path.normpath(document["source_dir"])
        self.libraries = {entry["name"]: Library(entry) for entry in document["libraries"]}
        # (folder, recursive, strong, library): every place that can make a header a
        # library's. A folder a library publishes, and the folder of its sources, make it the
        # header's library; a folder it only includes privately does so only when no library
        # publishes or builds from a folder that holds the header.
        self.claims = []
        for library in self.libraries.values():
            private = sorted(set(library.own) - set(library.published))
            self.claims += [(folder, True, True, library.name) for folder in sorted(set(library.published))]
            self.claims += [(folder, False, True, library.name) for folder in library.source_folders()]
            self.claims += [(folder, True, False, library.name) for folder in private]
        self.dependencies = {name: self._reachable(name) for name in self.libraries}
        self._owners = {}

    def _reachable(self, name):
        """Every library that `name` links, directly or through others (itself too when the
        links come back to it), each with the chain of links that reaches it."""
        chains = {}
        queue = [[name]]
        while queue:
            chain = queue.pop(0)
            for link in self.libraries[chain[-1]].links:
                if link in self.libraries and link not in chains:
                    chains[link] = chain + [link]
                    if link != name:
                        queue.append(chains[link])
        return chains

    def owners(self, header):
        """The libraries whose deepest folder holds `header` (none for a header outside them)."""
        if header not in self._owners:
            self._owners[header] = self._find_owners(header)
        return self._owners[header]

    def _find_owners(self, header):
        holding = [(folder, strong, name) for folder, recursive, strong, name in self.claims
                   if (within(header, folder) if recursive else os.path.dirname(header) == folder)]
        strongest = [claim for claim in holding if claim[1]] or holding
        if not strongest:
            return set()
        deepest = max(len(folder) for folder, _, _ in strongest)
        return {name for folder, _, name in strongest if len(folder) == deepest}

    def files_of(self, library):
        """A library's sources and the headers that are its own."""
        files = set(s for s in library.sources if os.path.isfile(s))
        for folder in library.include_folders():
            for directory, subdirectories, names in os.walk(folder):
                subdirectories.sort()
                for file_name in names:
                    path = os.path.join(directory, file_name)
                    if file_name.endswith(HEADER_SUFFIXES) and library.name in self.owners(path):
                        files.add(path)
        for folder in library.source_folders():
            if os.path.isdir(folder):
                for file_name in os.listdir(folder):
                    path = os.path.join(folder, file_name)
                    if file_name.endswith(HEADER_SUFFIXES) and library.name in self.owners(path):
                        files.add(path)
        return sorted(files)

    def shown(self, path):
        return os.path.relpath(path, self.source_dir) if within(path, self.source_dir) else path


def resolve(name, quoted, including_file, include_path):
    """The file that `#include` finds, as the compiler looks for it; None for one outside."""
    folders = ([os.path.dirname(including_file)] if quoted else []) + include_path
    for folder in folders:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def upward_includes(library_map):
    """(including file, library, include as written, header, header's library, chain of links
    from the header's library back to the including one) for every include that points up."""
    found = []
    for library in sorted(library_map.libraries.values(), key=lambda l: l.name):
        for path in library_map.files_of(library):
            try:
                text = open(path, encoding="utf-8", errors="replace").read()
            except OSError:
                continue
            for mark, name in INCLUDE.findall(text):
                header = resolve(name, mark == '"', path, library.include_path)
                if header is None:
                    continue
                owners = library_map.owners(header)
                if library.name in owners:
                    continue
                for owner in sorted(owners):
                    chain = library_map.dependencies[owner].get(library.name)
                    if chain:
                        written = f'"{name}"' if mark == '"' else f"<{name}>"
                        found.append((path, library.name, written, header, owner, chain))
    return found


def main(arguments):
    if len(arguments) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    if not os.path.isfile(arguments[1]):
        sys.exit(f"{arguments[1]} does not exist: the configure step writes it (cmake/DiroLayers.cmake).")
    with open(arguments[1]) as document:
        library_map = LibraryMap(json.load(document))
    found = upward_includes(library_map)
    for path, library, written, header, owner, chain in found:
        print(f"{library_map.shown(path)} ({library}) includes {written} ({library_map.shown(header)}), "
              f"a header of {owner}, which depends on {library}: {' -> '.join(chain)}")
    if found:
        counted = "1 include points" if len(found) == 1 else f"{len(found)} includes point"
        print(f"{counted} up a layer: move what both libraries need into the lower "
              "one, or hand it in from above (a callback or an interface that the caller fills).")
        return 1
    print(f"{len(library_map.libraries)} libraries, every include points down.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
