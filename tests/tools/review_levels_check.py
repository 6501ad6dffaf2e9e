"""The review list's level over the accuracy report's addresses, with the shipped database:
a row that got a municipality's general code is never listed as matched to a town, and a
town that the data cannot decide is listed as such with its candidate codes."""

import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(REPOSITORY, "tools", "accuracy"))

import accuracy_report  # noqa: E402
from postal_data import read_towns  # noqa: E402

BIN_DIR = os.environ["NUPERA_BIN_DIR"]
DATA_DIR = os.path.join(REPOSITORY, "data")

# Towns of several codes named without the part that decides: their candidates.
UNDECIDED = [
    ("札幌市白石区南郷通１丁目", "003-0000", "003-0022 003-0023"),
    ("札幌市中央区北一条西", "060-0000", "060-0001 064-0821"),
]


def hyphenated(code):
    return code[:3] + "-" + code[3:]


class ReviewLevels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        towns, general = read_towns(os.path.join(DATA_DIR, "hokkaido_ken_all.csv"))
        cls.general_codes = {hyphenated(code) for code in general.values()}
        cls.town_codes = {hyphenated(code) for rows in towns.values() for code, *_ in rows}
        cases = accuracy_report.build_cases(DATA_DIR, None, 1)[0]
        cls.work = tempfile.TemporaryDirectory(prefix="nupera-review-levels-")
        book = os.path.join(cls.work.name, "addresses.xls")
        cls.addresses = [case.address for case in cases] + [address for address, _, _ in UNDECIDED]
        workbook = xlwt.Workbook(encoding="utf-8")
        sheet = workbook.add_sheet(accuracy_report.SHEET)
        sheet.write(0, 0, "住所")  # a heading, above the first row converted
        for row, address in enumerate(cls.addresses, start=1):
            sheet.write(row, 0, address)
        workbook.save(book)
        review = os.path.join(cls.work.name, "review.csv")
        run = subprocess.run([os.path.join(BIN_DIR, "nupera-convert"), book, "--sheet", accuracy_report.SHEET,
                              "--address-column", "1", "--first-row", "2", "--no-hyphen",
                              "--output", os.path.join(cls.work.name, "converted.xls"),
                              "--database", os.path.join(BIN_DIR, "2008 ヌペラ北海道.MDB"),
                              "--settings", os.path.join(BIN_DIR, "nupera.ini"), "--review", review],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError(f"nupera-convert failed ({run.returncode}): {run.stderr}")
        with open(review, encoding="utf-8-sig", newline="") as f:
            cls.rows = list(csv.DictReader(io.StringIO(f.read(), newline="")))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_every_row_is_listed_from_the_first_row_on(self):
        self.assertEqual([row["住所"] for row in self.rows], self.addresses)
        self.assertEqual(self.rows[0]["行"], "2")

    def test_a_general_code_is_never_a_town(self):
        wrong = [(row["住所"], row["郵便番号"], row["一致した範囲"]) for row in self.rows
                 if row["郵便番号"] in self.general_codes and row["一致した範囲"] == "町域"]
        self.assertEqual(wrong[:20], [], f"{len(wrong)} rows")
        self.assertGreater(sum(row["一致した範囲"] == "市区町村のみ" for row in self.rows), 0)

    def test_a_town_is_listed_only_with_a_town_code(self):
        wrong = [(row["住所"], row["郵便番号"]) for row in self.rows
                 if row["一致した範囲"] == "町域" and row["郵便番号"] not in self.town_codes]
        self.assertEqual(wrong[:20], [], f"{len(wrong)} rows")

    def test_an_undecided_town_lists_its_candidates(self):
        undecided = [row for row in self.rows if row["一致した範囲"] == "町域（番号不明）"]
        self.assertGreater(len(undecided), 0)
        for row in undecided:
            with self.subTest(address=row["住所"]):
                self.assertIn(row["郵便番号"], self.general_codes)
                candidates = row["候補"].split(" ")
                self.assertGreaterEqual(len(candidates), 2)
                self.assertLessEqual(set(candidates), self.town_codes - self.general_codes)
        self.assertTrue(all(row["候補"] == "" for row in self.rows if row["一致した範囲"] != "町域（番号不明）"))
        listed = {row["住所"]: (row["郵便番号"], row["一致した範囲"], row["候補"]) for row in self.rows}
        for address, code, candidates in UNDECIDED:
            self.assertEqual(listed[address], (code, "町域（番号不明）", candidates), address)


if __name__ == "__main__":
    unittest.main(verbosity=2)
