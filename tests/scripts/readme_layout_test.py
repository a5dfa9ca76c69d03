#!/usr/bin/env python3
"""The README's Layout table names the folders of folders.txt, each in the row of its layer's name."""

import re
import sys
from pathlib import Path


def listed(root):
    rows = {}
    for line in (root / "folders.txt").read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            layer, name, folder = (field.strip() for field in line.split("|"))
            if layer != "test":
                rows.setdefault(name, set()).add(folder)
    return rows


def in_readme(root):
    text = (root / "README.md").read_text(encoding="utf-8")
    layout = text[text.index("## Layout"):]
    layout = layout[:layout.index("\n## ", 1)]
    rows = {}
    for line in layout.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) >= 3 and cells[1].startswith("`"):
            rows[cells[0]] = set(re.findall(r"`([^`/]+)/`", cells[1]))
    return rows


def main():
    root = Path(sys.argv[1])
    want, have = listed(root), in_readme(root)
    problems = [f"the Layout row {name!r} names {sorted(have.get(name, set()))}, folders.txt {sorted(folders)}"
                for name, folders in want.items() if have.get(name) != folders]
    problems += [f"the Layout row {name!r} is no layer of folders.txt" for name in have if name not in want]
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
