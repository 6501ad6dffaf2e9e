"""Times nupera-convert as whole processes, interleaved with LibreOffice's
open and save of the same workbook, and prints every target beside its
figure. run.sh builds the programs and makes the workbooks first.

    compare.py BUILD WORK BOOK ONE_ROW_BOOK LARGE_BOOK ADDRESSES.txt

LARGE_BOOK "-" leaves the large workbook out.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench_common"))
import whole_process as wp  # noqa: E402

PAIRS = max(5, int(os.environ.get("NUPERA_BENCH_PAIRS", "5")))
MIB = 1024.0 * 1024.0


def converter(build, work, book, sheet="住所録", output_name="converted.xls"):
    database = os.path.join(build, "bin", "2008 ヌペラ北海道.MDB")
    settings = os.path.join(build, "bin", "nupera.ini")
    out = os.path.join(work, output_name)

    def run():
        result = wp.run_once([os.path.join(build, "bin", "nupera-convert"), book, "--sheet", sheet,
                              "--address-column", "B", "--postal-column", "C", "--database", database,
                              "--settings", settings, "--output", out])
        os.remove(out)
        return result
    return run


def against_libreoffice(title, build, work, book, convert_to="xls", output_name="converted.xls", pairs=PAIRS,
                        warm_up=None):
    print("== %s: nupera-convert and LibreOffice, %d pairs A B A B%s" % (title, pairs, wp.pinning()))
    libreoffice = wp.LibreOffice(book, work, convert_to, warm_up)
    ours, theirs = wp.interleaved(pairs, converter(build, work, book, output_name=output_name), libreoffice.run_once)
    ratios = wp.pair_ratios(ours, theirs)
    print("nupera-convert seconds    " + wp.spread([r.seconds for r in ours], " s"))
    print("nupera-convert peak       " + wp.spread([r.peak_mib for r in ours], " MiB", 1))
    print("LibreOffice seconds       " + wp.spread([r.seconds for r in theirs], " s"))
    print("LibreOffice peak          " + wp.spread([r.peak_mib for r in theirs], " MiB", 1))
    print("ratio of each pair        " + wp.spread(ratios, " %", 2))
    return ours, theirs, ratios


def main():
    build, work, book, one_row, large, addresses = sys.argv[1:7]
    database = os.path.join(build, "bin", "2008 ヌペラ北海道.MDB")
    settings = os.path.join(build, "bin", "nupera.ini")
    print("machine at the start: " + wp.machine_load())

    print("== prefix lookups in the address index")
    lookups = subprocess.run(wp.pinned([os.path.join(build, "tools", "bench_convert", "bench_lookups"), database,
                                        settings, addresses]), check=True, capture_output=True, text=True).stdout
    print(lookups, end="")
    figures = dict(line.split("=", 1) for line in lookups.splitlines() if "=" in line and " " not in line)
    rate = float(figures["lookups_per_second"])

    print("== key derivation (opening the database up to its first page)")
    derivation = subprocess.run(wp.pinned([os.path.join(build, "tools", "bench_convert", "bench_key_derivation"),
                                           database, settings, "9"]), check=True, capture_output=True,
                                text=True).stdout
    print(derivation, end="")
    key_seconds = float(derivation.split("key_derivation_seconds=")[1].split()[0])

    print("== fixed cost: nupera-convert on a one-row workbook, %d runs" % (2 * PAIRS + 1))
    one_row_runs = [converter(build, work, one_row)() for _ in range(2 * PAIRS + 1)]
    one_row_seconds = [r.seconds for r in one_row_runs]
    print("one-row seconds           " + wp.spread(one_row_seconds, " s"))
    fixed_ms = 1000.0 * (wp.median(one_row_seconds) - key_seconds)

    ours, _, ratios = against_libreoffice("65,536 rows", build, work, book)
    book_mib = os.path.getsize(book) / MIB
    memory_target = 4.0 * book_mib + 50.0

    if large != "-":
        large_mib = os.path.getsize(large) / MIB
        large_ours, _, large_ratios = against_libreoffice("large workbook, %.1f MiB" % large_mib, build, work, large)

    print("machine at the end: " + wp.machine_load())
    print("== against the targets")
    wp.report_target("65,536 rows: nupera-convert / LibreOffice (median of pairs)",
                     "%.2f %%" % wp.median(ratios), "at most 5 %", wp.median(ratios) <= 5.0,
                     wp.spread(ratios, " %", 2))
    peak = max(r.peak_mib for r in ours)
    wp.report_target("65,536 rows: peak memory (highest run)", "%.1f MiB" % peak,
                     "at most %.1f MiB" % memory_target, peak <= memory_target,
                     "4 × %.2f MiB workbook + 50 MiB; %s" % (book_mib, wp.spread([r.peak_mib for r in ours], " MiB", 1)))
    wp.report_target("fixed cost: one row, above the key derivation", "%.1f ms" % fixed_ms, "at most 70 ms",
                     fixed_ms <= 70.0, "one row median %.1f ms, key derivation median %.1f ms"
                     % (1000.0 * wp.median(one_row_seconds), 1000.0 * key_seconds))
    one_row_ms = 1000.0 * wp.median(one_row_seconds)
    wp.report_target("fixed cost: one row, the whole process", "%.1f ms" % one_row_ms, "at most 35 ms",
                     one_row_ms <= 35.0, wp.spread([1000.0 * s for s in one_row_seconds], " ms", 1))
    if large != "-":
        large_peak = max(r.peak_mib for r in large_ours)
        wp.report_target("large workbook: peak memory (highest run)", "%.1f MiB" % large_peak,
                         "at most %.1f MiB" % (3.0 * large_mib), large_peak <= 3.0 * large_mib,
                         "3 × %.1f MiB file; %s" % (large_mib, wp.spread([r.peak_mib for r in large_ours], " MiB", 1)))
        print("%-58s %-14s (no target of its own)" % ("large workbook: nupera-convert / LibreOffice",
                                                      "%.2f %%" % wp.median(large_ratios)))
    wp.report_target("prefix lookups a second (a key compared)", "%.0f" % rate, "at least 1000000", rate >= 1e6)


if __name__ == "__main__":
    main()
