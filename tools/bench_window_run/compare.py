"""Times the desktop program's whole road (bench_window_run: start, sheet
load, run, closing report, offscreen) as whole processes, interleaved with
nupera-convert on the same workbook and LibreOffice's open and save of it
(A B C A B C), and prints the target beside its figure. Then one session of
SESSION_RUNS whole roads in one process, a fresh copy of the workbook each
run, with the resident memory after each run and its growth from the first
run to the last beside its target.

    compare.py BUILD WORK BOOK
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench_common"))
import whole_process as wp  # noqa: E402

PAIRS = max(5, int(os.environ.get("NUPERA_BENCH_PAIRS", "5")))
SESSION_RUNS = 26
FLAT_WITHIN_MIB = 10.0


def session(program, book, window_book, database, settings, env):
    """One process, SESSION_RUNS runs; returns each run's printed figures."""
    output = subprocess.run(wp.pinned([program, "--runs", str(SESSION_RUNS), book, window_book, "住所録", database,
                                       settings]), env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True,
                            text=True).stdout
    runs = []
    for line in output.split("\n"):
        if line.startswith("run="):
            runs.append(dict(field.split("=") for field in line.split()))
    if len(runs) != SESSION_RUNS:
        raise SystemExit("the session ended after %d runs" % len(runs))
    return runs


def main():
    build, work, book = sys.argv[1:4]
    database = os.path.join(build, "bin", "2008 ヌペラ北海道.MDB")
    settings = os.path.join(build, "bin", "nupera.ini")
    window_book = os.path.join(work, "window.xls")
    converted = os.path.join(work, "converted.xls")
    program = os.path.join(build, "tools", "bench_window_run", "bench_window_run")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print("machine at the start: " + wp.machine_load())

    def window(stdout=subprocess.DEVNULL):
        # The run saves in place: a fresh copy each time.
        shutil.copyfile(book, window_book)
        return wp.run_once([program, window_book, "住所録", database, settings], env=env, stdout=stdout)

    def convert():
        return wp.run_once([os.path.join(build, "bin", "nupera-convert"), book, "--sheet", "住所録",
                            "--address-column", "B", "--postal-column", "C", "--database", database,
                            "--settings", settings, "--output", converted])

    print("== the desktop program, nupera-convert and LibreOffice, %d rounds%s" % (PAIRS, wp.pinning()))
    libreoffice = wp.LibreOffice(book, work)
    ours, theirs, converts = wp.interleaved(PAIRS, window, libreoffice.run_once, convert)
    ratios = wp.pair_ratios(ours, theirs)
    print("desktop program seconds   " + wp.spread([r.seconds for r in ours], " s"))
    print("desktop program peak      " + wp.spread([r.peak_mib for r in ours], " MiB", 1))
    print("nupera-convert seconds    " + wp.spread([r.seconds for r in converts], " s"))
    print("LibreOffice seconds       " + wp.spread([r.seconds for r in theirs], " s"))
    with open(os.path.join(work, "phases.txt"), "w") as phases:
        window(stdout=phases)
    with open(os.path.join(work, "phases.txt")) as phases:
        print("inside the program (one run): " + " ".join(phases.read().split()))
    same = open(window_book, "rb").read() == open(converted, "rb").read()
    print("the window's workbook and nupera-convert's are " + ("byte-identical" if same else "DIFFERENT"))

    print("== the desktop program, %d runs in one session%s" % (SESSION_RUNS, wp.pinning()))
    runs = session(program, book, window_book, database, settings, env)
    resident = [int(run["resident_kib"]) / 1024.0 for run in runs]
    for run, mib in zip(runs, resident):
        print("run %2s  resident %6.1f MiB  threads %3s  run %s s" % (run["run"], mib, run["threads"],
                                                                     run["run_seconds"]))
    growth = resident[-1] - resident[0]
    print("machine at the end: " + wp.machine_load())
    print("== against the target")
    wp.report_target("desktop program's whole road / LibreOffice", "%.2f %%" % wp.median(ratios), "at most 8 %",
                     wp.median(ratios) <= 8.0, wp.spread(ratios, " %", 2))
    wp.report_target("resident memory, run 1 to run %d of a session" % SESSION_RUNS, "%+.1f MiB" % growth,
                     "flat within %g MiB after the first run" % FLAT_WITHIN_MIB,
                     max(resident) - resident[0] <= FLAT_WITHIN_MIB,
                     "resident %.1f -> %.1f MiB, highest %.1f MiB" % (resident[0], resident[-1], max(resident)))


if __name__ == "__main__":
    main()
