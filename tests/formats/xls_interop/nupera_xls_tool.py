"""Runs the nupera-xls tool and reads its answers.

The tool's path comes from the environment variable NUPERA_XLS.
"""
import os
import re
import subprocess

# "エラーNoは 1003です。", an empty line, then the description: the engine's
# failures as the tool reports them, at the end of its error output (a library
# may warn on lines before it).
ENGINE_ERROR = re.compile(r"^エラーNoは (\d+)です。\n\n(.+)\n\Z", re.M | re.S)
ENGINE_ERROR_NUMBERS = range(1001, 1021)
DEFAULT_TIMEOUT = 60


class ToolTimeout(Exception):
    pass


def tool_path():
    path = os.environ.get("NUPERA_XLS")
    if not path:
        raise RuntimeError("NUPERA_XLS is not set")
    return path


def run(args, timeout=DEFAULT_TIMEOUT):
    """The tool's CompletedProcess, texts decoded as UTF-8; ToolTimeout when it runs too long."""
    try:
        result = subprocess.run(
            [tool_path(), *map(str, args)], capture_output=True, stdin=subprocess.DEVNULL, timeout=timeout
        )
    except subprocess.TimeoutExpired as expired:
        raise ToolTimeout(f"nupera-xls {' '.join(map(str, args))} ran over {timeout} s") from expired
    result.stdout = result.stdout.decode("utf-8")
    result.stderr = result.stderr.decode("utf-8")
    return result


def engine_error_number(result):
    """The engine's error number when the tool failed the way it should (status 1, "エラーNoは …"), else None."""
    match = ENGINE_ERROR.search(result.stderr)
    if result.returncode != 1 or not match:
        return None
    number = int(match.group(1))
    return number if number in ENGINE_ERROR_NUMBERS else None


class ToolFailed(Exception):
    def __init__(self, args, result):
        super().__init__(f"nupera-xls {' '.join(map(str, args))} → status {result.returncode}: {result.stderr.strip()}")
        self.result = result


def checked(args, timeout=DEFAULT_TIMEOUT):
    result = run(args, timeout)
    if result.returncode != 0:
        raise ToolFailed(args, result)
    return result


def escape(text):
    """A cell's text as dump writes it."""
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def unescape(text):
    out = []
    chars = iter(text)
    for c in chars:
        if c != "\\":
            out.append(c)
            continue
        following = next(chars, "")
        out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(following, "\\" + following))
    return "".join(out)


def sheets(path, timeout=DEFAULT_TIMEOUT):
    output = checked(["sheets", path], timeout).stdout
    return [unescape(line) for line in output.split("\n")[:-1]]


def dump(path, sheet, timeout=DEFAULT_TIMEOUT):
    """(rows, columns, grid): grid[r][c] is the text of sheet row r + 1, column c + 1."""
    lines = checked(["dump", path, sheet], timeout).stdout.split("\n")
    if lines[-1] != "":
        raise AssertionError("dump output does not end in a line break")
    rows, columns = (int(part) for part in lines[0].split("\t"))
    body = lines[1:-1]
    if len(body) != rows:
        raise AssertionError(f"dump announced {rows} rows and wrote {len(body)}")
    grid = [[unescape(cell) for cell in line.split("\t")] if columns else [] for line in body]
    for number, row in enumerate(grid, start=1):
        if len(row) != columns:
            raise AssertionError(f"dump row {number} has {len(row)} cells, not {columns}")
    return rows, columns, grid


def set_cell(path, sheet, row, column, text, color=None, text_format=False, output=None, timeout=DEFAULT_TIMEOUT):
    options = []
    if color is not None:
        options += ["--color", color]
    if text_format:
        options.append("--text-format")
    if output is not None:
        options += ["--output", output]
    # Options first and "--" before the cell, so that a text may begin with "-".
    return checked(["set", *options, "--", path, sheet, row, column, text], timeout)
