"""The King James text as Debian packages it (bible-kjv-text, read through its own reader,
the `bible` program of bible-kjv): 66 books, 1,189 chapters, 31,102 verses, in canonical order.

read_kjv(reader) returns [(book name, [(chapter, [(verse, text), ...]), ...]), ...] with the
reader's own book names ("Psalms", "Song of Solomon", "James"); it fails (SystemExit) when the
reader's output is not the whole text, so a changed package cannot yield a partial Bible.
"""
import re
import subprocess

BOOK_COUNT = 66
CHAPTER_COUNT = 1189
VERSE_COUNT = 31102

# A chapter heading ("1 Samuel 3") and a verse line ("  16 For God so loved ...").
HEADING = re.compile(r"^([1-3]? ?[A-Z][A-Za-z ]*?) (\d+)$")
VERSE = re.compile(r"^ +(\d+) (.*\S)\s*$")


def read_kjv(reader):
    # A line width far beyond the longest verse keeps every verse on one line.
    output = subprocess.run([reader, "-l100000", "Gen1:1-Rev22:21"], check=True,
                            capture_output=True, text=True, encoding="ascii").stdout
    books = []
    chapter = None
    for number, line in enumerate(output.splitlines(), start=1):
        if not line.strip():
            continue
        heading = HEADING.match(line)
        if heading:
            name, chapter_number = heading.group(1), int(heading.group(2))
            if not books or books[-1][0] != name:
                books.append((name, []))
            chapter = (chapter_number, [])
            books[-1][1].append(chapter)
            continue
        verse = VERSE.match(line)
        if not verse or chapter is None:
            raise SystemExit(f"{reader}: line {number} is neither a chapter heading nor a verse: {line!r}")
        chapter[1].append((int(verse.group(1)), verse.group(2)))
    chapters = sum(len(chapter_list) for _, chapter_list in books)
    verses = sum(len(verse_list) for _, chapter_list in books for _, verse_list in chapter_list)
    if (len(books), chapters, verses) != (BOOK_COUNT, CHAPTER_COUNT, VERSE_COUNT):
        raise SystemExit(f"{reader} gave {len(books)} books, {chapters} chapters and {verses} verses, "
                         f"not the King James text's {BOOK_COUNT}, {CHAPTER_COUNT} and {VERSE_COUNT}")
    for name, chapter_list in books:
        for expected, (chapter_number, verse_list) in enumerate(chapter_list, start=1):
            if chapter_number != expected or [v for v, _ in verse_list] != list(range(1, len(verse_list) + 1)):
                raise SystemExit(f"{reader}: {name} {chapter_number} is out of order")
    return books


def write_json(target, value):
    """Writes value as compact UTF-8 JSON beside target and renames it over target, so an
    interrupted build leaves no half-written asset."""
    import json
    import os
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    pending = target + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write(json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "\n")
    os.replace(pending, target)
