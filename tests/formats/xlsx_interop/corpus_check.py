#!/usr/bin/python3
"""Runs our tools over every .xlsx workbook in a folder, one concern a run:

  opens        each file opens and every worksheet reads through nupera-xls, or
               the engine refuses it with one of its own errors; never a crash,
               a hang or another failure
  edit         each file that opens takes a coloured text cell in its first
               worksheet (saved to a copy), on a cell no merged range hides;
               nupera-xls and openpyxl then see the written cell and every other
               cell of every sheet as before (LibreOffice instead of openpyxl for
               Strict Open XML, of which openpyxl reads no text); a sheet refused
               when read refuses the edit too
  convert      nupera-convert runs over each file that opens, address column 1
               of its first worksheet into two columns the file leaves empty
               (250 and 251, or the first free pair after them); nupera-xls and
               openpyxl see every other cell of every sheet as before
  libreoffice  both of the above, each on its own copy; LibreOffice then opens
               the original and both copies (a few soffice processes, each
               converting a long batch): every sheet of each copy shows the
               values the original showed, but for the written cells

Usage: corpus_check.py CONCERN FOLDER [--first N] [--jobs N]
nupera-xls comes from NUPERA_XLS, nupera-convert from NUPERA_CONVERT (run in
its own folder, beside the reference database). Prints one line a file and
exits 1 when any file fails, 77 when there is none.
"""
import argparse
import concurrent.futures
import copy
import itertools
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import traceback
import warnings

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "xls_interop"))

import libreoffice  # noqa: E402
import libreoffice_batch  # noqa: E402
import nupera_xls_tool as tool  # noqa: E402
import package_view  # noqa: E402

ADDRESS = "北海道札幌市中央区北一条西２丁目"
RED = 3
FIRST_OUTPUT_COLUMN = 250
LAST_OUTPUT_COLUMN = 255  # the last column the converter writes (IU)
CONVERT_TIMEOUT = 300
NOTHING_TO_CHECK = 77


class Outcome:
    def __init__(self, path, status, message=""):
        self.path, self.status, self.message = path, status, message

    @property
    def failed(self):
        return self.status == "FAIL"

    def line(self):
        return f"{self.status:8} {self.path.name}  {self.message}".rstrip()


class Refused(Exception):
    """Our tools refused the file with one of the engine's errors (or found no column to work on)."""


class Failure(Exception):
    pass


def run_xls(args, timeout=tool.DEFAULT_TIMEOUT):
    try:
        result = tool.run(args, timeout)
    except tool.ToolTimeout as timeout_error:
        raise Failure(str(timeout_error)) from None
    if result.returncode == 0:
        return result
    number = tool.engine_error_number(result)
    if number is not None:
        raise Refused(number, result.stderr.strip())
    raise Failure(f"nupera-xls {args[0]}: status {result.returncode} {result.stderr.strip()[:300]}")


def sheet_names(path):
    return [tool.unescape(line) for line in run_xls(["sheets", path]).stdout.split("\n")[:-1]]


def dump_size(path, sheet):
    lines = run_xls(["dump", path, sheet]).stdout.split("\n")
    rows, columns = (int(part) for part in lines[0].split("\t"))
    if len(lines) != rows + 2 or lines[-1] != "":
        raise Failure(f"dump of {sheet!r}: {rows} rows announced, {len(lines) - 2} written")
    return rows, columns, lines[1:-1]


def check_opens(path, work):
    try:
        names = sheet_names(path)
        for name in names:
            dump_size(path, name)
    except Refused as refused:
        return Outcome(path, "refused", f"{refused.args[0]}")
    return Outcome(path, "ok", f"{len(names)} worksheets")


def openpyxl_values(path):
    """{sheet: {(row, column): value}} of every cell holding a value, as openpyxl reads it; None when it cannot."""
    import openpyxl

    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            book = openpyxl.load_workbook(path, data_only=True)
    except Exception:
        return None
    values = {}
    for sheet in book.worksheets:
        # The cells read, not the rectangle a (sometimes huge) dimension claims.
        values[sheet.title] = {(cell.row, cell.column): cell.value for cell in sheet._cells.values()
                               if cell.value is not None and cell.value != ""}
    return values


def openpyxl_differences(before, after, written, limit=20):
    """Cells openpyxl reads differently, apart from `written` ({(sheet, row, column): expected or None})."""
    found = []
    if list(before) != list(after):
        return [f"openpyxl's sheets {list(before)} became {list(after)}"]
    for name in before:
        for key in sorted(set(before[name]) | set(after[name])):
            if (name, *key) in written:
                continue
            if before[name].get(key) != after[name].get(key):
                found.append(f"{name}!{key}: {before[name].get(key)!r} became {after[name].get(key)!r}")
    for (name, row, column), expected in written.items():
        if expected is not None and after.get(name, {}).get((row, column)) != expected:
            found.append(f"written {name}!({row}, {column}) reads {after.get(name, {}).get((row, column))!r}")
    if len(found) > limit:
        found = found[:limit] + [f"… and {len(found) - limit} more"]
    return found


def first_sheet(path):
    names = sheet_names(path)
    if not names:
        raise Refused("no worksheet")
    return names[0]


def edited_cell(path, sheet, rows, columns):
    """The middle of the grid, or the first cell after it that no merged range
    hides (openpyxl reads a hidden cell as empty, whatever it holds) and no
    pivot table lays out (LibreOffice lays them out anew)."""
    try:
        ranges = package_view.merged_ranges(path, sheet)
        # A pivot table's whole rectangle, its first cell too, as if merged below a cell above it.
        ranges += [(r1 - 1, c1, r2, c2) for r1, c1, r2, c2 in package_view.pivot_ranges(path, sheet)]
    except Exception:  # a layout only our engine reads: no merges known
        ranges = []
    middle = (max(1, (rows + 1) // 2), max(1, (columns + 1) // 2))
    below = max([rows] + [last_row for _, _, last_row, _ in ranges]) + 1
    candidates = itertools.chain([middle], ((row, column) for row in range(middle[0], rows + 1)
                                            for column in range(1, columns + 1)))
    return next((cell for cell in candidates if not package_view.covered(ranges, *cell)), (below, 1))


def refuse_edit_too(path, target, sheet):
    """A sheet that cannot be read must not take an edit either, even one that never reads its cells."""
    shutil.copyfile(path, target)
    try:
        run_xls(["set", "--", target, sheet, 1, 1, ADDRESS])
    except Refused:
        return
    raise Failure("the sheet is refused when read, but an edit of it was saved")


def edit_copy(path, target):
    """Writes a red text into the middle of the first sheet's grid; {(sheet, row, column): text}."""
    sheet = first_sheet(path)
    try:
        rows, columns, _ = dump_size(path, sheet)
    except Refused:
        refuse_edit_too(path, target, sheet)
        raise
    cell = edited_cell(path, sheet, rows, columns)
    shutil.copyfile(path, target)
    try:
        run_xls(["set", "--color", RED, "--", target, sheet, *cell, ADDRESS])
    except Refused as refused:
        raise Failure(f"opened, but the edit failed: {refused.args[1][:300]}") from None
    return {(sheet, *cell): ADDRESS}


def free_output_columns(path, sheet):
    """The first two neighbouring columns from 250 on that hold no cell in the sheet."""
    _, columns, lines = dump_size(path, sheet)
    used = set()
    for line in lines:
        for index, text in enumerate(line.split("\t")):
            if text:
                used.add(index + 1)
    for column in range(FIRST_OUTPUT_COLUMN, LAST_OUTPUT_COLUMN):
        if column not in used and column + 1 not in used:
            return column, column + 1
    raise Refused("no free output columns")


def convert_copy(source, target):
    """nupera-convert of the first sheet into two free columns; their cells of that sheet."""
    sheet = first_sheet(source)
    rows, _, _ = dump_size(source, sheet)
    output, postal = free_output_columns(source, sheet)
    convert = pathlib.Path(os.environ["NUPERA_CONVERT"]).resolve()
    try:
        result = subprocess.run(
            [str(convert), str(source), "--sheet", sheet, "--address-column", "1", "--output-column", str(output),
             "--postal-column", str(postal), "--output", str(target)],
            capture_output=True, stdin=subprocess.DEVNULL, timeout=CONVERT_TIMEOUT, cwd=convert.parent)
    except subprocess.TimeoutExpired:
        raise Failure(f"nupera-convert ran over {CONVERT_TIMEOUT} s") from None
    stderr = result.stderr.decode("utf-8", "replace")
    if result.returncode != 0:
        match = re.search(r"エラーNoは (\d+)です。", stderr)  # the report's description follows on its own line
        if result.returncode == 1 and match:
            raise Refused(int(match.group(1)), stderr.strip())
        if result.returncode == 2:
            raise Refused("usage", stderr.strip())  # no address column in the sheet
        raise Failure(f"nupera-convert: status {result.returncode} {stderr.strip()[:300]}")
    return {(sheet, row, column): None for row in range(1, max(rows, 1) + 1) for column in (output, postal)}


def check_edit(path, work):
    target = pathlib.Path(work) / ("edited-" + path.name)
    try:
        written = edit_copy(path, target)
    except Refused as refused:
        return Outcome(path, "refused", str(refused.args[0]))
    return compare_readers(path, target, written, "edited", work)


def check_convert(path, work):
    target = pathlib.Path(work) / ("converted-" + path.name)
    try:
        written = convert_copy(path, target)
    except Refused as refused:
        return Outcome(path, "refused", str(refused.args[0]))
    return compare_readers(path, target, written, "converted", work)


def dumped_cells(path):
    """{sheet: {(row, column): text}} of every cell holding a text, as nupera-xls reads it;
    a sheet it refuses as one cell (0, 0) that names the error."""
    cells = {}
    for name in sheet_names(path):
        try:
            _, _, lines = dump_size(path, name)
        except Refused as refused:  # a damaged sheet the edit did not touch: refused as before
            cells[name] = {(0, 0): f"refused with {refused.args[0]}"}
            continue
        cells[name] = {(row, column): text for row, line in enumerate(lines, 1)
                       for column, text in enumerate(line.split("\t"), 1) if text}
    return cells


def own_differences(path, target, written):
    """Our own reading of what we wrote, as openpyxl's is checked."""
    try:
        after = dumped_cells(target)
    except Refused as refused:
        return [f"nupera-xls refuses what it wrote: {refused.args[1][:300]}"]
    expected = {key: tool.escape(text) if text is not None else None for key, text in written.items()}
    return openpyxl_differences(dumped_cells(path), after, expected)


def compare_readers(path, target, written, done, work):
    """Our reading of the copy, then openpyxl's; LibreOffice's for Strict Open XML, of which openpyxl reads no text."""
    found = own_differences(path, target, written)
    if found:
        raise Failure("nupera-xls: " + "; ".join(found))
    if is_strict(path):
        return compare_libreoffice(path, target, written, done, work)
    return compare_openpyxl(path, target, written, done)


def is_strict(path):
    try:
        return package_view.is_strict(path)
    except Exception:  # a layout only our engine reads: openpyxl's answer stands
        return False


def libreoffice_differences(before, after, written):
    """LibreOffice's view of the copy against the original's; cells written
    with None (whatever the run wrote) are left out of both."""
    for (sheet, row, column), text in written.items():
        for view in (before, after):
            rows = view.get(sheet, [])
            if text is None and row <= len(rows) and column <= len(rows[row - 1]):
                rows[row - 1][column - 1] = ""
    texts = {(sheet, row - 1, column - 1): text for (sheet, row, column), text in written.items() if text is not None}
    return libreoffice.csv_differences(before, after, texts, limit=1_000_000)


def compare_libreoffice(path, target, written, done, work):
    before = libreoffice.csv_sheets(path, work)
    try:
        after = libreoffice.csv_sheets(target, work)
    except Exception as error:
        raise Failure(f"LibreOffice cannot open what we wrote: {error}") from None
    found = libreoffice_differences(before, after, written)
    if found:
        raise Failure("LibreOffice: " + "; ".join(found))
    return Outcome(path, "ok", f"{done}; Strict Open XML: LibreOffice agrees")


def compare_openpyxl(path, target, written, done):
    before = openpyxl_values(path)
    if before is None:
        return Outcome(path, "ok", f"{done}; openpyxl cannot read the original")
    after = openpyxl_values(target)
    if after is None:
        raise Failure("openpyxl cannot read what we wrote")
    found = openpyxl_differences(before, after, written)
    if found:
        raise Failure("openpyxl: " + "; ".join(found))
    return Outcome(path, "ok", f"{done}; openpyxl agrees")


class Writings:
    """One file's copy and what our tools wrote of it, each file under a stem
    of its own (LibreOffice names every sheet's CSV file after it)."""

    def __init__(self, path, work, number):
        self.path = path
        self.original = work / f"{number:04d}o{path.suffix}"
        shutil.copyfile(path, self.original)
        self.written = []  # (file, its written cells, what wrote it)
        self.notes = []

    def add(self, kind, make):
        target = self.original.with_name(self.original.stem[:-1] + kind[0] + self.original.suffix)
        try:
            self.written.append((target, make(self.path, target), kind))
        except Refused as refused:
            self.notes.append(f"{kind}: refused ({refused.args[0]})")

    def files(self):
        return [self.original] + [target for target, _, _ in self.written]


def write_for_libreoffice(path, work, number):
    """Writings of the file by the one-cell edit and by the converter; an Outcome when neither wrote."""
    try:
        writings = Writings(path, work, number)
        writings.add("edited", edit_copy)
        writings.add("converted", convert_copy)
    except Failure as failure:
        return Outcome(path, "FAIL", str(failure))
    except Exception:
        return Outcome(path, "FAIL", traceback.format_exc(limit=3).replace("\n", " | "))
    if not writings.written:
        return Outcome(path, "refused", writings.notes[0].split("(")[-1].rstrip(")"))
    return writings


def judge_libreoffice(writings, views):
    before = views[writings.original]
    if before is None:
        opened = [kind for target, _, kind in writings.written if views[target] is not None]
        return Outcome(writings.path, "skipped", "LibreOffice cannot open the original; it opens what we "
                       + (" and ".join(opened) if opened else "wrote neither"))
    found = []
    names = libreoffice_sheet_names(writings.path, before)
    for target, written, kind in writings.written:
        after = views[target]
        if after is None:
            found.append(f"LibreOffice cannot open what we {kind}")
        else:
            written = {(names.get(sheet, sheet), row, column): text for (sheet, row, column), text in written.items()}
            found += [f"{kind}: {text}" for text in libreoffice_differences(copy.deepcopy(before), after, written)
                      if not shows_formula(writings.path, text)
                      and not lays_out_pivot_table(writings.path, text, written)]
    if found:
        return Outcome(writings.path, "FAIL", "; ".join(found[:20]))
    done = " and ".join(kind for _, _, kind in writings.written)
    return Outcome(writings.path, "ok", "; ".join([f"{done}; LibreOffice opens each and agrees"] + writings.notes))


LIBREOFFICE_CELL = re.compile(r"^(.*) row (\d+) column (\d+): ")


def libreoffice_sheet_names(path, view):
    """{our sheet name: the name LibreOffice gave its CSV file}. LibreOffice
    renames some sheets as it loads them (a lone "sheet1" became "sheet1 -1");
    the names it did not keep are paired with ours that it lacks, in order."""
    ours = sheet_names(path)
    missing = [name for name in ours if name not in view]
    extra = sorted(name for name in view if name not in ours)
    return dict(zip(missing, extra)) if len(missing) == len(extra) else {}


def lays_out_pivot_table(path, difference, written):
    """Whether the difference lies on a sheet that holds a pivot table, in a
    cell we did not write: LibreOffice lays pivot tables out anew from their
    source on load, so an edit of the source rightly moves and grows them
    (openpyxl checks that their saved cells are kept)."""
    match = LIBREOFFICE_CELL.match(difference)
    if not match or (match.group(1), int(match.group(2)), int(match.group(3))) in written:
        return False
    try:
        return bool(package_view.pivot_ranges(path, match.group(1)))
    except Exception:  # a layout only our engine reads, or a sheet LibreOffice renamed
        return False


def shows_formula(path, difference):
    """Whether the difference is in a cell that holds a formula: LibreOffice
    calculates some on load, and a formula that reads a written cell rightly
    shows another value (openpyxl checks that its cached value is kept)."""
    match = LIBREOFFICE_CELL.match(difference)
    if not match:
        return False
    try:
        formulas = package_view.formula_cells(path, match.group(1))
    except Exception:  # a layout only our engine reads
        return False
    return (int(match.group(2)), int(match.group(3))) in formulas


def check_libreoffice(paths, jobs):
    """Our writing of every file first, side by side; then LibreOffice over
    all originals and writings in a few long batches; then the comparisons."""
    with tempfile.TemporaryDirectory(prefix="xlsx-corpus-lo-") as folder:
        work = pathlib.Path(folder)
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
            prepared = list(pool.map(write_for_libreoffice, paths, [work] * len(paths), range(len(paths))))
        ready = [item for item in prepared if isinstance(item, Writings)]
        views = libreoffice_batch.csv_views([file for item in ready for file in item.files()], work / "csv", jobs)
        return [judge_libreoffice(item, views) if isinstance(item, Writings) else item for item in prepared]


CONCERNS = {"opens": check_opens, "edit": check_edit, "convert": check_convert}


def check_one(concern, path):
    with tempfile.TemporaryDirectory(prefix="xlsx-corpus-") as work:
        try:
            return CONCERNS[concern](path, work)
        except Failure as failure:
            return Outcome(path, "FAIL", str(failure))
        except Exception:  # a fault of the check itself still names its file
            return Outcome(path, "FAIL", traceback.format_exc(limit=3).replace("\n", " | "))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("concern", choices=sorted([*CONCERNS, "libreoffice"]))
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("--first", type=int, help="only the first N files, in sorted order")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 2, 8))
    arguments = parser.parse_args()
    # Every file, whatever its name: a stray text file must be refused cleanly too.
    paths = sorted(p for p in arguments.folder.glob("*") if p.is_file()) if arguments.folder.is_dir() else []
    if not paths:
        print(f"no file in {arguments.folder}: nothing to check")
        return NOTHING_TO_CHECK
    if arguments.first:
        paths = paths[:arguments.first]
    if arguments.concern == "libreoffice":
        outcomes = check_libreoffice(paths, arguments.jobs)
    else:
        with concurrent.futures.ProcessPoolExecutor(max_workers=arguments.jobs) as pool:
            outcomes = list(pool.map(check_one, [arguments.concern] * len(paths), paths))
    for outcome in outcomes:
        print(outcome.line())
    failed = sum(o.failed for o in outcomes)
    refused = {}
    for outcome in outcomes:
        if outcome.status == "refused":
            refused[outcome.message] = refused.get(outcome.message, 0) + 1
    skipped = sum(o.status == "skipped" for o in outcomes)  # the other reader cannot read the original
    ok = len(outcomes) - failed - skipped - sum(refused.values())
    by_error = ", ".join(f"{count} by {reason}" for reason, count in sorted(refused.items()))
    print(f"{arguments.concern}: {len(outcomes)} files, {ok} ok, {sum(refused.values())} refused"
          f"{' (' + by_error + ')' if by_error else ''}, {skipped} skipped, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
