"""The independent town list (../shared/data/towns, from the national town-level location
data, not from Japan Post): each town written 北海道 + municipality + town + house number.

A town that Japan Post lists must get Japan Post's code for it (for a 丁目, the code of the
range that holds it); a town that Japan Post does not list must get the municipality's
general code or the (その他) code of the area it begins with, never another town's.
Which Japan Post town a registry name means is read here on its own terms: variant kanji
replaced, 字 and 大字 dropped, kanji numerals before 条, 丁目, 線, 号, 区 and 通 read as
digits, narrow letters made wide, ヶ/ケ/が and の/ノ taken alike.
"""
import csv
import os
import re

from postal_data import arabic, narrow_digits, wide
from written_forms import PREFECTURE, Case

KIND_TOWN_LIST = "independent town list"
TOWNS_FILE = os.path.join("data", "towns", "hokkaido_towns_dev.csv")
NUMBERED_NOTE = re.compile(r"^([０-９]+)(丁目|条|線|号|区)?(?:〜([０-９]+)(丁目|条|線|号|区))?$")
NUMBERED_REST = re.compile(r"^([０-９]+)(丁目|条|線|号|区)$")
BANCHI_NOTE = re.compile(r"^([０-９]+)(?:〜([０-９]+))?番地$")


def towns_file(repository):
    """../shared/data/towns beside the repository, or None when this machine has none."""
    path = os.path.join(os.path.dirname(os.path.abspath(repository)), "shared", TOWNS_FILE)
    return path if os.path.exists(path) else None


def canonical(text, replace):
    # 字 and 大字 stand at the start and after a district (常呂町字土佐), where Japan
    # Post writes neither; both sides lose them alike, so 栗沢町万字 still meets itself.
    text = wide(text).replace("大字", "").replace("字", "")
    text = arabic("".join(replace.get(c, c) for c in text))
    return text.replace("ヶ", "ケ").replace("が", "ケ").replace("の", "ノ")


def numbered_rows(rows):
    """(number, unit) → code, from notes that list 丁目, 条, 線, 号 or 区 numbers."""
    out = {}
    for code, note in rows:
        for item in (note or "").split("、"):
            m = NUMBERED_NOTE.match(item)
            if not m:
                continue
            unit = m.group(4) or m.group(2)
            if not unit:
                continue
            first = int(narrow_digits(m.group(1)))
            last = int(narrow_digits(m.group(3))) if m.group(3) else first
            for n in range(first, last + 1):
                out.setdefault((n, unit), code)
    return out


def banchi_codes(rows, n):
    codes = set()
    for code, note in rows:
        for item in (note or "").split("、"):
            m = BANCHI_NOTE.match(item)
            if m and int(narrow_digits(m.group(1))) <= n <= int(narrow_digits(m.group(2) or m.group(1))):
                codes.add(code)
    return codes


def rest_code(rows):
    return next((code for code, note in rows if note == "その他"), None)


def plain_code(rows):
    return next((code for code, note in rows if note in (None, "次のビルを除く")), None)


def expected(municipality, name, n, towns_of, general, replace):
    """(notation, right codes) of one registry town with house number n."""
    t = canonical(name, replace)
    bases = towns_of.get(municipality, {})
    base = max((b for b in bases if t.startswith(b)), key=len, default=None)
    if base is None:
        # A town written without its 町 (若生 for 若生町), where no other town begins so.
        short = [b for b in bases if b.endswith("町") and len(b) > 2 and t.startswith(b[:-1])]
        if len(short) != 1 or sum(1 for b in bases if b.startswith(short[0][:-1])) != 1:
            return municipality, {general[municipality]}
        jp_base, rows = bases[short[0]]
        t = short[0] + t[len(short[0]) - 1:]
        base = short[0]
    jp_base, rows = bases[base]
    rest = t[len(base):]
    fallback = rest_code(rows) or general[municipality]
    notation = municipality + jp_base
    if rest == "":
        if plain_code(rows):
            return notation, {plain_code(rows)}
        if len({c for c, _ in rows}) == 1:
            return notation, {rows[0][0]}
        # The house number decides, or nothing in the data does.
        return notation, banchi_codes(rows, n) | {fallback}
    m = NUMBERED_REST.match(rest)
    if m:
        numbered = numbered_rows(rows)
        key = (int(narrow_digits(m.group(1))), m.group(2))
        if key in numbered:
            return notation, {numbered[key]}
        if not any(unit == key[1] for _, unit in numbered) and plain_code(rows):
            return notation, {plain_code(rows)}
        return notation, {fallback}
    parts = {canonical(note, replace): code for code, note in rows if note}
    if rest in parts:
        return notation, {parts[rest]}
    # A part of a town that Japan Post lists as a whole (桜木町東二線 of 桜木町) has the
    # town's code; a place inside an area whose code the notes split has the (その他)
    # or the general code.
    return notation, {plain_code(rows) or fallback}


def town_list_cases(rng, path, towns, general, replace):
    towns_of = {}
    for (municipality, base), rows in towns.items():
        towns_of.setdefault(municipality, {}).setdefault(canonical(base, replace), (base, rows))
    cases = []
    with open(path, encoding="utf-8") as f:
        for row in csv.DictReader(f):
            municipality, name = row["municipality"], row["town"]
            n = rng.randint(1, 300)
            tail = f"{n}-{rng.randint(1, 20)}" if name.endswith("丁目") else f"{n}番地"
            notation, codes = expected(municipality, name, n, towns_of, general, replace)
            cases.append(Case(KIND_TOWN_LIST, PREFECTURE + municipality + name + wide(tail), notation, codes, False))
    return cases
