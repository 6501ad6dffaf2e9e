"""Whole-process timing for the benchmarks: each program runs as a user runs
it, from exec to exit, and is interleaved with the peer it is compared to
(A B A B ...), so that a machine that gets busier or quieter part-way
through weighs on both sides alike.

Times are wall-clock seconds; memory is the process's peak resident set as
the kernel reports it at exit (wait4's ru_maxrss), in MiB.

NUPERA_BENCH_CPUS (e.g. 0-3) runs every process, ours and the peer's, under
taskset -c on those CPUs: the figures of a smaller machine.
"""

import os
import shutil
import statistics
import subprocess
import time
from dataclasses import dataclass


@dataclass
class Run:
    seconds: float
    peak_mib: float


def pinned_cpus():
    """The CPUs NUPERA_BENCH_CPUS pins every process to, or None."""
    return os.environ.get("NUPERA_BENCH_CPUS") or None


def pinning():
    """Says, for a heading, which CPUs the processes are pinned to."""
    cpus = pinned_cpus()
    return " (taskset -c %s)" % cpus if cpus else ""


def pinned(command):
    """The command as run under NUPERA_BENCH_CPUS. taskset execs the program
    in its own process, so wait4 still reports the program's own time and
    peak."""
    cpus = pinned_cpus()
    return ["taskset", "-c", cpus] + list(command) if cpus else list(command)


def run_once(command, env=None, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL):
    """Runs one command to its end; a failure stops the benchmark."""
    start = time.perf_counter()
    process = subprocess.Popen(pinned(command), env=env, stdout=stdout, stderr=stderr, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit("%s ended with %d" % (command[0], process.returncode))
    return Run(seconds, usage.ru_maxrss / 1024.0)


class LibreOffice:
    """LibreOffice headless opening the workbook and saving it in its own
    format (.xls by default; "xlsx:Calc MS Excel 2007 XML" for .xlsx): the
    peer every target is measured against. A first conversion creates the
    profile and is not counted; warm_up names a smaller workbook of the same
    format for it where the workbook itself takes minutes."""

    def __init__(self, book, work, convert_to="xls", warm_up=None):
        self.book = book
        self.work = work
        self.convert_to = convert_to
        self.profile = "file://" + os.path.join(work, "lo-profile")
        self.count = 0
        self.run_once(warm_up or book)

    def command(self, out_dir, book):
        return ["soffice", "--headless", "-env:UserInstallation=" + self.profile, "--convert-to", self.convert_to,
                "--outdir", out_dir, book]

    def run_once(self, book=None):
        book = book or self.book
        out_dir = os.path.join(self.work, "lo-out-%d" % self.count)
        self.count += 1
        result = run_once(self.command(out_dir, book))
        written = os.path.join(out_dir, os.path.basename(book))
        if not os.path.getsize(written):
            raise SystemExit("LibreOffice wrote no file")
        shutil.rmtree(out_dir)
        return result


def interleaved(pairs, *runners):
    """Runs the runners one after the other, round after round (A B A B, or
    A B C A B C), pairs rounds; each returns a Run. Returns a list of runs
    per runner, in order."""
    runs = [[] for _ in runners]
    for _ in range(pairs):
        for into, runner in zip(runs, runners):
            into.append(runner())
    return runs


def spread(values, unit="", digits=3):
    """min / median / max of the values, as one text."""
    form = "%." + str(digits) + "f" + unit.replace("%", "%%")
    return "min %s  median %s  max %s" % (form % min(values), form % statistics.median(values), form % max(values))


def median(values):
    return statistics.median(values)


def pair_ratios(our_runs, their_runs):
    """Per pair, our time as a percentage of the peer's."""
    return [100.0 * a.seconds / b.seconds for a, b in zip(our_runs, their_runs)]


def report_target(name, figure, target, met, detail=""):
    """One target beside its figure: met or MISSED."""
    print("%-58s %-14s target %-22s %s" % (name, figure, target, "met" if met else "MISSED"))
    if detail:
        print("    " + detail)


def machine_load():
    """The load averages, for the reader to judge how quiet the machine was."""
    one, five, fifteen = os.getloadavg()
    return "load average %.1f %.1f %.1f on %d cores%s" % (one, five, fifteen, os.cpu_count(), pinning())
