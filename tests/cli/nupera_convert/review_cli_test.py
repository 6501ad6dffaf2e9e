"""nupera-convert --review: the CSV list of every row the run processed."""

import csv
import io
import os
import resource
import signal
import shutil
import subprocess
import tempfile
import unittest
import uuid
import xml.etree.ElementTree as ET
import zipfile

from convert_cli_test import CONVERT, DB_NAME, STANDARD_DB, ConvertTest, Sheet, read_bytes, write_book

# 札幌市中央区, 札幌市白石区 and 札幌市 name municipalities alone, as the builder
# marks them. 大通西 written without its 丁目 leads to the general code; 南郷通
# has two codes and nothing in its name to choose one.
REVIEW_DB = STANDARD_DB + [
    "A\t札幌市中央区北一条西\t0600001\t札幌市中央区北一条西\t0",
    "A\t札幌市中央区大通西\t0600000\t札幌市中央区大通西\t0",
    "A\t札幌市白石区\t0030000\t札幌市白石区\t0",
    "A\t札幌市白石区南郷通\t0030000\t札幌市白石区南郷通\t0",
    "SQL\tUPDATE 大合併 SET 備考 = '市区町村' WHERE 住所 IN ('札幌市中央区', '札幌市', '札幌市白石区')",
    "SQL\tINSERT INTO 候補 (住所, 郵便番号) VALUES ('札幌市白石区南郷通', '0030022'), ('札幌市白石区南郷通', '0030023')",
]
HEADING = ["行", "住所", "変換後の住所", "郵便番号", "結果", "一致した範囲", "候補", "住所の切り詰め",
           "既存の郵便番号", "照合", "既存の番号の町域", "既存の番号を残した"]
# The columns before those of a check of the codes the list has.
RUN_COLUMNS = 8
LONG_ADDRESS = "札幌市中央区北一条西" + "1" * 1001
SPREADSHEET_NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def libreoffice_cells(csv_path, work_dir):
    """{cell reference: (type, text, has a formula)} of the list as LibreOffice opens it, with
    formulas evaluated (as Excel always does) and special numbers not detected (its default)."""
    profile = os.path.join(tempfile.gettempdir(), "lo-" + uuid.uuid4().hex)
    out_dir = os.path.join(work_dir, "lo")
    try:
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + profile,
                        "--infilter=CSV:44,34,76,1,,0,false,false,false,false,false,-1,true",
                        "--convert-to", "xlsx", "--outdir", out_dir, csv_path],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=240)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    xlsx = os.path.join(out_dir, os.path.splitext(os.path.basename(csv_path))[0] + ".xlsx")
    with zipfile.ZipFile(xlsx) as package:
        sheet = ET.fromstring(package.read("xl/worksheets/sheet1.xml"))
        strings = ["".join(t.text or "" for t in si.iter("{%s}t" % SPREADSHEET_NS["m"]))
                   for si in ET.fromstring(package.read("xl/sharedStrings.xml")).findall("m:si", SPREADSHEET_NS)]
    cells = {}
    for c in sheet.iter("{%s}c" % SPREADSHEET_NS["m"]):
        value = c.find("m:v", SPREADSHEET_NS)
        text = "" if value is None else value.text
        if c.get("t") == "s":
            text = strings[int(text)]
        cells[c.get("r")] = (c.get("t"), text, c.find("m:f", SPREADSHEET_NS) is not None)
    return cells


class Review(ConvertTest):
    def setUp(self):
        super().setUp()
        self.make_db(REVIEW_DB)
        self.review = self.path("確認.csv")

    def read_review(self):
        raw = read_bytes(self.review)
        self.assertTrue(raw.startswith(b"\xef\xbb\xbf"), raw[:10])
        text = raw[3:].decode("utf-8")
        # Every line ends in CR LF; a line break inside a quoted field stays as it was.
        self.assertTrue(text.endswith("\r\n"))
        return text, list(csv.reader(io.StringIO(text, newline="")))

    def test_one_line_per_row_with_its_outcome_code_and_match_depth(self):
        write_book(self.book, {
            (1, 3): "札幌市中央区北一条西2丁目",
            (2, 3): "札幌市中央区宮の森",
            (4, 3): '旭川市"本町",1',
            (5, 3): "北海道甲町1-2",
            (6, 3): "札幌市\n北区",
            (7, 3): "北海道札幌市中央区北一条西",
            (8, 3): "札幌市中央区大通西5",
            (9, 3): "札幌市白石区南郷通1丁目",
            (10, 3): LONG_ADDRESS,
            (10, 1): "最後の行",
        })
        with open(self.review, "w") as earlier:
            earlier.write("前の一覧")
        status, _, err = self.convert("--address-column", "3", "--output-column", "4", "--review", self.review)
        self.assertEqual(status, 0, err)
        text, rows = self.read_review()
        self.assertEqual(rows[0], HEADING)
        # Without --check-postal-column the check's columns stay empty.
        self.assertEqual({tuple(row[RUN_COLUMNS:]) for row in rows[1:]}, {("",) * (len(HEADING) - RUN_COLUMNS)})
        self.assertEqual([row[:RUN_COLUMNS] for row in rows], [
            HEADING[:RUN_COLUMNS],
            ["1", "札幌市中央区北一条西2丁目", "北海道札幌市中央区北一条西２丁目", "060-0001", "表記の修正", "町域", "", ""],
            ["2", "札幌市中央区宮の森", "北海道札幌市中央区宮の森", "060-0000", "表記の修正", "市区町村のみ", "", ""],
            ["3", "", "", "", "空欄", "なし", "", ""],
            ["4", '旭川市"本町",1', '旭川市"本町",1', "", "未対応", "なし", "", ""],
            ["5", "北海道甲町1-2", "北海道乙町１－２", "012-3456", "合併による修正", "町域", "", ""],
            ["6", "札幌市\n北区", "北海道札幌市北区", "060-0099", "表記の修正", "市区町村のみ", "", ""],
            ["7", "北海道札幌市中央区北一条西", "北海道札幌市中央区北一条西", "060-0001", "修正不要", "町域", "", ""],
            # The town's key matched, but what it wrote is the municipality's code.
            ["8", "札幌市中央区大通西5", "北海道札幌市中央区大通西５", "060-0000", "表記の修正", "市区町村のみ", "", ""],
            ["9", "札幌市白石区南郷通1丁目", "北海道札幌市白石区南郷通１丁目", "003-0000", "表記の修正",
             "町域（番号不明）", "003-0022 003-0023", ""],
            ["10", LONG_ADDRESS, "北海道札幌市中央区北一条西" + "１" * 1000, "060-0001", "表記の修正", "町域", "",
             "先頭の1000文字まで"],
        ])
        # RFC 4180: a field with a quote, a comma or a line break is quoted, its quotes doubled.
        self.assertIn('\r\n4,"旭川市""本町"",1","旭川市""本町"",1",,未対応,なし,,,,,,\r\n', text)
        self.assertIn('\r\n6,"札幌市\n北区",', text)

    def test_codes_keep_their_hyphen_and_no_cell_is_a_formula(self):
        starts = ["=1+2", "+81", "-5", "@SUM(1)", "\t=1+2", "\r=1+2"]
        cells = {(row, 1): text for row, text in enumerate(starts, start=2)}
        # The codes a list has are outside text too, shown as read when they are none.
        cells.update({(row, 3): text for row, text in enumerate(starts, start=2)})
        cells[1, 1] = "札幌市中央区北一条西"
        write_book(self.book, cells)
        status, _, err = self.convert("--address-column", "1", "--postal-column", "2", "--no-hyphen",
                                      "--check-postal-column", "3", "--review", self.review)
        self.assertEqual(status, 0, err)
        self.assertEqual(Sheet(self.book).value(1, 2), "0600001")  # the workbook as the option asks
        _, rows = self.read_review()
        self.assertEqual(rows[1][3], "060-0001")
        for row, text in zip(rows[2:], starts):
            with self.subTest(text=text):
                self.assertEqual(row[1:3], ["'" + text] * 2)
                self.assertEqual(row[8:10], ["'" + text, "読めない"])
        cells = libreoffice_cells(self.review, self.dir)
        self.assertEqual(cells["D2"], ("s", "060-0001", False))
        self.assertEqual([reference for reference, cell in cells.items() if cell[2]], [])
        self.assertEqual(cells["B3"], ("s", "'=1+2", False))

    def test_a_list_that_would_replace_a_file_of_the_run_is_refused(self):
        write_book(self.book, {(1, 1): "札幌市中央区"})
        for review in (self.book, os.path.join(self.dir, ".", "名簿.xls"), self.ini):
            with self.subTest(review=review):
                self.assert_fails_untouched(2, "確認用の一覧 (--review) には", "--address-column", "1",
                                            "--review", review)
        self.assertEqual(read_bytes(self.ini)[:10], b"[database]")

    def test_an_unwritable_list_is_refused_before_the_run(self):
        write_book(self.book, {(1, 1): "札幌市中央区"})
        output = self.path("出力.xls")
        self.assert_fails_untouched(1, "確認用の一覧 ", "--address-column", "1", "--output", output,
                                    "--review", self.path("無いフォルダ/確認.csv"))
        self.assertFalse(os.path.exists(output))

    def test_a_list_that_cannot_be_written_stops_the_run_before_the_save(self):
        # Files may grow to 64 KiB: the list of these rows is larger, the workbook is not.
        write_book(self.book, {(row, 1): "札幌市中央区北一条西" + "1" * 200 for row in range(1, 201)})
        before = read_bytes(self.book)

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 16, 1 << 16))

        result = subprocess.run([CONVERT, self.book, "--sheet", "住所録", "--address-column", "1",
                                 "--settings", self.ini, "--database", self.path(DB_NAME),
                                 "--review", self.review], cwd=self.dir,
                                stdin=subprocess.DEVNULL, capture_output=True, preexec_fn=limit_file_size)
        err = result.stderr.decode("utf-8")
        self.assertEqual(result.returncode, 1, err)
        self.assertTrue(err.startswith("確認用の一覧 %s を書き込めません" % self.review), err)
        self.assertIn("ブックは保存していません。", err)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(read_bytes(self.book), before)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted([DB_NAME, "db.txt", "nupera.ini", "名簿.xls"]))

    def test_a_check_on_a_database_without_the_codes_it_needs_fails_untouched(self):
        # A database built before the town and business codes were recorded
        # would call every code unknown.
        self.make_db(REVIEW_DB + ["SQL\tDROP TABLE 事業所"])
        write_book(self.book, {(1, 1): "札幌市中央区北一条西", (1, 2): "060-0001"})
        err = self.assert_fails_untouched(1, "エラーNoは ", "--address-column", "1", "--check-postal-column", "2",
                                          "--review", self.review)
        self.assertIn("テーブル 事業所 がありません", err)
        self.assertFalse(os.path.exists(self.review))

    def test_a_failed_run_leaves_no_list(self):
        write_book(self.book, {(1, 1): "札幌市中央区", (2, 1): ("error", 0x2A)})
        status, _, err = self.convert("--address-column", "1", "--review", self.review)
        self.assertEqual(status, 1, err)
        # Nor the temporary file it was written to.
        self.assertFalse(any("確認.csv" in name for name in os.listdir(self.dir)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
