#!/usr/bin/env python3
"""Fails when a source file of src/ includes a header of a higher layer.

The layers, bottom to top, are those listed at the top of src/CMakeLists.txt.
Folders on one line form one layer and may include one another: the three
window folders around the main window. Prints every upward include as
FILE:LINE: includes HEADER (layer X above layer Y) and exits 1; exits 0 when
there is none.

    tools/check_layers.py [SRC_DIR]
"""
import pathlib
import re
import sys

# Bottom to top; a tuple is one layer.
LAYERS = [
    ("base",),
    ("formats/cell",),
    ("formats/xls", "formats/xlsx", "formats/workbook"),
    ("refdb",),
    ("system",),
    ("engine",),
    ("gui/widgets",),
    ("gui/shell", "gui/workbook", "gui/settings"),
    ("cli",),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path: str):
    """The layer index of a path relative to src/, or None outside every layer."""
    best = None
    for index, folders in enumerate(LAYERS):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[1]):
                    best = (index, folder)
    return None if best is None else best[0]


def check(src: pathlib.Path):
    problems = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        relative = file.relative_to(src).as_posix()
        own = layer_of(relative)
        if own is None:
            problems.append(f"{relative}: the file lies in no layer; add its folder to tools/check_layers.py")
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            if "/" not in header:
                continue  # a header beside the file
            target = layer_of(header)
            if target is not None and target > own:
                problems.append(
                    f"src/{relative}:{number}: includes {header} "
                    f"(layer {' + '.join(LAYERS[target])} above layer {' + '.join(LAYERS[own])})")
    return problems


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1] / "src")
    problems = check(src)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) cross a layer upward", file=sys.stderr)
        return 1
    print("layers: no include crosses a layer upward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
