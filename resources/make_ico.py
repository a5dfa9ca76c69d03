#!/usr/bin/env python3
"""Writes the Windows program icon from tembrola.xpm: a 32 by 32 and a 16 by 16 picture, 16 colours
each, the transparent pixels masked. The build runs it: make_ico.py tembrola.xpm OUTPUT.ico"""

import re
import struct
import sys

ICON_TYPE = 1
BITS_PER_PIXEL = 4
PALETTE_SIZE = 1 << BITS_PER_PIXEL
HEADER_SIZE = 40  # BITMAPINFOHEADER


def read_xpm(path):
    """The picture's rows as lists of (red, green, blue) or None for transparent pixels."""
    strings = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, colours, per_pixel = map(int, strings[0].split()[:4])
    table = {}
    for entry in strings[1:1 + colours]:
        symbol, value = entry[:per_pixel], entry[per_pixel:].split()[-1]
        table[symbol] = None if value.lower() == "none" else tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + colours:1 + colours + height]
    return [[table[row[x * per_pixel:(x + 1) * per_pixel]] for x in range(width)] for row in rows]


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def icon_image(pixels, palette):
    """One picture as an icon stores it: header, palette, colour rows and mask rows, bottom row first."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", HEADER_SIZE, size, 2 * size, 1, BITS_PER_PIXEL, 0, 0, 0, 0, PALETTE_SIZE, 0)
    colours = b"".join(struct.pack("<BBBB", blue, green, red, 0) for red, green, blue in palette)
    colours += b"\0" * 4 * (PALETTE_SIZE - len(palette))
    colour_rows, mask_rows = b"", b""
    for row in reversed(pixels):
        indexes = [0 if pixel is None else palette.index(pixel) for pixel in row]
        colour_rows += padded(bytes(indexes[x] << 4 | indexes[x + 1] for x in range(0, size, 2)))
        mask_bits = [1 if pixel is None else 0 for pixel in row]
        mask_rows += padded(bytes(sum(bit << (7 - i) for i, bit in enumerate(mask_bits[x:x + 8])) for x in range(0, size, 8)))
    return header + colours + colour_rows + mask_rows


def main(source, output):
    large = read_xpm(source)
    small = [row[1::2] for row in large[1::2]]  # every other pixel of every other row
    palette = [(0, 0, 0)] + sorted({pixel for row in large for pixel in row if pixel is not None})
    images = [icon_image(large, palette), icon_image(small, palette)]
    directory = struct.pack("<HHH", 0, ICON_TYPE, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for picture, image in zip((large, small), images):
        entries += struct.pack("<BBBBHHII", len(picture), len(picture), PALETTE_SIZE, 0, 1, BITS_PER_PIXEL, len(image), offset)
        offset += len(image)
    with open(output, "wb") as icon:
        icon.write(directory + entries + b"".join(images))


if __name__ == "__main__":
    main(*sys.argv[1:3])
