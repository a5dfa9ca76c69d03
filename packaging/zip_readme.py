#!/usr/bin/env python3
"""Writes the zip's README.txt: the template, with each line "@README:Heading@" replaced by that
section of README.md (up to its first subsection) as plain text, and @PROJECT_VERSION@ by the
version. A paragraph, list or block of README.md after a "<!-- not in the zip -->" line is left
out (what only Linux users need). Lines are wrapped at 78 columns and end in CR LF.

    zip_readme.py TEMPLATE README.md VERSION OUTPUT
"""

import re
import sys
import textwrap
from pathlib import Path

WIDTH = 78
SKIP = "<!-- not in the zip -->"


def section(readme, heading):
    lines = readme.splitlines()
    start = next(i for i, line in enumerate(lines) if re.fullmatch(r"#+ " + re.escape(heading), line))
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("#")), len(lines))
    return lines[start + 1:end]


def inline(text):
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)  # pictures
    text = re.sub(r" \(see \[[^\]]*\]\(#[^)]*\)\)", "", text)  # sections of README.md the zip leaves out
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # links: their words
    text = re.sub(r"\*\*([^*]*)\*\*", r"\1", text)
    return text.replace("`", "")


def blocks(lines):
    """Paragraphs, list items and code blocks, each as (kind, lines)."""
    result, current, kind, in_code = [], [], None, False
    def close():
        nonlocal current, kind
        if current:
            result.append((kind, current))
        current, kind = [], None
    for line in lines:
        if line.startswith("```"):
            if in_code:
                close()
            else:
                close()
                kind = "code"
            in_code = not in_code
            continue
        if in_code:
            current.append(line)
        elif not line.strip():
            close()
        elif line.strip() == SKIP:
            close()
            result.append(("skip", []))
        elif line.startswith("- "):
            close()
            kind, current = "item", [line[2:]]
        elif line.startswith("|"):
            if kind != "table":
                close()
                kind = "table"
            current.append(line)
        else:
            if kind is None:
                kind = "paragraph"
            current.append(line.strip())
    close()
    return result


def as_text(lines):
    out, skipping = [], False
    for kind, block in blocks(lines):
        if kind == "skip":
            skipping = True
            continue
        if skipping:  # the block after the mark, and a list to its end
            skipping = kind == "item"
            continue
        if kind == "table":
            continue  # the pictures of the dialog
        if kind == "code":
            out += ["  " + line for line in block] + [""]
            continue
        words = inline(" ".join(block)).strip()
        if not words:
            continue
        if kind == "item":
            out += textwrap.wrap(words, WIDTH, initial_indent="- ", subsequent_indent="  ", break_on_hyphens=False, break_long_words=False)
        else:
            if out and out[-1] != "" and out[-1].startswith(("- ", "  ")):
                out.append("")
            out += textwrap.wrap(words, WIDTH, break_on_hyphens=False, break_long_words=False) + [""]
    while out and out[-1] == "":
        out.pop()
    return out


def main():
    template, readme_path, version, output = sys.argv[1:]
    readme = Path(readme_path).read_text(encoding="utf-8")
    lines = []
    for line in Path(template).read_text(encoding="utf-8").splitlines():
        match = re.fullmatch(r"@README:(.+)@", line)
        lines += as_text(section(readme, match.group(1))) if match else [line.replace("@PROJECT_VERSION@", version)]
    Path(output).write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main()
