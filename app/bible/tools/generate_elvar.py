#!/usr/bin/env python3
"""Writes the stand-in Elvar edition from the King James text (public domain) that Debian
packages: its 66 books, 1,189 chapters and 31,102 verses word for word, under the edition's
book names.

The shipped edition holds 1,197 chapters and 31,434 verses, the longer forms of Esther (16
chapters) and Daniel (14), and the library accepts nothing else. The King James text has none
of those additions, so Esther 11 to 16 and Daniel 13 and 14 are added with 332 verses that say
so in plain words; no verse is invented or moved. The build computes the SHA-256 of what this
script writes and seals it into the library.

usage: generate_elvar.py BIBLE_READER OUTPUT
"""
import sys

from kjv_text import read_kjv, write_json

# The edition's own book names where they differ from the reader's.
ELVAR_NAMES = {"Song of Solomon": "Song of Songs"}

ESTHER_ADDITIONS = ("The Greek additions to Esther stand here in longer Bibles; "
                    "the King James text carried here has no verse for them.")
DANIEL_ADDITIONS = ("Susanna and Bel and the Dragon stand here in longer Bibles; "
                    "the King James text carried here has no verse for them.")
# Book number: (the chapters added after the King James text's last one, their note).
ADDITIONS = {17: ((11, 12, 13, 14, 15, 16), ESTHER_ADDITIONS), 27: ((13, 14), DANIEL_ADDITIONS)}
ADDED_VERSES = 31434 - 31102


def added_lengths():
    """The added chapters' verse counts, as even as the total allows, in Bible order."""
    chapters = [(book, chapter) for book, (numbers, _) in sorted(ADDITIONS.items()) for chapter in numbers]
    base, extra = divmod(ADDED_VERSES, len(chapters))
    return {key: base + (1 if index < extra else 0) for index, key in enumerate(chapters)}


def build(kjv):
    lengths = added_lengths()
    books = []
    for number, (name, chapters) in enumerate(kjv, start=1):
        chapter_list = [{"chapter": chapter, "verses": [{"verse": verse, "text": text} for verse, text in verses]}
                        for chapter, verses in chapters]
        numbers, note = ADDITIONS.get(number, ((), ""))
        for chapter in numbers:
            count = lengths[(number, chapter)]
            chapter_list.append({"chapter": chapter,
                                 "verses": [{"verse": verse, "text": note} for verse in range(1, count + 1)]})
        books.append({"book_number": number, "chapters": chapter_list, "book": ELVAR_NAMES.get(name, name)})
    return {"books": books}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_json(sys.argv[2], build(read_kjv(sys.argv[1])))


if __name__ == "__main__":
    main()
