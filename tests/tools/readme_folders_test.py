#!/usr/bin/env python3
"""The README's folder guide names every folder of src/ once, in both languages.

A folder of src/ is one that builds something of its own (it has a
CMakeLists.txt). In each language's guide, a folder's line begins with
"- `src/FOLDER/`". Prints what is missing or left over and exits 1.

    readme_folders_test.py [REPOSITORY]
"""
import pathlib
import re
import sys

GUIDES = {"日本語": "### フォルダの案内", "English": "### Folders"}
LINE = re.compile(r"^- `(src/[^`]+?)/?`")


def source_folders(repository: pathlib.Path):
    src = repository / "src"
    return sorted(path.parent.relative_to(repository).as_posix()
                  for path in src.rglob("CMakeLists.txt") if path.parent != src)


def guide_lines(readme: str, heading: str):
    """The folders the guide under heading names, in order, until the next heading."""
    lines = readme.splitlines()
    if heading not in lines:
        return None
    named = []
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("#"):
            break
        match = LINE.match(line)
        if match:
            named.append(match.group(1))
    return named


def problems_of(repository: pathlib.Path):
    readme = (repository / "README.md").read_text(encoding="utf-8")
    folders = source_folders(repository)
    problems = []
    for language, heading in GUIDES.items():
        named = guide_lines(readme, heading)
        if named is None:
            problems.append(f"README.md: no heading {heading!r} for the {language} folder guide")
            continue
        for folder in folders:
            count = named.count(folder)
            if count != 1:
                problems.append(f"README.md ({language}): `{folder}/` is named {count} times, not once")
        for folder in sorted(set(named) - set(folders)):
            problems.append(f"README.md ({language}): `{folder}/` is not a folder of src/ with a CMakeLists.txt")
    return problems


def main():
    repository = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    problems = problems_of(repository)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"README.md: the folder guides name each of the {len(source_folders(repository))} folders of src/ once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
