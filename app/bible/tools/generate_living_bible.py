#!/usr/bin/env python3
"""Writes the stand-in story of the Bible walk from the Elvar edition: the story asset (the
hand-written scenes, among them the sixteen that the personal choices lead to) and the three
chapter encounter packs (one encounter for every chapter). The output depends only on this
file and the edition it reads.

usage: generate_living_bible.py ELVAR_JSON OUTPUT_DIRECTORY
"""
import json
import os
import sys

PACKS = [("living_bible_books_01_18.json", 1, 18),
         ("living_bible_books_19_39.json", 19, 39),
         ("living_bible_books_40_66.json", 40, 66)]

SPEAKERS = ["Kaelo Zozazi", "A village elder", "A shepherd", "A scribe", "A traveller on the road",
            "A keeper of the gate", "A fisherman", "A singer of psalms"]
LOCATIONS = ["The open road", "A village well", "The city gate", "A hillside", "The riverbank",
             "A quiet courtyard", "The desert edge", "A lakeshore"]
ARTS = ["garden", "storm", "ark", "rainbow", "heaven", "creation", "palace", "village", "road"]

# The hand-written scenes: id, title, location, speaker, art, (book, chapter, verse, end).
SCENES = [
    ("prologue", "Before the first page", "A threshold of light", "Kaelo Zozazi", "creation", (1, 1, 1, 3)),
    ("creation", "The first light", "The dawn of all things", "Kaelo Zozazi", "creation", (1, 1, 1, 5)),
    ("adam", "The garden path", "Eden", "Adam", "garden", (1, 2, 8, 10)),
    ("serpent", "A voice in the branches", "Eden", "The serpent", "garden", (1, 3, 1, 5)),
    ("noah", "Timber and pitch", "The plain", "Noah", "ark", (1, 6, 13, 16)),
    ("ark", "Inside the storm", "The ark", "Noah", "storm", (1, 7, 11, 16)),
    ("waters", "The dove returns", "The ark's window", "Noah", "ark", (1, 8, 6, 11)),
    ("rainbow", "Beneath the bow", "The mountain slope", "Noah", "rainbow", (1, 9, 12, 16)),
    ("goliath", "The valley of the challenge", "The valley", "David", "village", (9, 17, 32, 37)),
    ("refuge", "The cave of refuge", "A hillside cave", "David", "village", (9, 22, 1, 2)),
    ("palace", "The royal hall", "The king's house", "David", "palace", (10, 7, 1, 3)),
    ("babylon", "The king's demand", "Babylon", "Daniel", "palace", (27, 3, 13, 18)),
    ("michael", "The messenger's arrival", "The river Tigris", "Archangel Michael", "heaven", (27, 10, 4, 9)),
    ("mary", "A house in Nazareth", "Nazareth", "Mary", "village", (42, 1, 26, 33)),
    ("galilee", "A day in Galilee", "The shore of Galilee", "Kaelo Zozazi", "village", (43, 1, 35, 42)),
    ("cana", "The wedding feast", "Cana", "Mary", "village", (43, 2, 1, 5)),
    ("michael_dragon", "The war in heaven", "Heaven", "Archangel Michael", "heaven", (66, 12, 7, 11)),
]


def chapter_verse_counts(elvar):
    counts = {}
    names = {}
    for book in elvar["books"]:
        names[book["book_number"]] = book["book"]
        for chapter in book["chapters"]:
            counts[(book["book_number"], chapter["chapter"])] = len(chapter["verses"])
    return counts, names


def story_asset(counts):
    scenes = []
    ids = [scene[0] for scene in SCENES]
    for index, (scene_id, title, location, speaker, art, (book, chapter, verse, end)) in enumerate(SCENES):
        end = min(end, counts[(book, chapter)])  # a scene never reads past its chapter
        verse = min(verse, end)
        onward = ids[(index + 1) % len(ids)]
        choices = [
            {"id": "onward", "text": "Walk on with " + speaker, "next": onward},
            {"id": "rest", "text": "Return to the threshold", "next": "prologue" if scene_id != "prologue" else "creation",
             "flag": "rested" if scene_id != "prologue" else None},
        ]
        scenes.append({
            "id": scene_id, "title": title, "location": location, "speaker": speaker,
            "narration": "You stand in " + location.lower() + ". " + speaker + " is waiting for you.",
            "dialogue": "{playerName}, walk with me a while.",
            "art": art,
            "passage": {"book": book, "chapter": chapter, "verse": verse, "endVerse": end},
            "choices": choices,
        })
    return {"version": 1, "startSceneId": "prologue", "scenes": scenes}


def encounter(book, chapter, counts, names, ordinal):
    name = names[book]
    portal_book = (book + 32) % 66 + 1  # always another book: never this chapter nor the next one
    return {
        "book": book,
        "chapter": chapter,
        "endVerse": counts[(book, chapter)],
        "title": name + " " + str(chapter),
        "location": LOCATIONS[ordinal % len(LOCATIONS)],
        "speaker": SPEAKERS[ordinal % len(SPEAKERS)],
        "art": ARTS[ordinal % len(ARTS)],
        "narration": "The words of " + name + " " + str(chapter) + " gather around you like morning air.",
        "dialogue": "{playerName}, listen with me to " + name + " " + str(chapter) + ".",
        "responseDialogue": "Tell me what you heard, {playerName}. There is no hurry here.",
        "portalLabel": "Follow a thread to " + names[portal_book] + " 1",
        "portalBook": portal_book,
        "portalChapter": 1,
    }


def write(path, value):
    pending = path + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write(json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "\n")
    os.replace(pending, path)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        counts, names = chapter_verse_counts(json.load(source))
    target = sys.argv[2]
    os.makedirs(target, exist_ok=True)
    write(os.path.join(target, "living_bible_story.json"), story_asset(counts))
    ordinal = 0
    for file_name, first, last in PACKS:
        chapters = []
        for (book, chapter) in sorted(counts):
            if first <= book <= last:
                chapters.append(encounter(book, chapter, counts, names, ordinal))
                ordinal += 1
        write(os.path.join(target, file_name), {"chapters": chapters})


if __name__ == "__main__":
    main()
