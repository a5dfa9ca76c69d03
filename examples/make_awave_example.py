#!/usr/bin/env python3
"""Writes the Awave example of examples/awave: a listing as Awave exports it on Windows (CR LF line
breaks, "\\" between folders) and the three tiny waves it names, 16-bit mono at 11,025 Hz. One wave
carries a sampler chunk with another unity note than its root key in the listing, the others have
none, so the conversion both rewrites a sampler chunk and inserts one."""

import math
import struct
from pathlib import Path

RATE = 11025
LENGTH = 551  # 0.05 s

LISTING = """Exported from Awave
instrument 'Grand Piano'
Layer: 0
keyrange root waveform
C0..B2 C2 'Piano C2'
C3..B3 C3 'Piano C3'
Total 2 waveforms
Layer: 1
keyrange root waveform
C#3..D#4 D4 'Soft\\Soft D4'
Total 1 waveform
Total size: 3306 bytes
"""


def chunk(chunk_id, body):
    return chunk_id + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def sampler_chunk(unity_note):
    # manufacturer, product, sample period (ns), unity note, pitch fraction, SMPTE format and
    # offset, loop count, sampler data size
    return chunk(b"smpl", struct.pack("<9I", 0, 0, 1_000_000_000 // RATE, unity_note, 0, 0, 0, 0, 0))


def tone(note):
    frequency = 440 * 2 ** ((note - 69) / 12)
    samples = (math.sin(2 * math.pi * frequency * i / RATE) * math.exp(-i / RATE * 40) for i in range(LENGTH))
    return b"".join(struct.pack("<h", int(20000 * s)) for s in samples)


def wave(note, sampler_note=None):
    fmt = chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16))
    sampler = b"" if sampler_note is None else sampler_chunk(sampler_note)
    body = b"WAVE" + fmt + sampler + chunk(b"data", tone(note))
    return b"RIFF" + struct.pack("<I", len(body)) + body


if __name__ == "__main__":
    folder = Path(__file__).resolve().parent / "awave"
    (folder / "Soft").mkdir(parents=True, exist_ok=True)
    (folder / "piano.txt").write_bytes(LISTING.replace("\n", "\r\n").encode("ascii"))
    (folder / "Piano C2.wav").write_bytes(wave(48, sampler_note=60))
    (folder / "Piano C3.wav").write_bytes(wave(60))
    (folder / "Soft" / "Soft D4.wav").write_bytes(wave(74))
