#!/usr/bin/env python3
"""Checks that the source tree keeps its layers: every include points down.

The layers and their folders are those of folders.txt (ROOT/folders.txt), from the bottom up:
file services, formats and the job seam, instruments, jobs, views and instrument formats, clients.
A folder includes only its own files and those of lower layers (never a folder beside it), wx is
included only by the desktop program (app/) and its tests, and no source files include each other,
directly or through others. Tests, fuzzers and benchmarks sit above everything and may include any
folder. A folder of sources that folders.txt does not list is refused, as is a folder under tests/
that mirrors no listed folder and is no test folder of the list; its includes are checked as those
of a folder below the clients. Build folders (build*) and hidden ones are passed over. Prints each
broken rule and exits 1; exits 0 when the tree keeps them all.

Usage: check_layers.py [ROOT]   (ROOT: the project's folder; default: this script's parent)
"""

import re
import sys
from pathlib import Path

ABOVE_ALL = {"tests", "fuzz", "bench"}
WX_ALLOWED = ("app/", "tests/app/")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".xpm"}
TEST_LAYER = "test"


def read_folders(root):
    """The layer of each program folder, and the folders the tests alone have, from folders.txt."""
    layers, test_folders = {}, set()
    for line in (root / "folders.txt").read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        layer, _name, folder = (field.strip() for field in line.split("|"))
        if layer == TEST_LAYER:
            test_folders.add(folder)
        else:
            layers[folder] = float(layer)
    return layers, test_folders


def unknown_layer(layers):
    """The layer an unlisted folder is taken to stand in: just below the clients."""
    return max(layers.values()) - 0.5

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def passed_over(name):
    return name.startswith(".") or name.startswith("build")


def sources(root):
    for folder in sorted(path for path in root.iterdir() if path.is_dir() and not passed_over(path.name)):
        for path in sorted(folder.rglob("*")):
            if path.is_file() and path.suffix in SOURCE_SUFFIXES:
                yield path.relative_to(root).as_posix()


def unknown_folders(files, layers, test_folders):
    """The folders of sources that the list does not know, each once."""
    unknown = set()
    for name in files:
        parts = name.split("/")
        if parts[0] not in layers and parts[0] not in ABOVE_ALL:
            unknown.add(parts[0])
        elif parts[0] == "tests" and len(parts) > 2 and parts[1] not in layers and "/".join(parts[:2]) not in test_folders:
            unknown.add("/".join(parts[:2]))
    return sorted(unknown)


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
    layers, test_folders = read_folders(root)
    graph = {}
    files = list(sources(root))
    known = set(files)
    for folder in unknown_folders(files, layers, test_folders):
        problems.append(f"{folder}/: a folder of sources that folders.txt does not list")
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
            if folder in ABOVE_ALL or target_folder == folder or target_folder not in layers:
                continue
            if layers[target_folder] >= layers.get(folder, unknown_layer(layers)):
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
