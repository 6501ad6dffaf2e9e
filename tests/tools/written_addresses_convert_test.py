"""Addresses as people write them, converted by nupera-convert with the database this build
shipped: Sapporo's 丁目 without 丁目, 字 before a town Japan Post splits into parts, a bare
番地, a part in parentheses and the legal 大字…村字… forms. Each row must get its code, and
the corrected address must keep what followed the place (house number, building)."""

import os
import subprocess
import tempfile
import unittest

import xlrd
import xlwt

CONVERT = os.environ["NUPERA_CONVERT"]
BIN_DIR = os.path.dirname(CONVERT)
SHEET = "住所録"

# (address, corrected address without 北海道, postal code)
CASES = {
    "丁目 without 丁目": [
        ("札幌市中央区大通西５", "札幌市中央区大通西５", "0600042"),
        ("札幌市中央区南２条西２６", "札幌市中央区南二条西２６", "0640802"),
        ("札幌市中央区南２条西７", "札幌市中央区南二条西７", "0600062"),
        ("札幌市北区北１０条西３", "札幌市北区北十条西３", "0010010"),
        ("札幌市北区北１０条西７", "札幌市北区北十条西７", "0600810"),
        ("札幌市中央区北１西２", "札幌市中央区北一条西２", "0600001"),
        ("北海道札幌市中央区北1西2", "札幌市中央区北一条西２", "0600001"),
        ("札幌市中央区南２条西７ 札幌ビル５階", "札幌市中央区南二条西７札幌ビル５階", "0600062"),
        # 大通東 is one code: it was right before and stays so.
        ("札幌市中央区大通東５", "札幌市中央区大通東５", "0600041"),
        # ２ is never read in ２５, and a 丁目 outside every range gets the general code.
        ("札幌市中央区南一条西２５", "札幌市中央区南一条西２５", "0640801"),
        ("札幌市中央区南一条西２９", "札幌市中央区南一条西２９", "0600000"),
        # With 丁目 or a dash, as before.
        ("札幌市中央区大通西５丁目", "札幌市中央区大通西５丁目", "0600042"),
        ("札幌市中央区南２条西２６－１", "札幌市中央区南二条西２６－１", "0640802"),
    ],
    "字 before a split town": [
        ("河東郡士幌町字士幌東５線１６７番地", "河東郡士幌町士幌東５線１６７番地", "0801210"),
        ("留萌市字留萌原野５線", "留萌市留萌原野５線", "0770013"),
        ("深川市音江町字向陽１２", "深川市音江町向陽１２", "0741275"),
    ],
    "bare 番地": [
        ("旭川市東旭川町豊田５", "旭川市東旭川町豊田５", "0788202"),
        ("旭川市神居町西丘１０", "旭川市神居町西丘１０", "0780186"),
        # Outside the listed 番地: the (その他) of the town.
        ("旭川市東旭川町豊田５５", "旭川市東旭川町豊田５５", "0781272"),
        ("旭川市神居町西丘１０５", "旭川市神居町西丘１０５", "0741181"),
    ],
    # 茂喜登牛（１２〜６３４番地） 0893737, 茂喜登牛（７５９〜２７８６番地） 0893875, no (その他):
    # the municipality's 0893700; 香川（３３８〜８４９番地） 0783631, 香川（その他） 0783714.
    "bare 番地 of a long list": [
        ("足寄郡足寄町茂喜登牛２５０", "足寄郡足寄町茂喜登牛２５０", "0893737"),
        ("足寄郡足寄町茂喜登牛1500", "足寄郡足寄町茂喜登牛１５００", "0893875"),
        ("足寄町茂喜登牛２７８６", "足寄郡足寄町茂喜登牛２７８６", "0893875"),
        ("足寄郡足寄町茂喜登牛７００", "足寄郡足寄町茂喜登牛７００", "0893700"),
        ("足寄郡足寄町茂喜登牛２７８７", "足寄郡足寄町茂喜登牛２７８７", "0893700"),
        ("苫前郡苫前町香川３３８", "苫前郡苫前町香川３３８", "0783631"),
        ("苫前郡苫前町香川３３７", "苫前郡苫前町香川３３７", "0783714"),
        ("千歳市協和１７５２", "千歳市協和１７５２", "0660005"),
        ("札幌市南区藤野４００", "札幌市南区藤野４００", "0050840"),
        # A number is never read inside a longer one: ２ of ２５０, ８４９ of ８４９０.
        ("足寄郡足寄町茂喜登牛２", "足寄郡足寄町茂喜登牛２", "0893700"),
        ("足寄郡足寄町茂喜登牛１５００１", "足寄郡足寄町茂喜登牛１５００１", "0893700"),
        ("苫前郡苫前町香川８４９０", "苫前郡苫前町香川８４９０", "0783714"),
        # What follows the number does not matter.
        ("足寄郡足寄町茂喜登牛 250 サンハイツ", "足寄郡足寄町茂喜登牛２５０サンハイツ", "0893737"),
        ("足寄郡足寄町茂喜登牛２５０番地", "足寄郡足寄町茂喜登牛２５０番地", "0893737"),
        ("足寄郡足寄町茂喜登牛250-3", "足寄郡足寄町茂喜登牛２５０－３", "0893737"),
        ("苫前郡苫前町香川８４９番", "苫前郡苫前町香川８４９番", "0783631"),
        # 常盤（１〜１３１番地）: 常盤３－ is also 常盤三条's shorthand and is left to the
        # town, 常盤（その他）; the longer numbers 常盤３ begins are still read.
        ("札幌市南区常盤３９", "札幌市南区常盤３９", "0050865"),
        ("札幌市南区常盤１１０", "札幌市南区常盤１１０", "0050865"),
        ("札幌市南区常盤３－５", "札幌市南区常盤３－５", "0050863"),
    ],
    "part in parentheses": [
        ("深川市音江町（向陽）１２", "深川市音江町向陽１２", "0741275"),
        ("深川市音江町(向陽)12", "深川市音江町向陽１２", "0741275"),
    ],
    "大字…村字…": [
        ("厚岸郡浜中町大字霧多布村字仲の浜１", "厚岸郡浜中町仲の浜１", "0881531"),
        # A 字 Japan Post does not list: the municipality's general code.
        ("厚岸郡浜中町大字霧多布村字無名１", "厚岸郡浜中町大字霧多布村字無名１", "0881500"),
    ],
}


class WrittenAddresses(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cases = [case for group in CASES.values() for case in group]
        source = os.path.join(cls.work.name, "addresses.xls")
        result = os.path.join(cls.work.name, "converted.xls")
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet(SHEET)
        for row, (address, _, _) in enumerate(cases):
            sheet.write(row, 0, address)
        book.save(source)
        run = subprocess.run([CONVERT, source, "--sheet", SHEET, "--address-column", "A", "--output-column", "B",
                              "--postal-column", "C", "--no-hyphen", "--no-prefecture", "--output", result,
                              "--database", os.path.join(BIN_DIR, "2008 ヌペラ北海道.MDB"),
                              "--settings", os.path.join(BIN_DIR, "nupera.ini")],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError(f"nupera-convert failed ({run.returncode}): {run.stderr}{run.stdout}")
        converted = xlrd.open_workbook(result).sheet_by_name(SHEET)
        cls.results = {address: (converted.cell_value(row, 1), converted.cell_value(row, 2))
                       for row, (address, _, _) in enumerate(cases)}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def check(self, kind):
        for address, corrected, code in CASES[kind]:
            with self.subTest(address=address):
                self.assertEqual(self.results[address], (corrected, code))

    def test_sapporo_chome_without_chome(self):
        self.check("丁目 without 丁目")

    def test_aza_before_a_town_split_into_parts(self):
        self.check("字 before a split town")

    def test_bare_banchi_of_a_listed_range(self):
        self.check("bare 番地")

    def test_bare_banchi_of_a_long_list(self):
        self.check("bare 番地 of a long list")

    def test_part_written_in_parentheses(self):
        self.check("part in parentheses")

    def test_legal_oaza_and_aza(self):
        self.check("大字…村字…")


if __name__ == "__main__":
    unittest.main()
