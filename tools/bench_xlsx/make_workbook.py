"""Writes the benchmark's address rows as an .xlsx with openpyxl: the same
customers and addresses as the .xls of tools/bench_convert, so that the two
formats are timed on the same work.

    make_workbook.py KEN_ALL MERGERS OUTPUT.xlsx [ROWS]
"""

import os
import sys

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench_convert"))
from make_workbook import address_rows  # noqa: E402


def main():
    ken_all, mergers, output = sys.argv[1:4]
    rows = int(sys.argv[4]) if len(sys.argv) > 4 else 65536
    # A write-only book streams its rows: 65,536 of them would otherwise sit in memory as cell objects.
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("住所録")
    for customer, address in address_rows(ken_all, mergers, rows):
        sheet.append([customer, address])
    book.save(output)


if __name__ == "__main__":
    main()
