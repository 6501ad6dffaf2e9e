#!/usr/bin/python3
"""nupera-xls end to end: its commands on real workbooks, its exit statuses and
messages, and that a failed command leaves every file as it was."""
import errno
import os
import pathlib
import pty
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
TESTS = HERE.parents[1]
sys.path.insert(0, str(TESTS / "formats" / "xls_interop"))

import nupera_xls_tool as tool  # noqa: E402
import xlrd  # noqa: E402

FIXTURES = pathlib.Path(os.environ.get("NUPERA_TEST_FIXTURES_DIR", TESTS / "fixtures"))


def make_book(path):
    subprocess.run([sys.executable, str(FIXTURES / "interop" / "make_xlwt_book.py"), str(path)], check=True)


def looks_japanese(text):
    return any(ord(c) >= 0x3000 for c in text)


class ToolTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="nupera-xls-cli-"))
        cls.book = cls.work / "住所録 2008.xls"
        make_book(cls.book)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def copy_of_book(self, name):
        path = self.work / name
        shutil.copyfile(self.book, path)
        return path


class ReadingTest(ToolTestCase):
    def test_sheets_are_listed_in_workbook_order(self):
        expected = xlrd.open_workbook(str(self.book)).sheet_names()
        self.assertEqual(tool.sheets(self.book), expected)
        self.assertEqual(expected, ["住所録", "Second", "空"])

    def test_dump_writes_the_grid_size_then_one_line_a_row(self):
        rows, columns, grid = tool.dump(self.book, "住所録")
        # Formatted blanks right of the formula column do not widen the grid.
        self.assertEqual((rows, columns), (41, 7))
        self.assertEqual(grid[0], ["番号", "住所", "郵便番号", "登録日", "確認", "備考", "計算"])
        self.assertEqual(grid[1][:2], ["1", "北海道札幌市中央区北一条西２丁目 1"])
        self.assertEqual(grid[5][5], "3.25")
        self.assertEqual(grid[6][5], "-0.5")
        rows, columns, grid = tool.dump(self.book, "Second")
        self.assertEqual((rows, columns), (300, 256))
        self.assertEqual(grid[10][255], "最後の列")

    def test_dump_escapes_tab_line_break_and_backslash_inside_a_cell(self):
        raw = tool.checked(["dump", self.book, "住所録"]).stdout.split("\n")
        self.assertEqual(raw[3].split("\t")[5], "タブ\\tの後")
        self.assertEqual(raw[4].split("\t")[5], "一行目\\n二行目")
        self.assertEqual(raw[5].split("\t")[5], "C:\\\\住所\\\\一覧")

    def test_dump_shows_control_characters_escaped_on_a_terminal_only(self):
        path = self.copy_of_book("control.xls")
        tool.checked(["set", path, "住所録", 2, 6, "a\x1b[2Jb\x07c\x7fd\u0085e"])
        piped = tool.checked(["dump", path, "住所録"]).stdout.split("\n")[2].split("\t")[5]
        self.assertEqual(piped, "a\x1b[2Jb\x07c\x7fd\u0085e")

        controller, terminal = pty.openpty()
        try:
            process = subprocess.Popen(
                [tool.tool_path(), "dump", str(path), "住所録"], stdout=terminal, stdin=subprocess.DEVNULL
            )
            os.close(terminal)
            shown = b""
            while True:
                try:
                    chunk = os.read(controller, 65536)
                except OSError:  # the terminal is gone with the tool
                    break
                if not chunk:
                    break
                shown += chunk
            self.assertEqual(process.wait(timeout=60), 0)
        finally:
            os.close(controller)
        lines = shown.decode("utf-8").replace("\r\n", "\n").split("\n")
        self.assertEqual(lines[2].split("\t")[5], "a\\x1b[2Jb\\x07c\\x7fd\\x85e")
        self.assertFalse(any(ord(c) < 0x20 and c not in "\t\n" for c in "".join(lines)), lines[2])

    def test_an_empty_sheet_has_a_zero_grid(self):
        self.assertEqual(tool.checked(["dump", self.book, "空"]).stdout, "0\t0\n")


class WritingTest(ToolTestCase):
    def test_set_writes_text_colour_and_format_that_dump_and_xlrd_read_back(self):
        path = self.copy_of_book("set.xls")
        text = "𠮷野家 北海道札幌市\t中央区"
        tool.set_cell(path, "住所録", 3, "b", text, color=3, text_format=True)
        _, _, grid = tool.dump(path, "住所録")
        self.assertEqual(grid[2][1], text)
        book = xlrd.open_workbook(str(path), formatting_info=True)
        sheet = book.sheet_by_name("住所録")
        self.assertEqual(sheet.cell_value(2, 1), text)
        xf = book.xf_list[sheet.cell_xf_index(2, 1)]
        self.assertEqual(book.colour_map[book.font_list[xf.font_index].colour_index], (255, 0, 0))
        self.assertEqual(book.format_map[xf.format_key].format_str, "@")

    def test_set_with_output_leaves_the_original_untouched(self):
        source = self.copy_of_book("source.xls")
        before = source.read_bytes()
        out = self.work / "出力先.xls"
        tool.set_cell(source, "Second", 1, 1, "別のファイルへ", output=out)
        self.assertEqual(source.read_bytes(), before)
        self.assertEqual(tool.dump(out, "Second")[2][0][0], "別のファイルへ")

    def test_set_in_place_keeps_the_file_permissions(self):
        path = self.copy_of_book("mode.xls")
        path.chmod(0o640)
        tool.set_cell(path, "空", 1, 1, "権限")
        self.assertEqual(path.stat().st_mode & 0o777, 0o640)
        self.assertEqual(tool.dump(path, "空")[2], [["権限"]])

    def test_an_empty_text_empties_the_cell(self):
        path = self.copy_of_book("empty.xls")
        tool.set_cell(path, "住所録", 2, "B", "")
        self.assertEqual(tool.dump(path, "住所録")[2][1][1], "")


class FailureTest(ToolTestCase):
    def assert_engine_error(self, args, number):
        result = tool.run(args)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(tool.engine_error_number(result), number, result.stderr)
        self.assertTrue(looks_japanese(tool.ENGINE_ERROR.search(result.stderr).group(2)), result.stderr)
        self.assertEqual(result.stdout, "")

    def test_unreadable_workbooks_fail_with_the_engine_error(self):
        text_file = self.work / "メモ.xls"
        text_file.write_text("これはブックではありません\n", encoding="utf-8")
        empty_file = self.work / "空.xls"
        empty_file.write_bytes(b"")
        folder = self.work / "フォルダ.xls"
        folder.mkdir(exist_ok=True)
        # Opened without care, a FIFO waits for a writer forever.
        fifo = self.work / "パイプ.xls"
        if not fifo.exists():
            os.mkfifo(fifo)
        cases = [
            (self.work / "無い.xls", 1001),
            (folder, 1002),
            (fifo, 1002),
            (text_file, 1003),
            (empty_file, 1003),
        ]
        for path, number in cases:
            for command in (["sheets", path], ["dump", path, "Sheet1"], ["set", path, "Sheet1", 1, 1, "x"]):
                with self.subTest(file=path.name, command=command[0]):
                    self.assert_engine_error(command, number)
        self.assertEqual(text_file.read_text(encoding="utf-8"), "これはブックではありません\n")
        self.assertEqual(empty_file.read_bytes(), b"")

    def test_a_workbook_the_user_may_not_read_says_why_in_japanese_and_in_the_systems_words(self):
        # A folder the other user may look into, unlike the test's own.
        folder = pathlib.Path(tempfile.mkdtemp(prefix="nupera-xls-unreadable-"))
        self.addCleanup(shutil.rmtree, folder)
        folder.chmod(0o755)
        path = folder / "読めない.xls"
        shutil.copyfile(self.book, path)
        path.chmod(0o600 if os.geteuid() == 0 else 0o000)
        # The build folder may lie where the other user cannot go: a copy of the tool beside the file.
        program = folder / "nupera-xls"
        shutil.copy(tool.tool_path(), program)
        program.chmod(0o755)

        def as_another_user():
            # The superuser reads every file: the tool runs as nobody instead.
            if os.geteuid() == 0:
                os.setgid(65534)
                os.setuid(65534)
        for command in (["sheets", path], ["dump", path, "Sheet1"]):
            with self.subTest(command=command[0]):
                result = subprocess.run([program, *map(str, command)], capture_output=True, text=True,
                                        preexec_fn=as_another_user, timeout=tool.DEFAULT_TIMEOUT)
                self.assertEqual(tool.engine_error_number(result), 1002, result.stderr)
                self.assertIn(f"ファイル「{path}」を読み込めません。読む権限がありません（{os.strerror(errno.EACCES)}）。",
                              result.stderr)
                self.assertEqual(result.stdout, "")

    def test_a_missing_sheet_fails_and_changes_nothing(self):
        path = self.copy_of_book("missing-sheet.xls")
        before = path.read_bytes()
        out = self.work / "never-written.xls"
        self.assert_engine_error(["dump", path, "住所"], 1008)
        self.assert_engine_error(["set", path, "second", 1, 1, "x"], 1008)
        self.assert_engine_error(["set", "--output", out, path, "無いシート", 1, 1, "x"], 1008)
        self.assertEqual(path.read_bytes(), before)
        self.assertFalse(out.exists())

    def test_a_workbook_open_elsewhere_or_read_only_is_not_written(self):
        path = self.copy_of_book("開いている.xls")
        before = path.read_bytes()
        lock = self.work / ".~lock.開いている.xls#"
        lock.write_bytes(b"")
        self.assert_engine_error(["set", path, "Second", 1, 1, "x"], 1017)
        lock.unlink()
        path.chmod(0o444)
        self.assert_engine_error(["set", path, "Second", 1, 1, "x"], 1010)
        self.assertEqual(path.read_bytes(), before)

    def test_a_save_that_cannot_be_written_fails_and_changes_nothing(self):
        path = self.copy_of_book("unsaved.xls")
        before = path.read_bytes()
        out = self.work / "無いフォルダ" / "出力.xls"
        self.assert_engine_error(["set", "--output", out, path, "Second", 1, 1, "x"], 1010)
        self.assertEqual(path.read_bytes(), before)
        self.assertFalse(out.parent.exists())


# Shared strings a workbook with one small worksheet may hold: one for every row a worksheet can have.
FEWEST_SHARED_STRINGS_BOUND = 1048576


def make_shared_strings_book(path, count, declared, unpacked_mb=0):
    args = [sys.executable, str(FIXTURES / "xlsx" / "make_many_shared_strings.py"), str(path), str(count)]
    args += [] if declared else ["--undeclared"]
    subprocess.run(args + (["--unpacked-mb", str(unpacked_mb)] if unpacked_mb else []), check=True)


def run_measuring_memory(args):
    """The tool's result, and the most memory it held at once (KiB)."""
    with tempfile.TemporaryFile("w+", encoding="utf-8") as out, \
            tempfile.TemporaryFile("w+", encoding="utf-8") as err:
        process = subprocess.Popen([tool.tool_path(), *map(str, args)], stdout=out, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(process.args, process.returncode, out.read(), err.read()), usage.ru_maxrss


def run_with_memory(args, megabytes):
    """The tool with its address space limited, as a full machine leaves it."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
    return subprocess.run([tool.tool_path(), *map(str, args)], preexec_fn=limit, capture_output=True, text=True,
                          timeout=tool.DEFAULT_TIMEOUT)


class SharedStringBoundTest(ToolTestCase):
    """A few megabytes of deflated short shared strings unpack to millions of
    items: the sheets are listed without them, and a table past what the
    worksheets can name is refused before it is held."""

    def test_a_table_past_the_bound_is_refused_with_the_limit_it_passes(self):
        for declared in (True, False):
            with self.subTest(unique_count_declared=declared):
                path = self.work / f"bomb-{declared}.xlsx"
                make_shared_strings_book(path, FEWEST_SHARED_STRINGS_BOUND + 1, declared)
                listed = tool.run(["sheets", path])
                self.assertEqual((listed.returncode, listed.stdout), (0, "住所\n"), listed.stderr)
                refused = tool.run(["dump", path, "住所"])
                self.assertEqual(tool.engine_error_number(refused), 1013, refused.stderr)
                self.assertIn("共有文字列が上限の 1,048,576 個を超えています", refused.stderr)
                self.assertEqual(refused.stdout, "")
                path.unlink()

    def test_an_undeclared_table_past_the_bound_is_refused_before_its_part_is_unpacked(self):
        path = self.work / "undeclared-bomb.xlsx"
        make_shared_strings_book(path, FEWEST_SHARED_STRINGS_BOUND + 1, declared=False, unpacked_mb=160)
        refused, peak_kib = run_measuring_memory(["dump", path, "住所"])
        self.assertEqual(tool.engine_error_number(refused), 1013, refused.stderr)
        self.assertIn("共有文字列が上限の 1,048,576 個を超えています", refused.stderr)
        # Unpacked whole, the part alone would take 160 MiB; its items pass the bound in the first 18.
        self.assertLess(peak_kib, 80 << 10)
        path.unlink()

    def test_a_table_at_the_bound_opens_and_memory_running_out_is_a_numbered_error(self):
        path = self.work / "at-the-bound.xlsx"
        make_shared_strings_book(path, FEWEST_SHARED_STRINGS_BOUND, declared=False)
        self.assertEqual(tool.run(["dump", path, "住所"]).stdout, "1\t2\n住所\t1\n")
        # Enough for the program and the workbook's few parts, not for the table's million items.
        listed = run_with_memory(["sheets", path], 112)
        self.assertEqual((listed.returncode, listed.stdout), (0, "住所\n"), listed.stderr)
        starved = run_with_memory(["dump", path, "住所"], 112)
        numbered = tool.ENGINE_ERROR.search(starved.stderr)
        self.assertEqual((starved.returncode, numbered and numbered.group(1)), (1, "3003"), starved.stderr)
        self.assertIn("メモリが足りない", numbered.group(2))


# Cells one sheet may hold: eight on every row a sheet can have, as many as fit in the memory they may take.
CELL_BOUND = 8388608


class CellBoundTest(ToolTestCase):
    """Bare <c/> elements deflate to almost nothing and would each take a cell
    of memory: a sheet past the bound is refused, naming it, before its cells
    are held; one at the bound is read."""

    def test_a_sheet_past_the_bound_is_refused_and_one_at_it_opens(self):
        for count, refused in ((CELL_BOUND + 1, True), (CELL_BOUND, False)):
            with self.subTest(cells=count):
                path = self.work / f"cells-{count}.xlsx"
                subprocess.run([sys.executable, str(FIXTURES / "xlsx" / "make_many_cells.py"), str(path),
                                str(count)], check=True)
                dumped = tool.run(["dump", path, "住所"])
                if refused:
                    self.assertEqual(tool.engine_error_number(dumped), 1013, dumped.stderr)
                    self.assertIn("/xl/worksheets/sheet1.xml のセルが上限の 8,388,608 個を超えています", dumped.stderr)
                    self.assertEqual(dumped.stdout, "")
                else:
                    self.assertEqual((dumped.returncode, dumped.stdout), (0, "1\t1\n住所\n"), dumped.stderr)
                path.unlink()


class UsageTest(ToolTestCase):
    def test_wrong_usage_exits_2_with_the_japanese_usage_text(self):
        cases = [
            [],
            ["list", self.book],
            ["dump", self.book],
            ["set", self.book, "住所録", "0", "A", "x"],
            ["set", self.book, "住所録", "1", "XFE", "x"],
            ["set", self.book, "住所録", "1", "A", "x", "--color", "99"],
        ]
        before = self.book.read_bytes()
        for args in cases:
            with self.subTest(args=[str(a) for a in args]):
                result = tool.run(args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("使い方", result.stderr)
                self.assertTrue(looks_japanese(result.stderr.split("\n")[0]), result.stderr)
                self.assertEqual(result.stdout, "")
        self.assertEqual(self.book.read_bytes(), before)

    def test_help_prints_the_usage_and_succeeds(self):
        result = tool.run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertIn("nupera-xls set ファイル シート名 行 列 文字列", result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
