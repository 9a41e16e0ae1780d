#!/usr/bin/env python3
"""Writes the packaged university books: stand-in editions of the financial degree's books and
their index ("index.json": reading id -> title), into the folder given on the command line.

Each edition is a flat list of blocks (a heading per chapter, then its paragraphs) with one
contents section per chapter. The text is written from fixed sentences, so every run writes the
same bytes."""

import json
import os
import sys

BOOKS = [
    ("zuvo-financial:money-foundations:3f2a9c41d07b8e65", "Money Foundations",
     ["What money does", "Earning and income", "Spending with intent", "Saving first",
      "Debt and its cost", "Interest over time", "Insurance and risk", "Planning a year"]),
    ("zuvo-financial:household-budgets:a41c07e9b35d2f86", "Household Budgets",
     ["The monthly picture", "Fixed and flexible costs", "An emergency fund", "Bills on a calendar",
      "Shared expenses", "Reviewing the month"]),
    ("zuvo-financial:investing-basics:0c9e51b7d2a84f13", "Investing Basics",
     ["Why invest", "Stocks and bonds", "Funds and diversification", "Fees that matter",
      "Time in the market", "Staying the course", "Retirement accounts"]),
]

SENTENCES = [
    "A plan written down is easier to keep than a plan held in mind.",
    "Small amounts set aside each week grow into a cushion for the months that surprise us.",
    "Every purchase is a choice between this use of money and every other use of it.",
    "Interest rewards the patient saver and charges the hurried borrower.",
    "Knowing where the money went last month is the first step to deciding where it goes next.",
    "A budget is not a cage; it is a map that shows the roads already chosen.",
    "Risk cannot be removed, but it can be spread, measured and prepared for.",
    "The cost of waiting is often larger than the cost of starting small.",
    "Fees that look tiny each year add up to a large share over a lifetime.",
    "Write the goal, the amount and the date, and the next step becomes clear.",
    "Income that arrives unevenly calls for a larger reserve and a calmer plan.",
    "Honest records turn worry into numbers, and numbers into decisions.",
]


def paragraph(book_index, chapter_index, paragraph_index):
    start = (book_index * 5 + chapter_index * 3 + paragraph_index * 2) % len(SENTENCES)
    count = 3 + (chapter_index + paragraph_index) % 4
    return " ".join(SENTENCES[(start + step) % len(SENTENCES)] for step in range(count))


def edition(book_index, reading_id, title, chapters):
    blocks = [{"type": "heading", "text": title}]
    sections = []
    for chapter_index, chapter in enumerate(chapters):
        sections.append({"title": chapter, "block": len(blocks)})
        blocks.append({"type": "heading", "text": "Chapter %d: %s" % (chapter_index + 1, chapter)})
        for paragraph_index in range(6 + chapter_index % 3):
            blocks.append({"type": "paragraph", "text": paragraph(book_index, chapter_index, paragraph_index)})
    return {"version": 1, "readingId": reading_id, "title": title, "blocks": blocks, "sections": sections}


def write(path, value):
    text = json.dumps(value, ensure_ascii=False, indent=1) + "\n"
    if os.path.exists(path):
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    index = {}
    for book_index, (reading_id, title, chapters) in enumerate(BOOKS):
        index[reading_id] = title
        write(os.path.join(folder, reading_id.rsplit(":", 1)[1] + ".json"),
              edition(book_index, reading_id, title, chapters))
    write(os.path.join(folder, "index.json"), index)


if __name__ == "__main__":
    main()
