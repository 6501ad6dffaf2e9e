#!/usr/bin/python3
"""Copies a fuzzer's finding to where it is kept as a regression.

Usage: keep_finding.py FORMAT FINDING TARGET

An .xlsx fuzzer takes an input that is no ZIP as the only worksheet of a small
package (xlsx_fuzz_package.h); such a finding is kept as that package, so that
nupera-xls and the tests open it as the fuzzer did. Anything else is copied as
it is.
"""
import shutil
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELATIONSHIPS = "http://schemas.openxmlformats.org/package/2006/relationships"
DOCUMENT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PARTS = (
    ("[Content_Types].xml",
     '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" '
     'ContentType="application/xml"/></Types>'),
    ("_rels/.rels",
     f'<Relationships xmlns="{RELATIONSHIPS}"><Relationship Id="r" Type="{DOCUMENT}/officeDocument" '
     'Target="xl/workbook.xml"/></Relationships>'),
    ("xl/workbook.xml",
     f'<workbook xmlns="{MAIN}" xmlns:r="{DOCUMENT}"><sheets><sheet name="S" sheetId="1" r:id="s"/></sheets>'
     '</workbook>'),
    ("xl/_rels/workbook.xml.rels",
     f'<Relationships xmlns="{RELATIONSHIPS}"><Relationship Id="s" Type="{DOCUMENT}/worksheet" '
     'Target="sheet.xml"/></Relationships>'),
)


def main():
    fmt, finding, target = sys.argv[1:4]
    with open(finding, "rb") as f:
        data = f.read()
    if fmt != "xlsx" or data.startswith(b"PK"):
        shutil.copyfile(finding, target)
        return
    with zipfile.ZipFile(target, "w", zipfile.ZIP_STORED) as package:
        for name, text in PARTS:
            package.writestr(name, text)
        package.writestr("xl/sheet.xml", data)


if __name__ == "__main__":
    main()
