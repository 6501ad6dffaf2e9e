"""LibreOffice headless as an independent reader of our workbooks."""
import csv
import pathlib
import subprocess
import tempfile
import uuid
import zipfile

# Comma, double quote, UTF-8, from line 1, …, and the last token -1: every sheet into its own file.
CSV_ALL_SHEETS = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
TIMEOUT = 240


def convert(path, target, out_dir):
    """Converts with a profile of its own, so parallel tests do not share one."""
    out_dir = pathlib.Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    profile = pathlib.Path(tempfile.gettempdir()) / f"lo-{uuid.uuid4().hex}"
    try:
        subprocess.run(
            ["soffice", "--headless", f"-env:UserInstallation={profile.as_uri()}",
             "--convert-to", target, "--outdir", str(out_dir), str(path)],
            check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=TIMEOUT,
        )
    finally:
        subprocess.run(["rm", "-rf", str(profile)], check=False)


def csv_sheets(path, work_dir):
    """{sheet name: rows of cell texts} as LibreOffice shows every sheet."""
    path = pathlib.Path(path)
    out_dir = pathlib.Path(work_dir) / f"csv-{uuid.uuid4().hex}"
    convert(path, CSV_ALL_SHEETS, out_dir)
    prefix = path.stem + "-"
    sheets = {}
    for produced in sorted(out_dir.glob("*.csv")):
        if not produced.stem.startswith(prefix):
            continue
        with produced.open(encoding="utf-8", newline="") as stream:
            sheets[produced.stem[len(prefix):]] = list(csv.reader(stream))
    if not sheets:
        raise AssertionError(f"LibreOffice converted no sheet of {path.name}")
    return sheets


def csv_cell(rows, row, column):
    """0-based; the empty text outside what LibreOffice wrote."""
    if row < len(rows) and column < len(rows[row]):
        return rows[row][column]
    return ""


def csv_differences(before, after, written, limit=20):
    """Cells that LibreOffice shows differently, apart from the written ones
    ({(sheet, row, column): expected text}, 0-based), which must show their text."""
    found = []
    if sorted(before) != sorted(after):
        return [f"LibreOffice's sheets {sorted(before)} became {sorted(after)}"]
    for name in before:
        rows = max(len(before[name]), len(after[name]))
        for r in range(rows):
            columns = max(len(before[name][r]) if r < len(before[name]) else 0,
                          len(after[name][r]) if r < len(after[name]) else 0)
            for c in range(columns):
                expected = written.get((name, r, c), csv_cell(before[name], r, c))
                if csv_cell(after[name], r, c) != expected:
                    found.append(f"{name} row {r + 1} column {c + 1}: {expected!r} shows as {csv_cell(after[name], r, c)!r}")
        for (sheet, r, c), text in written.items():
            if sheet == name and (r >= len(after[name]) or c >= len(after[name][r])):
                found.append(f"written {name} row {r + 1} column {c + 1}: {text!r} is not shown")
    if len(found) > limit:
        found = found[:limit] + [f"… and {len(found) - limit} more"]
    return found


def xlsx_parts(path, work_dir):
    """{part name: bytes} of LibreOffice's .xlsx writing of the workbook."""
    path = pathlib.Path(path)
    out_dir = pathlib.Path(work_dir) / f"xlsx-{uuid.uuid4().hex}"
    convert(path, "xlsx:Calc MS Excel 2007 XML", out_dir)
    produced = out_dir / (path.stem + ".xlsx")
    if not produced.exists():
        raise AssertionError(f"LibreOffice wrote no .xlsx of {path.name}")
    with zipfile.ZipFile(produced) as archive:
        return {name: archive.read(name) for name in archive.namelist()}
