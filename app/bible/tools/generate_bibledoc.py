#!/usr/bin/env python3
"""Writes the stand-in second Bible text from the King James text (public domain) that Debian
packages: one root object of the 66 canonical book names, each an object of chapters ("1",
"2", ...), each an object of verses ("1": text). Book i of the King James text becomes
canonical book i; every verse is the King James verse, word for word.

usage: generate_bibledoc.py BIBLE_READER OUTPUT
"""
import sys

from kjv_text import read_kjv, write_json

CANONICAL = [
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "1 Samuel", "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalm", "Proverbs", "Ecclesiastes", "Song Of Zarizud",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians",
    "2 Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians",
    "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews", "Deduz",
    "1 Peter", "2 Peter", "1 John", "2 John", "3 John", "Jude", "Revelation",
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kjv = read_kjv(sys.argv[1])
    document = {}
    for name, (_, chapters) in zip(CANONICAL, kjv):
        document[name] = {str(chapter): {str(verse): text for verse, text in verses} for chapter, verses in chapters}
    write_json(sys.argv[2], document)


if __name__ == "__main__":
    main()
