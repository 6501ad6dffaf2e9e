"""What the check needs to know of a package that neither openpyxl nor our
tools tell it: which cells of a worksheet merged ranges cover, and whether the
workbook is Strict Open XML. Read with the standard library, following the
relationships as a reader must; only files our engine opened are asked about.
"""
import posixpath
import re
import zipfile
import xml.etree.ElementTree as ElementTree

STRICT_MAIN = "http://purl.oclc.org/ooxml/spreadsheetml/main"
RANGE = re.compile(r"^\$?([A-Za-z]{1,3})\$?(\d+)(?::\$?([A-Za-z]{1,3})\$?(\d+))?$")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def namespace(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


class Package:
    def __init__(self, path):
        self.archive = zipfile.ZipFile(path)
        self.names = {name.replace("\\", "/").lstrip("/").lower(): name for name in self.archive.namelist()}

    def read(self, part):
        return self.archive.read(self.names[part.lstrip("/").lower()])

    def relationships(self, part):
        """{id: (type, absolute target)} of the part's relationships."""
        folder, name = posixpath.split(part.lstrip("/"))
        rels = posixpath.join(folder, "_rels", name + ".rels")
        if rels.lower() not in self.names:
            return {}
        found = {}
        for element in ElementTree.fromstring(self.read(rels)):
            target = element.get("Target", "")
            if element.get("TargetMode") == "External":
                continue
            absolute = target if target.startswith("/") else posixpath.normpath(posixpath.join("/" + folder, target))
            found[element.get("Id")] = (element.get("Type", ""), absolute)
        return found

    def workbook_part(self):
        for kind, target in self.relationships("/").values():
            if kind.endswith("/officeDocument"):
                return target
        raise KeyError("no workbook part")

    def worksheet_part(self, sheet_name):
        workbook = self.workbook_part()
        links = self.relationships(workbook)
        for element in ElementTree.fromstring(self.read(workbook)).iter():
            if local(element.tag) != "sheet" or element.get("name") != sheet_name:
                continue
            for attribute, value in element.attrib.items():
                if local(attribute) == "id" and value in links:
                    return links[value][1]
        raise KeyError(f"no worksheet {sheet_name!r}")


def column_number(letters):
    number = 0
    for letter in letters.upper():
        number = number * 26 + ord(letter) - ord("A") + 1
    return number


def parse_range(reference):
    """(first row, first column, last row, last column) of "B2:D5" or "B2", 1-based; None for anything else."""
    match = RANGE.match(reference or "")
    if not match:
        return None
    first_column, first_row, last_column, last_row = match.groups()
    return (int(first_row), column_number(first_column), int(last_row or first_row),
            column_number(last_column or first_column))


def merged_ranges(path, sheet_name):
    """[(first row, first column, last row, last column)] of the sheet's merged cells, 1-based."""
    package = Package(path)
    ranges = []
    for element in ElementTree.fromstring(package.read(package.worksheet_part(sheet_name))).iter():
        found = parse_range(element.get("ref")) if local(element.tag) == "mergeCell" else None
        if found:
            ranges.append(found)
    return ranges


def formula_cells(path, sheet_name):
    """{(row, column)} of the sheet's cells that hold a formula or lie in an
    array formula's range, 1-based; rows
    and cells without their reference follow on from the one before."""
    package = Package(path)
    found = set()
    row_number = 0
    for row in ElementTree.fromstring(package.read(package.worksheet_part(sheet_name))).iter():
        if local(row.tag) != "row":
            continue
        row_number = int(row.get("r", row_number + 1))
        column = 0
        for cell in row:
            if local(cell.tag) != "c":
                continue
            position = parse_range(cell.get("r"))
            column = position[1] if position else column + 1
            for formula in (child for child in cell if local(child.tag) == "f"):
                found.add((row_number, column))
                array = parse_range(formula.get("ref")) if formula.get("t") == "array" else None
                if array:  # every cell of an array formula's range shows its result
                    r1, c1, r2, c2 = array
                    found.update((r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1))
    return found


def pivot_ranges(path, sheet_name):
    """[(first row, first column, last row, last column)] where the sheet's
    pivot tables lay out their results: a reader lays them out anew from the
    pivot cache, over whatever cell an edit wrote there."""
    package = Package(path)
    ranges = []
    for kind, target in package.relationships(package.worksheet_part(sheet_name)).values():
        if not kind.endswith("/pivotTable"):
            continue
        for element in ElementTree.fromstring(package.read(target)).iter():
            found = parse_range(element.get("ref")) if local(element.tag) == "location" else None
            if found:
                ranges.append(found)
    return ranges


def covered(ranges, row, column):
    """Whether a merged range hides the cell (its first cell shows the range's value)."""
    return any(r1 <= row <= r2 and c1 <= column <= c2 and (row, column) != (r1, c1) for r1, c1, r2, c2 in ranges)


def is_strict(path):
    package = Package(path)
    return namespace(ElementTree.fromstring(package.read(package.workbook_part())).tag) == STRICT_MAIN
