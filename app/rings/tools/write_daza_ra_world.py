#!/usr/bin/python3
"""Writes the world-giving country directory and world shapes from data that Debian packages:
the outlines of Natural Earth's low-resolution countries (public domain, shipped with
python3-geopandas, read with Fiona) and the ISO 3166 codes and names of iso-codes.

- The world shapes: every outline of the set, its rings rounded to 0.01 degree, under its ISO
  code. Northern Cyprus and Somaliland have no code of their own; they are drawn under Cyprus
  and Somalia. Kosovo goes under "XK", the code used for it where ISO has none.
- The directory: every country and territory of the set that people live in (not Antarctica
  nor the French Southern Territories), named after iso-codes, its coordinates a point inside
  its largest outline.
- Organisations: the product's directory names one researched humanitarian organisation per
  country. No such research exists here, so every country carries the same plainly marked
  entry on the reserved domain example.org, with nothing that could pass for a real contact.

usage: write_daza_ra_world.py OUTLINES.shp ISO_3166_1.json DIRECTORY_OUTPUT WORLD_OUTPUT
"""
import json
import os
import sys

import fiona
from shapely.geometry import shape

# Outlines without an ISO alpha-3 code of their own: the code they are drawn under.
UNCODED = {"CYN": "CY", "SOL": "SO", "-99": "XK"}
NAMES_WITHOUT_ISO = {"XK": "Kosovo"}
# Shapes that are no place to give to: drawn, but not listed.
UNLISTED = {"AQ", "TF"}
# ISO names written for reading in a list, where iso-codes has no common name of this form.
DISPLAY_NAMES = {
    "CD": "Democratic Republic of the Congo",
    "FK": "Falkland Islands",
    "PS": "Palestine",
}

ORGANIZATION = {
    "name": "No organization researched yet",
    "email": "not-researched@example.org",
    "sourceUrl": "https://example.org/daza-ra/not-researched",
    "acceptanceStatus": "unconfirmed",
    "website": "",
    "notes": "This directory lists real countries, but no humanitarian organization has been "
             "researched for them: the address above is a reserved example and reaches nobody.",
    "contactCheckedOn": "never",
}


def iso_codes(path):
    with open(path, encoding="utf-8") as source:
        entries = json.load(source)["3166-1"]
    return {entry["alpha_3"]: entry for entry in entries}


def display_name(code, entry):
    if code in DISPLAY_NAMES:
        return DISPLAY_NAMES[code]
    if entry is None:
        return NAMES_WITHOUT_ISO[code]
    return entry.get("common_name", entry["name"])


def rounded_ring(ring):
    points = []
    for x, y in ((round(x, 2), round(y, 2)) for x, y, *_ in ring):
        if not points or points[-1] != [x, y]:
            points.append([x, y])
    return points if len(points) >= 4 else None


def polygons_of(geometry):
    polygons = geometry["coordinates"] if geometry["type"] == "MultiPolygon" else [geometry["coordinates"]]
    kept = []
    for polygon in polygons:
        rings = [ring for ring in (rounded_ring(ring) for ring in polygon) if ring]
        if rings:
            kept.append(rings)
    return kept


def inner_point(geometry):
    """A point inside the largest outline: its centroid when that lies inside, else the
    point Shapely guarantees to lie inside."""
    outline = shape(geometry)
    if outline.geom_type == "MultiPolygon":
        outline = max(outline.geoms, key=lambda part: part.area)
    point = outline.centroid if outline.contains(outline.centroid) else outline.representative_point()
    return [round(point.x, 2), round(point.y, 2)]


def write_json(target, value):
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    pending = target + ".pending"
    with open(pending, "w", encoding="utf-8") as out:
        out.write(json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "\n")
    os.replace(pending, target)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    codes = iso_codes(sys.argv[2])
    shapes, countries = [], []
    with fiona.open(sys.argv[1]) as outlines:
        for record in outlines:
            alpha3 = record["properties"]["iso_a3"]
            entry = codes.get(alpha3)
            code = entry["alpha_2"] if entry else UNCODED.get(alpha3)
            if code is None:
                sys.exit(f"{sys.argv[1]}: the outline of {record['properties']['name']} has no known code")
            geometry = dict(record["geometry"])
            shapes.append({"code": code, "polygons": polygons_of(geometry)})
            if code in UNLISTED or alpha3 in ("CYN", "SOL"):
                continue
            countries.append({"code": code, "name": display_name(code, entry), "coordinates": inner_point(geometry),
                              "organization": ORGANIZATION})
    if len({country["code"] for country in countries}) != len(countries):
        sys.exit("Two outlines name the same listed country")
    countries.sort(key=lambda country: country["name"].encode("utf-16-be"))
    write_json(sys.argv[3], {"countries": countries})
    write_json(sys.argv[4], {"shapes": shapes})


if __name__ == "__main__":
    main()
