#!/usr/bin/python3
"""Accuracy report of the reference database, measured end to end through nupera-convert.

From the committed postal data and merger list it writes thousands of addresses of real
towns the ways people write them (with and without 北海道, blanks inside, Arabic, kanji
and half-width numerals, half-width katakana, variant kanji, 郡 left out, house numbers
and building names after the town), and addresses under the old municipalities of the
merger list, into an .xls workbook; runs nupera-convert over it; reads the corrected
addresses, their font colours and the postal codes back, and counts:

  today's addresses: the right postal code, and the postal notation of municipality and
                     town at the start of the corrected address;
  old addresses:     rewritten to the right new municipality and marked merger-corrected
                     (font colour 10), and the right code where the town tells it.

Towns whose code depends on the house number (Japan Post lists 番地 or sub-areas in
parentheses) are left out of the code count: the address alone does not tell it.

Usage: accuracy_report.py --bin-dir BUILD/bin [--data-dir data] [--seed 1] [--work-dir DIR]
"""
import argparse
import csv
import os
import random
import re
import subprocess
import sys
import tempfile
import unicodedata

import xlrd
import xlwt

PREFECTURE = "北海道"
# The automation's ColorIndex 10 (green, merger-corrected) is entry 10 of the palette,
# which the file format numbers from 8: xlrd reports 17.
MERGER_COLOUR = 10 + 7
KANJI_DIGITS = "〇一二三四五六七八九"
UNIT = r"(?:丁目|条|線|号|区)"
RANGE = re.compile(r"^([０-９]+)〜([０-９]+)丁目$")
SINGLE = re.compile(r"^([０-９]+)丁目$")
MUNICIPALITY_ITSELF = ("以下に掲載がない場合",)

BUILDINGS = ["コーポ北栄", "サンハイツ", "ﾒｿﾞﾝ白樺", "第２ビル", "グランドマンション"]


def wide(text):
    return "".join(chr(ord(c) + 0xFEE0) if "!" <= c <= "~" else c for c in text)


def narrow_digits(text):
    return "".join(chr(ord(c) - 0xFEE0) if "０" <= c <= "９" else c for c in text)


HALF_KANA = {}
for cp in range(0xFF61, 0xFFA0):
    HALF_KANA.setdefault(unicodedata.normalize("NFKC", chr(cp)), chr(cp))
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


def arabic(town, digits):
    def repl(m):
        value = str(kanji_value(m.group(1)))
        return value if digits == "narrow" else wide(value)
    return re.sub(r"([〇一二三四五六七八九十百千]+)(?=" + UNIT + ")", repl, town)


def read_variants(path):
    with open(path, encoding="utf-8") as f:
        rows = list(csv.reader(f))[1:]
    back = {}
    for variant, standard in rows:
        # One variant per standard form, taken from the pairs addresses need most.
        if "\u4E00" <= standard <= "\u9FFF" or standard in "ケカ":
            back.setdefault(standard, variant)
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
            cases.append((municipality, base, None, None))  # the code depends on the 番地
    return cases


def tail_for(rng, chome):
    if chome is not None:
        n = rng.choice(chome)
        style = rng.randrange(3)
        if style == 0:
            return f"{n}丁目{rng.randint(1, 30)}-{rng.randint(1, 20)}", str(n) + "丁目"
        if style == 1:
            return f"{n}-{rng.randint(1, 30)}-{rng.randint(1, 20)}", str(n)
        return f"{KANJI_NUMERAL(n)}丁目{rng.randint(1, 30)}番{rng.randint(1, 20)}号", str(n) + "丁目"
    style = rng.randrange(6)
    if style == 4:
        return f"{rng.randint(1, 9)}丁目{rng.randint(1, 30)}-{rng.randint(1, 20)}", ""
    if style == 5:
        return f"{KANJI_NUMERAL(rng.randint(1, 15))}丁目{rng.randint(1, 30)}番地", ""
    if style == 0:
        return f"{rng.randint(1, 999)}番地", ""
    if style == 1:
        return f"{rng.randint(1, 999)}-{rng.randint(1, 30)}", ""
    if style == 2:
        return f"{rng.randint(1, 99)}番地 {rng.choice(BUILDINGS)}{rng.randint(101, 505)}", ""
    return "", ""


def KANJI_NUMERAL(n):
    out = ""
    if n >= 10:
        out += ("" if n // 10 == 1 else KANJI_DIGITS[n // 10]) + "十"
    if n % 10:
        out += KANJI_DIGITS[n % 10]
    return out


def without_district(municipality):
    i = municipality.find("郡")
    return municipality[i + 1:] if 0 < i < len(municipality) - 1 else None


GRID = re.compile(r"([北南東西](?:[0-9０-９]+))条(?=[北南東西])")


def written(rng, municipality_text, town_text, tail, variants, rural=False):
    """One way of writing: numerals, variants, blanks, half-width, prefecture."""
    if rng.random() < 0.5:
        town_text = arabic(town_text, rng.choice(["wide", "narrow"]))
        if rng.random() < 0.3:
            town_text = GRID.sub(r"\1", town_text)  # 北1西2, as Sapporo writes its grid
    if rural and rng.random() < 0.1:
        town_text = rng.choice(["字", "大字"]) + town_text
    text_town = town_text
    if rng.random() < 0.3:
        text_town = "".join(variants.get(c, c) for c in text_town)
        municipality_text = "".join(variants.get(c, c) for c in municipality_text)
    sep = rng.choice(["", "", " ", "\u3000"])
    address = municipality_text + sep + text_town + (rng.choice(["", " "]) if tail else "") + tail
    if rng.random() < 0.2:
        address = half_width(address)
    if rng.random() < 0.5:
        address = PREFECTURE + rng.choice(["", " ", "\u3000"]) + address
    return address


def read_mergers(path):
    with open(path, encoding="utf-8") as f:
        rows = list(csv.reader(f))[1:]
    return [{"old": r[1], "new": r[2], "prefix": r[3], "codes": r[4].split(), "suffix": r[5] if len(r) > 5 else ""}
            for r in rows]


def claims(merger, town, code):
    return (merger["prefix"] and town.startswith(merger["prefix"])) or any(code.startswith(c) for c in merger["codes"])


def old_cases(mergers, towns):
    """(old municipality, old town text, new municipality, today's town, code)."""
    cases = []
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
            cases.append((m["old"], old_town, m["new"], base, code, m["suffix"]))
    return cases


def build_workbook(path, data_dir, seed):
    rng = random.Random(seed)
    variants = read_variants(os.path.join(data_dir, "variants.csv"))
    towns, general = read_towns(os.path.join(data_dir, "hokkaido_ken_all.csv"))
    mergers = read_mergers(os.path.join(data_dir, "mergers.csv"))
    rows = []
    for municipality, base, chome, code in town_cases(towns):
        tail, chome_text = tail_for(rng, chome)
        shown = municipality
        if without_district(municipality) and rng.random() < 0.4:
            shown = without_district(municipality)
        # 字 stands before rural names, not before the 丁目 and 条 of a town centre.
        rural = chome is None and arabic(base, "wide") == base
        rows.append(("today", written(rng, shown, base, tail, variants, rural), municipality, municipality + base,
                     code or ""))
    todays_short = {without_district(m) for m, _ in towns} | {m for m, _ in towns}
    for old, old_town, new, base, code, suffix in old_cases(mergers, towns):
        tail, _ = tail_for(rng, None)
        # The old name, before the new municipality added its suffix (字小安 → 小安町).
        if suffix and old_town.endswith(suffix) and len(old_town) > len(suffix):
            old_town = old_town[:-len(suffix)]
        short = without_district(old)
        # 山越郡八雲町 without its 郡 is today's 八雲町: no old address any more.
        droppable = short and short not in todays_short
        shown = short if droppable and rng.random() < 0.5 else old
        area = rng.choice(["", "", "字", "大字"])
        rows.append(("old", written(rng, shown, area + old_town, tail, variants), new, new + base,
                     code or ""))
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("住所")
    for i, heading in enumerate(["住所", "種類", "正しい市区町村", "正しい郵政住所", "正しい郵便番号"]):
        sheet.write(0, i, heading)
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate((row[1], row[0], row[2], row[3], row[4])):
            sheet.write(r, c, value)
    book.save(path)
    return len(rows)


def count(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    figures = {k: [0, 0] for k in ("today_code", "today_notation", "old_municipality", "old_code")}
    misses = []
    for r in range(1, sheet.nrows):
        kind, municipality, notation, code = (sheet.cell_value(r, c) for c in (1, 2, 3, 4))
        corrected = sheet.cell_value(r, 5)
        postal = sheet.cell_value(r, 6)
        font = book.font_list[book.xf_list[sheet.cell_xf_index(r, 5)].font_index]
        if kind == "today":
            figures["today_notation"][1] += 1
            good = corrected.startswith(wide(notation)) or corrected.startswith(notation)
            figures["today_notation"][0] += good
            if code:
                figures["today_code"][1] += 1
                figures["today_code"][0] += postal == code
                good = good and postal == code
        else:
            figures["old_municipality"][1] += 1
            good = corrected.startswith(municipality) and font.colour_index == MERGER_COLOUR
            figures["old_municipality"][0] += good
            if code:
                figures["old_code"][1] += 1
                figures["old_code"][0] += postal == code
                good = good and postal == code
        if not good:
            misses.append(f"{kind}\t{sheet.cell_value(r, 0)}\t→ {corrected}\t{postal}\t(正: {notation} {code})")
    return figures, misses


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--data-dir", default=os.path.join(os.path.dirname(__file__), "..", "..", "data"))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work-dir")
    parser.add_argument("--misses", help="file for the addresses that came out wrong")
    args = parser.parse_args()
    work = args.work_dir or tempfile.mkdtemp(prefix="nupera-accuracy-")
    source = os.path.join(work, "addresses.xls")
    result = os.path.join(work, "converted.xls")
    total = build_workbook(source, args.data_dir, args.seed)
    bin_dir = os.path.abspath(args.bin_dir)
    run = subprocess.run([os.path.join(bin_dir, "nupera-convert"), source, "--sheet", "住所", "--address-column", "1",
                          "--output-column", "6", "--postal-column", "7", "--no-hyphen", "--no-prefecture",
                          "--output", result, "--database", os.path.join(bin_dir, "2008 ヌペラ北海道.MDB"),
                          "--settings", os.path.join(bin_dir, "nupera.ini")],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"nupera-convert failed ({run.returncode}): {run.stderr}{run.stdout}")
    figures, misses = count(result)
    print(f"{total} addresses (seed {args.seed})")
    labels = {
        "today_code": "today's addresses, right postal code",
        "today_notation": "today's addresses, postal notation of municipality and town",
        "old_municipality": "old addresses, right new municipality and merger-corrected",
        "old_code": "old addresses, right postal code where the town tells it",
    }
    for key, (right, of) in figures.items():
        print(f"{labels[key]}: {right} / {of} = {100.0 * right / max(of, 1):.2f}%")
    if args.misses:
        with open(args.misses, "w", encoding="utf-8") as f:
            f.write("\n".join(misses) + "\n")


if __name__ == "__main__":
    main()
