#!/usr/bin/env python3
"""Writes the inputs of bench/run.sh. Every wave holds real bytes from the system's random source
(a file full of holes would let a copy skip its work), 16-bit stereo at 44.1 kHz.

  make_inputs.py listing FOLDER NAME LAYERS WAVES BYTES  a listing FOLDER/NAME.txt of LAYERS x WAVES
                                                         waves in FOLDER/waves, BYTES in all; every
                                                         second wave has a sampler chunk, before or
                                                         after its data
  make_inputs.py listing FOLDER NAME LAYERS WAVES BYTES all
                                                         the same, every wave with a sampler chunk
  make_inputs.py folder FOLDER ENTRIES WAVS             ENTRIES empty entries, WAVS of them ".wav"
  make_inputs.py cases FOLDER ENTRIES LAYERS            a folder FOLDER/waves of ENTRIES entries, of
                                                         which LAYERS x 99 are small waves, and two
                                                         listings of them: FOLDER/exact.txt names
                                                         them as they are, FOLDER/cases.txt in
                                                         upper case (as listings made on Windows may)
  make_inputs.py zeros FOLDER BYTES                     a listing FOLDER/zeros.txt of one wave of
                                                         BYTES: a short data chunk, then zeros, all
                                                         inside the RIFF size (empty chunks to walk)
  make_inputs.py holes FOLDER BYTES                     a listing FOLDER/holes.txt of one wave of
                                                         BYTES: a 16-byte data chunk, then holes
                                                         inside the RIFF size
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


def listing_text(name, layers):
    """The lines of a listing; layers: for each layer, (note, wave name) per entry."""
    lines = ["Exported from Awave", "instrument 'Bench " + name + "'"]
    for number, entries in enumerate(layers):
        lines += ["Layer: %d" % number, "keyrange root waveform"]
        lines += ["%s..%s %s '%s'" % (note, note, note, wave) for note, wave in entries]
        lines.append("Total %d waveforms" % len(entries))
    lines.append("Total size: 1 bytes")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def note_name(entry):
    return NOTES[entry % 12] + str(entry // 12 + 1)


def listing(folder, name, layers, waves, total, samplers="half"):
    folder = Path(folder)
    (folder / "waves").mkdir(parents=True, exist_ok=True)
    count = layers * waves
    entries = []
    for layer in range(layers):
        entries.append([])
        for entry in range(waves):
            index = layer * waves + entry
            wave = "L%02dW%02d" % (layer, entry)
            if samplers == "all":
                sampler = "before" if index % 2 == 0 else "after"
            else:
                sampler = None if index % 2 == 0 else ("before" if index % 4 == 1 else "after")
            write_wave(folder / "waves" / (wave + ".wav"), total // count, sampler)
            entries[-1].append((note_name(entry), "waves\\" + wave))
    (folder / (name + ".txt")).write_bytes(listing_text(name, entries))


def cases(folder, count, layers):
    """Small waves with mixed-case names among many other entries of one folder."""
    waves = Path(folder) / "waves"
    waves.mkdir(parents=True, exist_ok=True)
    wanted = layers * 99
    step = count // wanted
    exact, upper = [], []
    for i in range(count):
        name = "Sound %06d Soft" % i
        if i % step == 0 and i // step < wanted:
            write_wave(waves / (name + ".wav"), 4096, "before")
            index = i // step
            if index % 99 == 0:
                exact.append([])
                upper.append([])
            exact[-1].append((note_name(index % 99), "waves\\" + name))
            upper[-1].append((note_name(index % 99), ("waves\\" + name).upper()))
        else:
            (waves / (name + (".aif", ".txt", ".mid")[i % 3])).touch()
    (Path(folder) / "exact.txt").write_bytes(listing_text("cases", exact))
    (Path(folder) / "cases.txt").write_bytes(listing_text("cases", upper))


def zeros(folder, total):
    """One wave whose short data chunk is followed by zeros up to total bytes, all inside its RIFF
    size: every 8 zero bytes read as an empty chunk. The zeros are written, not left as holes."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    samples = os.urandom(64 << 10)
    head = fmt_chunk() + chunk_header(b"data", len(samples)) + samples
    with open(folder / "zeros.wav", "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", min(total - 8, 0xFFFFFFFF)) + b"WAVE" + head)
        left = total - 12 - len(head)
        block = bytes(PIECE)
        while left:
            piece = min(left, PIECE)
            out.write(block[:piece])
            left -= piece
    (folder / "zeros.txt").write_bytes(listing_text("zeros", [[("C3", "zeros")]]))


def holes(folder, total):
    """One wave whose 16-byte data chunk is followed by holes up to total bytes, all inside its
    RIFF size: the file takes a block, and reads as empty chunks after its data."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    head = fmt_chunk() + chunk_header(b"data", 16) + os.urandom(16)
    with open(folder / "holes.wav", "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", min(total - 8, 0xFFFFFFFF)) + b"WAVE" + head)
        out.truncate(total)
    (folder / "holes.txt").write_bytes(listing_text("holes", [[("C3", "holes")]]))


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


def drums(folder, count, total):
    """count waves of about total bytes each, their unity note 60 in a sampler chunk: a kit."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for i in range(count):
        write_wave(folder / ("Drum %02d.wav" % i), total, "before")


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "listing":
        listing(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), *sys.argv[7:8])
    elif kind == "folder":
        entries(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "cases":
        cases(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "zeros":
        zeros(sys.argv[2], int(sys.argv[3]))
    elif kind == "drums":
        drums(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "holes":
        holes(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
