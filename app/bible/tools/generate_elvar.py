#!/usr/bin/env python3
"""Writes the stand-in Elvar edition: 66 books, 1,197 chapters, 31,434 verses of English-like
text with skewed word frequency. The output depends on nothing but this file, so its SHA-256
is the sealed digest that the build carries (DIRO_ELVAR_SHA256).

usage: generate_elvar.py OUTPUT
"""
import json
import os
import sys

TOTAL_VERSES = 31434

# Book names and chapter counts (Esther and Daniel carry their longer forms).
BOOKS = [
    ("Genesis", 50), ("Exodus", 40), ("Leviticus", 27), ("Numbers", 36),
    ("Deuteronomy", 34), ("Joshua", 24), ("Judges", 21), ("Ruth", 4), ("1 Samuel", 31),
    ("2 Samuel", 24), ("1 Kings", 22), ("2 Kings", 25), ("1 Chronicles", 29),
    ("2 Chronicles", 36), ("Ezra", 10), ("Nehemiah", 13), ("Esther", 16), ("Job", 42),
    ("Psalms", 150), ("Proverbs", 31), ("Ecclesiastes", 12), ("Song of Songs", 8),
    ("Isaiah", 66), ("Jeremiah", 52), ("Lamentations", 5), ("Ezekiel", 48), ("Daniel", 14),
    ("Hosea", 14), ("Joel", 3), ("Amos", 9), ("Obadiah", 1), ("Jonah", 4), ("Micah", 7),
    ("Nahum", 3), ("Habakkuk", 3), ("Zephaniah", 3), ("Haggai", 2), ("Zechariah", 14),
    ("Malachi", 4), ("Matthew", 28), ("Mark", 16), ("Luke", 24), ("John", 21), ("Acts", 28),
    ("Romans", 16), ("1 Corinthians", 16), ("2 Corinthians", 13), ("Galatians", 6),
    ("Ephesians", 6), ("Philippians", 4), ("Colossians", 4), ("1 Thessalonians", 5),
    ("2 Thessalonians", 3), ("1 Timothy", 6), ("2 Timothy", 4), ("Titus", 3),
    ("Philemon", 1), ("Hebrews", 13), ("James", 5), ("1 Peter", 5), ("2 Peter", 3),
    ("1 John", 5), ("2 John", 1), ("3 John", 1), ("Jude", 1), ("Revelation", 22),
]

# Chapters whose verse count is fixed: the one long chapter, the last chapter, and a few the
# reader's examples name.
FIXED = {(19, 119): 176, (66, 22): 21, (43, 3): 36, (19, 23): 6, (62, 4): 21, (22, 2): 17}

# Words from most to least frequent; a word's weight falls with its rank.
WORDS = (
    "the and of to that in he shall unto for i his a lord they be is him not them it with "
    "all thou thy was god which my me said but ye their have will thee from as are when this "
    "out were by upon man you israel king son up there hath then people came had house into "
    "on her come one we children before your also day land men went against shalt if at "
    "let go us our hand saying made did no even every now put because father so great hast "
    "way heart city name take give word earth away among place things days voice bread "
    "mercy truth peace spirit life water fire light people heaven mountain river field "
    "servant brother sister mother prophet priest temple altar gate wall road night morning "
    "delight righteous faithful glory power strength wisdom path sheep shepherd vine "
    "fig olive wheat harvest seed garden desert stone tree cloud wind rain sea ship fish "
    "lighted enlighten lamp darkness shadow song praise joy sorrow tears covenant promise"
).split()


class Random:
    """A 64-bit linear congruential generator: the same numbers on every machine."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return self.state >> 33

    def below(self, n):
        return self.next() % n


def cumulative_weights():
    total = 0
    table = []
    for rank in range(len(WORDS)):
        total += 1000000 // (rank + 2)
        table.append(total)
    return table, total


def chapter_lengths(rng):
    lengths = {}
    for number, (_, chapters) in enumerate(BOOKS, start=1):
        for chapter in range(1, chapters + 1):
            lengths[(number, chapter)] = FIXED.get((number, chapter), 12 + rng.below(29))
    free = [key for key in lengths if key not in FIXED]
    difference = TOTAL_VERSES - sum(lengths.values())
    step = 1 if difference > 0 else -1
    index = 0
    while difference:
        key = free[index % len(free)]
        if 8 <= lengths[key] + step <= 80:
            lengths[key] += step
            difference -= step
        index += 7
    return lengths


def verse_text(rng, table, total):
    count = 6 + rng.below(18) + rng.below(18)
    words = []
    for position in range(count):
        pick = rng.below(total)
        low, high = 0, len(table) - 1
        while low < high:
            middle = (low + high) // 2
            if table[middle] <= pick:
                low = middle + 1
            else:
                high = middle
        words.append(WORDS[low])
        if position + 1 < count and rng.below(9) == 0:
            words[-1] += ","
    text = " ".join(words)
    return text[0].upper() + text[1:] + "."


def build():
    rng = Random(20240317)
    lengths = chapter_lengths(rng)
    table, total = cumulative_weights()
    books = []
    for number, (name, chapters) in enumerate(BOOKS, start=1):
        chapter_list = []
        for chapter in range(1, chapters + 1):
            verses = [{"verse": verse, "text": verse_text(rng, table, total)}
                      for verse in range(1, lengths[(number, chapter)] + 1)]
            chapter_list.append({"chapter": chapter, "verses": verses})
        books.append({"book_number": number, "chapters": chapter_list, "book": name})
    return {"books": books}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    target = sys.argv[1]
    text = json.dumps(build(), ensure_ascii=False, separators=(",", ":")) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    pending = target + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(pending, target)


if __name__ == "__main__":
    main()
