#!/usr/bin/env python3
"""Fails when product code reads text with nlohmann's own parse() (or one of its binary
readers) instead of the platform's parsers in app/platform's json.h.

nlohmann's readers build a value of any depth, and copying, comparing or writing that value
out goes down one call per level: a reply nested a few hundred thousand levels deep ends the
program. The platform's parsers refuse a document nested deeper than kJsonDepthLimit first.
Reading back what this program has just written itself (`x.dump()`) is not outside text.

Usage: check_json_parsing.py <source directory>
"""

import os
import re
import sys

PRODUCT_DIRECTORIES = ["app", "engine", "kernel", "plugins", "runner", "text_correction"]
# Below these, code belongs to the tests, not to the product.
NOT_PRODUCT = {"tests", "testing", "fuzz"}
# Files that may call nlohmann's readers, each with why.
ALLOWED = {
    "app/platform/src/json.cpp": "the platform's parsers themselves",
    "app/coordinator/src/riduzoviv_store.cpp":
        "reads again, leaving one member out, a file that the platform's parser has just taken",
}
READER = re.compile(
    r"\b(?:nlohmann::)?(?:json|ordered_json|Json|OrderedJson)::"
    r"(?:parse|sax_parse|from_cbor|from_msgpack|from_bson|from_ubjson|from_bjdata)\s*\(")


def argument_text(text, start):
    """The text between the parenthesis that ends at `start` and its match."""
    depth = 1
    at = start
    while at < len(text) and depth:
        if text[at] == "(":
            depth += 1
        elif text[at] == ")":
            depth -= 1
        at += 1
    return text[start:at - 1]


def raw_reads(root):
    for top in PRODUCT_DIRECTORIES:
        for directory, subdirectories, files in os.walk(os.path.join(root, top)):
            subdirectories[:] = sorted(d for d in subdirectories if d not in NOT_PRODUCT)
            for name in sorted(files):
                if not name.endswith((".cpp", ".h", ".cc", ".hpp")):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root)
                if relative in ALLOWED:
                    continue
                text = open(path, encoding="utf-8", errors="replace").read()
                for match in READER.finditer(text):
                    if argument_text(text, match.end()).rstrip().endswith(".dump()"):
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    yield f"{relative}:{line}: {match.group(0)}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = list(raw_reads(sys.argv[1]))
    for place in found:
        print(place)
    if found:
        sys.exit("These read outside text with nlohmann's own reader; use parseJson, "
                 "parseJsonOrDiscarded or their ordered forms from <diro/platform/json.h>.")


if __name__ == "__main__":
    main()
