#!/usr/bin/env python3
"""Writes the stand-in second Bible text from the Elvar edition: one root object of the 66
canonical book names, each an object of chapters ("1", "2", ...), each an object of verses
("1": text). Book i of the edition becomes canonical book i.

usage: generate_bibledoc.py ELVAR_EDITION OUTPUT
"""
import json
import os
import sys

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
    with open(sys.argv[1], encoding="utf-8") as source:
        edition = json.load(source)
    books = sorted(edition["books"], key=lambda book: book["book_number"])
    if len(books) != len(CANONICAL):
        sys.exit("The edition does not hold 66 books.")
    document = {}
    for name, book in zip(CANONICAL, books):
        document[name] = {
            str(chapter["chapter"]): {str(verse["verse"]): verse["text"] for verse in chapter["verses"]}
            for chapter in book["chapters"]
        }
    target = sys.argv[2]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    pending = target + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write(json.dumps(document, ensure_ascii=False, separators=(",", ":")) + "\n")
    os.replace(pending, target)


if __name__ == "__main__":
    main()
