#!/usr/bin/python3
"""Accuracy report of the reference database, measured end to end through nupera-convert.

From the committed postal data and merger list it writes addresses of real towns the ways
people write them, one kind of writing at a time (written_forms.py), the towns whose code
depends on the house number with numbers inside and outside each row (house_numbers.py),
and — where ../shared/data/towns is there — every town of the independent town list
(town_list.py), into an .xls workbook; runs nupera-convert over it; reads the corrected
addresses, their font colours and the postal codes back, and counts per kind:

  right code:      the postal code is one of the right ones;
  right notation:  the corrected address starts with the postal notation of municipality
                   and town (and, for old addresses, is marked merger-corrected, font
                   colour 10).

Usage: accuracy_report.py --bin-dir BUILD/bin [--data-dir data] [--seed 1] [--work-dir DIR]
                          [--towns FILE] [--misses FILE]
"""
import argparse
import collections
import csv
import os
import random
import subprocess
import sys
import tempfile

import xlrd
import xlwt

import house_numbers
import postal_check
import town_list
import written_forms
import written_parts
from postal_data import read_mergers, read_towns, read_variant_pairs, variants_of, wide

# The automation's ColorIndex 10 (green, merger-corrected) is entry 10 of the palette,
# which the file format numbers from 8: xlrd reports 17.
MERGER_COLOUR = 10 + 7
SHEET = "住所"
LEVEL_HEADING = "一致した範囲"
LEVEL_TOWN = "町域"
LEVEL_MUNICIPALITY = "市区町村のみ"


def general_codes(towns, general):
    """The municipality's general code; where Japan Post gives none, its first row's."""
    out = dict(general)
    for (municipality, _), rows in towns.items():
        out.setdefault(municipality, rows[0][0])
    return out


def build_cases(data_dir, towns_path, seed):
    rng = random.Random(seed)
    pairs = read_variant_pairs(os.path.join(data_dir, "variants.csv"))
    variants = variants_of(pairs)
    towns, general = read_towns(os.path.join(data_dir, "hokkaido_ken_all.csv"))
    own_general_codes = set(general.values())
    general = general_codes(towns, general)
    mergers = read_mergers(os.path.join(data_dir, "mergers.csv"))
    cases = written_forms.today_cases(rng, towns, variants)
    cases += written_forms.numeral_cases(rng, towns)
    cases += written_forms.shorthand_cases(rng, towns)
    cases += written_forms.kana_cases(rng, towns)
    cases += written_forms.old_kanji_cases(rng, towns, variants)
    cases += written_forms.no_cho_cases(rng, towns)
    cases += written_forms.old_cases(rng, mergers, towns, variants)
    cases += written_forms.old_area_cases(rng, mergers, towns, general)
    by_house_number, unchecked = house_numbers.house_number_cases(rng, towns, general)
    cases += by_house_number
    # A generator of their own, so that the other kinds draw what they drew before.
    cases += written_parts.part_cases(random.Random(f"{seed}-parts"), towns, general)
    if towns_path:
        cases += town_list.town_list_cases(rng, towns_path, towns, general, dict(pairs))
    return cases, unchecked, own_general_codes


def write_workbook(path, cases):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet(SHEET)
    sheet.write(0, 0, "住所")
    for r, case in enumerate(cases, start=1):
        sheet.write(r, 0, case.address)
    book.save(path)


def convert(bin_dir, source, result, review):
    bin_dir = os.path.abspath(bin_dir)
    run = subprocess.run([os.path.join(bin_dir, "nupera-convert"), source, "--sheet", SHEET, "--address-column", "1",
                          "--output-column", "2", "--postal-column", "3", "--no-hyphen", "--no-prefecture",
                          "--output", result, "--database", os.path.join(bin_dir, "2008 ヌペラ北海道.MDB"),
                          "--settings", os.path.join(bin_dir, "nupera.ini"), "--review", review],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"nupera-convert failed ({run.returncode}): {run.stderr}{run.stdout}")


def review_levels(path):
    """sheet row → the level the review list gives it (一致した範囲)."""
    with open(path, encoding="utf-8-sig", newline="") as f:
        lines = list(csv.reader(f))
    heading = lines[0]
    row_column, level_column = heading.index("行"), heading.index(LEVEL_HEADING)
    return {int(line[row_column]): line[level_column] for line in lines[1:]}


def expected_level(case, general_codes):
    """A general code is 市区町村のみ, any other code 町域; None where the code is not checked."""
    if not case.codes:
        return None
    return LEVEL_MUNICIPALITY if case.codes <= general_codes else LEVEL_TOWN


def count(path, cases, levels, general_codes):
    """kind → [cases, right code, code checked, right notation, notation checked, all right, right level,
    level checked]."""
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    figures = collections.OrderedDict()
    misses = []
    for r, case in enumerate(cases, start=1):
        corrected, postal = sheet.cell_value(r, 1), sheet.cell_value(r, 2)
        font = book.font_list[book.xf_list[sheet.cell_xf_index(r, 1)].font_index]
        f = figures.setdefault(case.kind, [0, 0, 0, 0, 0, 0, 0, 0])
        f[0] += 1
        level = expected_level(case, general_codes)
        if level is not None:
            f[7] += 1
            # Sheet rows count from 1 and the heading is row 1.
            f[6] += levels.get(r + 1) == level
        good = True
        if case.codes:
            f[2] += 1
            right = postal in case.codes
            f[1] += right
            good &= right
        if case.notation is not None:
            f[4] += 1
            right = corrected.startswith(wide(case.notation)) or corrected.startswith(case.notation)
            if case.merger:
                right = right and font.colour_index == MERGER_COLOUR
            f[3] += right
            good &= right
        f[5] += good
        if not good:
            misses.append(f"{case.kind}\t{case.address}\t→ {corrected}\t{postal or '-'}\t"
                          f"(正: {case.notation or ''} {' '.join(sorted(case.codes))})")
    return figures, misses


def check_existing_codes(args, work):
    """The check of the codes a list already has, on rows drawn from the postal data."""
    towns, general = read_towns(os.path.join(args.data_dir, "hokkaido_ken_all.csv"))
    businesses = postal_check.read_businesses(os.path.join(args.data_dir, "hokkaido_business_codes.csv"))
    cases = postal_check.check_cases(random.Random(f"{args.seed}-check"), towns, general, businesses)
    return postal_check.count(cases, postal_check.run_check(args.bin_dir, work, cases))


def share(right, of):
    return f"{right} / {of} = {100.0 * right / of:.2f}%" if of else "-"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repository = os.path.join(here, "..", "..")
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--data-dir", default=os.path.join(repository, "data"))
    parser.add_argument("--towns", help="the independent town list (default: ../shared/data/towns beside the "
                                        "repository, left out when there is none)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work-dir")
    parser.add_argument("--misses", help="file for the addresses that came out wrong")
    args = parser.parse_args()
    towns_path = args.towns or town_list.towns_file(repository)
    work = args.work_dir or tempfile.mkdtemp(prefix="nupera-accuracy-")
    source = os.path.join(work, "addresses.xls")
    result = os.path.join(work, "converted.xls")
    review = os.path.join(work, "review.csv")
    cases, unchecked, general_codes = build_cases(args.data_dir, towns_path, args.seed)
    write_workbook(source, cases)
    convert(args.bin_dir, source, result, review)
    figures, misses = count(result, cases, review_levels(review), general_codes)
    print(f"{len(cases)} addresses (seed {args.seed})")
    for kind, (total, code, code_of, notation, notation_of, good, level, level_of) in figures.items():
        print(f"{kind} ({total}): right code {share(code, code_of)}; right notation {share(notation, notation_of)}; "
              f"right level {share(level, level_of)}; all right {share(good, total)}")
    print(f"right level: {LEVEL_MUNICIPALITY} for the municipality's general code, {LEVEL_TOWN} for any other "
          f"(the review list's {LEVEL_HEADING}); it does not count in all right")
    print(f"rows whose note this report cannot read, left unchecked: {unchecked}")
    check_figures, check_misses = check_existing_codes(args, work)
    for kind, (total, right) in check_figures.items():
        print(f"postal-code check, {kind} ({total}): reported as {kind} {share(right, total)}")
    misses += check_misses
    if not towns_path:
        print("independent town list: not on this machine (../shared/data/towns), left out")
    if args.misses:
        with open(args.misses, "w", encoding="utf-8") as f:
            f.write("\n".join(misses) + "\n")


if __name__ == "__main__":
    main()
