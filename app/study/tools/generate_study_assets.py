#!/usr/bin/env python3
"""Writes the packaged study catalogue and its four records files (stand-in data).

usage: generate_study_assets.py <output directory: .../assets/bible>

The output is deterministic: the same script always writes the same bytes, so their SHA-256
digests can be sealed in the build (the asset reader's table) and checked after every run.
The records follow the study records format; the catalogue lists each file with its digest.
"""

import hashlib
import json
import os
import sys

GREEK = [
    ("G0025", "ἀγαπάω", "agapaō", "verb", "to love",
     "To love with steadfast, self-giving care; used of God's love and of love for one another."),
    ("G0026", "ἀγάπη", "agapē", "noun", "love",
     "Love that seeks the good of another; charity, goodwill."),
    ("G0040", "ἅγιος", "hagios", "adjective", "holy",
     "Set apart for God; sacred, pure."),
    ("G0266", "ἁμαρτία", "hamartia", "noun", "sin",
     "Missing the mark; an offence against God's law."),
    ("G0386", "ἀνάστασις", "anastasis", "noun", "resurrection",
     "A standing up again; rising from the dead."),
    ("G0932", "βασιλεία", "basileia", "noun", "kingdom",
     "Royal power, reign; the realm over which a king rules."),
    ("G1680", "ἐλπίς", "elpis", "noun", "hope",
     "Expectation of good; confident hope."),
    ("G2316", "θεός", "theos", "noun", "God",
     "God, the one true God; also used of a god."),
    ("G3056", "λόγος", "logos", "noun", "word",
     "A word, saying or message; reason; the Word."),
    ("G4102", "πίστις", "pistis", "noun", "faith",
     "Trust, faith; firm persuasion; faithfulness."),
    ("G5485", "χάρις", "charis", "noun", "grace",
     "Grace, favour; kindness freely given."),
]

HEBREW = [
    ("H0157", "אָהַב", "ahab", "verb", "to love", "To love; to have affection for; to be a friend."),
    ("H0430", "אֱלֹהִים", "elohim", "noun", "God", "God; the supreme God; also rulers or judges."),
    ("H0539", "אָמַן", "aman", "verb", "to believe", "To confirm, support; to be faithful; to believe."),
    ("H1254", "בָּרָא", "bara", "verb", "to create", "To create, shape, form."),
    ("H2617", "חֶסֶד", "chesed", "noun", "steadfast love", "Goodness, kindness, faithfulness; steadfast love."),
    ("H3068", "יְהֹוָה", "YHWH", "noun", "Lord", "The proper name of the God of Israel."),
    ("H6944", "קֹדֶשׁ", "qodesh", "noun", "holiness", "Apartness, sacredness, holiness."),
    ("H7965", "שָׁלוֹם", "shalom", "noun", "peace", "Completeness, soundness, welfare, peace."),
    ("H8451", "תּוֹרָה", "torah", "noun", "law", "Direction, instruction, law."),
]

TOPICS_A = [
    ("love", "Love", ["charity", "loving-kindness"], ["43:3:16", "46:13:4", "62:4:8"]),
    ("faith", "Faith", ["belief", "trust"], ["58:11:1", "45:10:17", "49:2:8"]),
    ("hope", "Hope", ["expectation"], ["45:5:5", "58:6:19"]),
    ("grace", "Grace", ["favour", "favor"], ["49:2:8", "47:12:9"]),
    ("peace", "Peace", ["rest"], ["50:4:7", "43:14:27"]),
]

TOPICS_B = [
    ("creation", "Creation", ["creator", "made"], ["1:1:1", "19:19:1"]),
    ("prayer", "Prayer", ["supplication", "intercession"], ["40:6:9", "52:5:17"]),
    ("kingdom", "Kingdom of God", ["reign"], ["40:6:33", "42:17:21"]),
    ("resurrection", "Resurrection", ["rising"], ["43:11:25", "46:15:20"]),
    ("holiness", "Holiness", ["sanctification", "holy"], ["3:19:2", "60:1:16"]),
]


def lexicon_records(entries, filler_prefix, count):
    records = []
    for strong, original, transliteration, form, gloss, definition in entries:
        records.append({
            "id": strong, "original": original, "transliteration": transliteration,
            "form": form, "gloss": gloss, "definition": definition,
        })
    # Further numbered entries so that the lexicons have a realistic spread of ids.
    taken = {entry[0] for entry in entries}
    number = 1
    while len(records) < count:
        strong = "%s%04d" % (filler_prefix, number)
        number += 7
        if strong in taken:
            continue
        records.append({
            "id": strong, "transliteration": "lemma-%d" % number, "gloss": "entry %d" % number,
            "definition": "Stand-in lexicon entry %s." % strong,
        })
    return records


def topical_records(topics):
    return [{
        "id": topic, "gloss": title, "aliases": aliases,
        "text": "%s: see %s." % (title, ", ".join(references)),
    } for topic, title, aliases, references in topics]


MODULES = [
    ("hebrew-lexicon", "Hebrew Lexicon (stand-in)", "lexicon", "hbo",
     lambda: lexicon_records(HEBREW, "H", 120)),
    ("greek-lexicon", "Greek Lexicon (stand-in)", "lexicon", "grc",
     lambda: lexicon_records(GREEK, "G", 120)),
    ("topical-concordance", "Topical Concordance (stand-in)", "concordance", "en",
     lambda: topical_records(TOPICS_A)),
    ("topical-themes", "Topical Themes (stand-in)", "concordance", "en",
     lambda: topical_records(TOPICS_B)),
]


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def write(path, data):
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    manifests = []
    for module_id, title, module_type, language, build in MODULES:
        records = build()
        data = compact({"schema": "tamblo.dizododav.records.v1", "records": records})
        asset = "assets/bible/study_%s.json" % module_id
        write(os.path.join(out_dir, "study_%s.json" % module_id), data)
        manifests.append({
            "schema": "tamblo.dizododav.module.v1", "id": module_id, "title": title,
            "type": module_type, "language": language, "version": "1",
            "license": "Stand-in data for development", "attribution": "Orvonix OS study stand-ins",
            "sourceUrl": "https://study.orvonix.example/modules/%s" % module_id,
            "referenceSystem": "elvar", "sha256": hashlib.sha256(data).hexdigest(),
            "recordCount": len(records), "asset": asset,
        })
    catalog = {"schema": "tamblo.dizododav.catalog.v1", "modules": manifests}
    write(os.path.join(out_dir, "study_catalog.json"), compact(catalog))


if __name__ == "__main__":
    main()
