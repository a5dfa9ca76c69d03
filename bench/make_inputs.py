#!/usr/bin/env python3
"""Writes the inputs of bench/run.sh. Every wave holds real bytes from the system's random source
(a file full of holes would let a copy skip its work), 16-bit stereo at 44.1 kHz.

  make_inputs.py listing FOLDER NAME LAYERS WAVES BYTES  a listing FOLDER/NAME.txt of LAYERS x WAVES
                                                         waves in FOLDER/waves, BYTES in all; every
                                                         second wave has a sampler chunk, before or
                                                         after its data
  make_inputs.py folder FOLDER ENTRIES WAVS             ENTRIES empty entries, WAVS of them ".wav"
"""

import os
import struct
import sys
from pathlib import Path

RATE = 44100
CHANNELS = 2
BITS = 16
PIECE = 8 << 20
NOTES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def chunk_header(chunk_id, size):
    return chunk_id + struct.pack("<I", size)


def fmt_chunk():
    block = CHANNELS * BITS // 8
    return chunk_header(b"fmt ", 16) + struct.pack("<HHIIHH", 1, CHANNELS, RATE, RATE * block, block, BITS)


def sampler_chunk(unity_note):
    # manufacturer, product, sample period (ns), unity note, pitch fraction, SMPTE format and
    # offset, loop count, sampler data size
    return chunk_header(b"smpl", 36) + struct.pack("<9I", 0, 0, 1_000_000_000 // RATE, unity_note, 0, 0, 0, 0, 0)


def write_wave(path, total, sampler):
    """A wave of about total bytes. sampler: None, "before" or "after" the data chunk."""
    smpl = sampler_chunk(60)
    head = fmt_chunk() + (smpl if sampler == "before" else b"")
    tail = smpl if sampler == "after" else b""
    data_size = total - 12 - len(head) - 8 - len(tail)
    data_size -= data_size % (CHANNELS * BITS // 8)
    riff_size = 4 + len(head) + 8 + data_size + len(tail)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", riff_size) + b"WAVE" + head + chunk_header(b"data", data_size))
        left = data_size
        while left:
            piece = min(left, PIECE)
            out.write(os.urandom(piece))
            left -= piece
        out.write(tail)


def listing(folder, name, layers, waves, total):
    folder = Path(folder)
    (folder / "waves").mkdir(parents=True, exist_ok=True)
    count = layers * waves
    lines = ["Exported from Awave", "instrument 'Bench " + name + "'"]
    for layer in range(layers):
        lines += ["Layer: %d" % layer, "keyrange root waveform"]
        for entry in range(waves):
            index = layer * waves + entry
            wave = "L%02dW%02d" % (layer, entry)
            sampler = None if index % 2 == 0 else ("before" if index % 4 == 1 else "after")
            write_wave(folder / "waves" / (wave + ".wav"), total // count, sampler)
            note = NOTES[entry % 12] + str(entry // 12 + 1)
            lines.append("%s..%s %s 'waves\\%s'" % (note, note, note, wave))
        lines.append("Total %d waveforms" % waves)
    lines.append("Total size: %d bytes" % total)
    (folder / (name + ".txt")).write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))


def entries(folder, count, wavs):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    step = count // wavs
    for i in range(count):
        if i % step == 0 and i // step < wavs:
            suffix = ".wav" if i // step % 2 == 0 else ".WAV"
        else:
            suffix = (".aif", ".txt", ".mid")[i % 3]
        (folder / ("Sound %06d%s" % (i, suffix))).touch()


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "listing":
        listing(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
    elif kind == "folder":
        entries(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit(__doc__)
