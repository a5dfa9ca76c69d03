#!/usr/bin/env python3
"""Writes the tiny drum sounds of examples/Drums: short synthesised hits, 16-bit mono, 22,050 Hz."""

import math
import random
import struct
import wave
from pathlib import Path

RATE = 22050
LENGTH = 2205  # 0.1 s


def kick(i):
    t = i / RATE
    return math.sin(2 * math.pi * (50 + 100 * math.exp(-t * 40)) * t) * math.exp(-t * 25)


def snare(i, noise=random.Random(1)):
    t = i / RATE
    return (0.6 * noise.uniform(-1, 1) + 0.4 * math.sin(2 * math.pi * 190 * t)) * math.exp(-t * 30)


def hihat(i, noise=random.Random(2)):
    t = i / RATE
    return noise.uniform(-1, 1) * math.exp(-t * 80)


def clap(i, noise=random.Random(3)):
    t = i / RATE
    return noise.uniform(-1, 1) * math.exp(-((t * 1000) % 12) / 3) * math.exp(-t * 20)


def write(path, voice):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(32000 * max(-1.0, min(1.0, voice(i))))) for i in range(LENGTH)))


if __name__ == "__main__":
    folder = Path(__file__).resolve().parent / "Drums"
    folder.mkdir(exist_ok=True)
    for name, voice in [("Kick", kick), ("Snare", snare), ("HiHat", hihat), ("Clap", clap)]:
        write(folder / f"{name}.wav", voice)
