#!/usr/bin/python3
"""Kills saves at random moments and counts what is left on disk.

Each round copies a workbook, starts `nupera-xls set` on it (one cell written,
the workbook saved in place), waits until the save's temporary file appears,
then sends a signal after a random share of the save's usual length. The
workbook afterwards is counted as the old file, the new file (byte for byte
what an uninterrupted save writes), or anything else, and the temporary files
beside it are counted. After the kill -9 rounds one more save of each workbook
shows that it removes the leftovers of the killed ones.

    tools/save_kill_loop.py [--kills N] [--signals N] [--rows N] [--bin BUILD/bin]

Prints the figures; exits 1 when a workbook was neither the old nor the new
file, or when a catchable signal left a temporary file.
"""
import argparse
import os
import pathlib
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
MAKE_BOOK = HERE / "bench_xls" / "make_addresses.py"
MARKER = ".nupera-"


def temporary_files(folder):
    return [name for name in os.listdir(folder) if MARKER in name]


def save_command(tool, book):
    return [str(tool), "set", str(book), "住所録", "1", "3", "保存の中断テスト"]


def save_seconds(tool, original, folder):
    """How long a save runs from its temporary file's creation to the end, uninterrupted."""
    book = folder / "timing.xls"
    spans = []
    for _ in range(3):
        shutil.copyfile(original, book)
        process = subprocess.Popen(save_command(tool, book), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while process.poll() is None and not temporary_files(folder):
            pass
        started = time.monotonic()
        process.wait()
        spans.append(time.monotonic() - started)
    saved = book.read_bytes()
    book.unlink()
    return max(spans), saved


def one_round(tool, original, book, signal_number, span):
    shutil.copyfile(original, book)
    # Leftovers of earlier kills lie there until this save removes them: wait for its own file.
    earlier = set(temporary_files(book.parent))
    process = subprocess.Popen(save_command(tool, book), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while process.poll() is None and not set(temporary_files(book.parent)) - earlier:
        pass
    time.sleep(random.uniform(0, span))
    if process.poll() is None:
        process.send_signal(signal_number)
    process.wait()
    return book.read_bytes(), temporary_files(book.parent)


def run_rounds(tool, original, new_bytes, folder, signals, span):
    old_bytes = original.read_bytes()
    counts = {"old": 0, "new": 0, "other": 0, "left_temporary": 0}
    book = folder / "book.xls"
    for signal_number in signals:
        content, leftovers = one_round(tool, original, book, signal_number, span)
        kind = "old" if content == old_bytes else "new" if content == new_bytes else "other"
        counts[kind] += 1
        if leftovers:
            counts["left_temporary"] += 1
    # A save of the same workbook removes what the killed ones left behind.
    shutil.copyfile(original, book)
    subprocess.run(save_command(tool, book), check=True, stdout=subprocess.DEVNULL)
    counts["after_next_save"] = len(temporary_files(folder))
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kills", type=int, default=200)
    parser.add_argument("--signals", type=int, default=30)
    parser.add_argument("--rows", type=int, default=65536)
    parser.add_argument("--bin", default=str(HERE.parent / "BUILD" / "bin"))
    arguments = parser.parse_args()
    tool = pathlib.Path(arguments.bin) / "nupera-xls"
    with tempfile.TemporaryDirectory(prefix="nupera-kill-") as work:
        work = pathlib.Path(work)
        original = work / "original.xls"
        subprocess.run(["/usr/bin/python3", str(MAKE_BOOK), str(original), str(arguments.rows)], check=True)
        folder = work / "saves"
        folder.mkdir()
        span, new_bytes = save_seconds(tool, original, folder)
        print(f"workbook: {arguments.rows} rows, {original.stat().st_size} bytes; a save runs {span * 1000:.1f} ms")

        kills = run_rounds(tool, original, new_bytes, folder, [signal.SIGKILL] * arguments.kills, span)
        catchable = [(signal.SIGINT, signal.SIGTERM, signal.SIGHUP)[i % 3] for i in range(arguments.signals)]
        caught = run_rounds(tool, original, new_bytes, folder, catchable, span)

    print(f"kill -9 during saves: {arguments.kills}: old file {kills['old']}, new file {kills['new']}, "
          f"anything else {kills['other']}; a temporary file beside it after {kills['left_temporary']} kills, "
          f"after the next save {kills['after_next_save']}")
    print(f"SIGINT/SIGTERM/SIGHUP during saves: {arguments.signals}: old file {caught['old']}, "
          f"new file {caught['new']}, anything else {caught['other']}; "
          f"a temporary file left after {caught['left_temporary']}")
    sound = kills["other"] == 0 and caught["other"] == 0 and caught["left_temporary"] == 0 \
        and kills["after_next_save"] == 0 and caught["after_next_save"] == 0
    print("target: nothing but the old or the new file; no temporary file after a catchable signal or a later save: "
          + ("met" if sound else "MISSED"))
    return 0 if sound else 1


if __name__ == "__main__":
    sys.exit(main())
