#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/<target>/.

Each seed is a small hand-made input: a well-formed case and the damaged or unusual ones the
readers have to get through. Run it after changing a seed; its output is committed with it.
Inputs that a fuzzer found are added by hand as found-<what>.bin and are left alone here.
"""

import pathlib
import struct
import sys

# The Awave example's listing and wave pieces live beside the example (examples/awave_example.py).
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "examples"))
from awave_example import LISTING, chunk, fmt, riff, smpl

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("latin-1"))


# --- Awave listings --------------------------------------------------------------------------

def listing(body, name="'Strings'"):
    return "instrument " + name + "\n" + body + "Total size: 100 bytes\n"


def layer(number, entries, total=True):
    text = "Layer: %d\nkeyrange root waveform\n" % number + "".join(e + "\n" for e in entries)
    return text + ("Total %d waveforms\n" % len(entries) if total else "")


def awave_listings():
    yield "example-lf.txt", LISTING
    yield "example-crlf.txt", LISTING.replace("\n", "\r\n")
    yield "three-layers.txt", listing(layer(0, ["C0..B1 C1 'Low'"]) + layer(1, ["C2..B2 A2 'Mid'", "C3..G8 C5 'High'"]) + layer(2, ["A3..A3 A3 'One'"]))
    yield "layer-without-total.txt", listing(layer(0, ["C0..B1 C1 'a'"], total=False) + layer(1, ["C2..B2 C2 'b'"]))
    yield "bad-program-name.txt", listing(layer(0, ["C0..B1 C1 'a'"]), name="Strings")
    yield "bad-waveform-name.txt", listing(layer(0, ["C0..B1 C1 NoQuote", "C2..B2 C2 'Good'"]))
    yield "waveform-name-missing.txt", listing(layer(0, ["C0..B1 C1", "C2..B2 C2 'Good'", "C3..B3 C3"]) + layer(1, ["C4..B4 C4 'Next'"]))
    yield "program-name-missing.txt", "instrument\n" + layer(0, ["C0..B1 C1 'a'"]) + "Total size: 1\n"
    yield "quotes-inside-names.txt", listing(layer(0, ["C0..B1 C1 'It's a'b'", "C2..B2 C2 ''", "C3..B3 C3 'x'"]), name="'Don't''")
    yield "long-names.txt", listing(layer(0, ["C0..B1 C1 '" + "W" * 60 + "'"]), name="'" + "N" * 60 + "'")
    yield "long-token.txt", listing(layer(0, ["C0..B1 C1 'a'"]) + "x" * 150 + "size: \n")
    yield "size-first.txt", "size: instrument 'x'\n"
    yield "ends-early.txt", "instrument 'Cut'\nLayer: 0\nkeyrange root waveform\nC0..B1 C1 'a"
    yield "wrong-layer-number.txt", listing(layer(0, ["C0..B1 C1 'a'"]) + layer(5, ["C0..B1 C1 'b'"]))
    yield "wrong-heading.txt", listing("Layer: 0\nkeyrange waveform root\nC0..B1 C1 'a'\nTotal 1\n")
    yield "bad-key-range.txt", listing(layer(0, ["C3--C4 C1 'a'", "C#10..C#11 C1 'b'"]))
    yield "note-edges.txt", listing(layer(0, ["C3..C10 G#9 'a'", "C3..B2 C3x 'b'", "C..C#4 E#3 'c'", "E..F# C20 'd'"]))
    yield "negative-layer.txt", listing("Layer: -0\nkeyrange root waveform\nC0..B1 C1 'a'\nTotal 1\n")
    yield "huge-layer-number.txt", listing("Layer: 99999999999999999999\nkeyrange root waveform\n")
    yield "too-many-layers.txt", listing("".join(layer(k, ["C0..B1 C1 'w'"]) for k in range(21)))
    yield "lone-cr.txt", "instrument 'A\rB'\rLayer: 0\r\nkeyrange root waveform\r\nC0..B1 C1 'x\r'\r\nTotal\r\nsize:"
    yield "no-instrument.txt", layer(0, ["C0..B1 C1 'a'"]) + "Total size: 1\n"
    yield "empty.txt", ""


# --- Settings files --------------------------------------------------------------------------

def stored(text, length=None):
    data = text.encode("latin-1")
    return struct.pack("<I", len(data) if length is None else length) + data


def settings_files():
    yield "folder-only.bin", stored("/home/user/Drums") + stored("")
    yield "both-strings.bin", stored("/srv/kits/808") + stored("reserved text")
    yield "first-empty.bin", stored("") + stored("second")
    yield "cut-in-first.bin", stored("/home/user/Drums")[:10]
    yield "cut-in-second.bin", (stored("/a") + stored("second string"))[:14]
    yield "huge-length.bin", stored("/x", 0xFFFFFFFF)
    yield "longest-string.bin", stored("/" + "k" * 4095) + stored("r")  # exactly the limit, which loads
    yield "over-limit.bin", stored("", 4097) + b"y" * 40
    yield "trailing-bytes.bin", stored("/music") + stored("r") + b"\x00extra bytes"
    yield "short-length.bin", b"\x05\x00\x00"
    yield "empty.bin", b""


# --- Waves for the unity-note patch ----------------------------------------------------------
# Four control bytes first (root key, piece size less one, how much of the wave stays readable in
# 256ths, the direct copy: 0 none, 1 taking nothing, 255 taking all, else at most that less one
# bytes per call), then the wave.

def data(frames=32, samples=None):
    return chunk(b"data", samples if samples is not None else b"".join(struct.pack("<H", i * 300 & 0xFFFF) for i in range(frames)))


def unity_waves():
    yield "smpl-before-data.bin", bytes([72, 15, 128, 0]) + riff(fmt(), smpl(), data())
    yield "smpl-after-data.bin", bytes([40, 3, 200, 255]) + riff(fmt(), data(), smpl(50))
    yield "two-smpl.bin", bytes([60, 0, 100, 1]) + riff(fmt(), smpl(10), data(), smpl(20))
    yield "odd-chunk-pad.bin", bytes([61, 6, 50, 5]) + riff(fmt(), chunk(b"inst", b"\x3c\x00\x00\x00\x7f\x00\x7f"), smpl(), data())
    yield "smpl-with-loop.bin", bytes([100, 255, 10, 255]) + riff(fmt(22050), smpl(loops=1), data())
    yield "no-smpl.bin", bytes([36, 7, 255, 0]) + riff(fmt(48000), data())
    yield "no-smpl-no-fmt.bin", bytes([36, 1, 1, 40]) + riff(data())
    yield "smpl-bytes-in-data.bin", bytes([64, 9, 99, 255]) + riff(fmt(), data(samples=b"\x00smpl\x24\x00\x00\x00" * 6))
    yield "junk-before-fmt.bin", bytes([55, 31, 77, 3]) + riff(chunk(b"JUNK", b"\x00" * 28), fmt(), data(), chunk(b"LIST", b"INFOISFT\x05\x00\x00\x00Tool\x00"))
    yield "riff-size-wrong.bin", bytes([55, 2, 3, 255]) + riff(fmt(), smpl(), data(), size=7)
    yield "data-runs-past-end.bin", bytes([60, 4, 4, 2]) + riff(fmt(), chunk(b"data", b"\x01\x02" * 8, size=4000))
    yield "smpl-runs-past-end.bin", bytes([60, 4, 4, 255]) + riff(fmt(), data(), smpl())[:-20]
    yield "smpl-body-short.bin", bytes([60, 5, 5, 0]) + riff(fmt(), chunk(b"smpl", b"\x00" * 12), data())
    yield "header-cut.bin", bytes([60, 5, 5, 255]) + riff(fmt(), data())[:-3] + b"da"
    yield "not-riff.bin", bytes([60, 0, 0, 1]) + b"RIFX" + riff(fmt(), data())[4:]
    yield "tag-after-riff.bin", bytes([60, 7, 128, 255]) + riff(fmt(), data()) + b"TAG" + b" " * 125
    yield "smpl-after-riff.bin", bytes([61, 5, 90, 0]) + riff(fmt(), smpl(), data()) + smpl(30)
    yield "riff-ends-in-data.bin", bytes([62, 3, 60, 255]) + riff(fmt(), data(), size=40) + b"TAG" + b" " * 125
    yield "empty-chunks-then-smpl.bin", bytes([63, 63, 200, 255]) + riff(fmt(), data(), b"\x00" * 4000, smpl(20))
    yield "zeros-after-data.bin", bytes([64, 127, 250, 0]) + riff(fmt(), data(), b"\x00" * 3003)
    yield "only-header.bin", bytes([60, 0, 0, 0]) + b"RIFF\x04\x00\x00\x00WAVE"
    # The start of a wave whose data runs to the end of the file of about 4 GiB the target also
    # walks (0xFFFFFFDB bytes, one more for an odd root key): its copy just fits, or is one byte too large.
    start = data(samples=bytes(1024))[8:]
    yield "copy-just-fits.bin", bytes([60, 9, 128, 255]) + riff(fmt(), b"data" + struct.pack("<I", 0xFFFFFFDB - 44), size=0xFFFFFFFF) + start
    yield "copy-too-large.bin", bytes([61, 9, 128, 255]) + riff(fmt(), b"data" + struct.pack("<I", 0xFFFFFFDC - 44), size=0xFFFFFFFF) + start


# --- Program files ---------------------------------------------------------------------------
# 16-byte header ("PSYS", "SS30", keygroup count and 392, big-endian), the program message
# (F0 47 00 07 48 7E 00, 192 nibble pairs, F7), then per keygroup k its length 393, the head
# F0 47 00 09 48 7E 00, the index k, 192 nibble pairs and F7: 408 + 397 x N bytes.

PROGRAM_HEAD = bytes([0xF0, 0x47, 0x00, 0x07, 0x48, 0x7E, 0x00])
KEYGROUP_HEAD = bytes([0xF0, 0x47, 0x00, 0x09, 0x48, 0x7E, 0x00])
END = bytes([0xF7])


def nibbles(values):
    return b"".join(bytes([v & 0x0F, v >> 4 & 0x0F]) for v in values)


def block(seed):
    return nibbles([(seed * 31 + i * 7) % 100 for i in range(192)])


def program_file(keygroups, count=None):
    image = b"PSYS" + b"SS30" + struct.pack(">II", len(keygroups) if count is None else count, 392)
    image += PROGRAM_HEAD + block(0) + END
    for k, seed in enumerate(keygroups):
        image += struct.pack(">I", 393) + KEYGROUP_HEAD + bytes([k]) + block(seed) + END
    return image


def changed(image, offset, value):
    return image[:offset] + bytes([value]) + image[offset + 1:]


def program_files():
    one = program_file([1])
    yield "no-keygroups.bin", program_file([])
    yield "one-keygroup.bin", one
    yield "two-keygroups.bin", program_file([1, 2])
    yield "short.bin", one[:200]
    yield "wrong-head-byte.bin", changed(one, 16, 0xF1)
    yield "nibble-over-15.bin", changed(one, 100, 0x10)
    yield "wrong-index.bin", changed(one, 419, 3)
    yield "count-differs.bin", program_file([1], count=2)
    yield "count-over-128.bin", program_file([], count=129)
    yield "trailing-byte.bin", one + b"\x00"
    yield "missing-end.bin", changed(one, 804, 0x00)


# --- SoundFont banks -------------------------------------------------------------------------
# The banks the reader's tests build: RIFF sfbk with LIST INFO (ifil, INAM), LIST sdta (smpl of
# zeros, sm24) and LIST pdta, whose nine record chunks each end with a terminal record. A zone is
# a list of (generator, amount) pairs; ranges are given as low | high << 8.

INSTRUMENT, KEY_RANGE, VEL_RANGE, SAMPLE_ID, SAMPLE_MODES = 41, 43, 44, 53, 54
START_OFFSET, END_OFFSET, LOOP_START_OFFSET, LOOP_END_OFFSET, COARSE_TUNE, ROOT_KEY = 0, 1, 2, 3, 51, 58


def sf_chunk(ident, body, pad=True):
    return ident + struct.pack("<I", len(body)) + body + (b"\x00" if len(body) % 2 and pad else b"")


def sf_list(kind, *chunks, pad=True):
    return sf_chunk(b"LIST", kind + b"".join(chunks), pad)


def sf_name(text):
    return text.encode("latin-1")[:20].ljust(20, b"\x00")


def sf_level(owners):
    """The bags, generators and modulators of a level, and each owner's first bag."""
    bags, gens, mods, firsts = b"", b"", b"", []
    count = 0
    for zones in owners:
        firsts.append(len(bags) // 4)
        for zone in zones:
            bags += struct.pack("<HH", count, len(mods) // 10)
            for oper, amount in zone:
                gens += struct.pack("<HH", oper, amount & 0xFFFF)
                count += 1
    firsts.append(len(bags) // 4)
    bags += struct.pack("<HH", count, 0)
    return bags, gens + b"\x00" * 4, mods + b"\x00" * 10, firsts


def soundfont(presets, instruments, samples, points=1000, version=(2, 1), low_bytes=None, smpl=None, pad=True):
    """presets: (name, program, bank, zones); instruments: (name, zones); samples: (name, start,
    end, loop start, loop end, pitch, link, type). smpl: its bytes, in place of points zeros; pad:
    False leaves the pad byte out after odd-sized chunks (smpl and sdta)."""
    pbag, pgen, pmod, pfirst = sf_level([p[3] for p in presets])
    ibag, igen, imod, ifirst = sf_level([i[1] for i in instruments])
    phdr = b"".join(sf_name(p[0]) + struct.pack("<HHHIII", p[1], p[2], pfirst[k], 0, 0, 0) for k, p in enumerate(presets))
    phdr += sf_name("EOP") + struct.pack("<HHHIII", 0, 0, pfirst[-1], 0, 0, 0)
    inst = b"".join(sf_name(i[0]) + struct.pack("<H", ifirst[k]) for k, i in enumerate(instruments))
    inst += sf_name("EOI") + struct.pack("<H", ifirst[-1])
    shdr = b"".join(sf_name(s[0]) + struct.pack("<5IBbHH", s[1], s[2], s[3], s[4], 44100, s[5], 0, s[6], s[7]) for s in samples)
    shdr += sf_name("EOS") + b"\x00" * 26
    info = sf_list(b"INFO", sf_chunk(b"ifil", struct.pack("<HH", *version)), sf_chunk(b"INAM", b"Seed bank\x00"))
    smpl = b"\x00" * 2 * points if smpl is None else smpl
    sdta = sf_list(b"sdta", sf_chunk(b"smpl", smpl, pad), *([sf_chunk(b"sm24", b"\x00" * low_bytes)] if low_bytes else []), pad=pad)
    pdta = sf_list(b"pdta", *(sf_chunk(i, b) for i, b in [(b"phdr", phdr), (b"pbag", pbag), (b"pmod", pmod), (b"pgen", pgen),
                                                          (b"inst", inst), (b"ibag", ibag), (b"imod", imod), (b"igen", igen),
                                                          (b"shdr", shdr)]))
    body = b"sfbk" + info + sdta + pdta
    return b"RIFF" + struct.pack("<I", len(body)) + body


def one_zone(preset_zone=(), instrument_zone=(), **options):
    return soundfont([("Piano", 0, 0, [list(preset_zone) + [(INSTRUMENT, 0)]])],
                     [("Piano", [list(instrument_zone) + [(SAMPLE_ID, 0)]])],
                     [("Piano C4", 100, 600, 200, 500, 60, 0, 1)], **options)


def soundfont_banks():
    good = one_zone()
    yield "one-zone.sf2", good
    yield "global-zones.sf2", soundfont(
        [("Strings", 0, 0, [[(COARSE_TUNE, 2), (KEY_RANGE, 0 | 100 << 8)], [(INSTRUMENT, 0)]])],
        [("Strings", [[(SAMPLE_MODES, 1)], [(KEY_RANGE, 0 | 59 << 8), (SAMPLE_ID, 0)], [(KEY_RANGE, 60 | 127 << 8), (SAMPLE_ID, 1)]])],
        [("Low", 100, 600, 200, 500, 60, 0, 1), ("High", 1000, 1500, 1100, 1400, 72, 0, 1)], points=2000)
    yield "ranges-narrowed.sf2", one_zone([(KEY_RANGE, 40 | 70 << 8), (VEL_RANGE, 64 | 127 << 8)], [(VEL_RANGE, 0 | 100 << 8)])
    yield "loop-offsets.sf2", one_zone([], [(START_OFFSET, 10), (END_OFFSET, -20), (LOOP_START_OFFSET, 5), (LOOP_END_OFFSET, -5),
                                            (SAMPLE_MODES, 1), (ROOT_KEY, 72)])
    yield "loop-dropped.sf2", one_zone([], [(LOOP_END_OFFSET, -301), (SAMPLE_MODES, 3)])
    yield "stereo.sf2", soundfont([("Stereo", 0, 0, [[(INSTRUMENT, 0)]])], [("Stereo", [[(SAMPLE_ID, 0)], [(SAMPLE_ID, 1)]])],
                                  [("L", 0, 300, 100, 200, 60, 1, 4), ("R", 300, 600, 400, 500, 60, 0, 2)])
    yield "rom-sample.sf2", soundfont([("Rom", 0, 0, [[(INSTRUMENT, 0)]])], [("Rom", [[(SAMPLE_ID, 0)]])],
                                      [("Rom", 0, 5000000, 10, 20, 60, 0, 0x8001)])
    yield "low-bytes.sf2", one_zone(version=(2, 4), low_bytes=1000)
    yield "version-3.sf2", one_zone(version=(3, 1))
    # Compressed samples: byte ranges of smpl (no real stream: the fuzzer runs no decoder), one of
    # them a stereo pair, beside a plain sample; smpl and sdta of odd sizes without their pad bytes.
    yield "compressed.sf3", soundfont(
        [("Mixed", 0, 0, [[(INSTRUMENT, 0)]])],
        [("Mixed", [[(KEY_RANGE, 0 | 59 << 8), (SAMPLE_MODES, 1), (SAMPLE_ID, 0)], [(KEY_RANGE, 0 | 59 << 8), (SAMPLE_ID, 1)],
                    [(KEY_RANGE, 60 | 127 << 8), (SAMPLE_ID, 2)]])],
        [("L", 0, 301, 10, 200, 60, 1, 0x14), ("R", 301, 777, 10, 200, 60, 0, 0x12), ("Plain", 400, 500, 410, 490, 72, 0, 1)],
        version=(3, 1), smpl=b"OggS" + b"\x01" * 1997, pad=False)
    yield "cut.sf2", good[:len(good) - 30]
    pbag = good.index(b"pbag") + 8
    yield "bag-goes-back.sf2", good[:pbag] + struct.pack("<HH", 1, 0) + struct.pack("<HH", 0, 0) + good[pbag + 8:]
    shdr = good.index(b"shdr") + 8
    yield "sample-past-smpl.sf2", good[:shdr + 24] + struct.pack("<I", 1001) + good[shdr + 28:]


# --- SFZ instruments -------------------------------------------------------------------------
# The main file, then the files it includes, each after a NUL byte: an include named with digits
# gets the file of that number.

def sfz_instruments():
    yield "levels.sfz", ("<control> default_path=Samples\\ note_offset=2 octave_offset=-1\n<global> lovel=10\n<master> hivel=100\n"
                         "<group> key=c#4 tune=-12.5\n<region> sample=Grand C4.wav lokey=50 // low\n<region> sample=b.wav pitch_keycenter=sample\n"
                         "<group> <region> sample=c.wav offset=100 end=2000 loop_mode=loop_continuous loop_start=200 loop_end=1000\n")
    yield "defines.sfz", "#define $KEY 60\n#define $K $KEY\n#define $DIR strings\n<region> sample=$DIR/$X.wav key=$K lovel=$KEY0\n"
    yield "includes.sfz", "#include \"1.sfz\"\n<region> sample=a.wav key=$LOW\n\0#define $LOW 36\n<group> lovel=20\n#include \"2\"\n\0<group> lokey=$LOW hikey=47\n"
    yield "includes-itself.sfz", "<group>\n#include \"1\"\n\0#include \"sub/../1\"\n"
    yield "includes-deep.sfz", "#include \"1\"\0#include \"01\"\n#include \"001\"\n<region> sample=a.wav\n"
    yield "left-out.sfz", "".join("<region> sample=r.wav " + gate + "\n" for gate in [
        "trigger=release", "trigger=legato", "seq_position=2", "lorand=0.5", "sw_last=c1", "sw_default=c1 sw_last=c1", "sw_down=c1",
        "lochan=2", "locc64=64", "set_cc64=100 locc64=64", "lobend=1", "on_locc1=0", "hikey=-1", "end=-1", "", "sample=*sine"])
    yield "reports.sfz", "volume=-3\n<region> sample=a.wav amp_velcurve_1=0.2 amp_velcurve_127=1 locc200=3\n<curve> v000=0\n<effect> bus=main\n"
    yield "comments.sfz", "\xef\xbb\xbf// a piano\r\n<region> /* low\r\nstill */ sample=a.wav\r\n"
    yield "bad-value.sfz", "<region> sample=a.wav\n<region> lokey=h4\n"
    yield "bad-header.sfz", "<region sample=a.wav\n"
    yield "bad-comment.sfz", "<region> /* open\n"
    yield "bad-include.sfz", "#include 1.sfz\n"
    yield "bad-define.sfz", "#define X 1\n"
    yield "no-equals.sfz", "<region> sample=a.wav lokey =60\n"


# --- Hydrogen kits ---------------------------------------------------------------------------

# A small kit of Debian's hydrogen-drumkits (CC0), as the package installs it.
DEBIAN_KIT = pathlib.Path("/usr/share/hydrogen/data/drumkits/Audiophob/drumkit.xml")


def drumkit(instruments, name="Seed Kit"):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<drumkit_info>\n <name>%s</name>\n <instrumentList>\n%s </instrumentList>\n</drumkit_info>\n'
            % (name, instruments))


def kit_instrument(number, body, name=None):
    return "  <instrument><id>%d</id><name>%s</name>%s</instrument>\n" % (number, name or "Drum %d" % number, body)


def kit_layer(filename, low=0, high=1, gain=1, pitch=0):
    return "<layer><filename>%s</filename><min>%s</min><max>%s</max><gain>%s</gain><pitch>%s</pitch></layer>" % (filename, low, high, gain, pitch)


def hydrogen_kits():
    yield "debian-audiophob.xml", DEBIAN_KIT.read_text(encoding="utf-8")
    yield "sound-in-instrument.xml", drumkit(kit_instrument(0, "<filename>kick.flac</filename><volume>0.8</volume><exclude />"))
    yield "layers.xml", drumkit(kit_instrument(0, kit_layer("soft.wav", 0, 0.5, 1, -3) + kit_layer("hard.wav", 0.5, 1, 0.7, 2.88)) + kit_instrument(1, ""))
    yield "components.xml", drumkit(kit_instrument(0, "<instrumentComponent><component_id>0</component_id><gain>1</gain>" + kit_layer("a.flac") +
                                              "</instrumentComponent><instrumentComponent><gain>0.5</gain>" + kit_layer("b.aiff", 0.2, 0.2) +
                                              "</instrumentComponent>"))
    yield "settings.xml", drumkit(kit_instrument(0, "<pan_L>0.5</pan_L><pan_R>1</pan_R><muteGroup>1</muteGroup><exclude><id>1</id></exclude>"
                                            "<filterActive>true</filterActive><filterCutoff>0.4</filterCutoff><Release>100000</Release>"
                                            "<isMuted>true</isMuted><FX1Level>0.2</FX1Level>" + kit_layer("hat.wav")))
    yield "past-last-key.xml", drumkit("".join(kit_instrument(i, "<filename>d.wav</filename>") for i in range(88)))
    yield "outside.xml", drumkit(kit_instrument(0, kit_layer("../other/kick.wav")))
    yield "bad-number.xml", drumkit(kit_instrument(0, kit_layer("k.wav", "0,5")))
    yield "not-a-kit.xml", '<?xml version="1.0"?>\n<song><name>x</name></song>\n'
    yield "unclosed.xml", drumkit(kit_instrument(0, kit_layer("k.wav")))[:150]
    yield "mark-crlf.xml", "\ufeff" + drumkit(kit_instrument(0, kit_layer("Caf\u00e9.wav")), "Caf\u00e9").replace("\n", "\r\n")


for name, text in awave_listings():
    write("awave_text", name, text)
for name, data_ in settings_files():
    write("settings_file", name, data_)
for name, data_ in unity_waves():
    write("unity_note", name, data_)
for name, data_ in program_files():
    write("program_file", name, data_)
for name, data_ in soundfont_banks():
    write("soundfont", name, data_)
for name, text in sfz_instruments():
    write("sfz", name, text)
for name, text in hydrogen_kits():
    write("hydrogen_kit", name, text.encode("utf-8"))
