#!/usr/bin/python3
"""Workbooks for the window tests of the run, and what xlrd reads back.

Usage:
  run_workbook.py make OUT.xls        住所録: 番号, 住所, 備考 for four rows
  run_workbook.py make-error OUT.xls  住所録 with #N/A as the second address
  run_workbook.py make-long OUT.xls   住所録 of 60 rows
  run_workbook.py make-full OUT.xls   住所録 of 65,536 rows, as many as a sheet holds,
                                      with a note in each of the columns D to O
  run_workbook.py dump IN.xls SHEET [ROW...]
                                      JSON: {"r,c": [text, font colour, number format]}
                                      for every cell (or those of the rows given),
                                      rows and columns 1-based
  run_workbook.py make-xlsx OUT.xlsx  住所録 by openpyxl: the four addresses, one with
                                      blanks and narrow letters, an empty address,
                                      and one more at row 70,000, past an .xls sheet's
                                      last row; and an empty sheet 空き
  run_workbook.py dump-xlsx IN.xlsx SHEET [ROW...]
                                      as dump, by openpyxl, with the cell's data type
                                      as a fourth element; font colours as xlrd gives
                                      them: indexed n as n, automatic as 0x7FFF, a theme
                                      or RGB colour as its text
"""
import json
import sys

import xlrd
import xlwt

ADDRESSES = [
    "北海道甲町1-2",   # merger-corrected
    "髙町3",           # notation aligned (variant, wide digit, prefecture added)
    "北海道高町５",     # already in postal notation
    "東京都千代田区",   # not in the table
]


def write_rows(sheet, addresses, notes=1):
    for index, address in enumerate(addresses):
        sheet.write(index, 0, index + 1)
        if address is None:
            sheet.row(index).set_cell_error(1, 0x2A)  # #N/A
        else:
            sheet.write(index, 1, address)
        for column in range(2, 2 + notes):
            sheet.write(index, column, "備考%d" % (index + 1))


def make(path, addresses, notes=1):
    book = xlwt.Workbook(encoding="utf-8")
    write_rows(book.add_sheet("住所録"), addresses, notes)
    book.add_sheet("空き")
    book.save(path)


def dump(path, sheet_name, rows=None):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_name(sheet_name)
    cells = {}
    for row in rows if rows else range(sheet.nrows):
        for column in range(sheet.ncols):
            cell = sheet.cell(row, column)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            colour = book.font_list[xf.font_index].colour_index
            number_format = book.format_map[xf.format_key].format_str
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                value = ("%r" % value).rstrip("0").rstrip(".")
            cells["%d,%d" % (row + 1, column + 1)] = [str(value), colour, number_format]
    json.dump(cells, sys.stdout, ensure_ascii=False)


XLSX_ADDRESSES = ADDRESSES + [" 北海道　高町 ５", None]
XLSX_LAST_ROW = 70000


def make_xlsx(path):
    import openpyxl  # only for the .xlsx commands
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "住所録"
    rows = list(enumerate(XLSX_ADDRESSES, start=1)) + [(XLSX_LAST_ROW, "北海道甲町9")]
    for row, address in rows:
        sheet.cell(row, 1, row)
        if address is not None:
            sheet.cell(row, 2, address)
        sheet.cell(row, 3, "備考%d" % row)
    book.create_sheet("空き")
    book.save(path)


def font_colour(font):
    colour = font.color if font is not None else None
    if colour is None or colour.type == "auto" or (colour.type == "indexed" and colour.indexed == 64):
        return 0x7FFF
    if colour.type == "indexed":
        return colour.indexed
    return "%s:%s" % (colour.type, colour.value)


def dump_xlsx(path, sheet_name, rows=None):
    import openpyxl
    sheet = openpyxl.load_workbook(path)[sheet_name]
    cells = {}
    for row in rows if rows else range(1, sheet.max_row + 1):
        for column in range(1, sheet.max_column + 1):
            cell = sheet.cell(row, column)
            if cell.value is None:
                continue
            cells["%d,%d" % (row, column)] = [
                str(cell.value), font_colour(cell.font), cell.number_format, cell.data_type]
    json.dump(cells, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2], ADDRESSES)
    elif command == "make-error":
        make(sys.argv[2], [ADDRESSES[0], None, ADDRESSES[2]])
    elif command == "make-long":
        make(sys.argv[2], [ADDRESSES[row % 4] for row in range(60)])
    elif command == "make-full":
        make(sys.argv[2], [ADDRESSES[row % 4] for row in range(65536)], notes=13)
    elif command == "dump":
        dump(sys.argv[2], sys.argv[3], [int(row) - 1 for row in sys.argv[4:]])
    elif command == "make-xlsx":
        make_xlsx(sys.argv[2])
    elif command == "dump-xlsx":
        dump_xlsx(sys.argv[2], sys.argv[3], [int(row) for row in sys.argv[4:]])
    else:
        sys.exit("unknown command " + command)
