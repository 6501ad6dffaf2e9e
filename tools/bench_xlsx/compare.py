"""Times nupera-convert on an .xlsx as whole processes, interleaved with
LibreOffice's open and save of the same .xlsx, and prints every target
beside its figure. run.sh builds the programs and makes the workbook first.

    compare.py BUILD WORK BOOK.xlsx
"""

import importlib.util
import os
import sys
import zipfile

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


against_libreoffice = bench_convert_compare().against_libreoffice

MIB = 1024.0 * 1024.0
LIBREOFFICE_XLSX = "xlsx:Calc MS Excel 2007 XML"


def unzipped_worksheet_mib(book):
    with zipfile.ZipFile(book) as archive:
        return archive.getinfo("xl/worksheets/sheet1.xml").file_size / MIB


def main():
    build, work, book = sys.argv[1:4]
    print("machine at the start: " + wp.machine_load())
    ours, _, ratios = against_libreoffice("65,536 rows, .xlsx", build, work, book, LIBREOFFICE_XLSX,
                                          "converted.xlsx")
    sheet_mib = unzipped_worksheet_mib(book)
    memory_target = 4.0 * sheet_mib + 50.0
    print("machine at the end: " + wp.machine_load())
    print("== against the targets")
    wp.report_target(".xlsx: nupera-convert / LibreOffice (median of pairs)", "%.2f %%" % wp.median(ratios),
                     "at most 5 %", wp.median(ratios) <= 5.0, wp.spread(ratios, " %", 2))
    peak = max(r.peak_mib for r in ours)
    wp.report_target(".xlsx: peak memory (highest run)", "%.1f MiB" % peak, "at most %.1f MiB" % memory_target,
                     peak <= memory_target, "4 × %.2f MiB unzipped worksheet (%.2f MiB file) + 50 MiB; %s"
                     % (sheet_mib, os.path.getsize(book) / MIB, wp.spread([r.peak_mib for r in ours], " MiB", 1)))


if __name__ == "__main__":
    main()
