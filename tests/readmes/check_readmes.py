#!/usr/bin/env python3
"""Checks that the module READMEs under src/ name what is there.

A README names a file or folder of the tree where it writes, in backticks:
- a path with a source file's extension, or one that ends in "/" (a folder):
  inside the module's folder, src/, the repository, or the module's folder of
  generated files in the build;
- a path that starts with a module's name (`storyboard/shot_store`): that
  module's file or folder, with or without its extension;
- a name it defines before its "May call" line, "`name` — what it is", or at
  the head of a list item or after a semicolon, "`name`: what it is": a file
  or folder of the module itself, with or without its extension.
A list item that opens with a tier's name, "- engines: `memory`, ...", says
that every module it names is of that tier in src/layers.txt (a tier's first
word, singular or plural, names it: "- the bridge: `mcp_socket`").

Usage: check_readmes.py <src folder> <generated files folder>
"""

import pathlib
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "layering"))
import check_layering  # noqa: E402  (the one reader of layers.txt, and the report)

TICKED_RE = re.compile(r"`([^`\n]+)`")
SOURCE_EXTENSIONS = (".cpp", ".hpp", ".h", ".py", ".sh", ".cmake", ".mjs", ".ts", ".tsx",
                     ".txt", ".md")
DEFINED_RE = re.compile(r"(?:^\s*-\s+|;\s+)`([a-z][a-z0-9_]*(?:\.[a-z]+)?)`:\s", re.MULTILINE)
DASHED_RE = re.compile(r"`([a-z][a-z0-9_]*(?:\.[a-z]+)?)` \u2014 ")
BRACES_RE = re.compile(r"\{([^{}]*)\}")


def read_tiers(src):
    """Each module's tier, by the "[tier] why" line above it in layers.txt."""
    return {module: tier for _, tier, folders in check_layering.rank_lines(src) for module in folders}


def tier_of_label(label, tier_names):
    """The tier a list item's label names, or None: its first word, singular or plural."""
    words = label.lower().split()
    if words and words[0] == "the":
        words = words[1:]
    if not words:
        return None
    for tier in tier_names:
        first = tier.lower().split()[0]
        if words[0] in (first, first.rstrip("s")):
            return tier
    return None


def expand_braces(token):
    match = BRACES_RE.search(token)
    if not match:
        return [token]
    return [
        expanded
        for choice in match.group(1).split(",")
        for expanded in expand_braces(token[:match.start()] + choice + token[match.end():])
    ]


def exists_in(folder, name, bare_name_too):
    """Whether `name` is a file or folder in `folder`; a bare name also as a C++ file."""
    path = folder / name
    if name.endswith("/"):
        return path.is_dir()
    if path.exists():
        return True
    return bare_name_too and any(path.with_name(path.name + ext).is_file()
                                 for ext in (".cpp", ".hpp", ".h"))


def list_items(text):
    """The list items of a README, each with its continuation lines."""
    items = []
    for line in text.splitlines():
        if re.match(r"\s*- ", line):
            items.append(line)
        elif items and line.startswith("  ") and line.strip():
            items[-1] += " " + line.strip()
        elif not line.strip() or not line.startswith(" "):
            items.append("")
    return [item for item in items if item]


def check_names(src, generated, repository, module, text, modules):
    faults = []
    own = src / module
    seen = set()

    def require(token, bases, bare_name_too):
        if token in seen or "<" in token:
            return
        seen.add(token)
        for name in expand_braces(token):
            if not any(exists_in(base, name, bare_name_too) for base in bases):
                faults.append(f"{module}/README.md names `{name}`, which is not there")

    for token in TICKED_RE.findall(text):
        first = token.split("/", 1)[0]
        if token.endswith("/") or token.endswith(SOURCE_EXTENSIONS):
            require(token, [own, src, repository, generated / module], False)
        elif "/" in token and first in modules and re.fullmatch(r"[\w./]+", token):
            require(token, [src, generated], True)
    # The "May call" paragraph names what other modules define.
    own_text = text.split("May call:", 1)[0]
    for token in DEFINED_RE.findall(own_text) + DASHED_RE.findall(own_text):
        require(token, [own, generated / module], True)
    return faults


def check_tiers(module, text, tiers):
    faults = []
    tier_names = list(dict.fromkeys(tiers.values()))
    for item in list_items(text):
        label, colon, rest = item.strip()[2:].partition(":")
        if not colon or "`" in label:
            continue
        tier = tier_of_label(label, tier_names)
        if tier is None:
            continue
        for token in TICKED_RE.findall(rest):
            if token in tiers and tiers[token] != tier:
                faults.append(f"{module}/README.md lists `{token}` among the {label.strip()}, "
                              f"but layers.txt has it among the {tiers[token]}")
    return faults


def main():
    src = pathlib.Path(sys.argv[1]).resolve()
    generated = pathlib.Path(sys.argv[2]).resolve()
    repository = src.parent
    tiers = read_tiers(src)
    faults = []
    for module in tiers:
        readme = src / module / "README.md"
        if not readme.exists():
            continue
        text = readme.read_text()
        faults += check_names(src, generated, repository, module, text, tiers)
        faults += check_tiers(module, text, tiers)
    return check_layering.report(faults, f"{len(tiers)} module READMEs checked")


if __name__ == "__main__":
    sys.exit(main())
