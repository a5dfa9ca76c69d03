#!/usr/bin/env python3
"""The real batch tool's key maps are valid SVG that draws: each picture is validated against the
SVG 1.1 DTD (xmllint), parsed (python's xml module), rendered by rsvg-convert, and the rendered
pixels show every band in its colour over the keyboard's white and black keys.

Usage: keymap_picture_test.py TEMBROLA_CLI EXAMPLES_FOLDER
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

SVG = "{http://www.w3.org/2000/svg}"
SVG_DTD = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd"

# The program file layout: a 16-byte header, the program message (head, 192 nibble pairs, F7),
# then per keygroup its length, head, index byte, 192 nibble pairs and F7.
PROGRAM_HEAD = bytes([0xF0, 0x47, 0x00, 0x07, 0x48, 0x7E, 0x00])
KEYGROUP_HEAD = bytes([0xF0, 0x47, 0x00, 0x09, 0x48, 0x7E, 0x00])
END = bytes([0xF7])
PROGRAM_NAME, KEY_LOW, KEY_HIGH, FIRST_ZONE, ZONE_SIZE = 3, 3, 4, 34, 24


def sampler_code(character):
    if character.isdigit():
        return ord(character) - ord("0")
    if "A" <= character <= "Z":
        return ord(character) - 54
    return {"#": 37, "+": 38, "-": 39, ".": 40}.get(character, 10)


def put_name(block, first, text):
    for i, character in enumerate(text.ljust(12)[:12]):
        block[first + i] = sampler_code(character)


def nibbles(block):
    return bytes(b for value in block for b in (value & 0x0F, value >> 4))


def program_file(name, keygroups):
    """keygroups: (low key, high key, [zone 1 name, zone 2 name, ...])"""
    program = [0] * 192
    put_name(program, PROGRAM_NAME, name)
    image = b"PSYS" + b"SS30" + struct.pack(">II", len(keygroups), 392) + PROGRAM_HEAD + nibbles(program) + END
    for index, (low, high, names) in enumerate(keygroups):
        block = [0] * 192
        block[KEY_LOW], block[KEY_HIGH] = low, high
        for zone in range(4):
            put_name(block, FIRST_ZONE + ZONE_SIZE * zone, names[zone] if zone < len(names) else "")
        image += struct.pack(">I", 393) + KEYGROUP_HEAD + bytes([index]) + nibbles(block) + END
    return image


def png_pixels(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA or RGB PNG without interlacing."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, chunks = 8, {}
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        chunks.setdefault(kind, b"")
        chunks[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                estimate = left + up - corner
                nearest = min((abs(estimate - left), 0, left), (abs(estimate - up), 1, up), (abs(estimate - corner), 2, corner))[2]
                line[i] = (line[i] + nearest) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) + ((line[x * channels + 3],) if channels == 4 else (255,))
                     for x in range(width)])
        previous = line
    return width, height, rows


def colour_of(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def close(pixel, colour, tolerance=8):
    return pixel[3] == 255 and all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def check_picture(svg_path, png_path, expected_bands, expected_texts):
    """expected_bands: for each band in file order, whether it is flagged."""
    validation = subprocess.run(["xmllint", "--noout", "--dtdvalid", SVG_DTD, svg_path], capture_output=True, text=True)
    check(validation.returncode == 0, f"{svg_path} is not valid SVG 1.1: {validation.stderr}")
    root = ElementTree.parse(svg_path).getroot()
    check(root.tag == SVG + "svg", f"{svg_path}: the root is {root.tag}")
    width, height = float(root.get("width")), float(root.get("height"))

    rects = root.findall(SVG + "rect")
    bands = [r for r in rects if r.get("class", "").split()[:1] == ["band"]]
    check(len(bands) == len(expected_bands), f"{svg_path}: {len(bands)} bands, expected {len(expected_bands)}")
    flagged = [("flagged" in r.get("class").split()) for r in bands]
    check(flagged == expected_bands, f"{svg_path}: flags {flagged}")
    texts = "\n".join("".join(t.itertext()) for t in root.iter(SVG + "text"))
    for text in expected_texts:
        check(text in texts, f"{svg_path}: no text {text!r} in {texts!r}")

    render = subprocess.run(["rsvg-convert", "--format=png", "--output", png_path, svg_path], capture_output=True, text=True)
    check(render.returncode == 0, f"rsvg-convert {svg_path}: {render.stderr}")
    if render.returncode != 0:
        return
    png_width, png_height, pixels = png_pixels(png_path)
    check((png_width, png_height) == (round(width), round(height)), f"{png_path}: {png_width}x{png_height}, SVG {width}x{height}")

    def pixel(x, y):
        return pixels[int(y)][int(x)]

    # A band's own colour shows inside its top right corner, where no label reaches.
    for band in bands:
        x, y = float(band.get("x")), float(band.get("y"))
        right = x + float(band.get("width"))
        seen = pixel(right - 3, y + 3)
        check(close(seen, colour_of(band.get("fill"))), f"{svg_path}: band at {x},{y} shows {seen}, not {band.get('fill')}")
    for key in rects:
        kind = key.get("class")
        if kind not in ("black-key", "white-key"):
            continue
        x, y, w, h = (float(key.get(a)) for a in ("x", "y", "width", "height"))
        seen = pixel(x + w / 2, y + h * (0.5 if kind == "black-key" else 0.72))
        check(close(seen, colour_of(key.get("fill")), 24), f"{svg_path}: {kind} at {x} shows {seen}")


def main():
    tool, examples = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="tembrola-keymap-")
    try:
        def run(*args):
            result = subprocess.run([tool, *args], capture_output=True, text=True)
            check(result.returncode == 0, f"{' '.join(args)}: {result.returncode} {result.stderr}")
            return result.stdout

        # The bundled examples, made into programs by the tool itself.
        shutil.copytree(os.path.join(examples, "Drums"), os.path.join(work, "Drums"))
        shutil.copytree(os.path.join(examples, "awave"), os.path.join(work, "awave"))
        kit = run("kit", os.path.join(work, "Drums")).strip()
        piano = [p for p in run("awave", os.path.join(work, "awave", "piano.txt")).split("\n") if p.endswith(".s3p")]

        # Overlapping keygroups, one with names in three zones, a reversed range and a key past 127.
        odd = os.path.join(work, "odd.s3p")
        with open(odd, "wb") as out:
            out.write(program_file("ODD#+-.ENDS", [
                (24, 59, ["LOW"]), (55, 64, ["MIDDLE", "MID2", "", "MID4"]), (60, 71, ["HIGH"]),
                (66, 62, ["UPSIDE"]), (120, 200, ["FAR"]), (60, 60, ["ONE"]),
            ]))

        cases = [
            (kit, [False] * 4, ["DRUMS - 4 keygroups", "CLAP", "HIHAT", "KICK", "SNARE", "C1"]),
            (piano[0], [False] * 2, ["GRAND PIANO0 - 2 keygroups", "GRAND PI0000", "GRAND PI0001", "C0", "C3"]),
            (odd, [False, False, False, True, True, False],
             ["LOW", "MIDDLE", "MID2", "MID4", "HIGH", "! low F#3 above high D3", "! key 200 past 127", "C8"]),
        ]
        for program, flags, texts in cases:
            svg = os.path.join(work, os.path.basename(program) + ".svg")
            written = run("keymap", program, "-o", svg).strip()
            check(written == svg, f"keymap -o printed {written!r}")
            check(run("keymap", program) == open(svg, encoding="utf-8").read(), f"{program}: stdout and -o differ")
            check_picture(svg, svg + ".png", flags, texts)
        title = ElementTree.parse(os.path.join(work, "odd.s3p.svg")).getroot().find(SVG + "title")
        check(title is not None and title.text == "ODD#+-.ENDS - 6 keygroups", f"title {title.text if title is not None else None!r}")
    finally:
        shutil.rmtree(work)

    for failure in failures:
        print("FAIL:", failure)
    print(f"keymap pictures: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
