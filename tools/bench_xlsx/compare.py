"""Times nupera-convert on each .xlsx workbook as whole processes,
interleaved with LibreOffice's open and save of the same .xlsx, and prints
every target beside its figure. run.sh builds the programs and makes the
workbooks first.

    compare.py BUILD WORK [warm-up=SMALL.xlsx] NAME=BOOK.xlsx...

LibreOffice's first, uncounted run of each workbook is on SMALL.xlsx where
given (on a million rows it would take minutes). NAME is 65536 (openpyxl's 65,536 rows), million-inline (openpyxl's
1,000,000 rows, inline strings) or million-shared (the same rows as
LibreOffice saves them, shared strings).
"""

import importlib.util
import os
import sys
import zipfile
from dataclasses import dataclass

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "bench_common"))
import whole_process as wp  # noqa: E402


def bench_convert_compare():
    """The .xls benchmark's comparison, loaded by path: it shares this
    module's name."""
    module_source = importlib.util.spec_from_file_location("bench_convert_compare",
                                                           os.path.join(here, "..", "bench_convert", "compare.py"))
    module = importlib.util.module_from_spec(module_source)
    module_source.loader.exec_module(module)
    return module


bench_convert = bench_convert_compare()

MIB = 1024.0 * 1024.0
LIBREOFFICE_XLSX = "xlsx:Calc MS Excel 2007 XML"
# LibreOffice takes half a minute on the inline-strings million and about
# three on the shared-strings one: fewer pairs there unless asked for more.
MILLION_PAIRS = max(1, int(os.environ.get("NUPERA_BENCH_MILLION_PAIRS", "3")))


@dataclass
class Workbook:
    title: str
    pairs: int
    percent_target: float
    # The peak's target in MiB, or None for one that scales with the worksheet.
    memory_target_mib: float = None


WORKBOOKS = {
    "65536": Workbook("65,536 rows, .xlsx as openpyxl writes it", bench_convert.PAIRS, 5.0),
    "million-inline": Workbook("1,000,000 rows, inline strings (openpyxl)", MILLION_PAIRS, 5.0, 600.0),
    "million-shared": Workbook("1,000,000 rows, shared strings (LibreOffice's save)", MILLION_PAIRS, 3.0, 800.0),
}


def unzipped_worksheet_mib(book):
    with zipfile.ZipFile(book) as archive:
        return archive.getinfo("xl/worksheets/sheet1.xml").file_size / MIB


def measure(name, book, build, work, warm_up):
    """Runs the pairs of one workbook; returns the lines against its targets."""
    workbook = WORKBOOKS[name]
    ours, _, ratios = bench_convert.against_libreoffice(workbook.title, build, work, book, LIBREOFFICE_XLSX,
                                                        "converted.xlsx", workbook.pairs, warm_up)
    sheet_mib = unzipped_worksheet_mib(book)
    peaks = [r.peak_mib for r in ours]
    if workbook.memory_target_mib is None:
        memory_target = 4.0 * sheet_mib + 50.0
        memory_basis = "4 × %.2f MiB unzipped worksheet + 50 MiB; " % sheet_mib
    else:
        memory_target = workbook.memory_target_mib
        memory_basis = ""
    memory_basis += "%.2f MiB file, %.1f MiB worksheet unzipped; %s" % (os.path.getsize(book) / MIB, sheet_mib,
                                                                        wp.spread(peaks, " MiB", 1))
    seconds = [r.seconds for r in ours]

    def report():
        wp.report_target("%s: / LibreOffice (median of %d pairs)" % (name, workbook.pairs),
                         "%.2f %%" % wp.median(ratios), "at most %g %%" % workbook.percent_target,
                         wp.median(ratios) <= workbook.percent_target,
                         "%s; nupera-convert %s" % (wp.spread(ratios, " %", 2), wp.spread(seconds, " s", 2)))
        wp.report_target("%s: peak memory (highest run)" % name, "%.1f MiB" % max(peaks),
                         "at most %.1f MiB" % memory_target, max(peaks) <= memory_target, memory_basis)
    return report


def main():
    build, work = sys.argv[1:3]
    books = [argument.split("=", 1) for argument in sys.argv[3:]]
    print("machine at the start: " + wp.machine_load())
    warm_up = dict(books).get("warm-up")
    books = [(name, book) for name, book in books if name != "warm-up"]
    reports = [measure(name, book, build, work, warm_up) for name, book in books]
    print("machine at the end: " + wp.machine_load())
    print("== against the targets" + wp.pinning())
    for report in reports:
        report()


if __name__ == "__main__":
    main()
