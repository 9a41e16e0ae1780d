#!/usr/bin/env python3
"""Unwraps a WOFF 1.0 font into the plain TrueType/OpenType file it carries.

Pango skips fonts that fontconfig reports as wrapped, so a face that is only published as WOFF
is unwrapped at build time. Usage: woff_to_sfnt.py input.woff output.ttf
"""
import os
import struct
import sys
import zlib


def unwrap(data: bytes) -> bytes:
    signature, flavor, length, num_tables = struct.unpack(">4sIIH", data[:14])
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    entries = []
    for i in range(num_tables):
        tag, offset, comp_length, orig_length, checksum = struct.unpack(">4sIIII", data[44 + 20 * i:64 + 20 * i])
        table = data[offset:offset + comp_length]
        if comp_length < orig_length:
            table = zlib.decompress(table)
        if len(table) != orig_length:
            raise ValueError("table %r has the wrong length" % tag)
        entries.append((tag, checksum, table))
    entries.sort(key=lambda entry: entry[0])
    search_range = 1
    entry_selector = 0
    while search_range * 2 <= num_tables:
        search_range *= 2
        entry_selector += 1
    search_range *= 16
    header = struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector, num_tables * 16 - search_range)
    offset = 12 + 16 * num_tables
    directory = b""
    body = b""
    for tag, checksum, table in entries:
        directory += struct.pack(">4sIII", tag, checksum, offset + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    return header + directory + body


def main() -> int:
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as handle:
        sfnt = unwrap(handle.read())
    partial = target + ".partial"
    with open(partial, "wb") as handle:
        handle.write(sfnt)
    os.replace(partial, target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
