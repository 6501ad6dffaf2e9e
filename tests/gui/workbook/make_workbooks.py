#!/usr/bin/python3
"""Workbooks for the window tests of the chooser, the sheet list and the
preview. Usage: make_workbooks.py OUTDIR

  chooser/          a.xls, B.XLS, notes.txt, sub/c.xls, sub/deeper/
  names.xls         Data, My Sheet
  other.xls         Other
  preview.xls       Three (3 rows), Long (1000 rows), Widths, Wide (60 columns),
                    Errors, Empty
  many_sheets.xls   260 sheets S1 ... S260
  damaged.xls       an xlwt workbook cut short
  not_a_workbook.xls  plain text
"""
import os
import sys

import xlwt

OUT = sys.argv[1]


def path(*parts):
    return os.path.join(OUT, *parts)


def book_with(*sheet_names):
    book = xlwt.Workbook(encoding="utf-8")
    for name in sheet_names:
        book.add_sheet(name).write(0, 0, name)
    return book


def write_chooser_folder():
    os.makedirs(path("chooser", "sub", "deeper"), exist_ok=True)
    book_with("Data", "My Sheet").save(path("chooser", "a.xls"))
    book_with("Upper").save(path("chooser", "B.XLS"))
    book_with("Sub").save(path("chooser", "sub", "c.xls"))
    with open(path("chooser", "notes.txt"), "w") as text:
        text.write("not a workbook\n")


def write_preview_workbook():
    book = xlwt.Workbook(encoding="utf-8")
    three = book.add_sheet("Three")
    for row in range(3):
        for column in range(3):
            three.write(row, column, "r%dc%d" % (row + 1, column + 1))

    long_sheet = book.add_sheet("Long")
    for row in range(1000):
        long_sheet.write(row, 0, row + 1)
        long_sheet.write(row, 1, "住所%d" % (row + 1))

    widths = book.add_sheet("Widths")
    widths.write(0, 0, "六文字の住所")        # 6 characters
    widths.write(1, 1, "七文字の住所欄")      # 7 characters
    widths.write(4, 2, "x" * 10)              # row 5 still counts
    widths.write(5, 3, "y" * 40)              # row 6 is never shown
    widths.write(0, 4, "z" * 173)             # past the 16-bit width
    widths.write(5, 0, "六" * 30)

    wide = book.add_sheet("Wide")
    for column in range(60):
        wide.write(0, column, column + 1)

    errors = book.add_sheet("Errors")
    errors.write(0, 0, "before")
    errors.row(0).set_cell_error(1, 0x2A)     # #N/A
    errors.row(1).set_cell_error(0, 0x07)     # #DIV/0!
    errors.write(1, 1, "after")

    book.add_sheet("Empty")
    book.save(path("preview.xls"))


def write_many_sheets():
    book = xlwt.Workbook(encoding="utf-8")
    for index in range(1, 261):
        book.add_sheet("S%d" % index).write(0, 0, index)
    book.save(path("many_sheets.xls"))


def write_unreadable():
    book_with("Data").save(path("whole.xls"))
    with open(path("whole.xls"), "rb") as whole:
        data = whole.read()
    with open(path("damaged.xls"), "wb") as damaged:
        damaged.write(data[: len(data) // 3])
    os.remove(path("whole.xls"))
    with open(path("not_a_workbook.xls"), "w") as text:
        text.write("番号,住所\n1,北海道\n")


os.makedirs(OUT, exist_ok=True)
write_chooser_folder()
book_with("Data", "My Sheet").save(path("names.xls"))
book_with("Other").save(path("other.xls"))
write_preview_workbook()
write_many_sheets()
write_unreadable()
