#!/usr/bin/python3
"""Writes, with xlwt, the benchmark's workbook: one worksheet "住所録" of
ROWS address rows (default 65,536, the format's limit): number, address,
an empty postal-code column, a note.

Usage: make_addresses.py OUT.xls [ROWS]
"""
import sys

import xlwt

TOWNS = ["札幌市中央区北一条西", "札幌市北区北八条西", "旭川市六条通", "函館市東雲町", "釧路市黒金町",
         "帯広市西五条南", "小樽市花園", "北見市北五条東", "苫小牧市旭町", "虻田郡洞爺湖町洞爺湖温泉"]


def address(row):
    prefix = "北海道" if row % 3 else ""
    # Half-width digits and blanks on some rows, as typed addresses have them.
    number = f"{row % 40 + 1}丁目{row % 17 + 1}-{row % 9 + 1}" if row % 2 else f"{row % 40 + 1} 丁目 {row % 17 + 1}番"
    return f"{prefix}{TOWNS[row % len(TOWNS)]}{number}"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    rows = int(sys.argv[2]) if len(sys.argv) == 3 else 65536
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("住所録")
    for row in range(rows):
        sheet.write(row, 0, row + 1)
        sheet.write(row, 1, address(row))
        if row % 5 == 0:
            sheet.write(row, 3, f"備考 {row}")
    book.save(sys.argv[1])


if __name__ == "__main__":
    main()
