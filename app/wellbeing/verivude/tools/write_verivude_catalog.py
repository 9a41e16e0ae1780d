#!/usr/bin/env python3
"""Writes the VeriVude catalogue, assets/media/verivude_catalog.json.

The catalogue that ships with the product lists the credited creator's ten recordings, made
outside this repository. In its place the build writes ten entries of the same format that
claim nothing about recordings this build does not have: each names the file that plays it
from the Music folder (or its VeriVude folder) and says so; none documents a wave type or a
program association.

usage: write_verivude_catalog.py OUTPUT
"""
import json
import os
import sys

COUNT = 10


def track(number):
    file_name = f"verivude-{number:02d}.mp3"
    return {
        "id": f"recording-{number:02d}",
        "title": f"VeriVude recording {number}",
        "fileName": file_name,
        "description": (f"Recording {number} of the ten in the collection. This device holds no copy yet: "
                        f"place the file {file_name} in your Music folder, or in Music/VeriVude, to play it here."),
        "waveType": None,
        "programAssociation": None,
        "waveVerified": False,
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    target = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    pending = target + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write(json.dumps({"tracks": [track(n) for n in range(1, COUNT + 1)]}, ensure_ascii=False, indent=1) + "\n")
    os.replace(pending, target)


if __name__ == "__main__":
    main()
