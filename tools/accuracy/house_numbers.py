"""The towns whose postal code depends on what follows the town: Japan Post's notes that
list 番地, 丁目, 条, 線 or 区 numbers, or name parts of the town (福島（５３６番地）,
明倫（７８番地、２０８番地）, 南郷通（南）, 東藻琴（北１区）).

Each such row gets a case inside it (a number it lists, or the part it names), and each
town a case outside every row (a number none lists), which must get the town's (その他)
code, else its row without a note, else the municipality's general code. Notes that this
reading cannot split into numbers and names are counted as left unchecked.
"""
import re

from postal_data import narrow_digits, wide
from written_forms import Case, chome_of

KIND_INSIDE = "code by house number: inside a row's numbers"
KIND_OUTSIDE = "code by house number: outside every row"
KIND_PART = "code by part of the town (名前の注記)"

# 番地 is sometimes left out after a bare number (俣落（１８９６−３）).
BANCHI = re.compile(r"^([０-９]+)(?:[−－]([０-９]+))?(?:〜([０-９]+)(?:[−－]([０-９]+))?)?(?:番地)?$")
NUMBERED = re.compile(r"^([０-９]+)(丁目|条|線|区)(?:〜([０-９]+)(丁目|条|線|区))?$")
NAME = re.compile(r"^[^〜「」、]+$")


def number(text):
    return int(narrow_digits(text))


def read_note(note):
    """[(kind, text to write after the town, numbers it covers)] or None when unreadable."""
    items = []
    for item in note.split("、"):
        m = BANCHI.match(item)
        if m:
            first = number(m.group(1))
            last = number(m.group(3)) if m.group(3) else first
            items.append(("banchi", wide(str(first)) + (("－" + m.group(2)) if m.group(2) else "") + "番地",
                          range(first, last + 1)))
            continue
        m = NUMBERED.match(item)
        if m:
            first = number(m.group(1))
            last = number(m.group(3)) if m.group(3) else first
            items.append(("unit:" + m.group(2), wide(str(first)) + m.group(2), range(first, last + 1)))
            continue
        if NAME.match(item):
            items.append(("name", item, range(0)))
            continue
        return None
    return items


def outside_code(rows, general):
    for code, note in rows:
        if note == "その他":
            return code
    for code, note in rows:
        if note in (None, "次のビルを除く"):
            return code
    return general


def house_number_cases(rng, towns, general):
    """Cases and the count of rows left unchecked."""
    cases, unchecked = [], 0
    for (municipality, base), rows in towns.items():
        if len(rows) == 1 and rows[0][1] in (None, "次のビルを除く"):
            continue
        if all(chome_of(note) for _, note in rows):
            continue  # plain 丁目 ranges: written_forms.py checks them
        town = municipality + base
        fallback = outside_code(rows, general[municipality])
        used = {"banchi": set()}
        for code, note in rows:
            if note in (None, "次のビルを除く", "その他"):
                continue
            items = read_note(note)
            if items is None:
                unchecked += 1
                continue
            for kind, text, numbers in items:
                used.setdefault(kind, set()).update(numbers)
                tail = "" if kind == "banchi" else f"{rng.randint(1, 99)}番地"
                case_kind = KIND_PART if kind == "name" else KIND_INSIDE
                cases.append(Case(case_kind, town + text + tail, town, {code}, False))
        outside = []
        for kind, numbers in used.items():
            if kind != "name" and numbers:
                unit = "番地" if kind == "banchi" else kind.split(":")[1] + "１番地"
                outside.append(wide(str(max(numbers) + 1)) + unit)
        if not outside and ("name" in used or any(note == "その他" for _, note in rows)):
            outside.append(f"{rng.randint(1, 99)}番地")
        cases.extend(Case(KIND_OUTSIDE, town + text, town, {fallback}, False) for text in outside)
    return cases, unchecked
