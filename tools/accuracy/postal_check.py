"""The check of the postal codes a list already has (nupera-convert --check-postal-column),
measured on rows drawn from the committed postal data: towns of one code and no note, each
written once with its own code, once with another town's code of the same municipality, once
with the municipality's general code and once with a code Japan Post does not list; the
businesses of data/hokkaido_business_codes.csv whose town is one of Japan Post's, at their own
address with their own code; and a few rows without a code or with text that is none. Every
row must be reported as the kind it was drawn as (the review list's column 照合), and a row of
another town's code or the general code must name that town or municipality among the places
the code is listed for (既存の番号の町域).

Read here independently of the builder, like the rest of the report.
"""
import collections
import csv
import os
import subprocess

import xlwt

from postal_data import wide

SHEET = "照合"
MATCH, BUSINESS, OTHER_TOWN, MUNICIPALITY, UNKNOWN, EMPTY, UNREADABLE = (
    "一致", "事業所の番号", "別の町域の番号", "市区町村の番号", "存在しない番号", "空", "読めない")
CheckCase = collections.namedtuple("CheckCase", "kind address code place")


def read_businesses(path):
    """[(code, municipality, town, street)] in file order (Japan Post's JIGYOSYO layout)."""
    with open(path, encoding="utf-8") as f:
        return [(row[7], row[4], row[5], row[6]) for row in csv.reader(f)]


def hyphenated(code):
    return code[:3] + "-" + code[3:]


def single_code_towns(towns):
    """(municipality, town) → code, for the towns of one row without a note."""
    return {place: rows[0][0] for place, rows in towns.items() if len(rows) == 1 and rows[0][1] is None}


def listed_codes(towns, general, businesses):
    codes = {code for rows in towns.values() for code, _ in rows} | set(general.values())
    return codes | {code for code, *_ in businesses}


def made_up_code(rng, listed):
    while True:
        code = "0" + "".join(rng.choice("0123456789") for _ in range(6))
        if code not in listed:
            return code


def drawn(rng, items, count):
    return list(items) if count is None else rng.sample(items, min(count, len(items)))


def check_cases(rng, towns, general, businesses, per_kind=200):
    """The rows to check, drawn with rng (per_kind None: every town and business);
    general: municipality → its own general code."""
    single = single_code_towns(towns)
    places = sorted(place for place in single if place[0] in general and single[place] != general[place[0]])
    by_municipality = collections.defaultdict(list)
    for place in places:
        by_municipality[place[0]].append(place)
    listed = listed_codes(towns, general, businesses)
    cases = []
    for municipality, town in drawn(rng, places, per_kind):
        address = municipality + town
        code = single[(municipality, town)]
        cases.append(CheckCase(MATCH, address, code, ""))
        cases.append(CheckCase(MUNICIPALITY, address, general[municipality], municipality))
        cases.append(CheckCase(UNKNOWN, address, made_up_code(rng, listed), ""))
        others = [place for place in by_municipality[municipality]
                  if place != (municipality, town) and single[place] != code]
        if others:
            other = rng.choice(others)
            cases.append(CheckCase(OTHER_TOWN, address, single[other], other[0] + other[1]))
    own_towns = [b for b in businesses if b[2] and (b[1], b[2]) in towns]
    for code, municipality, town, street in drawn(rng, own_towns, per_kind):
        cases.append(CheckCase(BUSINESS, municipality + town + street, code, ""))
    for municipality, town in rng.sample(places, min(20, len(places))):
        cases.append(CheckCase(EMPTY, municipality + town, None, ""))
        cases.append(CheckCase(UNREADABLE, municipality + town, wide("不明"), ""))
    return cases


def write_workbook(path, cases):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet(SHEET)
    for r, case in enumerate(cases):
        sheet.write(r, 0, case.address)
        if case.code is not None:
            sheet.write(r, 1, hyphenated(case.code) if case.code.isdigit() else case.code)
    book.save(path)


def run_check(bin_dir, work, cases):
    """Sheet row → (照合, 既存の番号の町域) as the review list gives them."""
    source = os.path.join(work, "check.xls")
    review = os.path.join(work, "check-review.csv")
    write_workbook(source, cases)
    bin_dir = os.path.abspath(bin_dir)
    run = subprocess.run([os.path.join(bin_dir, "nupera-convert"), source, "--sheet", SHEET, "--address-column", "1",
                          "--check-postal-column", "2", "--output-column", "3",
                          "--output", os.path.join(work, "check-converted.xls"),
                          "--database", os.path.join(bin_dir, "2008 ヌペラ北海道.MDB"),
                          "--settings", os.path.join(bin_dir, "nupera.ini"), "--review", review],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"nupera-convert --check-postal-column failed ({run.returncode}): {run.stderr}{run.stdout}")
    with open(review, encoding="utf-8-sig", newline="") as f:
        return {int(row["行"]): (row["照合"], row["既存の番号の町域"]) for row in csv.DictReader(f)}


def count(cases, reported):
    """kind → [rows, reported as that kind]; and the rows reported otherwise."""
    figures = collections.OrderedDict()
    misses = []
    for row, case in enumerate(cases, start=1):
        kind, place = reported.get(row, ("", ""))
        # A code of several towns (or wards) names them all.
        right = kind == case.kind and (not case.place or case.place in place.split("、"))
        f = figures.setdefault(case.kind, [0, 0])
        f[0] += 1
        f[1] += right
        if not right:
            misses.append(f"postal-code check\t{case.address}\t{case.code or '-'}\t→ {kind} {place}\t"
                          f"(正: {case.kind} {case.place})")
    return figures, misses
