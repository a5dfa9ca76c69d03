"""The Awave example's listing and the RIFF pieces its waves are made of: 16-bit mono PCM, a
sampler chunk with its unity note. make_awave_example.py writes the example from them, and the
fuzz corpus (fuzz/make_corpus.py) builds its listing and wave seeds from them too."""

import struct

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


def chunk(ident, body, size=None):
    """A chunk of its body; size, when given, is written in place of the body's true size."""
    data = ident + struct.pack("<I", len(body) if size is None else size) + body
    return data + (b"\x00" if len(body) % 2 else b"")


def riff(*chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


def fmt(rate=44100):
    return chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16))


def smpl(note=60, rate=44100, loops=0):
    # manufacturer, product, sample period (ns), unity note, pitch fraction, SMPTE format and
    # offset, loop count, sampler data size; then each loop: its id, type, start, end, fraction
    # and play count
    body = struct.pack("<9I", 0, 0, 1_000_000_000 // rate, note, 0, 0, 0, loops, 0)
    body += b"".join(struct.pack("<6I", 0, 0, 4, 40, 0, 0) for _ in range(loops))
    return chunk(b"smpl", body)
