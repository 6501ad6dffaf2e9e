"""Writes the large benchmark workbook: SHEETS worksheets (default 4) of
ROWS rows (default 65,536) by 20 columns of mixed cells. The first sheet,
住所録, carries Hokkaido addresses in column B and leaves C free for the
postal code; the other columns, and the other sheets, hold what address
lists carry besides: names and notes (unique and repeated texts), whole and
fractional numbers, dates, times, truth values, formulas and the odd empty
cell.

    make_large_workbook.py KEN_ALL MERGERS OUTPUT.xls [ROWS] [SHEETS]

The rows are flushed to the writer's buffer as they are made, so that the
script's memory stays small however large the workbook.
"""

import datetime
import os
import random
import sys

import xlwt

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_workbook import old_municipalities, towns, written  # noqa: E402

COLUMNS = 20
NOTES = ["要確認", "転居済み", "不在多し", "法人", "個人", "旧住所", "", "DM不要", "年賀のみ", "電話連絡可"]
DATE_STYLE = xlwt.easyxf(num_format_str="yyyy/mm/dd")
TIME_STYLE = xlwt.easyxf(num_format_str="hh:mm")
MONEY_STYLE = xlwt.easyxf(num_format_str="#,##0")
BOLD_STYLE = xlwt.easyxf("font: bold on")


def address(places, olds, rng):
    kind = rng.random()
    if kind < 0.05 and olds:
        return "北海道" + rng.choice(olds) + "字本町%d" % rng.randint(1, 99)
    if kind < 0.08:
        return "東京都千代田区丸の内%d-%d" % (rng.randint(1, 3), rng.randint(1, 9))
    city, town = rng.choice(places)
    return written(city, town, rng)


def write_row(sheet, r, places, olds, rng, first_sheet):
    start = datetime.date(1990, 1, 1)
    if first_sheet:
        sheet.write(r, 0, "顧客%06d" % r)
        sheet.write(r, 1, address(places, olds, rng))
    else:
        sheet.write(r, 0, "記録%06d" % r, BOLD_STYLE if r % 50 == 0 else xlwt.Style.default_style)
        sheet.write(r, 1, address(places, olds, rng) if r % 3 == 0 else "品目%d" % rng.randint(1, 5000))
    for c in range(3, COLUMNS):
        kind = c % 9
        if rng.random() < 0.04:
            continue  # an empty cell now and then
        if kind == 0:
            sheet.write(r, c, rng.randint(0, 10**6), MONEY_STYLE)
        elif kind == 1:
            sheet.write(r, c, rng.random() * 1000.0)
        elif kind == 2:
            sheet.write(r, c, start + datetime.timedelta(days=rng.randint(0, 12000)), DATE_STYLE)
        elif kind == 3:
            sheet.write(r, c, rng.choice(NOTES))
        elif kind == 4:
            sheet.write(r, c, rng.random() < 0.5)
        elif kind == 5:
            sheet.write(r, c, "備考%d-%d：連絡先は本人、平日の日中のみ可" % (r, c))
        elif kind == 6:
            sheet.write(r, c, datetime.time(rng.randint(0, 23), rng.randint(0, 59)), TIME_STYLE)
        elif kind == 7:
            sheet.write(r, c, xlwt.Formula("D%d+E%d" % (r + 1, r + 1)))
        else:
            sheet.write(r, c, rng.randint(-1000, 1000))


def main():
    ken_all, mergers, output = sys.argv[1:4]
    rows = int(sys.argv[4]) if len(sys.argv) > 4 else 65536
    sheets = int(sys.argv[5]) if len(sys.argv) > 5 else 4
    rng = random.Random(2009)
    places = list(towns(ken_all))
    olds = old_municipalities(mergers)
    book = xlwt.Workbook(encoding="utf-8")
    for s in range(sheets):
        sheet = book.add_sheet("住所録" if s == 0 else "記録%d" % s)
        for r in range(rows):
            write_row(sheet, r, places, olds, rng, s == 0)
            if r % 1024 == 1023:
                sheet.flush_row_data()
        sheet.flush_row_data()
    book.save(output)


if __name__ == "__main__":
    main()
