#!/usr/bin/env python3
"""Writes the Awave example of examples/awave: a listing as Awave exports it on Windows (CR LF line
breaks, "\\" between folders) and the three tiny waves it names, 16-bit mono at 11,025 Hz. One wave
carries a sampler chunk with another unity note than its root key in the listing, the others have
none, so the conversion both rewrites a sampler chunk and inserts one."""

import math
import struct
from pathlib import Path

from awave_example import LISTING, chunk, fmt, riff, smpl

RATE = 11025
LENGTH = 551  # 0.05 s


def tone(note):
    frequency = 440 * 2 ** ((note - 69) / 12)
    samples = (math.sin(2 * math.pi * frequency * i / RATE) * math.exp(-i / RATE * 40) for i in range(LENGTH))
    return b"".join(struct.pack("<h", int(20000 * s)) for s in samples)


def wave(note, sampler_note=None):
    sampler = b"" if sampler_note is None else smpl(sampler_note, rate=RATE)
    return riff(fmt(RATE), sampler, chunk(b"data", tone(note)))


if __name__ == "__main__":
    folder = Path(__file__).resolve().parent / "awave"
    (folder / "Soft").mkdir(parents=True, exist_ok=True)
    (folder / "piano.txt").write_bytes(LISTING.replace("\n", "\r\n").encode("ascii"))
    (folder / "Piano C2.wav").write_bytes(wave(48, sampler_note=60))
    (folder / "Piano C3.wav").write_bytes(wave(60))
    (folder / "Soft" / "Soft D4.wav").write_bytes(wave(74))
