#!/usr/bin/env python3
"""Writes the word games' dictionary from Debian's English word list (wamerican): one word a
line, in the list's order. The three games only ever form words of the letters a to z, so only
entries made of those letters alone are kept; proper names (capitalised entries), possessives
("abbey's") and words with other letters ("études") are left out, since no game could ever
match them and a name is no word of a word game.

usage: write_game_dictionary.py WORD_LIST OUTPUT
"""
import os
import re
import sys

WORD = re.compile(r"[a-z]+")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        words = [line.strip() for line in source if WORD.fullmatch(line.strip())]
    if not words:
        sys.exit(f"{sys.argv[1]} holds no word of the letters a to z")
    target = sys.argv[2]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    pending = target + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write("\n".join(words) + "\n")
    os.replace(pending, target)


if __name__ == "__main__":
    main()
