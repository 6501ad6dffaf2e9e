"""Many workbooks through LibreOffice headless at once: a few soffice
processes side by side, each with a profile of its own, each converting a
batch of files to one CSV file a sheet. Starting soffice costs seconds, a small
workbook a fraction of one, so a batch is far cheaper than a process a file.
A batch that crashes or hangs is run again file by file, so that only the file
that caused it is marked.
"""
import concurrent.futures
import csv
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import uuid

from libreoffice import CSV_ALL_SHEETS

SECONDS_A_START = 120
SECONDS_A_FILE = 5  # in a batch; a file on its own gets a start's time and more
SECONDS_ALONE = 240


def convert_batch(paths, out_dir):
    """Whether soffice ended by itself within its time; killed with what it started when not."""
    profile = pathlib.Path(tempfile.gettempdir()) / f"lo-batch-{uuid.uuid4().hex}"
    timeout = SECONDS_ALONE if len(paths) == 1 else SECONDS_A_START + SECONDS_A_FILE * len(paths)
    process = subprocess.Popen(
        ["soffice", "--headless", "--norestore", f"-env:UserInstallation={profile.as_uri()}",
         "--convert-to", CSV_ALL_SHEETS, "--outdir", str(out_dir), *map(str, paths)],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        process.wait(timeout=timeout)
        return True
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return False
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def sheets_of(path, out_dir):
    """{sheet name: rows of cell texts} LibreOffice wrote for the file; None when it wrote none."""
    prefix = pathlib.Path(path).stem + "-"
    sheets = {}
    for produced in sorted(pathlib.Path(out_dir).glob("*.csv")):
        if produced.stem.startswith(prefix):
            with produced.open(encoding="utf-8", newline="") as stream:
                sheets[produced.stem[len(prefix):]] = list(csv.reader(stream))
    return sheets or None


def convert_checked(paths, work):
    """{path: sheets or None} of one batch; the files a batch left without
    sheets (LibreOffice refused them, or crashed or hung on one) again one by one."""
    out_dir = pathlib.Path(work) / f"batch-{uuid.uuid4().hex}"
    out_dir.mkdir(parents=True)
    convert_batch(paths, out_dir)
    views = {path: sheets_of(path, out_dir) for path in paths}
    if len(paths) > 1:
        for path in [path for path in paths if views[path] is None]:
            views.update(convert_checked([path], work))
    return views


def csv_views(paths, work, processes):
    """{path: {sheet: rows} or None} for every path. Paths must have distinct stems
    that no other path's stem followed by "-" begins with."""
    paths = list(paths)
    batches = [paths[i::processes] for i in range(processes) if paths[i::processes]]
    views = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(batches) or 1) as pool:
        for found in pool.map(lambda batch: convert_checked(batch, work), batches):
            views.update(found)
    return views
