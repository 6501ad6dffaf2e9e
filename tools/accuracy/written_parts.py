"""The parts of a town as people write them, drawn from the postal data, one kind at a time:

- Sapporo's 丁目 (and every town of 丁目 ranges only) written as a bare last number, with
  and without 丁目, with the grid's 条 or without it (北１西２), and with a building name
  after it; a number outside every range gets the town's code;
- 字 before a town whose rows Japan Post splits into 条, 線, 号, 区 or named parts, and 字
  between the town and its named part (音江町字向陽);
- a 番地 the notes list, written as a bare last number (豊田５), and one outside the list;
  lists whose numbers reach three digits are a kind of their own;
- a part written in parentheses as Japan Post prints it (音江町（向陽）), wide or narrow;
- the legal 大字…村字… forms, in the municipalities whose towns Japan Post still names after
  their village (散布村): the 字 names a town, or none (the general code).
"""
import re

from house_numbers import read_note
from postal_data import arabic, narrow_digits, town_code, wide
from written_forms import BUILDINGS, GRID, Case, chome_of, dress, join

KIND_BARE_CHOME = "丁目 as a bare last number (大通西５, 北１西２)"
KIND_AZA_PARTS = "字 before a town split into parts (字士幌東５線, 音江町字向陽)"
KIND_BARE_BANCHI = "listed 番地 as a bare last number (豊田５), lists within two digits"
KIND_BARE_BANCHI_LONG = "listed 番地 as a bare last number, lists of three or four digits"
KIND_PARENTHESES = "part in parentheses (音江町（向陽）)"
KIND_LEGAL_OAZA = "legal 大字…村字… (大字霧多布村字仲の浜)"

NUMBERED_UNITS = ("条", "線", "号", "区")
CASES_PER_ROW = 3


def chome_towns(towns):
    """(municipality, base, rows, [(numbers, code)]) of the towns whose every row is a 丁目 range."""
    out = []
    for (municipality, base), rows in towns.items():
        ranges = [(chome_of(note), code) for code, note in rows]
        if all(numbers for numbers, _ in ranges):
            out.append((municipality, base, rows, ranges))
    return out


def town_form(rng, base):
    """Japan Post's name, Arabic digits (wide or narrow), or the grid without 条."""
    style = rng.randrange(4)
    if style == 0:
        return base
    form = arabic(base, rng.choice(["wide", "narrow"]))
    return GRID.sub(r"\1", form) if style == 3 else form


def chome_tail(rng, n):
    style = rng.randrange(5)
    if style == 0:
        return str(n)
    if style == 1:
        return f"{n} {rng.choice(BUILDINGS)}{rng.randint(1, 9)}階"
    if style == 2:
        return f"{n}{rng.choice(BUILDINGS)}"
    if style == 3:
        return f"{n}丁目{rng.randint(1, 30)}-{rng.randint(1, 20)}"
    return f"{n}-{rng.randint(1, 30)}-{rng.randint(1, 20)}"


def bare_chome_cases(rng, towns, general):
    cases = []
    for municipality, base, rows, ranges in chome_towns(towns):
        town = municipality + base
        for numbers, code in ranges:
            for n in rng.sample(numbers, min(len(numbers), CASES_PER_ROW)):
                text = join(rng, municipality, town_form(rng, base), chome_tail(rng, n))
                cases.append(Case(KIND_BARE_CHOME, dress(rng, text), town, {code}, False))
        outside = max(n for numbers, _ in ranges for n in numbers) + 1
        if outside < 100:
            fallback = town_code(rows) or general[municipality]
            tail = rng.choice([str(outside), f"{outside} {rng.choice(BUILDINGS)}"])
            cases.append(Case(KIND_BARE_CHOME, dress(rng, join(rng, municipality, town_form(rng, base), tail)), town,
                              {fallback}, False))
    return cases


def is_place_name(text):
    return not NUMBERED.search(text) and "・" not in text and text not in ("番地", "区", "その他")


def rural_parts(rows):
    """(code, part as written after the town, is a name) of the notes' 条, 線, 号, 区 and named parts."""
    parts = []
    for code, note in rows:
        items = read_note(note) if note not in (None, "次のビルを除く", "その他") else None
        for kind, text, numbers in items or []:
            if kind == "name" and is_place_name(text):
                parts.append((code, text, True))
            elif kind.startswith("unit:") and kind[5:] in NUMBERED_UNITS:
                parts.extend((code, wide(str(n)) + kind[5:], False) for n in numbers)
    return parts


def house_number(rng):
    return rng.choice([f"{rng.randint(1, 999)}番地", f"{rng.randint(1, 999)}", ""])


def aza_and_parentheses_cases(rng, towns):
    bases = {}
    for municipality, base in towns:
        bases.setdefault(municipality, []).append(base)
    cases = []
    for (municipality, base), rows in towns.items():
        town = municipality + base
        # 庶路宮下 is a town and 庶路's part 宮下: that form is left to the shorter key.
        others = [b for b in bases[municipality] if b != base]
        parts = [p for p in rural_parts(rows) if not any(b.startswith(base + p[1]) for b in others)]
        if not parts:
            continue
        for code, part, is_name in rng.sample(parts, min(len(parts), 3)):
            word = rng.choice(["字", "大字"])
            texts = [word + base + part]
            # 国見その他 is the rest of a part whose 番地 decide: 字 is not written inside it.
            if is_name and not part.endswith("その他"):
                texts.append(base + word + part)
            for text in texts:
                cases.append(Case(KIND_AZA_PARTS, dress(rng, join(rng, municipality, text, house_number(rng))), town,
                                  {code}, False))
            opening, closing = rng.choice([("（", "）"), ("(", ")")])
            text = base + opening + part + closing
            cases.append(Case(KIND_PARENTHESES, dress(rng, join(rng, municipality, text, house_number(rng))), town,
                              {code}, False))
    return cases


CHOME_LOT = re.compile(r"[０-９]+丁目[０-９]")
ENDS_IN_BRANCH = re.compile(r"〜[０-９]+[−－][０-９]+")


def listed_banchi(rows):
    """number → code of the 番地 the notes list on their own; None where a row's note cannot be read."""
    listed = {}
    for code, note in rows:
        # A bare number alone (第５町内（３）) may be a 番地 or a 区: the data does not say.
        if note in (None, "次のビルを除く", "その他") or "番地" not in note:
            continue
        in_chome = False
        for item, (kind, text, numbers) in zip(note.split("、"), read_note(note) or []):
            # 大江（２丁目６５１番地、６６２番地…）: the 番地 after a 丁目 lie in it.
            in_chome = in_chome or bool(CHOME_LOT.search(item))
            # 川下（５４４５〜５４４６−４番地）: the last 番地 is only partly the row's,
            # and the database leaves such a range to the town.
            if kind == "banchi" and "－" not in text and not in_chome and not ENDS_IN_BRANCH.search(item):
                for n in numbers:
                    listed.setdefault(n, set()).add(code)
    return {n: codes.pop() for n, codes in listed.items() if len(codes) == 1}


def bare_banchi_cases(rng, towns, general):
    cases = []
    for (municipality, base), rows in towns.items():
        listed = listed_banchi(rows)
        if not listed:
            continue
        kind = KIND_BARE_BANCHI if max(listed) < 100 else KIND_BARE_BANCHI_LONG
        town = municipality + base
        fallback = town_code(rows) or general[municipality]
        by_code = {}
        for n, code in listed.items():
            by_code.setdefault(code, []).append(n)
        for code, numbers in by_code.items():
            for n in rng.sample(numbers, min(len(numbers), CASES_PER_ROW)):
                tail = rng.choice([str(n), f"{n} {rng.choice(BUILDINGS)}"])
                cases.append(Case(kind, dress(rng, join(rng, municipality, base, tail)), town, {code}, False))
        outside = next(n for n in range(max(listed) + 1, 10 * max(listed) + 10) if str(n)[0] != "0")
        cases.append(Case(kind, dress(rng, join(rng, municipality, base, str(outside))), town, {fallback}, False))
    return cases


VILLAGE_TOWN = re.compile(r"^[^町]{2,}村$")
NUMBERED = re.compile(r"[0-9０-９一二三四五六七八九十条線号丁]")


def legal_oaza_cases(rng, towns, general):
    by_municipality = {}
    for (municipality, base), rows in towns.items():
        by_municipality.setdefault(municipality, {})[base] = rows
    cases = []
    for municipality, bases in by_municipality.items():
        villages = [b[:-1] for b in bases if VILLAGE_TOWN.match(b)]
        if not villages:
            continue
        for base, rows in bases.items():
            code = town_code(rows)
            if not code or NUMBERED.search(base):
                continue
            address = municipality + "大字" + rng.choice(villages) + "村字" + base + house_number(rng)
            cases.append(Case(KIND_LEGAL_OAZA, dress(rng, address), municipality + base, {code}, False))
        address = municipality + "大字" + rng.choice(villages) + "村字無名" + f"{rng.randint(1, 99)}番地"
        cases.append(Case(KIND_LEGAL_OAZA, dress(rng, address), municipality, {general[municipality]}, False))
    return cases


def part_cases(rng, towns, general):
    cases = bare_chome_cases(rng, towns, general)
    cases += aza_and_parentheses_cases(rng, towns)
    cases += bare_banchi_cases(rng, towns, general)
    cases += legal_oaza_cases(rng, towns, general)
    return cases
