"""Times, as whole processes interleaved with LibreOffice's open and save of
the same workbook (A B C A B C), nupera-convert correcting the address
column of bench_xls's workbook and the workbook engine alone doing the same
edit (bench_xls), and prints every target beside its figure.

    compare.py BUILD WORK BOOK
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench_common"))
import whole_process as wp  # noqa: E402

PAIRS = max(5, int(os.environ.get("NUPERA_BENCH_PAIRS", "5")))
MIB = 1024.0 * 1024.0


def main():
    build, work, book = sys.argv[1:4]
    database = os.path.join(build, "bin", "2008 ヌペラ北海道.MDB")
    settings = os.path.join(build, "bin", "nupera.ini")
    out = os.path.join(work, "converted.xls")
    engine = os.path.join(build, "tools", "bench_xls", "bench_xls")
    print("machine at the start: " + wp.machine_load())

    def convert():
        result = wp.run_once([os.path.join(build, "bin", "nupera-convert"), book, "--sheet", "住所録",
                              "--address-column", "B", "--postal-column", "C", "--database", database,
                              "--settings", settings, "--output", out])
        os.remove(out)
        return result

    def edit():
        result = wp.run_once([engine, book, out])
        os.remove(out)
        return result

    print("== nupera-convert, LibreOffice and the workbook engine alone, %d rounds%s" % (PAIRS, wp.pinning()))
    libreoffice = wp.LibreOffice(book, work)
    ours, theirs, engine_runs = wp.interleaved(PAIRS, convert, libreoffice.run_once, edit)
    ratios = wp.pair_ratios(ours, theirs)
    engine_ratios = wp.pair_ratios(engine_runs, theirs)
    print("nupera-convert seconds    " + wp.spread([r.seconds for r in ours], " s"))
    print("nupera-convert peak       " + wp.spread([r.peak_mib for r in ours], " MiB", 1))
    print("engine alone seconds      " + wp.spread([r.seconds for r in engine_runs], " s"))
    print("engine alone peak         " + wp.spread([r.peak_mib for r in engine_runs], " MiB", 1))
    print("LibreOffice seconds       " + wp.spread([r.seconds for r in theirs], " s"))
    print("LibreOffice peak          " + wp.spread([r.peak_mib for r in theirs], " MiB", 1))
    phases = subprocess.run(wp.pinned([engine, book, out]), check=True, capture_output=True, text=True).stdout
    print("inside the engine's process (one run): " + phases.strip())
    print("machine at the end: " + wp.machine_load())

    book_mib = os.path.getsize(book) / MIB
    memory_target = 4.0 * book_mib + 50.0
    print("== against the targets")
    wp.report_target("nupera-convert / LibreOffice (median of pairs)", "%.2f %%" % wp.median(ratios),
                     "at most 5 %", wp.median(ratios) <= 5.0, wp.spread(ratios, " %", 2))
    peak = max(r.peak_mib for r in ours)
    wp.report_target("nupera-convert peak memory (highest run)", "%.1f MiB" % peak,
                     "at most %.1f MiB" % memory_target, peak <= memory_target,
                     "4 × %.2f MiB workbook + 50 MiB" % book_mib)
    print("%-58s %-14s (no target of its own)" % ("engine alone / LibreOffice", "%.2f %%" % wp.median(engine_ratios)))


if __name__ == "__main__":
    main()
