"""nupera-convert --review: the CSV list of every row the run processed."""

import csv
import io
import os
import unittest

from convert_cli_test import STANDARD_DB, ConvertTest, read_bytes, write_book

# 札幌市中央区 and 札幌市 name municipalities alone, as the builder marks them.
REVIEW_DB = STANDARD_DB + [
    "A\t札幌市中央区北一条西\t0600001\t札幌市中央区北一条西\t0",
    "SQL\tUPDATE 大合併 SET 備考 = '市区町村' WHERE 住所 IN ('札幌市中央区', '札幌市')",
]
HEADING = ["行", "住所", "変換後の住所", "郵便番号", "結果", "一致した範囲"]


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
            (7, 1): "最後の行",
        })
        status, _, err = self.convert("--address-column", "3", "--output-column", "4", "--review", self.review)
        self.assertEqual(status, 0, err)
        text, rows = self.read_review()
        self.assertEqual(rows, [
            HEADING,
            ["1", "札幌市中央区北一条西2丁目", "北海道札幌市中央区北一条西２丁目", "060-0001", "表記の修正", "町域"],
            ["2", "札幌市中央区宮の森", "北海道札幌市中央区宮の森", "060-0000", "表記の修正", "市区町村のみ"],
            ["3", "", "", "", "空欄", "なし"],
            ["4", '旭川市"本町",1', '旭川市"本町",1', "", "未対応", "なし"],
            ["5", "北海道甲町1-2", "北海道乙町１－２", "012-3456", "合併による修正", "町域"],
            ["6", "札幌市\n北区", "北海道札幌市北区", "060-0099", "表記の修正", "市区町村のみ"],
            ["7", "北海道札幌市中央区北一条西", "北海道札幌市中央区北一条西", "060-0001", "修正不要", "町域"],
        ])
        # RFC 4180: a field with a quote, a comma or a line break is quoted, its quotes doubled.
        self.assertIn('\r\n4,"旭川市""本町"",1","旭川市""本町"",1",,未対応,なし\r\n', text)
        self.assertIn('\r\n6,"札幌市\n北区",', text)

    def test_the_code_as_the_options_would_write_it(self):
        write_book(self.book, {(1, 1): "札幌市中央区北一条西"})
        status, _, err = self.convert("--address-column", "1", "--no-hyphen", "--review", self.review)
        self.assertEqual(status, 0, err)
        _, rows = self.read_review()
        self.assertEqual(rows[1][3], "0600001")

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

    def test_a_failed_run_leaves_no_list(self):
        write_book(self.book, {(1, 1): "札幌市中央区", (2, 1): ("error", 0x2A)})
        status, _, err = self.convert("--address-column", "1", "--review", self.review)
        self.assertEqual(status, 1, err)
        # Nor the temporary file it was written to.
        self.assertFalse(any(name.startswith("確認.csv") for name in os.listdir(self.dir)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
