#!/usr/bin/python3
"""Workbooks that nupera-xls edited, read back by readers that are not ours:
xlrd (cell texts, font colours, number formats, every untouched cell) and
LibreOffice (every sheet's values; merges, comments, links and pictures)."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import xlrd

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import libreoffice  # noqa: E402
import nupera_xls_tool as tool  # noqa: E402
import xlrd_view  # noqa: E402
from xlrd_view import COLOR_INDEX_RGB  # noqa: E402

FIXTURE_SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "fixtures" / "interop"
sys.path.insert(0, str(FIXTURE_SCRIPTS))

import make_lo_rich_book as MAKE_RICH  # noqa: E402


def make_fixture(script, out):
    subprocess.run([sys.executable, str(FIXTURE_SCRIPTS / script), str(out)], check=True, timeout=300)


def column_number(column):
    if isinstance(column, int):
        return column
    number = 0
    for letter in column:
        number = number * 26 + ord(letter) - ord("A") + 1
    return number


class Edit:
    """One `set`: 1-based row, column as number or letters, as the tool takes them."""

    def __init__(self, sheet, row, column, text, color=None, text_format=False, why=""):
        self.sheet, self.row, self.column, self.text = sheet, row, column, text
        self.color, self.text_format, self.why = color, text_format, why

    @property
    def key(self):
        return (self.sheet, self.row - 1, column_number(self.column) - 1)

    def apply(self, path):
        tool.set_cell(path, self.sheet, self.row, self.column, self.text, self.color, self.text_format)


class EditedWorkbookChecks:
    """Shared checks of a fixture after a table of edits; subclasses give both."""

    FIXTURE_SCRIPT = None
    EDITS = []

    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="xls-interop-"))
        cls.original = cls.work / "original.xls"
        make_fixture(cls.FIXTURE_SCRIPT, cls.original)
        cls.edited = cls.work / "edited.xls"
        shutil.copyfile(cls.original, cls.edited)
        # One edit a save: every edit also reads what the previous save wrote.
        for edit in cls.EDITS:
            edit.apply(cls.edited)
        cls.before = xlrd_view.BookView(str(cls.original))
        cls.after = xlrd_view.BookView(str(cls.edited))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def final_edits(self):
        """The last edit of every cell, which is what the file must show."""
        return {edit.key: edit for edit in self.EDITS}

    def test_xlrd_reads_each_written_cell_with_its_colour_and_format(self):
        for key, edit in self.final_edits().items():
            with self.subTest(cell=f"{edit.sheet}!{xlrd_view.a1(*key[1:])}", why=edit.why):
                before = self.before.cell(*key)
                after = self.after.cell(*key)
                if edit.text == "":
                    # Emptied: no value, but the cell keeps its formatting.
                    self.assertIsNotNone(after, "the formatted cell disappeared")
                    self.assertEqual(after[1], "")
                    self.assertEqual(after[2], before[2])
                    continue
                self.assertIsNotNone(after, "xlrd sees no cell")
                ctype, value, xf = after
                self.assertEqual((ctype, value), (xlrd_view.xlrd.XL_CELL_TEXT, edit.text))
                if edit.color is not None:
                    self.assertEqual(xf["font"]["colour"], COLOR_INDEX_RGB[edit.color])
                if edit.text_format:
                    self.assertEqual(xf["format"], "@")
                if before is not None:
                    # An existing cell keeps whatever the edit did not touch.
                    self.assertEqual(untouched_formatting(xf, edit), untouched_formatting(before[2], edit))

    def test_xlrd_sees_every_other_cell_and_setting_unchanged(self):
        written = set(self.final_edits())
        self.assertEqual(xlrd_view.differences(self.before, self.after, written), [])

    def test_our_reader_sees_the_written_texts_and_nothing_else_changed(self):
        written = self.final_edits()
        self.assertEqual(tool.sheets(self.edited), tool.sheets(self.original))
        for sheet in tool.sheets(self.original):
            with self.subTest(sheet=sheet):
                _, _, before = tool.dump(self.original, sheet)
                _, _, after = tool.dump(self.edited, sheet)
                rows = max(len(before), len(after))
                for r in range(rows):
                    columns = max(len(before[r]) if r < len(before) else 0, len(after[r]) if r < len(after) else 0)
                    for c in range(columns):
                        edit = written.get((sheet, r, c))
                        expected = edit.text if edit else grid_cell(before, r, c)
                        self.assertEqual(grid_cell(after, r, c), expected, xlrd_view.a1(r, c))

    def test_libreoffice_shows_every_sheet_with_the_written_texts(self):
        before = libreoffice.csv_sheets(self.original, self.work)
        after = libreoffice.csv_sheets(self.edited, self.work)
        written = {key: edit.text for key, edit in self.final_edits().items()}
        self.assertEqual(libreoffice.csv_differences(before, after, written), [])


def untouched_formatting(summary, edit):
    kept = {name: value for name, value in summary.items() if not (edit.text_format and name == "format")}
    if edit.color is not None:
        kept["font"] = {name: value for name, value in summary["font"].items() if name != "colour"}
    return kept


def grid_cell(grid, row, column):
    if row < len(grid) and column < len(grid[row]):
        return grid[row][column]
    return ""


class XlwtWorkbookTest(EditedWorkbookChecks, unittest.TestCase):
    FIXTURE_SCRIPT = "make_xlwt_book.py"
    EDITS = [
        Edit("住所録", 2, "B", "北海道札幌市中央区北一条西２丁目 修正", 10, why="a shared string"),
        Edit("住所録", 3, "C", "0600014", 0, True, why="a number with its own format, automatic colour"),
        Edit("住所録", 5, "H", "書式付きの空白へ", 5, why="the middle of a run of formatted blanks"),
        Edit("住所録", 1, "A", "番号（修正）", 5, why="a bold red heading turns blue and stays bold"),
        Edit("住所録", 2, "G", "式を文字に", 3, why="a formula"),
        Edit("住所録", 4, "D", "日付を文字に", 1, True, why="a date"),
        Edit("住所録", 5, "E", "真偽を文字に", 3, why="a boolean"),
        Edit("住所録", 6, "B", "", why="emptied, formatting kept"),
        Edit("住所録", 10, "J", "列の外", 1, why="right of the last column"),
        Edit("住所録", 45, "D", "新しい行", 3, True, why="below the last row"),
        Edit("住所録", 8, 2, "改行\nと\tタブと\\", 10, why="control characters and a backslash"),
        Edit("Second", 150, 2, "数値を文字に", 1, why="a number in the middle of many row blocks"),
        Edit("Second", 11, "IV", "最後の列を上書き", 3, True, why="the last column"),
        Edit("Second", 1, "A", "--先頭がダッシュ", 5, why="a text that looks like an option"),
        Edit("Second", 1, "A", "同じセルを二度", 3, why="the same cell written twice"),
        Edit("空", 1, "A", "空のシートに", 3, True, why="an empty sheet"),
        Edit("空", 65536, "A", "最後の行", 10, True, why="the last row"),
    ]


class LibreOfficeRichWorkbookTest(EditedWorkbookChecks, unittest.TestCase):
    FIXTURE_SCRIPT = "make_lo_rich_book.py"
    EDITS = [
        Edit("編集", 3, "B", "北海道旭川市６条通９丁目", 3, why="an address beside the picture"),
        Edit("編集", 2, "E", "0600001", 0, True, why="a new column"),
        Edit("編集", 6, "A", "追加の行", 10, why="a new row below the last"),
        Edit("編集", 1, "C", "注釈付きを修正", 5, why="the cell that holds the comment"),
    ]

    def lo_parts_of(self, path):
        return libreoffice.xlsx_parts(path, self.work)

    def test_merge_comment_link_and_picture_survive_for_libreoffice(self):
        before, after = self.lo_parts_of(self.original), self.lo_parts_of(self.edited)

        def parts(found, pattern):
            return {name: data for name, data in found.items() if pathlib.PurePosixPath(name).match(pattern)}

        sheet = after["xl/worksheets/sheet1.xml"].decode("utf-8")
        self.assertIn('<mergeCell ref="A1:B1"/>', sheet)
        self.assertIn('<hyperlink ref="D1"', sheet)
        relations = after["xl/worksheets/_rels/sheet1.xml.rels"].decode("utf-8")
        self.assertIn(MAKE_RICH.LINK_URL, relations)
        comments = b"".join(parts(after, "xl/comments*.xml").values()).decode("utf-8")
        self.assertIn('ref="C1"', comments)
        self.assertIn(MAKE_RICH.COMMENT_TEXT, comments)
        pictures_before = sorted(parts(before, "xl/media/*").values())
        self.assertTrue(pictures_before, "the fixture has no picture for LibreOffice")
        self.assertEqual(sorted(parts(after, "xl/media/*").values()), pictures_before)

    def test_xlrd_still_sees_the_merge_link_and_comment(self):
        sheet = self.after.sheets["編集"]
        self.assertEqual(sheet.merged, [(0, 1, 0, 2)])
        self.assertEqual([(h[0], h[2], h[5]) for h in sheet.hyperlinks], [(0, 3, MAKE_RICH.LINK_URL)])
        self.assertEqual(sheet.notes[(0, 2)][0], MAKE_RICH.COMMENT_TEXT)


class StringsCutShort(unittest.TestCase):
    """Workbooks whose strings claim more characters than their records hold,
    edited and saved: the new texts, and the cut ones as far as they went,
    read back right by xlrd and LibreOffice (the string table's cut last
    string must not swallow the strings the save appends after it)."""

    CASES = [
        # fixture, edit (row, column, text), every row as it must read
        ("sst_cut_short.xls", (4, 1, "北海道札幌市"), [["住所"], ["12345"], ["x"], ["北海道札幌市"]]),
        ("string_cut_short.xls", (3, 2, "新しい"),
         [["abcdefghijklmnopqrstuvw", "", "after"], ["7", "", ""], ["", "新しい", ""]]),
    ]

    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="xls-cut-short-"))
        subprocess.run([sys.executable, str(pathlib.Path(__file__).resolve().parents[2] / "fixtures" / "xls" /
                                            "make_xlwt_fixtures.py"), str(cls.work)], check=True, timeout=300)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_edited_and_saved_they_read_back_right_elsewhere(self):
        for name, (row, column, text), expected in self.CASES:
            with self.subTest(name):
                path = self.work / name
                tool.set_cell(path, "Data", row, column, text, color=3)
                sheet = xlrd.open_workbook(str(path)).sheet_by_name("Data")
                width = max(len(r) for r in expected)
                seen = [[xlrd_text(sheet, r, c) for c in range(width)] for r in range(sheet.nrows)]
                self.assertEqual(seen, expected)
                shown = libreoffice.csv_sheets(path, self.work)["Data"]
                self.assertEqual([[libreoffice.csv_cell(shown, r, c) for c in range(width)]
                                  for r in range(len(expected))], expected)


def xlrd_text(sheet, row, column):
    if column >= sheet.ncols:
        return ""
    value = sheet.cell_value(row, column)
    return "%g" % value if isinstance(value, float) else value


if __name__ == "__main__":
    unittest.main(verbosity=2)
