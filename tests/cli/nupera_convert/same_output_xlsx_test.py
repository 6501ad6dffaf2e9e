"""The converter's .xlsx output, entry by entry: generated workbooks of a
few thousand address rows converted against a fixed test database with three
sets of options, each saved package compared with the SHA-256 recorded
when the save began to deflate with libdeflate (every entry inflated to the
same bytes as under the zlib digests before them). One book is written
by openpyxl as the benchmark's is (inline strings); the other holds its texts
in a shared string table, with styles of its own. Speed-ups must not change a
byte; a change that means to change the output records the new digests here.

The digest covers every entry's name, method, CRC, sizes and stored
(compressed) bytes, in order: everything but the entries' modification
times, which a rewritten entry takes from the clock."""

import datetime
import hashlib
import io
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from xml.sax.saxutils import escape

import openpyxl

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from same_output_test import CONVERT, OPTIONS, address, make_database  # noqa: E402

EXPECTED = {
    ("inline", "postal"): "949bb3c24b334962151a61d39c652e49f1e4eeefb909d757ffd13d21c86241bf",
    ("inline", "beside"): "35ac536a58add027551029a034335e0e962c27f98d53c30b7588ac061996ed84",
    ("inline", "bare"): "81cd4fc52044c7f81a90cb58897766fc05b206734930cd2705b9c5482e5c525b",
    ("shared", "postal"): "dc859170c431d23d62d1dfd6fedbaa5d15b63db8d431ce7ad50e3958c76d3d74",
    ("shared", "beside"): "7ae45a925f0271849d1e3d8048b9a84916c438654f1a382e267b9d5a14d2e5ab",
    ("shared", "bare"): "6af610eae1c82941a5a8f5be93059763c13112810da4c2fdf368863878320a4b",
}
FIXED_TIME = (2026, 1, 1, 0, 0, 0)


def rows(count=3000):
    """Customer, address (or a number, or nothing), a note every 7th row."""
    rng = random.Random(15)
    for r in range(count):
        kind = rng.random()
        value = None if kind < 0.03 else rng.randint(1, 99999) if kind < 0.05 else address(rng)
        yield "顧客%05d" % r, value, ("備考%d" % r) if r % 7 == 0 else None


def repacked(data):
    """The package with fixed entry times, so that the input is the same
    bytes on every run."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            target.writestr(zipfile.ZipInfo(info.filename, FIXED_TIME), source.read(info.filename),
                           zipfile.ZIP_DEFLATED)
    return out.getvalue()


def inline_book():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "住所録"
    for customer, value, note in rows():
        sheet.append([customer, value, None, note])
    sheet["A1"].font = openpyxl.styles.Font(bold=True)
    book.create_sheet("別シート")["A1"] = "別"
    book.properties.created = book.properties.modified = datetime.datetime(2026, 1, 1)
    data = io.BytesIO()
    book.save(data)
    return repacked(data.getvalue())


PACKAGE_PARTS = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '<Override PartName="/xl/styles.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="住所録" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'styles" Target="styles.xml"/></Relationships>',
    "xl/styles.xml":
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>'
        '<font><b/><sz val="11"/><color theme="1"/><name val="Calibri"/></font></fonts>'
        '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
        '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
        '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>'
        '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>',
}


def shared_book():
    """Texts in a shared string table (repeated ones shared), every third
    address bold, rows with spans."""
    strings, index, uses = [], {}, []

    def shared(text):
        uses.append(text)
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    cells = []
    for r, (customer, value, note) in enumerate(rows(), start=1):
        row = ['<c r="A%d" t="s"><v>%d</v></c>' % (r, shared(customer))]
        if isinstance(value, int):
            row.append('<c r="B%d"><v>%d</v></c>' % (r, value))
        elif value is not None:
            style = ' s="1"' if r % 3 == 0 else ""
            row.append('<c r="B%d"%s t="s"><v>%d</v></c>' % (r, style, shared(value)))
        if note is not None:
            row.append('<c r="D%d" t="s"><v>%d</v></c>' % (r, shared(note)))
        cells.append('<row r="%d" spans="1:4">%s</row>' % (r, "".join(row)))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<dimension ref="A1:D%d"/><sheetData>%s</sheetData></worksheet>' % (len(cells), "".join(cells)))
    items = "".join('<si><t xml:space="preserve">%s</t></si>' % escape(text).replace("\r", "_x000D_")
                    for text in strings)
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
           % (len(uses), len(strings), items))
    parts = dict(PACKAGE_PARTS, **{"xl/worksheets/sheet1.xml": sheet, "xl/sharedStrings.xml": sst})
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for name, content in parts.items():
            package.writestr(zipfile.ZipInfo(name, FIXED_TIME), content.encode("utf-8"), zipfile.ZIP_DEFLATED)
    return out.getvalue()


def package_digest(path):
    """SHA-256 of each entry's name, method, CRC, sizes and stored bytes."""
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        data = f.read()
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        for info in package.infolist():
            name_length, extra_length = struct.unpack("<HH", data[info.header_offset + 26:info.header_offset + 30])
            stored_at = info.header_offset + 30 + name_length + extra_length
            digest.update(info.filename.encode("utf-8") + b"\0")
            digest.update(struct.pack("<HIQQ", info.compress_type, info.CRC, info.compress_size, info.file_size))
            digest.update(data[stored_at:stored_at + info.compress_size])
    return digest.hexdigest()


class SameOutputXlsxTest(unittest.TestCase):
    def test_each_book_and_option_set_writes_the_recorded_entries(self):
        with tempfile.TemporaryDirectory() as work:
            database, ini = make_database(work)
            for kind, make in (("inline", inline_book), ("shared", shared_book)):
                book = os.path.join(work, kind + ".xlsx")
                with open(book, "wb") as f:
                    f.write(make())
                for name, options in OPTIONS.items():
                    with self.subTest(book=kind, options=name):
                        out = os.path.join(work, "%s-%s.xlsx" % (kind, name))
                        subprocess.run([CONVERT, book, "--sheet", "住所録"] + options +
                                       ["--database", database, "--settings", ini, "--output", out],
                                       check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
                        digest = package_digest(out)
                        if os.environ.get("NUPERA_PRINT_DIGESTS"):
                            print(kind, name, digest)
                        self.assertEqual(digest, EXPECTED[(kind, name)])


if __name__ == "__main__":
    unittest.main()
