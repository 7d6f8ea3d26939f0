#!/usr/bin/env python3
"""Holds every #include under src/ to the folder table in docs/architecture.md.

Each row of the table names a folder (`src/X/` or `src/X/Y/`) and, in its last column, what it
may include: project folders in backticks (`Engine/Core`, `VoxelSystem`) and platform libraries
in angle brackets (`<box2d>`). A file belongs to the most specific row whose folder holds it
and may always include from its own folder. A quoted include that names a file under src/ must
lie under the file's own folder or one it may include; an angle-bracket include of a platform
library that the table names anywhere must be one its row names.

Usage: check_layers.py [ROOT]   (ROOT holds docs/ and src/; default: the repository)
Exit 0 when every include runs downward, 1 with one line per offence otherwise.
"""
import pathlib
import re
import sys

ROW = re.compile(r"^\|\s*`src/([^`]+?)/?`\s*\|")
TICKED = re.compile(r"`([^`]+)`")
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s+<([^>]+)>")


def read_table(doc):
    rules = {}
    for line in doc.read_text(encoding="utf-8").splitlines():
        m = ROW.match(line)
        if not m:
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        allowed = TICKED.findall(cells[-1])
        folders = [a.strip("/") for a in allowed if not a.startswith("<")]
        libraries = [a[1:-1] for a in allowed if a.startswith("<") and a.endswith(">")]
        rules[m.group(1).strip("/")] = (folders, libraries)
    return rules


def row_of(rel, rules):
    best = None
    for folder in rules:
        if rel == folder or rel.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def check(root):
    root = pathlib.Path(root)
    doc = root / "docs" / "architecture.md"
    src = root / "src"
    rules = read_table(doc)
    if not rules:
        return [f"{doc}: no folder table found"]
    platform = sorted({lib for _, libs in rules.values() for lib in libs})
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        folder = row_of(path.parent.relative_to(src).as_posix(), rules)
        if folder is None:
            problems.append(f"src/{rel}: its folder has no row in docs/architecture.md")
            continue
        folders, libraries = rules[folder]
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = QUOTED.match(line)
            if m:
                target = m.group(1)
                if not (src / target).is_file():
                    continue  # not one of ours (a header beside the file, or a library's)
                if under(target, folder) or any(under(target, f) for f in folders):
                    continue
                problems.append(f"src/{rel}:{number}: includes \"{target}\", above src/{folder}/")
                continue
            m = ANGLED.match(line)
            if m:
                target = m.group(1)
                lib = target.split("/")[0] if "/" in target else re.split(r"[_.]", target)[0]
                if lib in platform and lib not in libraries:
                    problems.append(f"src/{rel}:{number}: includes <{target}>, which only the engine may see")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) run up a layer; see the folder table in docs/architecture.md")
        return 1
    print("every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
