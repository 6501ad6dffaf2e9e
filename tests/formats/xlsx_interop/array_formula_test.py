#!/usr/bin/python3
"""Array formulas in what we write, as openpyxl and LibreOffice read it: a
value for part of an array formula of several cells is refused, with the
workbook left as it was; an array formula of one cell is overwritten like any
formula, and the other array keeps its formula and values.

nupera-xls comes from NUPERA_XLS."""
import pathlib
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "xls_interop"))

import libreoffice  # noqa: E402
import nupera_xls_tool as tool  # noqa: E402

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
SHEET_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"
# A1:A3 1, 2, 3; B1:B3 the array A1:A3*2; D1 an array formula of one cell.
SHEET_DATA = (
    '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="array" ref="B1:B3">A1:A3*2</f><v>2</v></c>'
    '<c r="D1"><f t="array" ref="D1">SUM(A1:A3)</f><v>6</v></c></row>'
    '<row r="2"><c r="A2"><v>2</v></c><c r="B2"><v>4</v></c></row>'
    '<row r="3"><c r="A3"><v>3</v></c><c r="B3"><v>6</v></c></row>'
)
PARTS = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
        'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
        'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override '
        'PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
        f'sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="{SHEET_TYPE}"/></Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
        f'2006/relationships"><Relationship Id="rId1" Type="{RELATIONSHIPS}/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{RELATIONSHIPS}"><sheets>'
        '<sheet name="集計" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
        f'2006/relationships"><Relationship Id="rId1" Type="{RELATIONSHIPS}/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>{SHEET_DATA}</sheetData>'
        '</worksheet>',
}


class ArrayFormulaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.book = pathlib.Path(cls.work.name) / "集計.xlsx"
        with zipfile.ZipFile(cls.book, "w", zipfile.ZIP_DEFLATED) as package:
            for name, content in PARTS.items():
                package.writestr(name, content)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_part_of_an_array_of_several_cells_is_refused_and_the_file_stays(self):
        before = self.book.read_bytes()
        for row, column in ((1, 2), (2, 2), (3, 2)):
            with self.subTest(row=row, column=column):
                result = tool.run(["set", "--", self.book, "集計", row, column, "旭川市"])
                self.assertEqual(tool.engine_error_number(result), 1020, result.stderr)
                self.assertIn("B1:B3", result.stderr)
                self.assertEqual(self.book.read_bytes(), before)

    def test_an_array_of_one_cell_is_overwritten_and_both_readers_agree(self):
        import openpyxl

        written = pathlib.Path(self.work.name) / "written.xlsx"
        tool.set_cell(self.book, "集計", 1, 4, "旭川市", color="3", output=written)
        sheet = openpyxl.load_workbook(written)["集計"]
        self.assertEqual(sheet["D1"].value, "旭川市")
        self.assertEqual(sheet["D1"].font.color.indexed, 10)
        self.assertEqual(sheet["B1"].value, "=A1:A3*2")
        self.assertEqual(sheet.formula_attributes.get("B1"), {"t": "array", "ref": "B1:B3"})
        rows = libreoffice.csv_sheets(written, self.work.name)["集計"]
        self.assertEqual([row[:4] for row in rows[:3]], [["1", "2", "", "旭川市"], ["2", "4", "", ""],
                                                          ["3", "6", "", ""]])


if __name__ == "__main__":
    unittest.main()
