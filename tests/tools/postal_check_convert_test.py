"""nupera-convert --check-postal-column with the database this build shipped: every kind of
code a list may already have, read back from the review list and the report, in an .xls and
an .xlsx workbook; the check reading before the run writes the same column; --keep-business-codes;
and the refusals of a check column that names no column of codes."""

import csv
import json
import os
import shutil
import subprocess
import tempfile
import unittest

import openpyxl
import xlrd
import xlwt

CONVERT = os.environ["NUPERA_CONVERT"]
BIN_DIR = os.path.dirname(CONVERT)
SHEET = "住所録"
NORTH_FIRST = "札幌市中央区北一条西2丁目"
HEALTH_INSURANCE = "札幌市北区北十条西３丁目２３－１ＴＨＥＰＥＡＫＳＡＰＰＯＲＯ３Ｆ（全国健康保険協会北海道支部）"

# (address, the code the list has, 既存の郵便番号, 照合, 既存の番号の町域)
ROWS = [
    (NORTH_FIRST, "060-0001", "060-0001", "一致", ""),
    (NORTH_FIRST, 600001, "060-0001", "一致", ""),  # a number cell that lost its zero
    (NORTH_FIRST, "０６０－０００１", "060-0001", "一致", ""),
    (NORTH_FIRST, "〒0600001", "060-0001", "一致", ""),
    # 南郷通 has two codes and nothing in the address chooses: both are right.
    ("札幌市白石区南郷通1丁目", "003-0023", "003-0023", "一致", ""),
    ("札幌市北区北十条西3丁目23-1", "001-8511", "001-8511", "事業所の番号", HEALTH_INSURANCE),
    # 月形町１２１９番地 is in no town Japan Post lists; the business is there.
    ("樺戸郡月形町1219番地", "061-0592", "061-0592", "事業所の番号", "樺戸郡月形町１２１９番地（月形郵便局私書箱第２号）（月形町役場）"),
    (NORTH_FIRST, "001-8511", "001-8511", "別の町域の番号", HEALTH_INSURANCE),
    (NORTH_FIRST, "060-0002", "060-0002", "別の町域の番号", "札幌市中央区北二条西（１〜１９丁目）"),
    ("札幌市中央区北一条西25丁目", "060-0001", "060-0001", "別の町域の番号", "札幌市中央区北一条西（１〜１９丁目）"),
    (NORTH_FIRST, "060-0000", "060-0000", "市区町村の番号", "札幌市中央区"),
    (NORTH_FIRST, "069-9999", "069-9999", "存在しない番号", ""),
    (NORTH_FIRST, None, "", "空", ""),
    (NORTH_FIRST, "不明", "不明", "読めない", ""),
    (NORTH_FIRST, "060-00011", "060-00011", "読めない", ""),
    ("どこにもない町1", "060-0001", "060-0001", "照合できない", "札幌市中央区北一条西（１〜１９丁目）"),
]
KIND_KEYS = {"一致": "match", "事業所の番号": "business_code", "別の町域の番号": "other_town_code",
             "市区町村の番号": "municipality_code", "存在しない番号": "unknown_code", "空": "empty",
             "読めない": "unreadable", "照合できない": "no_address"}


def write_xls(path, rows):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet(SHEET)
    for r, (address, code) in enumerate(rows):
        sheet.write(r, 0, address)
        if code is not None:
            sheet.write(r, 1, code)
    book.save(path)


def write_xlsx(path, rows):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = SHEET
    for r, (address, code) in enumerate(rows, start=1):
        sheet.cell(r, 1, address)
        if code is not None:
            sheet.cell(r, 2, code)
    book.save(path)


def column_values(path, column):
    if path.endswith(".xls"):
        sheet = xlrd.open_workbook(path).sheet_by_name(SHEET)
        return [sheet.cell_value(r, column - 1) if column <= sheet.ncols else "" for r in range(sheet.nrows)]
    sheet = openpyxl.load_workbook(path)[SHEET]
    return [sheet.cell(r, column).value or "" for r in range(1, sheet.max_row + 1)]


class PostalCheck(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="nupera-postal-check-")
        self.addCleanup(shutil.rmtree, self.work)
        self.review = os.path.join(self.work, "確認.csv")

    def convert(self, book, *arguments):
        run = subprocess.run([CONVERT, book, "--sheet", SHEET, "--address-column", "A",
                              "--database", os.path.join(BIN_DIR, "2008 ヌペラ北海道.MDB"),
                              "--settings", os.path.join(BIN_DIR, "nupera.ini")] + list(arguments),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True)
        return run.returncode, run.stdout, run.stderr

    def read_review(self):
        with open(self.review, encoding="utf-8-sig", newline="") as f:
            return list(csv.DictReader(f))

    def test_every_kind_of_code_is_told_as_what_it_is(self):
        for write, extension in ((write_xls, "xls"), (write_xlsx, "xlsx")):
            with self.subTest(format=extension):
                book = os.path.join(self.work, "名簿." + extension)
                write(book, [(address, code) for address, code, *_ in ROWS])
                status, out, err = self.convert(book, "--check-postal-column", "B", "--output-column", "C",
                                                "--review", self.review, "--report", "json")
                self.assertEqual(status, 0, err)
                got = [(row["既存の郵便番号"], row["照合"], row["既存の番号の町域"]) for row in self.read_review()]
                self.assertEqual(got, [(code, kind, place) for _, _, code, kind, place in ROWS])
                counts = json.loads(out)["postal_check"]
                expected = {key: sum(1 for row in ROWS if row[3] == kind) for kind, key in KIND_KEYS.items()}
                self.assertEqual(counts, dict(expected, kept_business_codes=0))
                # The check changes nothing in the workbook.
                self.assertEqual(column_values(book, 2)[0], "060-0001")

    def test_the_text_report_counts_each_kind(self):
        book = os.path.join(self.work, "名簿.xls")
        write_xls(book, [(address, code) for address, code, *_ in ROWS])
        status, out, err = self.convert(book, "--check-postal-column", "2", "--output-column", "3")
        self.assertEqual(status, 0, err)
        for kind in KIND_KEYS:
            with self.subTest(kind=kind):
                self.assertIn(f"  {kind}: {sum(1 for row in ROWS if row[3] == kind)} 行\n", out)

    def test_the_postal_column_is_checked_before_the_run_writes_it(self):
        rows = [(NORTH_FIRST, "060-0002"), ("札幌市北区北十条西3丁目23-1", "001-8511"), (NORTH_FIRST, None)]
        for keep in (False, True):
            with self.subTest(keep_business_codes=keep):
                book = os.path.join(self.work, "名簿.xls")
                write_xls(book, rows)
                options = ["--keep-business-codes"] if keep else ["--check-postal-column", "B"]
                status, out, err = self.convert(book, "--postal-column", "B", "--output-column", "C",
                                                "--review", self.review, "--report", "json", *options)
                self.assertEqual(status, 0, err)
                review = self.read_review()
                self.assertEqual([(row["既存の郵便番号"], row["照合"], row["既存の番号を残した"]) for row in review],
                                 [("060-0002", "別の町域の番号", ""), ("001-8511", "事業所の番号", "残した" if keep else ""),
                                  ("", "空", "")])
                # The review's 郵便番号 is the town's code either way; the cell keeps the business's when asked.
                self.assertEqual(review[1]["郵便番号"], "001-0010")
                self.assertEqual(column_values(book, 2), ["060-0001", "001-8511" if keep else "001-0010", "060-0001"])
                self.assertEqual(json.loads(out)["postal_check"]["kept_business_codes"], 1 if keep else 0)

    def test_a_check_column_that_holds_no_codes_is_refused(self):
        book = os.path.join(self.work, "名簿.xls")
        write_xls(book, [(NORTH_FIRST, "060-0001")])
        with open(book, "rb") as f:
            before = f.read()
        cases = [
            (["--check-postal-column", "A"], "--check-postal-column には、住所の列"),
            (["--check-postal-column", "1"], "--check-postal-column には、住所の列"),
            (["--check-postal-column", "D"], "--check-postal-column の列 4 はシートの列数 (2) を超えています。"),
            (["--keep-business-codes"], "--keep-business-codes は --postal-column と共に"),
            (["--keep-business-codes", "--postal-column", "C", "--check-postal-column", "B"],
             "--keep-business-codes が残すのは --postal-column の列にある番号です。"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                status, out, err = self.convert(book, *arguments)
                self.assertEqual(status, 2, out + err)
                self.assertIn(message, err)
                with open(book, "rb") as f:
                    self.assertEqual(f.read(), before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
