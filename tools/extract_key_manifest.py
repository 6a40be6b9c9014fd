#!/usr/bin/env python3
"""Extracts the key manifest of the interface records from the record tables.

Reads the record tables of the interface-record chapters and writes one line per
record key: the record, the key, its type words, the presence text as given,
and three derived columns that the record sweep test checks:
  nullable  yes when the value may be null
  missing   ok when the key may be missing from JSON that the native side reads
  absent    how an unset value is written: "null", "omitted", or "-" when the
            value cannot be unset

Usage: extract_key_manifest.py <chapter.md> <key_manifest.tsv>
Run by hand when the tables change; the tests read only the TSV.
"""

import re
import sys

FIRST_PART, LAST_PART = 102, 112
# The chapters whose records leave out every optional key while it holds no value.
SKIP_OPTIONAL_PARTS = {102, 103, 104}
# The records of other chapters that do the same.
SKIP_OPTIONAL_RECORDS = {"StoryboardShotGeneration", "StoryboardShotVideoGeneration"}

PART_RE = re.compile(r"^# Part 21\.(\d+):")
RECORD_RE = re.compile(r"^(?:Record `(\w+)`|\*(\w+)\* \(record)")
OTHER_TYPE_RE = re.compile(r"^(?:Enumeration `\w+`|\*\w+\* \(enumeration)")
PART_REF_RE = re.compile(r"\s*(?:\(Part [\d.]+\)|, Part [\d.]+)")


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def normalise_type(words):
    words = PART_REF_RE.sub("", words.replace("`", "")).strip()
    nullable = words.endswith(" or null")
    if nullable:
        words = words[: -len(" or null")]
    return words, nullable


def derive(part, record, presence, nullable):
    p = presence.lower()
    nullable = nullable or p.startswith(("may be null", "null when unset", "left out when unset"))
    missing = "ok" if nullable or "optional" in p else "fails"
    if not nullable:
        absent = "-"
    elif "left out when unset" in p:
        absent = "omitted"
    elif "optional" in p and (part in SKIP_OPTIONAL_PARTS or record in SKIP_OPTIONAL_RECORDS):
        absent = "omitted"
    else:
        absent = "null"
    return ("yes" if nullable else "no"), missing, absent


def main(source, target):
    rows = []
    shared = {}  # key -> type words of the shared settings tables
    part = None
    record = None
    in_table = False
    header = None
    last_text = ""
    for line in open(source, encoding="utf-8"):
        line = line.rstrip("\n")
        m = PART_RE.match(line)
        if m or line.startswith("# "):
            part = int(m.group(1)) if m else None
            if part is not None and not FIRST_PART <= part <= LAST_PART:
                part = None
            record, in_table, header = None, False, None
            continue
        if part is None:
            continue
        m = RECORD_RE.match(line)
        if m:
            record, in_table, header = m.group(1) or m.group(2), False, None
            continue
        if OTHER_TYPE_RE.match(line):
            record, in_table, header = None, False, None
            continue
        if not line.startswith("|"):
            if in_table:
                # A record's key table ends its record; a shared table ends itself.
                if header and header[0].lower() == "key" and record:
                    record = None
                in_table, header = False, None
            if line.strip():
                last_text = line
            continue
        row = cells(line)
        if not in_table:
            in_table, header = True, row
            continue
        if set("".join(row)) <= set("-: "):
            continue
        if header[0].lower() != "key":
            continue
        if record is None:
            # A table of shared meanings: Key | Type | Meaning.
            if len(header) == 3 and "settings" in last_text.lower():
                shared[row[0].replace("`", "")] = row[1]
            continue
        presence = row[2] if len(row) >= 4 else ""
        keys = [k.strip().replace("`", "") for k in row[0].split(",")]
        for key in keys:
            words = row[1]
            if words.startswith("as in the "):
                words = shared[key]
            type_words, nullable = normalise_type(words)
            derived = derive(part, record, presence, nullable)
            rows.append((f"21.{part}", record, key, type_words, presence) + derived)

    with open(target, "w", encoding="utf-8") as out:
        out.write("part\trecord\tkey\ttype\tpresence\tnullable\tmissing\tabsent\n")
        for r in rows:
            out.write("\t".join(r) + "\n")
    print(f"{len(rows)} keys of {len({r[1] for r in rows})} records", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
