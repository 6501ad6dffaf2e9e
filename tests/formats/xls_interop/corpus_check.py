#!/usr/bin/python3
"""Runs nupera-xls over every workbook in a folder, one concern a run:

  opens        each file opens and every worksheet reads, or the engine refuses
               it with one of its own errors; never a crash, a hang or another failure
  edit-xlrd    each file that opens takes a coloured text cell in its first
               worksheet and saves (to a copy); xlrd and our own reader then see
               the written cells and every other cell as before
  edit-libreoffice
               the same edit on the first few files that open, in sorted order,
               read back by LibreOffice: every sheet shows the same values

Usage: corpus_check.py CONCERN FOLDER [--first N] [--jobs N]
Prints one line a file and exits 1 when any file fails, 77 when there is none.
"""
import argparse
import concurrent.futures
import os
import pathlib
import shutil
import sys
import tempfile
import traceback

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import libreoffice  # noqa: E402
import nupera_xls_tool as tool  # noqa: E402
import xlrd_view  # noqa: E402

ADDRESS = "北海道札幌市中央区北一条西２丁目"
POSTAL_CODE = "0600001"
RED, BLUE = 3, 5
# Engine errors that a file that opened may still meet while being edited.
EDIT_REFUSALS = {1011, 1013}
# ctest's SKIP_RETURN_CODE for a missing or empty folder.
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
    """The engine refused the file with one of its own errors."""


class Failure(Exception):
    pass


def run_checked(args, timeout=tool.DEFAULT_TIMEOUT):
    """The tool's output; Refused for an engine error, Failure for anything else."""
    try:
        result = tool.run(args, timeout)
    except tool.ToolTimeout as timeout_error:
        raise Failure(str(timeout_error)) from None
    if result.returncode == 0:
        return result
    number = tool.engine_error_number(result)
    if number is not None:
        raise Refused(number, result.stderr.strip())
    raise Failure(f"{args[0]}: status {result.returncode} {result.stderr.strip()[:300]}")


def sheet_names(path):
    return [tool.unescape(line) for line in run_checked(["sheets", path]).stdout.split("\n")[:-1]]


def dump_lines(path, sheet):
    """(rows, columns, row lines as the tool wrote them)."""
    lines = run_checked(["dump", path, sheet]).stdout.split("\n")
    rows, columns = (int(part) for part in lines[0].split("\t"))
    if len(lines) != rows + 2 or lines[-1] != "":
        raise Failure(f"dump of {sheet!r}: {rows} rows announced, {len(lines) - 2} written")
    return rows, columns, lines[1:-1]


def check_opens(path, work):
    try:
        names = sheet_names(path)
        for name in names:
            dump_lines(path, name)
    except Refused as refused:
        return Outcome(path, "refused", f"{refused.args[0]}")
    return Outcome(path, "ok", f"{len(names)} worksheets")


class Edit:
    """The cells written into a file's first worksheet: one inside its grid,
    replacing whatever is there, and one new cell just past it."""

    def __init__(self, sheet, rows, columns):
        self.sheet = sheet
        self.inside = (max(1, (rows + 1) // 2), max(1, (columns + 1) // 2))
        if rows < 65536:
            self.past = (rows + 1, 1)
        elif columns < 256:
            self.past = (1, columns + 1)
        else:
            self.past = None

    def cells(self):
        """{(row, column) 1-based: (text, colour, text format)}."""
        written = {self.inside: (ADDRESS, RED, False)}
        if self.past:
            written[self.past] = (POSTAL_CODE, BLUE, True)
        return written

    def apply(self, source, target):
        shutil.copyfile(source, target)
        for (row, column), (text, colour, text_format) in self.cells().items():
            args = ["set", "--color", colour, *(["--text-format"] if text_format else []), "--", target,
                    self.sheet, row, column, text]
            run_checked(args)


def edited_copy(path, work):
    """(edit, our saved copy) of a file that opens; Refused when it does not."""
    names = sheet_names(path)
    if not names:
        raise Refused("no worksheet")
    rows, columns, _ = dump_lines(path, names[0])
    edit = Edit(names[0], rows, columns)
    ours = pathlib.Path(work) / ("edited-" + path.name)
    try:
        edit.apply(path, ours)
    except Refused as refused:
        if refused.args[0] in EDIT_REFUSALS:
            raise
        raise Failure(f"opened, but the edit failed: {refused.args[1][:300]}") from None
    return edit, ours


def expected_row(line, columns, written_in_row):
    cells = line.split("\t") if line is not None else []
    cells += [""] * (columns - len(cells))
    for column, text in written_in_row.items():
        cells[column - 1] = tool.escape(text)
    return "\t".join(cells)


def compare_own_reading(path, ours, edit):
    """Our reader of the saved copy: the written texts, every other cell as before, every sheet."""
    names = sheet_names(path)
    if sheet_names(ours) != names:
        raise Failure(f"worksheets {names} became {sheet_names(ours)}")
    for name in names:
        written = edit.cells() if name == edit.sheet else {}
        rows, columns, before = dump_lines(path, name)
        expected_size = (max([rows] + [r for r, _ in written]), max([columns] + [c for _, c in written]))
        rows_after, columns_after, after = dump_lines(ours, name)
        if (rows_after, columns_after) != expected_size:
            raise Failure(f"our reader: {name!r} is {rows_after}×{columns_after}, not {expected_size[0]}×{expected_size[1]}")
        for r in range(rows_after):
            in_row = {c: text for (row, c), (text, _, _) in written.items() if row == r + 1}
            line_before = before[r] if r < rows else None
            if not in_row and columns_after == columns and after[r] == line_before:
                continue
            expected = expected_row(line_before, columns_after, in_row)
            if after[r] != expected:
                raise Failure(f"our reader: {name!r} row {r + 1} {expected[:120]!r} became {after[r][:120]!r}")


def compare_xlrd(original_view, ours, edit):
    view = xlrd_view.BookView(str(ours), original_view.with_formatting)
    written = {(edit.sheet, row - 1, column - 1): value for (row, column), value in edit.cells().items()}
    found = xlrd_view.differences(original_view, view, set(written))
    for (sheet, r, c), (text, colour, text_format) in written.items():
        cell = view.cell(sheet, r, c)
        where = f"{sheet}!{xlrd_view.a1(r, c)}"
        if cell is None or cell[1] != text:
            found.append(f"xlrd reads {where} as {cell!r}, not {text!r}")
            continue
        if not view.with_formatting:
            continue
        # ColorIndex n is palette entry n + 7, in the workbook's own palette.
        expected_colour = xlrd_view.colour_from_map(view.colour_map, colour + 7)
        if cell[2]["font"]["colour"] != expected_colour:
            found.append(f"{where} colour {cell[2]['font']['colour']} is not palette colour {expected_colour}")
        before = original_view.cell(sheet, r, c)
        expected_format = "@" if text_format else (before[2]["format"] if before else cell[2]["format"])
        if cell[2]["format"] != expected_format:
            found.append(f"{where} format {cell[2]['format']!r}, not {expected_format!r}")
    if found:
        raise Failure("xlrd: " + "; ".join(found))


def check_edit_xlrd(path, work):
    try:
        edit, ours = edited_copy(path, work)
    except Refused as refused:
        return Outcome(path, "refused", str(refused.args[0]))
    compare_own_reading(path, ours, edit)
    original_view = xlrd_view.open_view(str(path))
    if original_view is None:
        return Outcome(path, "ok", "edited; xlrd cannot read the original, our reader only")
    if sheet_names(path) != original_view.sheet_names:
        raise Failure(f"our worksheets {sheet_names(path)} are not xlrd's {original_view.sheet_names}")
    compare_xlrd(original_view, ours, edit)
    mode = "with formatting" if original_view.with_formatting else "values only"
    return Outcome(path, "ok", f"edited {edit.sheet!r}; xlrd agrees ({mode})")


def check_edit_libreoffice(path, work):
    try:
        edit, ours = edited_copy(path, work)
    except Refused as refused:
        return Outcome(path, "refused", str(refused.args[0]))
    before = libreoffice.csv_sheets(path, work)
    after = libreoffice.csv_sheets(ours, work)
    written = {(edit.sheet, row - 1, column - 1): text for (row, column), (text, _, _) in edit.cells().items()}
    found = libreoffice.csv_differences(before, after, written)
    if found:
        raise Failure("LibreOffice: " + "; ".join(found))
    return Outcome(path, "ok", f"edited {edit.sheet!r}; LibreOffice agrees")


CONCERNS = {"opens": check_opens, "edit-xlrd": check_edit_xlrd, "edit-libreoffice": check_edit_libreoffice}


def check_one(concern, path):
    with tempfile.TemporaryDirectory(prefix="xls-corpus-") as work:
        try:
            return CONCERNS[concern](path, work)
        except Failure as failure:
            return Outcome(path, "FAIL", str(failure))
        except Exception:  # a fault of the check itself still names its file
            return Outcome(path, "FAIL", traceback.format_exc(limit=3).replace("\n", " | "))


def run_all(concern, paths, jobs, first):
    outcomes = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        if first is None:
            outcomes = list(pool.map(check_one, [concern] * len(paths), paths))
        else:
            # In sorted order, a batch at a time, until `first` files opened.
            for start in range(0, len(paths), jobs):
                batch = paths[start:start + jobs]
                for outcome in pool.map(check_one, [concern] * len(batch), batch):
                    if sum(o.status != "refused" for o in outcomes) < first:
                        outcomes.append(outcome)
                if sum(o.status != "refused" for o in outcomes) >= first:
                    break
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("concern", choices=sorted(CONCERNS))
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("--first", type=int, help="stop after this many files that open, in sorted order")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 2, 8))
    arguments = parser.parse_args()
    # Every file, whatever its name: a stray text file must be refused cleanly too.
    paths = sorted(p for p in arguments.folder.glob("*") if p.is_file())
    if not paths:
        print(f"no file in {arguments.folder}: nothing to check")
        return NOTHING_TO_CHECK
    outcomes = run_all(arguments.concern, paths, arguments.jobs, arguments.first)
    for outcome in outcomes:
        print(outcome.line())
    failed = sum(o.failed for o in outcomes)
    refused = sum(o.status == "refused" for o in outcomes)
    print(f"{arguments.concern}: {len(outcomes)} files, {len(outcomes) - failed - refused} ok, "
          f"{refused} refused by the engine, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
