#!/usr/bin/env python3
"""Fails when one folder uses another that the table below does not allow.

A folder uses another when one of its files includes a header of the other
(quoted or <…>, resolved as the compiler would: beside the file, then under
every folder a CMakeLists.txt names in target_include_directories), or when
its CMakeLists.txt links a target the other defines, or calls a CMake
function the other defines. Every C and C++ file of src/, tests/ and tools/
must lie in a folder of the table. The table itself must not go round in a
circle, and neither may the links found.

Prints every problem as PLACE: what was found, and exits 1; exits 0 when
there is none.

    tools/check_layers.py [REPOSITORY]        the check
    tools/check_layers.py --edges [REPOSITORY] every use found, allowed or not
"""
import os
import pathlib
import re
import sys

# The three window folders are one node of the table: the main window
# c_n_gamen (gui/shell) is the hub that holds the controls and creates the
# handlers, and the handlers live with their parts, as the design lays them
# out (in_file_select, the sheet list and Command3 in gui/workbook, Command2 and
# the run in gui/settings), reaching back into the main window. They build one
# library, so that their links go round in no circle.
WINDOWS = "src/gui/{shell,workbook,settings}"
GROUPS = {WINDOWS: ("src/gui/shell", "src/gui/workbook", "src/gui/settings")}

# folder → the folders it may use directly. An edge that is not what the
# layers want says beside it why it stays.
ALLOWED = {
    # --- the program, bottom to top -----------------------------------------
    "src/base": [],
    # The cell vocabulary both workbook engines share; they never use each other.
    "src/formats/cell": ["src/base"],
    "src/formats/xls": ["src/base", "src/formats/cell"],
    "src/formats/xlsx": ["src/base", "src/formats/cell"],
    "src/formats/workbook": ["src/base", "src/formats/cell", "src/formats/xls", "src/formats/xlsx"],
    "src/refdb": ["src/base"],
    "src/system": ["src/base"],
    "src/engine": ["src/base", "src/formats/cell", "src/formats/workbook", "src/refdb"],
    "src/gui/widgets": ["src/base"],
    WINDOWS: [
        "src/base", "src/formats/cell", "src/formats/workbook", "src/refdb", "src/system", "src/engine",
        "src/gui/widgets",
    ],
    "src/cli": ["src/base", "src/formats/workbook", "src/refdb", "src/engine"],
    # --- tools beside the program -------------------------------------------
    "tools/refdb_build": ["src/base", "src/refdb", "src/engine", "src/cli"],
    # The manual pages' option lists, from the command lines' own tables.
    "tools/man_options": ["src/base", "src/cli"],
    "tools/bench_xls": ["src/base", "src/formats/cell", "src/formats/xls"],
    "tools/bench_convert": ["src/base", "src/refdb", "src/engine"],
    "tools/bench_window_run": ["src/gui/widgets", WINDOWS],
    # The manual pages' options lists, from the command lines' option tables.
    "tools/man_options": ["src/base", "src/cli"],
}


def _reach(folder):
    """Every folder that folder may use, directly or through another."""
    reached, pending = set(), [folder]
    while pending:
        for used in ALLOWED[pending.pop()]:
            if used not in reached:
                reached.add(used)
                pending.append(used)
    return reached


def _test_of(*subjects):
    """A test folder may use what it tests and whatever that may use."""
    uses = set(subjects)
    for subject in subjects:
        uses |= _reach(subject)
    return sorted(uses)


# Tests mirror what they test: a test folder may use what it tests, whatever
# that may use, and the folders of test aids it names (each named before it).
TESTS = [
    ("tests/base", ["src/base"]),
    ("tests/formats/cell", ["src/formats/cell"]),
    # The saves fail where the tests of the atomic save make them fail.
    ("tests/formats/xls", ["src/formats/xls", "tests/base"]),
    ("tests/formats/xlsx", ["src/formats/xlsx"]),
    ("tests/formats/workbook", ["src/formats/workbook", "tests/formats/xlsx"]),
    # The test database is keyed as the engine keys the addresses it looks up.
    ("tests/refdb", ["src/refdb", "src/engine"]),
    ("tests/system", ["src/system"]),
    ("tests/engine", ["src/engine", "tests/refdb", "tests/formats/xlsx"]),
    ("tests/gui/support", [WINDOWS]),
    ("tests/gui/widgets", ["src/gui/widgets", "tests/gui/support"]),
    ("tests/gui/workbook", [WINDOWS, "tests/gui/support", "tests/refdb", "tests/formats/xlsx"]),
    ("tests/gui/settings", [WINDOWS, "tests/gui/support", "tests/gui/workbook", "tests/refdb", "tests/formats/xlsx"]),
    ("tests/gui/shell", [WINDOWS, "tests/gui/support", "tests/gui/workbook", "tests/refdb"]),
    ("tests/cli", ["src/cli", "tests/refdb"]),
    # The shipped database's checks convert on the engine tests' fake sheet.
    ("tests/tools", ["tools/refdb_build", "tests/engine"]),
    ("tests/fuzz", ["src/formats/workbook", "src/refdb", "tests/refdb"]),
]
for _folder, _subjects in TESTS:
    ALLOWED[_folder] = _test_of(*_subjects)

SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp"}
SCANNED = ("src", "tests", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}


def folder_of(path: str):
    """The table's folder a repository-relative path lies in (the longest that holds it), or None."""
    best = None
    for node in ALLOWED:
        for folder in GROUPS.get(node, (node,)):
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[1]):
                    best = (node, folder)
    return None if best is None else best[0]


def table_circle():
    """A circle of the table as a list of folders, or None."""
    return find_circle({folder: set(uses) for folder, uses in ALLOWED.items()})


def find_circle(graph):
    state = {}
    trail = []

    def visit(node):
        state[node] = "open"
        trail.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        trail.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


# --- CMake ------------------------------------------------------------------

def cmake_commands(text: str):
    """(name, arguments, line) of every command of a CMake file."""
    text = re.sub(r'#\[(=*)\[.*?\]\1\]', "", text, flags=re.S)
    lines = [re.sub(r'(^|\s)#.*$', "", line) for line in text.splitlines()]
    joined = "\n".join(lines)
    for match in re.finditer(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(', joined):
        depth, index = 1, match.end()
        while index < len(joined) and depth:
            depth += {"(": 1, ")": -1}.get(joined[index], 0)
            index += 1
        body = joined[match.end():index - 1]
        arguments = [a.strip('"') for a in re.findall(r'"[^"]*"|[^\s()]+', body)]
        yield match.group(1), arguments, joined.count("\n", 0, match.start()) + 1


class CMakeGraph:
    def __init__(self, repository: pathlib.Path):
        self.repository = repository
        self.target_folder = {}
        self.function_folder = {}
        self.include_roots = []
        self.calls = []  # (cmake file, line, command, arguments)
        self.target_links = {}
        for cmake in sorted(repository.glob("**/CMakeLists.txt")) + sorted(repository.glob("**/*.cmake")):
            relative = cmake.relative_to(repository).as_posix()
            if not relative.startswith(SCANNED):
                continue
            folder = cmake.parent
            for name, arguments, line in cmake_commands(cmake.read_text(encoding="utf-8")):
                self.calls.append((cmake, line, name, arguments))
                lowered = name.lower()
                if lowered in ("add_library", "add_executable") and arguments and "$" not in arguments[0]:
                    self.target_folder[arguments[0]] = folder
                elif lowered in ("function", "macro") and arguments:
                    self.function_folder[arguments[0].lower()] = folder
                elif lowered == "target_include_directories":
                    for argument in arguments[1:]:
                        root = self.expand(argument, folder)
                        if root is not None:
                            self.include_roots.append(root)

    def expand(self, argument: str, folder: pathlib.Path):
        for variable in ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}"):
            argument = argument.replace(variable, str(self.repository))
        argument = argument.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(folder))
        if "$" in argument or argument in LINK_KEYWORDS or argument in ("SYSTEM", "BEFORE", "AFTER"):
            return None
        path = pathlib.Path(argument)
        return pathlib.Path(os.path.normpath(path if path.is_absolute() else folder / path))

    def uses(self):
        """(cmake file, line, what, used folder path) of every link and function call."""
        for cmake, line, name, arguments in self.calls:
            lowered = name.lower()
            if lowered == "target_link_libraries":
                for library in arguments[1:]:
                    if library in self.target_folder:
                        yield cmake, line, f"links {library}", self.target_folder[library]
                        self.target_links.setdefault(arguments[0], set()).add(library)
            elif lowered == "target_sources" and arguments and arguments[0] in self.target_folder:
                yield cmake, line, f"adds sources to {arguments[0]}", self.target_folder[arguments[0]]
            elif lowered in self.function_folder and lowered not in ("function", "macro"):
                yield cmake, line, f"calls {name}()", self.function_folder[lowered]


# --- the check --------------------------------------------------------------

def relative_folder(repository: pathlib.Path, path: pathlib.Path):
    return folder_of(path.relative_to(repository).as_posix())


def resolve(header: str, quoted: bool, beside: pathlib.Path, roots):
    candidates = ([beside] if quoted else []) + roots
    for root in candidates:
        path = pathlib.Path(os.path.normpath(root / header))
        if path.is_file():
            return path
    return None


def found_uses(repository: pathlib.Path):
    """(place, what, own folder, used folder) of every use between folders, and the files in no folder."""
    repository = repository.resolve()
    cmake = CMakeGraph(repository)
    uses, homeless = [], []
    for top in SCANNED:
        for file in sorted((repository / top).rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                continue
            relative = file.relative_to(repository).as_posix()
            own = folder_of(relative)
            if own is None:
                homeless.append(relative)
                continue
            text = file.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = resolve(match.group(2), match.group(1) == '"', file.parent, cmake.include_roots)
                if header is None or not header.is_relative_to(repository):
                    continue  # a system or library header
                used = relative_folder(repository, header)
                if used is None:
                    homeless.append(header.relative_to(repository).as_posix())
                elif used != own:
                    uses.append((f"{relative}:{number}", f"includes {match.group(2)}", own, used))
    for file, line, what, folder in cmake.uses():
        own = relative_folder(repository, file)
        used = relative_folder(repository, folder / "CMakeLists.txt")
        if own is None:
            homeless.append(file.relative_to(repository).as_posix())
        elif used is not None and used != own:
            uses.append((f"{file.relative_to(repository).as_posix()}:{line}", what, own, used))
    return uses, sorted(set(homeless)), cmake.target_links


def check(repository: pathlib.Path):
    problems = []
    circle = table_circle()
    if circle:
        problems.append(f"tools/check_layers.py: the table goes round in a circle: {' → '.join(circle)}")
    for folder, allowed in ALLOWED.items():
        for used in allowed:
            if used not in ALLOWED:
                problems.append(f"tools/check_layers.py: {folder} may use {used}, which is not in the table")
    uses, homeless, target_links = found_uses(repository)
    for path in homeless:
        problems.append(f"{path}: lies in no folder of the table in tools/check_layers.py")
    for place, what, own, used in uses:
        if used not in ALLOWED[own]:
            problems.append(f"{place}: {what}: {own} may not use {used}")
    circle = find_circle(target_links)
    if circle:
        problems.append(f"the targets link one another in a circle: {' → '.join(circle)}")
    return problems


def main(arguments):
    list_edges = bool(arguments) and arguments[0] == "--edges"
    if list_edges:
        arguments = arguments[1:]
    repository = pathlib.Path(arguments[0] if arguments else pathlib.Path(__file__).resolve().parents[1])
    if list_edges:
        uses, _, _ = found_uses(repository)
        for place, what, own, used in uses:
            mark = "" if used in ALLOWED.get(own, ()) else "  (not allowed)"
            print(f"{own} → {used}: {place}: {what}{mark}")
        return 0
    problems = check(repository)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print(f"layers: every use between folders is one the table allows ({len(ALLOWED)} folders)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
