"""The committed data as the accuracy report reads it, and the text forms it writes.

Read here independently of the builder, so that the report checks the database against
Japan Post's data rather than against the builder's own reading of it.
"""
import csv
import re
import unicodedata

MUNICIPALITY_ITSELF = ("以下に掲載がない場合",)
KANJI_DIGITS = "〇一二三四五六七八九"
UNIT = r"(?:丁目|条|線|号|区|通)"


def wide(text):
    return "".join(chr(ord(c) + 0xFEE0) if "!" <= c <= "~" else c for c in text)


def narrow_digits(text):
    return "".join(chr(ord(c) - 0xFEE0) if "０" <= c <= "９" else c for c in text)


HALF_KANA = {}
for _cp in range(0xFF61, 0xFFA0):
    HALF_KANA.setdefault(unicodedata.normalize("NFKC", chr(_cp)), chr(_cp))
VOICED = {"\u3099": "\uFF9E", "\u309A": "\uFF9F"}


def half_width(text):
    out = []
    for c in text:
        if "\u30A1" <= c <= "\u30FC":
            for part in unicodedata.normalize("NFD", c):
                out.append(HALF_KANA.get(part, VOICED.get(part, part)))
        elif "０" <= c <= "９" or "Ａ" <= c <= "ｚ" or c == "－":
            out.append(chr(ord(c) - 0xFEE0))
        else:
            out.append(c)
    return "".join(out)


def kanji_value(run):
    total, pending = 0, None
    for c in run:
        if c in KANJI_DIGITS:
            pending = KANJI_DIGITS.index(c)
        else:
            power = {"十": 10, "百": 100, "千": 1000}[c]
            total += (1 if pending is None else pending) * power
            pending = None
    return total + (pending or 0)


def kanji_numeral(n):
    out = ""
    if n >= 100:
        out += ("" if n // 100 == 1 else KANJI_DIGITS[n // 100]) + "百"
        n %= 100
    if n >= 10:
        out += ("" if n // 10 == 1 else KANJI_DIGITS[n // 10]) + "十"
    if n % 10:
        out += KANJI_DIGITS[n % 10]
    return out


def arabic(town, digits="wide"):
    """Kanji numerals before 条, 丁目, 線, 号, 区 or 通 in Arabic digits."""
    def repl(m):
        value = str(kanji_value(m.group(1)))
        return value if digits == "narrow" else wide(value)
    return re.sub(r"([〇一二三四五六七八九十百千]+)(?=" + UNIT + ")", repl, town)


def kanji(town):
    """Arabic digits before 条, 丁目, 線, 号, 区 or 通 in kanji numerals."""
    return re.sub(r"([０-９0-9]+)(?=" + UNIT + ")", lambda m: kanji_numeral(int(narrow_digits(m.group(1)))), town)


def read_variant_pairs(path):
    with open(path, encoding="utf-8") as f:
        return [tuple(row) for row in list(csv.reader(f))[1:]]


def variants_of(pairs):
    """standard form → its variant forms, CJK and kana only (not the dashes)."""
    back = {}
    for variant, standard in pairs:
        if "\u4E00" <= standard <= "\u9FFF" or standard in "ケカ":
            back.setdefault(standard, []).append(variant)
    return back


def read_towns(path):
    """(municipality, base) → list of (code, note) in file order; and general codes."""
    towns, general = {}, {}
    with open(path, encoding="utf-8") as f:
        for row in csv.reader(f):
            code, municipality, town = row[2], row[7], row[8]
            if town in MUNICIPALITY_ITSELF:
                general.setdefault(municipality, code)
                continue
            base, note = (town.split("（", 1) + [None])[:2]
            note = note[:-1] if note else None
            towns.setdefault((municipality, base), []).append((code, note))
    return towns, general


def town_code(rows):
    """The code of a town named alone: a row without a note, else (その他), else none."""
    for code, note in rows:
        if note in (None, "次のビルを除く"):
            return code
    for code, note in rows:
        if note == "その他":
            return code
    return None


def read_mergers(path):
    with open(path, encoding="utf-8") as f:
        rows = list(csv.reader(f))[1:]
    return [{"old": r[1], "new": r[2], "prefix": r[3], "codes": r[4].split(), "suffix": r[5] if len(r) > 5 else ""}
            for r in rows]


def without_district(municipality):
    i = municipality.find("郡")
    return municipality[i + 1:] if 0 < i < len(municipality) - 1 else None
