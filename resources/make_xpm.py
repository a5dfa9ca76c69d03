#!/usr/bin/env python3
"""Draws tembrola.xpm, the window icon compiled into the program, from the shapes of tembrola.svg
(32 by 32 pixels, four colours). Run it after changing the picture: python3 make_xpm.py"""

import math
import pathlib

SIZE = 32
BLUE, YELLOW, WHITE = "#1d3557", "#ffd166", "#ffffff"
WAVE = [(4, 10), (7, 10), (9, 4), (11, 16), (13, 6), (15, 14), (17, 8), (19, 12), (21, 9), (23, 11), (28, 10)]


def in_rounded_square(x, y):
    left, top, right, bottom, radius = 1, 1, 31, 31, 5
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


def near_wave(x, y, half_width=0.9):
    for (ax, ay), (bx, by) in zip(WAVE, WAVE[1:]):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        if math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= half_width:
            return True
    return False


def colour(x, y):
    if not in_rounded_square(x, y):
        return None
    if 4 <= x <= 28 and 18 <= y <= 28:
        if 18 <= y <= 24 and any(start <= x <= start + 2.8 for start in (6.6, 10.6, 18.6, 22.6)):
            return BLUE
        if any(abs(x - line) <= 0.4 for line in (8, 12, 16, 20, 24)):
            return BLUE
        return WHITE
    return YELLOW if near_wave(x, y) else BLUE


symbols = {None: " ", BLUE: "b", YELLOW: "y", WHITE: "w"}
rows = ["".join(symbols[colour(x + 0.5, y + 0.5)] for x in range(SIZE)) for y in range(SIZE)]
lines = [f'"{SIZE} {SIZE} {len(symbols)} 1",', '"  c None",']
lines += [f'"{symbol} c {name}",' for name, symbol in symbols.items() if name]
lines += [f'"{row}",' for row in rows]
lines[-1] = lines[-1].rstrip(",")
text = "/* XPM */\n/* Made by make_xpm.py from the shapes of tembrola.svg. */\nstatic const char* const tembrola_xpm[] = {\n"
text += "\n".join(lines) + "\n};\n"
pathlib.Path(__file__).with_name("tembrola.xpm").write_text(text)
