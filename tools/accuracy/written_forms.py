"""Addresses of Japan Post's towns written the ways people write them, one kind at a time.

Every case is a Case: the kind it belongs to, the cell text, the postal notation the
corrected address must start with (None: not checked), the postal codes that are right
(empty: not checked) and whether the row must come out merger-corrected (green).
"""
import collections
import re

from postal_data import (arabic, half_width, kanji, kanji_numeral, narrow_digits, town_code, wide,
                         without_district)

PREFECTURE = "北海道"
Case = collections.namedtuple("Case", "kind address notation codes merger")

RANGE = re.compile(r"^([０-９]+)〜([０-９]+)丁目$")
SINGLE = re.compile(r"^([０-９]+)丁目$")
BUILDINGS = ["コーポ北栄", "サンハイツ", "ﾒｿﾞﾝ白樺", "第２ビル", "グランドマンション"]
GRID = re.compile(r"([北南東西](?:[0-9０-９]+))条(?=[北南東西])")
ARABIC_UNIT = re.compile(r"[０-９]+(?:丁目|条|線|号|区|通)")
JO_TOWN = re.compile(r"^(.*?)([一二三四五六七八九十]+)条$")

KIND_MIXED = "today's towns, mixed styles"
KIND_KANJI = "kanji numbers for Arabic-numbered towns"
KIND_ARABIC = "Arabic numbers for kanji-numbered towns"
KIND_SHORTHAND = "N－M for N条M丁目"
KIND_KANA = "kana variants (ケ/ヶ/が, ノ/の)"
KIND_OLD_KANJI = "old and variant kanji"
KIND_NO_CHO = "towns without 町"
KIND_OLD = "old municipality + today's town"
KIND_OLD_AREA = "old municipality alone or + unlisted place"


def chome_of(note):
    m = RANGE.match(note or "") or SINGLE.match(note or "")
    if not m:
        return None
    first = int(narrow_digits(m.group(1)))
    last = int(narrow_digits(m.group(2))) if m.lastindex == 2 else first
    return list(range(first, last + 1))


def town_cases(towns):
    """One case per town, or per 丁目 range: (municipality, base, chome or None, code or None)."""
    cases = []
    for (municipality, base), rows in towns.items():
        if len(rows) == 1 and rows[0][1] in (None, "次のビルを除く"):
            cases.append((municipality, base, None, rows[0][0]))
            continue
        ranges = [(chome_of(note), code) for code, note in rows]
        if all(numbers for numbers, _ in ranges):
            for numbers, code in ranges:
                cases.append((municipality, base, numbers, code))
        else:
            cases.append((municipality, base, None, None))  # the code depends on the 番地: house_numbers.py
    return cases


def house_tail(rng):
    style = rng.randrange(4)
    if style == 0:
        return f"{rng.randint(1, 999)}番地"
    if style == 1:
        return f"{rng.randint(1, 999)}-{rng.randint(1, 30)}"
    if style == 2:
        return f"{rng.randint(1, 99)}番地 {rng.choice(BUILDINGS)}{rng.randint(101, 505)}"
    return ""


def tail_for(rng, chome):
    if chome is not None:
        n = rng.choice(chome)
        style = rng.randrange(3)
        if style == 0:
            return f"{n}丁目{rng.randint(1, 30)}-{rng.randint(1, 20)}", str(n) + "丁目"
        if style == 1:
            return f"{n}-{rng.randint(1, 30)}-{rng.randint(1, 20)}", str(n)
        return f"{kanji_numeral(n)}丁目{rng.randint(1, 30)}番{rng.randint(1, 20)}号", str(n) + "丁目"
    style = rng.randrange(6)
    if style == 4:
        return f"{rng.randint(1, 9)}丁目{rng.randint(1, 30)}-{rng.randint(1, 20)}", ""
    if style == 5:
        return f"{kanji_numeral(rng.randint(1, 15))}丁目{rng.randint(1, 30)}番地", ""
    return house_tail(rng), ""


def dress(rng, address):
    """Blanks, half-width characters and the prefecture, as people add them."""
    if rng.random() < 0.2:
        address = half_width(address)
    if rng.random() < 0.5:
        address = PREFECTURE + rng.choice(["", " ", "\u3000"]) + address
    return address


def join(rng, municipality, town, tail):
    sep = rng.choice(["", "", " ", "\u3000"])
    return municipality + sep + town + (rng.choice(["", " "]) if tail else "") + tail


def written(rng, municipality_text, town_text, tail, variants, rural=False):
    """One way of writing: numerals, variants, blanks, half-width, prefecture."""
    if rng.random() < 0.5:
        town_text = arabic(town_text, rng.choice(["wide", "narrow"]))
        if rng.random() < 0.3:
            town_text = GRID.sub(r"\1", town_text)  # 北1西2, as Sapporo writes its grid
    if rural and rng.random() < 0.1:
        town_text = rng.choice(["字", "大字"]) + town_text
    if rng.random() < 0.3:
        town_text = with_variants(rng, town_text, variants)
        municipality_text = with_variants(rng, municipality_text, variants)
    return dress(rng, join(rng, municipality_text, town_text, tail))


def with_variants(rng, text, variants):
    return "".join(rng.choice(variants[c]) if c in variants else c for c in text)


def shown_municipality(rng, municipality):
    short = without_district(municipality)
    return short if short and rng.random() < 0.4 else municipality


def today_cases(rng, towns, variants):
    cases = []
    for municipality, base, chome, code in town_cases(towns):
        tail, _ = tail_for(rng, chome)
        # 字 stands before rural names, not before the 丁目 and 条 of a town centre.
        rural = chome is None and arabic(base) == base
        cases.append(Case(KIND_MIXED, written(rng, shown_municipality(rng, municipality), base, tail, variants, rural),
                          municipality + base, {code} if code else set(), False))
    return cases


def simple_code(rows, chome):
    """The right code of the town, or of its 丁目 chome; None where the house number decides."""
    if chome is not None:
        for code, note in rows:
            if chome in (chome_of(note) or []):
                return code
        return None
    if len(rows) == 1 and rows[0][1] in (None, "次のビルを除く"):
        return rows[0][0]
    return None


def numbered_tail(rng, rows):
    """A 丁目 and house number for a town of 丁目 ranges, else a house number."""
    numbers = sorted({n for _, note in rows for n in (chome_of(note) or [])})
    if numbers and all(chome_of(note) for _, note in rows):
        n = rng.choice(numbers)
        return n, f"{n}丁目{rng.randint(1, 30)}-{rng.randint(1, 20)}"
    return None, house_tail(rng)


def numeral_cases(rng, towns):
    """Japan Post's Arabic digits written in kanji (９条通 → 九条通), and the reverse."""
    cases = []
    for (municipality, base), rows in towns.items():
        for kind, form in ((KIND_KANJI, kanji(base)), (KIND_ARABIC, arabic(base, rng.choice(["wide", "narrow"])))):
            if form == base or (kind == KIND_KANJI and not ARABIC_UNIT.search(base)):
                continue
            chome, tail = numbered_tail(rng, rows)
            code = simple_code(rows, chome)
            cases.append(Case(kind, dress(rng, join(rng, municipality, form, tail)), municipality + base,
                              {code} if code else set(), False))
    return cases


def shorthand_cases(rng, towns):
    """Sapporo's 月寒東３－１８－１ for 月寒東三条１８丁目１."""
    cases = []
    for (municipality, base), rows in towns.items():
        m = JO_TOWN.match(base)
        if not m or not m.group(1):
            continue
        jo = arabic(m.group(2) + "条")[:-1]
        numbers = sorted({n for _, note in rows for n in (chome_of(note) or [])})
        chome = rng.choice(numbers) if numbers else rng.randint(1, 12)
        code = simple_code(rows, chome if numbers else None)
        tail = f"{chome}-{rng.randint(1, 30)}-{rng.randint(1, 20)}"
        text = m.group(1) + narrow_digits(jo) + "-" + tail
        cases.append(Case(KIND_SHORTHAND, dress(rng, municipality + text), municipality + base,
                          {code} if code else set(), False))
    return cases


KANA_SWAPS = {"ケ": "ヶが", "が": "ケヶ", "ノ": "の", "の": "ノ"}


def unified(text):
    return text.replace("ヶ", "ケ").replace("が", "ケ").replace("の", "ノ")


def kana_cases(rng, towns):
    """住ノ江 written 住の江, 鳩が丘 written 鳩ヶ丘: where the form names only one town."""
    by_unified = collections.Counter((m, unified(b)) for m, b in towns)
    cases = []
    for (municipality, base), rows in towns.items():
        if not any(c in KANA_SWAPS for c in base) or by_unified[(municipality, unified(base))] > 1:
            continue
        form = "".join(rng.choice(KANA_SWAPS[c]) if c in KANA_SWAPS else c for c in base)
        chome, tail = numbered_tail(rng, rows)
        code = simple_code(rows, chome)
        cases.append(Case(KIND_KANA, dress(rng, join(rng, municipality, form, tail)), municipality + base,
                          {code} if code else set(), False))
    return cases


def old_kanji_cases(rng, towns, variants):
    """Every character that has an old or variant form written in it."""
    cases = []
    for (municipality, base), rows in towns.items():
        if not any(c in variants for c in municipality + base):
            continue
        chome, tail = numbered_tail(rng, rows)
        code = simple_code(rows, chome)
        text = with_variants(rng, municipality, variants) + with_variants(rng, base, variants)
        cases.append(Case(KIND_OLD_KANJI, dress(rng, text + tail), municipality + base, {code} if code else set(),
                          False))
    return cases


def no_cho_cases(rng, towns):
    """釧路市豊川 for 豊川町, where no other town of the municipality begins so."""
    bases = collections.defaultdict(list)
    for municipality, base in towns:
        bases[municipality].append(base)
    cases = []
    for (municipality, base), rows in towns.items():
        stem = base[:-1]
        if not base.endswith("町") or len(stem) < 2 or stem[-1] in "0123456789０１２３４５６７８９":
            continue
        if sum(1 for other in bases[municipality] if unified(other).startswith(unified(stem))) > 1:
            continue
        code = simple_code(rows, None)
        tail = f"{rng.randint(1, 30)}-{rng.randint(1, 20)}"
        cases.append(Case(KIND_NO_CHO, dress(rng, join(rng, municipality, stem, tail)), municipality + base,
                          {code} if code else set(), False))
    return cases


def claims(merger, town, code):
    return (merger["prefix"] and town.startswith(merger["prefix"])) or any(code.startswith(c) for c in merger["codes"])


def old_town_pairs(mergers, towns):
    """(merger, old town text, today's town, code)."""
    pairs = []
    for m in mergers:
        siblings = [o for o in mergers if o is not m and o["new"] == m["new"]]
        for (municipality, base), rows in towns.items():
            if municipality != m["new"]:
                continue
            code = rows[0][0] if len(rows) == 1 else None
            if m["prefix"] or m["codes"]:
                mine = claims(m, base, rows[0][0])
            else:
                mine = not any(claims(o, base, rows[0][0]) for o in siblings)
            if not mine:
                continue
            old_town = base
            if m["prefix"] and base.startswith(m["prefix"]) and len(base) > len(m["prefix"]):
                old_town = base[len(m["prefix"]):]
            # The old name, before the new municipality added its suffix (字小安 → 小安町).
            if m["suffix"] and old_town.endswith(m["suffix"]) and len(old_town) > len(m["suffix"]):
                old_town = old_town[:-len(m["suffix"])]
            pairs.append((m, old_town, base, code))
    return pairs


def old_name_shown(rng, old, todays_short):
    short = without_district(old)
    # 山越郡八雲町 without its 郡 is today's 八雲町: no old address any more.
    droppable = short and short not in todays_short
    return short if droppable and rng.random() < 0.5 else old


def old_cases(rng, mergers, towns, variants):
    todays_short = {without_district(m) for m, _ in towns} | {m for m, _ in towns}
    cases = []
    for m, old_town, base, code in old_town_pairs(mergers, towns):
        area = rng.choice(["", "", "字", "大字"])
        address = written(rng, old_name_shown(rng, m["old"], todays_short), area + old_town, house_tail(rng), variants)
        cases.append(Case(KIND_OLD, address, m["new"] + base, {code} if code else set(), True))
    return cases


UNLISTED_PLACES = ["清浦", "新開", "泉岱町", "上ノ台"]


def old_area_cases(rng, mergers, towns, general):
    """The old municipality alone, or followed by a place Japan Post does not list: the
    name today's towns of its area carry is kept, with the area's own code."""
    todays_short = {without_district(m) for m, _ in towns} | {m for m, _ in towns}
    cases = []
    for m in mergers:
        area = m["prefix"]
        rows = towns.get((m["new"], area)) if area else None
        code = (rows and town_code(rows)) or general[m["new"]]
        notation = m["new"] + area
        # Without the area's name, as the old address writes them.
        listed = [b[len(area):] if area and b.startswith(area) else b for (mu, b) in towns if mu == m["new"]]
        for place in [""] + UNLISTED_PLACES:
            if place and any(b and (b.startswith(place) or place.startswith(b)) for b in listed):
                continue
            address = old_name_shown(rng, m["old"], todays_short) + place + f"{rng.randint(1, 999)}番地"
            cases.append(Case(KIND_OLD_AREA, dress(rng, address), notation, {code}, True))
    return cases
