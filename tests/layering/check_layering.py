#!/usr/bin/env python3
"""Checks that the modules under src/ form layers.

The ranks are the table in src/layers.txt: module folders a line, lowest
first, grouped under "[tier] why" lines; folders on one line share a rank and
may not call each other. No module folder lies inside another's, so that a
folder holds one rank. A source
file belongs to the ranked folder that is the longest prefix of its path. The
check fails when a file includes a header of a module of the same or a higher
rank, or of a module its folder's README.md does not name on its "May call"
line, and when a module's library links a library of the same or a higher rank.
A program's own source (a main.cpp, a file under tools/) links what it runs,
so it is held to the ranks only.

Usage: check_layering.py <src folder>
"""

import pathlib
import re
import sys

INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
MODULE_RE = re.compile(r"tolvane_module\(\s*(\w+)((?:\s|[^)])*)\)")
TICKED_RE = re.compile(r"`([^`]+)`")


def rank_lines(src):
    """Each line of modules in layers.txt: its number (the modules' rank), tier and folders."""
    tier = None
    for number, line in enumerate((src / "layers.txt").read_text().splitlines()):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("["):
            name, _, why = line[1:].partition("]")
            if not name.strip() or not why.strip():
                sys.exit(f"layers.txt: a tier line needs a name and why it is one: {line}")
            tier = name.strip()
            continue
        if tier is None:
            sys.exit(f"layers.txt: {line} comes before the first tier")
        yield number, tier, line.split()


def read_ranks(src):
    ranks = {}
    for number, _, folders in rank_lines(src):
        for folder in folders:
            if folder in ranks:
                sys.exit(f"layers.txt names {folder} twice")
            if not (src / folder).is_dir():
                sys.exit(f"layers.txt names {folder}, which is not a folder of src/")
            ranks[folder] = number
    for folder in ranks:
        parts = pathlib.PurePosixPath(folder).parts
        for length in range(1, len(parts)):
            parent = "/".join(parts[:length])
            if parent in ranks:
                sys.exit(f"layers.txt: {folder} lies inside the module {parent}; "
                         "give it a folder of its own")
    return ranks


def module_of(path, ranks):
    """The ranked folder that holds `path` (a path relative to src/), or None."""
    parts = pathlib.PurePosixPath(path).parts
    for length in range(len(parts), 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in ranks:
            return candidate
    return None


def may_call(src, module):
    """The paths the module's README allows it to include, from its "May call" paragraph."""
    readme = src / module / "README.md"
    if not readme.exists():
        return None
    text = readme.read_text()
    start = text.find("May call:")
    if start < 0:
        return None
    paragraph = text[start:].split("\n\n", 1)[0]
    return [token.rstrip("/") for token in TICKED_RE.findall(paragraph)]


def allowed_by(include, tokens):
    return any(include == token or include.startswith(token + "/") for token in tokens)


def main():
    src = pathlib.Path(sys.argv[1]).resolve()
    ranks = read_ranks(src)
    faults = []

    unranked = sorted(
        str(path.parent.relative_to(src))
        for path in src.rglob("CMakeLists.txt")
        if MODULE_RE.search(path.read_text()) and module_of(path.parent.relative_to(src), ranks) is None
    )
    faults += [f"{folder}: a module folder missing from layers.txt" for folder in unranked]

    readmes = {}
    for module in ranks:
        tokens = may_call(src, module)
        if tokens is None:
            faults.append(f"{module}/README.md: no \"May call:\" line")
        readmes[module] = tokens or []

    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h") or not path.is_file():
            continue
        relative = path.relative_to(src)
        own = module_of(relative, ranks)
        if own is None:
            continue
        is_program = relative.name == "main.cpp" or "tools" in relative.parts
        for include in INCLUDE_RE.findall(path.read_text(errors="replace")):
            target = module_of(pathlib.PurePosixPath(include).parent, ranks)
            if target is None or target == own:
                continue
            if ranks[target] >= ranks[own]:
                faults.append(f"{relative}: includes {include} of {target}, which is not a lower layer")
            elif not is_program and not allowed_by(include, readmes[own]):
                faults.append(f"{relative}: includes {include}, which {own}/README.md does not list under May call")

    targets = {}
    for path in src.rglob("CMakeLists.txt"):
        for match in MODULE_RE.finditer(path.read_text()):
            targets["tolvane_" + match.group(1)] = (path.parent.relative_to(src), match.group(2))
    for name, (folder, arguments) in sorted(targets.items()):
        own = module_of(folder, ranks)
        for dependency in re.findall(r"\btolvane_\w+", arguments):
            if dependency not in targets:
                continue
            target = module_of(targets[dependency][0], ranks)
            if target != own and ranks[target] >= ranks[own]:
                faults.append(f"{folder}/CMakeLists.txt: {name} links {dependency}, which is not a lower layer")

    return report(faults, f"{len(ranks)} modules checked")


def report(faults, checked):
    """Prints each fault and the count; the exit status: 1 when there is a fault."""
    for fault in faults:
        print(fault)
    print(f"{checked}, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
