"""nupera-convert end to end: workbooks written with xlwt, results read with xlrd."""

import os
import pty
import shutil
import subprocess
import tempfile
import unittest

import xlrd
import xlwt

CONVERT = os.environ["NUPERA_CONVERT"]
MAKE_DB = os.environ["NUPERA_MAKE_TEST_DATABASE"]
PASSWORD = "Tst4pw0d"
DB_NAME = "2008 ヌペラ北海道.MDB"
STARS = "*" * 28

STANDARD_DB = [
    "P\t北海道",
    "V\t髙\t高",
    "A\t甲町\t0123456\t乙町\t1",
    "A\t札幌市中央区\t0600000\t札幌市中央区\t0",
    "A\t札幌市\t0600099\t札幌市\t0",
    "A\t高町\t0440000\t高町\t0",
]

RED, GREEN, BLUE, BLACK = (255, 0, 0), (0, 128, 0), (0, 0, 255), (0, 0, 0)


def write_book(path, cells, sheet="住所録"):
    """cells: {(row, column): value}, 1-based; ('error', code) for an error value."""
    book = xlwt.Workbook(encoding="utf-8")
    ws = book.add_sheet(sheet)
    book.add_sheet("別シート").write(0, 0, "x")
    for (row, column), value in cells.items():
        if isinstance(value, tuple) and value[0] == "error":
            ws.row(row - 1).set_cell_error(column - 1, value[1])
        else:
            ws.write(row - 1, column - 1, value)
    book.save(path)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Sheet:
    def __init__(self, path, name="住所録"):
        self.book = xlrd.open_workbook(path, formatting_info=True)
        self.sheet = self.book.sheet_by_name(name)

    def cell(self, row, column):
        if row > self.sheet.nrows or column > self.sheet.ncols:
            return None
        return self.sheet.cell(row - 1, column - 1)

    def value(self, row, column):
        cell = self.cell(row, column)
        return None if cell is None else cell.value

    def kind(self, row, column):
        cell = self.cell(row, column)
        return xlrd.XL_CELL_EMPTY if cell is None else cell.ctype

    def font_rgb(self, row, column):
        xf = self.book.xf_list[self.cell(row, column).xf_index]
        index = self.book.font_list[xf.font_index].colour_index
        return self.book.colour_map.get(index)

    def number_format(self, row, column):
        xf = self.book.xf_list[self.cell(row, column).xf_index]
        return self.book.format_map[xf.format_key].format_str


class ConvertTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="nupera-convert-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.book = os.path.join(self.dir, "名簿.xls")
        self.ini = os.path.join(self.dir, "nupera.ini")
        self.write_ini(PASSWORD)
        self.make_db(STANDARD_DB)

    def path(self, name):
        return os.path.join(self.dir, name)

    def lone_program(self):
        """A copy of nupera-convert in a folder of its own: beside the build's lies its database."""
        bin_dir = self.path("bin")
        program = os.path.join(bin_dir, "nupera-convert")
        if not os.path.exists(program):
            os.mkdir(bin_dir)
            shutil.copy(CONVERT, program)
        return program

    def write_ini(self, password, path=None):
        with open(path or self.ini, "w") as f:
            f.write("[database]\npassword=%s\n" % password)

    def make_db(self, lines, name=DB_NAME, password=PASSWORD):
        content = self.path("db.txt")
        with open(content, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([MAKE_DB, self.path(name), password, content], check=True)

    def convert(self, *arguments, settings=True, program=None, cwd=None, sheet="住所録"):
        # The build's program has the build's database beside it, which would
        # win over the test's in the working directory.
        command = [program or self.lone_program(), self.book, "--sheet", sheet] + list(arguments)
        if settings:
            command += ["--settings", self.ini]
        result = subprocess.run(command, cwd=cwd or self.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")

    def assert_fails_untouched(self, expected_status, expected_stderr_start, *arguments, **kw):
        before = read_bytes(self.book)
        status, out, err = self.convert(*arguments, **kw)
        self.assertEqual(status, expected_status, err)
        self.assertTrue(err.startswith(expected_stderr_start), err)
        self.assertEqual(out, "")
        self.assertEqual(read_bytes(self.book), before)
        return err


class Outcomes(ConvertTest):
    CELLS = {
        (1, 1): "名前", (1, 3): "札幌市中央区北1条",
        (2, 3): "北海道甲町1-2",
        (3, 3): "北海道札幌市中央区北１条",
        (4, 3): "旭川市1",
        (5, 3): " \u3000 ",
        (6, 1): "住所なし",
        (7, 3): 12345,
        (8, 3): "髙町髙2", (8, 5): "古い番号",
    }

    def test_every_outcome_its_colour_postal_code_and_counts(self):
        write_book(self.book, self.CELLS)
        status, out, err = self.convert("--address-column", "C", "--postal-column", "5", "--report", "json")
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "")
        self.assertEqual(out, '{"target_rows":7,"merger_corrected":1,"notation_aligned":2,"unchanged":1,'
                              '"unsupported":3,"saved":"%s","database":"%s"}\n' % (self.book, self.path(DB_NAME)))
        s = Sheet(self.book)
        expected = {
            1: ("北海道札幌市中央区北１条", BLUE, "060-0000"),
            2: ("北海道乙町１－２", GREEN, "012-3456"),
            3: ("北海道札幌市中央区北１条", BLACK, "060-0000"),
            4: ("旭川市1", RED, None),
            5: (" \u3000 ", RED, None),
            6: ("", RED, None),
            7: (12345.0, RED, None),
            8: ("北海道高町髙２", BLUE, "044-0000"),
        }
        for row, (text, colour, postal) in expected.items():
            with self.subTest(row=row):
                self.assertEqual(s.value(row, 3), text)
                self.assertEqual(s.font_rgb(row, 3), colour)
                if postal:
                    self.assertEqual(s.value(row, 5), postal)
                    self.assertEqual(s.kind(row, 5), xlrd.XL_CELL_TEXT)
                    self.assertEqual(s.number_format(row, 5), "@")
                    self.assertIsNone(s.font_rgb(row, 5))  # automatic
                else:
                    self.assertIn(s.value(row, 5), (None, ""))
        self.assertEqual(s.kind(7, 3), xlrd.XL_CELL_NUMBER)
        self.assertEqual(s.value(6, 1), "住所なし")
        self.assertEqual(s.sheet.nrows, 8)

    def test_text_report(self):
        write_book(self.book, self.CELLS)
        status, out, err = self.convert("--address-column", "3", "--postal-column", "E")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "対象行として: 7 行\n\n"
                              "市町村合併のため基の住所を修正した行: 1 行\n"
                              "空白削除、全角化、異体字変換などで郵政の表記に合わせた行: 2 行\n"
                              "修正を必要としなかった行: 1 行\n"
                              "\n＜2008 ヌペラ北海道＞では未対応の行: 3 行\n"
                              "\n\n" + STARS + "\nエクセルファイルに保存しました\n" + STARS + "\n"
                              "参照データベース: " + self.path(DB_NAME) + "\n")

    def test_other_column_without_hyphen_or_prefecture(self):
        write_book(self.book, {(1, 3): "北海道甲町1-2", (2, 3): 987, (3, 3): "札幌市中央区"})
        status, _, err = self.convert("--address-column", "3", "--output-column", "D", "--postal-column", "6",
                                      "--no-hyphen", "--no-prefecture")
        self.assertEqual(status, 0, err)
        s = Sheet(self.book)
        self.assertEqual(s.value(1, 3), "北海道甲町1-2")
        self.assertEqual(s.value(1, 4), "乙町１－２")
        self.assertEqual(s.font_rgb(1, 4), GREEN)
        self.assertEqual(s.value(1, 6), "0123456")
        self.assertEqual(s.value(2, 4), 987.0)  # not found: the number itself, copied
        self.assertEqual(s.kind(2, 4), xlrd.XL_CELL_NUMBER)
        self.assertEqual(s.font_rgb(2, 4), RED)
        self.assertEqual(s.value(3, 4), "札幌市中央区")
        self.assertEqual(s.font_rgb(3, 4), BLACK)  # compared with the address cell's own text

    def test_output_file_leaves_the_workbook_untouched(self):
        write_book(self.book, {(1, 3): "北海道甲町1-2"})
        before = read_bytes(self.book)
        out_path = self.path("結果.xls")
        status, out, err = self.convert("--address-column", "3", "--output", out_path, "--report", "json")
        self.assertEqual(status, 0, err)
        self.assertIn('"saved":"%s"' % out_path, out)
        self.assertEqual(read_bytes(self.book), before)
        self.assertEqual(Sheet(out_path).value(1, 3), "北海道乙町１－２")

    def test_rows_run_to_the_last_used_row_of_any_column(self):
        write_book(self.book, {(1, 3): "甲町", (6, 1): "末尾"})
        status, out, err = self.convert("--address-column", "3", "--report", "json")
        self.assertEqual(status, 0, err)
        self.assertIn('"target_rows":1,', out)
        s = Sheet(self.book)
        for row in range(2, 7):
            self.assertEqual(s.font_rgb(row, 3), RED, row)
        self.assertEqual(s.sheet.nrows, 6)

    def test_rows_above_the_first_row_are_left_alone(self):
        write_book(self.book, {(1, 3): "住所", (1, 5): "郵便番号", (2, 3): "見出し2", (3, 3): "甲町",
                               (4, 3): "旭川市1"})
        before = Sheet(self.book)
        heading_xf = [before.cell(1, column).xf_index for column in (3, 5)]
        status, out, err = self.convert("--address-column", "3", "--postal-column", "5", "--first-row", "3",
                                        "--report", "json")
        self.assertEqual(status, 0, err)
        self.assertIn('"target_rows":2,"merger_corrected":1,"notation_aligned":0,"unchanged":0,"unsupported":1,',
                      out)
        s = Sheet(self.book)
        self.assertEqual([s.value(1, 3), s.value(1, 5), s.value(2, 3)], ["住所", "郵便番号", "見出し2"])
        self.assertEqual([s.cell(1, column).xf_index for column in (3, 5)], heading_xf)
        self.assertIn(s.value(2, 5), (None, ""))
        self.assertEqual((s.value(3, 3), s.value(3, 5)), ("北海道乙町", "012-3456"))
        self.assertEqual(s.font_rgb(4, 3), RED)

    def test_a_first_row_below_the_sheet_converts_nothing(self):
        write_book(self.book, {(1, 3): "甲町"})
        status, out, err = self.convert("--address-column", "3", "--first-row", "5", "--report", "json")
        self.assertEqual(status, 0, err)
        self.assertIn('"target_rows":0,', out)
        s = Sheet(self.book)
        self.assertEqual(s.value(1, 3), "甲町")
        self.assertEqual(s.sheet.nrows, 1)

    def test_progress_bar_only_on_a_terminal(self):
        write_book(self.book, {(row, 3): "甲町" for row in range(1, 301)})
        master, slave = pty.openpty()
        process = subprocess.Popen([self.lone_program(), self.book, "--sheet", "住所録", "--address-column", "3",
                                    "--settings", self.ini], cwd=self.dir, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        process.communicate()
        os.close(master)
        self.assertEqual(process.returncode, 0)
        self.assertIn("300 / 300 行", shown.decode("utf-8"))


class Failures(ConvertTest):
    def setUp(self):
        super().setUp()
        write_book(self.book, {(1, 3): "北海道甲町1-2", (3, 3): ("error", 0x2A)})

    def test_error_value_in_the_address_column(self):
        self.assert_fails_untouched(1, "エラーNoは 1012です。\n\n", "--address-column", "3", "--postal-column", "5")

    def test_run_errors_of_the_database_and_the_workbook(self):
        self.make_db(STANDARD_DB + ["SQL\tDROP TABLE 大合併"])
        self.assert_fails_untouched(1, "エラーNoは 2004です。\n\n", "--address-column", "3")
        self.make_db(STANDARD_DB + ["V\t高\tXY"])
        self.assert_fails_untouched(1, "エラーNoは 2008です。\n\n", "--address-column", "3")
        status, _, err = self.convert("--address-column", "3", sheet="無いシート")
        self.assertEqual(status, 1)
        self.assertTrue(err.startswith("エラーNoは 1008です。"), err)

    def test_settings_missing(self):
        os.remove(self.ini)
        err = self.assert_fails_untouched(1, "エラーNoは 2009です。\n\n", "--address-column", "3")
        self.assertNotIn(PASSWORD, err)

    def test_database_start_checks(self):
        self.write_ini("Other999")
        err = self.assert_fails_untouched(1, "エラーNoは 2002です。", "--address-column", "1")
        self.assertIn("パスワードが違う", err)
        self.assertNotIn("Other999", err)
        self.write_ini(PASSWORD)
        self.make_db(["P\t青森県"] + STANDARD_DB[1:])
        err = self.assert_fails_untouched(1, "エラーNoは 2012です。", "--address-column", "1")
        self.assertIn("青森県", err)
        os.remove(self.path(DB_NAME))
        program = self.lone_program()
        err = self.assert_fails_untouched(1, "エラーNoは 2001です。", "--address-column", "1", program=program)
        self.assertIn(self.path(DB_NAME), err)
        self.assertIn(os.path.join(os.path.dirname(program), DB_NAME), err)

    def test_a_workbook_that_must_not_be_overwritten_is_refused_before_the_run(self):
        cases = [
            ("open in LibreOffice", ".~lock.名簿.xls#", "エラーNoは 1017です。", "他のプログラムで開かれています"),
            ("open in Excel", "~$名簿.xls", "エラーNoは 1017です。", "他のプログラムで開かれています"),
            ("read-only", None, "エラーNoは 1010です。", "読み取り専用"),
            ("a second name", "別名.xls", "エラーNoは 1018です。", "ハードリンク"),
        ]
        for what, beside, start, saying in cases:
            with self.subTest(what):
                if what == "read-only":
                    os.chmod(self.book, 0o444)
                elif what == "a second name":
                    os.link(self.book, self.path(beside))
                else:
                    open(self.path(beside), "w").close()
                err = self.assert_fails_untouched(1, start, "--address-column", "3")
                self.assertIn(self.book, err)
                self.assertIn(saying, err)
                if beside:
                    if beside.startswith((".~lock", "~$")):
                        self.assertIn(beside, err)
                    os.remove(self.path(beside))
                os.chmod(self.book, 0o644)
        status, _, err = self.convert("--address-column", "3", "--postal-column", "5")
        self.assertEqual(status, 1, err)
        self.assertTrue(err.startswith("エラーNoは 1012です。"), err)  # past the checks, into the run

    @unittest.skipUnless(os.geteuid() == 0, "needs root to give links to other users")
    def test_another_users_link_in_a_shared_sticky_folder_is_not_written_through(self):
        shared = self.path("shared")
        os.mkdir(shared)
        os.chown(shared, 4000, 4000)
        os.chmod(shared, 0o1777)
        victim = self.path("victim.csv")
        with open(victim, "w") as f:
            f.write("mine\n")
        for option, name in (("--output", "out.xls"), ("--review", "list.csv")):
            with self.subTest(option):
                link = os.path.join(shared, name)
                os.symlink(victim, link)
                os.lchown(link, 65534, 65534)
                err = self.assert_fails_untouched(1, "エラーNoは 1022です。", "--address-column", "3", option, link)
                self.assertIn(link, err)
                self.assertEqual(read_bytes(victim), b"mine\n")

    def test_a_review_list_that_is_no_file_is_refused_without_waiting(self):
        fifo = self.path("list.csv")
        os.mkfifo(fifo)
        err = self.assert_fails_untouched(2, "確認用の一覧 (--review) の", "--address-column", "3", "--review", fifo)
        self.assertIn(fifo, err)

    def test_named_database_file(self):
        os.mkdir(self.path("folder.MDB"))
        err = self.assert_fails_untouched(1, "エラーNoは 2001です。", "--address-column", "1",
                                          "--database", self.path("folder.MDB"))
        self.assertIn("フォルダです", err)
        os.rename(self.path(DB_NAME), self.path("other.db"))
        err = self.assert_fails_untouched(1, "エラーNoは 2001です。", "--address-column", "1",
                                          program=self.lone_program())
        self.assertNotIn("other.db", err)
        write_book(self.book, {(1, 3): "甲町"})
        status, _, err = self.convert("--address-column", "3", "--database", self.path("other.db"))
        self.assertEqual(status, 0, err)


class Usage(ConvertTest):
    def setUp(self):
        super().setUp()
        write_book(self.book, {(1, 3): "甲町", (1, 4): "x"})

    def test_wrong_usage(self):
        for arguments in (["--address-column", "XFE"], ["--address-column", "0"], [],
                          ["--address-column", "3", "--report", "xml"], ["--address-column", "3", "--bogus"],
                          ["--address-column=3", "--sheet", "住所録"], ["--address-column", "3", "--output="],
                          ["--address-column", "3", "--first-row", "0"], ["--address-column", "3", "--first-row", "2a"],
                          ["--address-column", "3", "--first-row", "1048577"]):
            with self.subTest(arguments=arguments):
                err = self.assert_fails_untouched(2, "", *arguments)
                self.assertIn("\n\n使い方: nupera-convert", err)
        status, _, err = self.convert("--address-column=3", "--report=json", "--", "無いブック")
        self.assertEqual(status, 2, err)
        self.assertTrue(err.startswith("ブックは一つだけ指定して下さい。\n\n"), err)

    def test_conflict_rules(self):
        r1 = ("対象住所列と 「違う列に書き込む」 を選択しながら、同じ列に書き込むようになっています。\n\n"
              "選択値を見直して下さい。\n")
        r4 = "対象住所の列に郵便番号を書き込むように列が設定されています。\n\n郵便番号を書き込む列を変えて設定して下さい。\n"
        r5 = "修正住所の列に郵便番号を書き込むように列が設定されています。\n\nどちらかの書き込む列を変えて設定して下さい。\n"
        cases = [(["--address-column", "C", "--output-column", "3"], r1),
                 (["--address-column", "3", "--postal-column", "c"], r4),
                 (["--address-column", "3", "--output-column", "5", "--postal-column", "E"], r5)]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.assert_fails_untouched(2, "", *arguments), message)

    def test_address_column_beyond_the_sheet(self):
        err = self.assert_fails_untouched(2, "", "--address-column", "E")
        self.assertEqual(err, "対象ファイルの列数を超える列を設定しようとしています。\n\n"
                              "対象の住所が記述されている列を指定して下さい\n")
        status, _, err = self.convert("--address-column", "D")
        self.assertEqual(status, 0, err)

    def test_help_and_version(self):
        result = subprocess.run([CONVERT, "--help"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0)
        self.assertIn("使い方: nupera-convert", result.stdout.decode("utf-8"))
        result = subprocess.run([CONVERT, "--version"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout.decode("utf-8"), r"\Anupera-convert \d+\.\d+\n参照データ: \d{4}-\d\d-\d\d\n\Z")

    def test_output_named_for_another_format(self):
        for name in ("結果.xlsx", "結果.XLSM"):
            with self.subTest(name=name):
                err = self.assert_fails_untouched(2, "--output の ", "--address-column", "3", "--output", self.path(name))
                self.assertIn(".xls にして下さい", err)
                self.assertFalse(os.path.exists(self.path(name)))

    def test_xls_columns_stop_at_iu(self):
        self.assertEqual(self.assert_fails_untouched(2, "", "--address-column", "3", "--postal-column", "IV"),
                         "郵便番号を出力する列を数字(255列以内)で指定して下さい\n")
        self.assertEqual(self.assert_fails_untouched(2, "", "--address-column", "3", "--output-column", "XFD"),
                         "住所を出力する列を数字(255列以内)で指定して下さい\n")
        status, _, err = self.convert("--address-column", "3", "--postal-column", "IU")
        self.assertEqual(status, 0, err)
        self.assertEqual(Sheet(self.book).value(1, 255), "012-3456")

    def test_xlsx_columns_up_to_xfd(self):
        import openpyxl
        book = self.path("名簿.xlsx")
        workbook = openpyxl.Workbook()
        workbook.active.title = "住所録"
        workbook.active["C1"] = "甲町"
        workbook.save(book)
        self.book = book
        status, _, err = self.convert("--address-column", "3", "--output-column", "IV", "--postal-column", "XFD")
        self.assertEqual(status, 0, err)
        sheet = openpyxl.load_workbook(book)["住所録"]
        self.assertEqual(sheet["IV1"].value, "北海道乙町")
        self.assertEqual(sheet["XFD1"].value, "012-3456")


class Defaults(ConvertTest):
    def test_settings_beside_the_executable_and_database_in_the_working_directory(self):
        program = self.lone_program()
        bin_dir = os.path.dirname(program)
        self.write_ini(PASSWORD, os.path.join(bin_dir, "nupera.ini"))
        write_book(self.book, {(1, 3): "甲町"})
        status, out, err = self.convert("--address-column", "3", "--report", "json", settings=False,
                                        program=program)
        self.assertEqual(status, 0, err)
        self.assertIn('"merger_corrected":1', out)
        os.remove(os.path.join(bin_dir, "nupera.ini"))
        self.assert_fails_untouched(1, "エラーNoは 2009です。", "--address-column", "3", settings=False,
                                    program=program)

    def test_database_beside_the_executable_wins_over_the_working_directory(self):
        program = self.lone_program()
        beside = os.path.join(os.path.dirname(program), DB_NAME)
        os.rename(self.path(DB_NAME), beside)
        write_book(self.book, {(1, 3): "甲町"})
        # Another user's copy in the working directory, one that would serve
        # another prefecture, is not the one used.
        self.make_db(["P\t青森県"] + STANDARD_DB[1:])
        status, out, err = self.convert("--address-column", "3", "--report", "json", program=program)
        self.assertEqual(status, 0, err)
        self.assertIn('"merger_corrected":1', out)
        self.assertIn('"database":"%s"' % beside, out)
        # With none beside the program, the working directory's is taken, and named.
        os.remove(beside)
        self.make_db(STANDARD_DB)
        status, out, err = self.convert("--address-column", "3", program=program)
        self.assertEqual(status, 0, err)
        self.assertTrue(out.endswith("参照データベース: %s\n" % self.path(DB_NAME)), out)
        # --database names any file, even with one beside the program.
        os.rename(self.path(DB_NAME), self.path("named.db"))
        self.make_db(["P\t青森県"] + STANDARD_DB[1:], name=os.path.join(os.path.dirname(program), DB_NAME))
        status, out, err = self.convert("--address-column", "3", "--report", "json", "--database", "named.db",
                                        program=program)
        self.assertEqual(status, 0, err)
        self.assertIn('"database":"%s"' % self.path("named.db"), out)

if __name__ == "__main__":
    unittest.main(verbosity=2)
