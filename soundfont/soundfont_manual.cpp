// The soundfont command's entry in the batch tool's manual page (roff): its words; the
// synopsis, the heading and the words of -o come from the command's registration.
#include "soundfont/soundfont_conversion.h"

namespace tembrola {

// Holds the manual text as constant data, passed to ManualEntry by position, so the strings must
// keep their order. Being raw strings, they reach roff with backslashes intact: "\-" gives a minus
// sign, and a text line must not begin with a dot or an apostrophe, or roff takes it for a
// request. The closing .RE has no .RS here and relies on one written before it. Nothing ties the
// words to the code: a change to kFlags, kTexts, presetMatches or the BBB-PPP names from
// planSoundFontBank (bank 0, program 5, "Piano" gives "000-005 Piano") must be repeated here by
// hand.
const ManualEntry SoundFontFormat::kManual{
    "BANK.sf2 | BANK.sf3", "BANK.sf2",
    "Converts the zones",
    R"roff(Converts SoundFont banks: version 2, and the compressed banks of version 3
.RI ( NAME.sf3 ),
whose samples are Ogg Vorbis streams.
Each bank
.I NAME.sf2
becomes the folder
.I NAME
beside it, holding one program per preset,
.IR "BBB\-PPP Preset name.s3p" ,
and one wave per sound the programs play (a sample as a zone plays it: its points after the
offsets, its pitch and its loop), written once however many presets play it.
Waves are 16\-bit at the sample's rate, with the unity note and pitch fraction at which the bank
plays them and a forward loop when the zone loops; a stereo pair is mixed to one channel as
(left + right) / 2.
A compressed sample is decoded into its wave (rounded to the nearest 16\-bit value, halves to
even) at its stream's rate, the offsets and the loop counting decoded frames; a stream that cannot
be opened, is not one channel or holds fewer frames than its zone's loop needs refuses the presets
that play it, naming the sample, and a stream that stops decoding part way ends the command.
Every preset zone and instrument zone pair that holds the chosen velocity is a keygroup, its keys
kept within 24..120; zones wholly outside are left out.
A zone of several keys whose scale tuning is not 100 cents a key becomes a keygroup per key, each
key's wave pitched as the bank plays that key, while the program stays within 99 keygroups (the
zones of fewest keys first; the others keep one keygroup, right at the key nearest the root, and
are reported).
A preset that needs more than 99 keygroups is not converted, and the other presets are.
Program and sample names are distinct across the bank.
What the programs cannot carry or leave out is written into
.I REPORT.txt
in the bank's folder, one line per kind and preset, with the bank's permission bits; the command
ends with a summary of one line per kind over all its banks, counting the presets
("envelopes not carried: 136 of 136 presets"), and the report file's name.
What changes nothing the listener hears (a cutoff at the top, a send of 0, a loop with few guard
points) is not reported.
A damaged bank is refused with the chunk and byte at fault, and nothing is written for it (a chunk
of odd size whose writer left out the pad byte after it is read as meant); no output is written over a bank or over a file written earlier for another name.
)roff",
    R"roff(.TP
.B \-\-all\-layers
Writes one program per velocity layer: velocities that lay the same keygroups (the same samples
on the same keys, whatever filter or level tells their zones apart) are one program, and zones
that no program plays (outside keys 24..120) make no layer of their own.
The velocities are in the file's name,
.IR "BBB\-PPP Preset name v001\-067.s3p" ", " "v068\-079.s3p" ", ...,"
ranges of one program joined by
.B +
.RI ( v001\-040+081\-127 ),
and in the dry run; the layer number is in the last characters of the program name.
A preset of one layer keeps its plain name.
Without it the report names the layers left out with the
.B \-\-velocity
that takes each.
.TP
.B \-\-stereo
Writes stereo pairs as two\-channel waves.
.TP
.BI \-\-preset " PATTERN"
Converts only the presets whose name matches
.I PATTERN
.RB ( * " and " ? ,
letter case aside), or the one preset
.IR BANK : PROGRAM .
.TP
.B \-\-list
Prints each bank's presets with their numbers and zone counts.
.TP
.BR \-\-dry\-run ", " \-\-json
Prints every wave (its samples, frames, rate, channels, unity note, fraction and loop), every
program and the report file with every line of it, and writes nothing.
.RE
)roff"};

}  // namespace tembrola
