#!/usr/bin/env python3
"""Checks that the source tree keeps its layers: every include points down.

    3 clients        app/ cli/
    2 jobs, views    automakit/ topmodel/ awave/ keymap/ soundfont/ sfz/ hydrogen/
    1.5 instruments  instrument/   (over the program format: the rules the jobs share)
    1 formats, seam  programfile/ wave/ jobui/ resources/
    0 file services  files/

A folder includes only its own files and those of lower layers (never a folder beside it), wx is
included only by the desktop program (app/) and its tests, and no source files include each other,
directly or through others. Tests, fuzzers and benchmarks sit above everything and may include any
folder. Prints each broken rule and exits 1; exits 0 when the tree keeps them all.

Usage: check_layers.py [ROOT]   (ROOT: the project's folder; default: this script's parent)
"""

import re
import sys
from pathlib import Path

LAYERS = {
    "files": 0,
    "programfile": 1, "wave": 1, "jobui": 1, "resources": 1,
    "instrument": 1.5,
    "automakit": 2, "topmodel": 2, "awave": 2, "keymap": 2, "soundfont": 2, "sfz": 2, "hydrogen": 2,
    "app": 3, "cli": 3,
}
ABOVE_ALL = {"tests", "fuzz", "bench"}
WX_ALLOWED = ("app/", "tests/app/")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".xpm"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def sources(root):
    for folder in sorted(LAYERS.keys() | ABOVE_ALL):
        for path in sorted((root / folder).rglob("*")):
            if path.is_file() and path.suffix in SOURCE_SUFFIXES:
                yield path.relative_to(root).as_posix()


def includes(root, name):
    text = (root / name).read_text(encoding="utf-8", errors="replace")
    return [(kind, target) for kind, target in INCLUDE.findall(text)]


def find_cycle(graph):
    """One include loop as a list of files, or None."""
    state = {}  # 1: on the current path, 2: done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for target in graph.get(node, ()):
            if state.get(target) == 1:
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check(root):
    problems = []
    graph = {}
    files = list(sources(root))
    known = set(files)
    for name in files:
        folder = name.split("/", 1)[0]
        graph[name] = []
        for kind, target in includes(root, name):
            if kind == "<":
                if target.startswith("wx/") and not name.startswith(WX_ALLOWED):
                    problems.append(f"{name}: includes <{target}>; wx belongs to the desktop program (app/) alone")
                continue
            if target in known:
                graph[name].append(target)
            target_folder = target.split("/", 1)[0]
            if folder in ABOVE_ALL or target_folder == folder or target_folder not in LAYERS:
                continue
            if LAYERS[target_folder] >= LAYERS[folder]:
                problems.append(f'{name}: includes "{target}", which is not in a lower layer than {folder}/')
    cycle = find_cycle(graph)
    if cycle:
        problems.append("files include each other: " + " -> ".join(cycle))
    return problems


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} include(s) break the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
