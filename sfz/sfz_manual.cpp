// The sfz command's entry in the batch tool's manual page (roff): its words; the
// synopsis, the heading and the words of -o come from the command's registration.
#include "sfz/sfz_conversion.h"

namespace tembrola {

// Holds the sfz command's manual text as constant data: the operand names, a one-line summary, the
// long description and the words of the options. The two long texts are raw strings that keep
// their line breaks, because roff reads a line that begins with a dot as a request; a sentence
// wrapped so that a line starts with a dot or an apostrophe would be taken for one and vanish from
// the page. Hyphens of options and ranges are written \- so that they print as minus signs. The
// description promises what the reader does with opcodes, so a change there needs a look here.
const ManualEntry SfzFormat::kManual{
    "FILE.sfz", "FILE.sfz",
    "Converts the regions",
    R"roff(Converts SFZ instruments.
Each instrument
.I NAME.sfz
becomes the folder
.I NAME
beside it, holding its program
.I NAME.s3p
and one wave per sound its regions play (a sound as a region plays it: its frames from
.B offset
to
.BR end ,
its pitch and its loop), written once however many regions play it.
The regions that a plain key press sounds become keygroups as the zones of a SoundFont bank do:
those that hold the chosen velocity, their keys kept within 24..120, 99 at most, a sound laid twice
on the same keys once.
The unity note comes from
.B pitch_keycenter
(or, for
.BR pitch_keycenter=sample ,
the sound's own sampler chunk),
.B tune
and
.BR transpose ;
a region of several keys whose
.B pitch_keytrack
is not 100 becomes a keygroup per key, as a SoundFont zone's scale tuning does;
the loop from
.BR loop_mode ,
.B loop_start
and
.B loop_end
or the sound's own, held within the sound when it ends past it (reported); a looping mode over a
sound without a loop, with a point missing, loops to the last frame played (or from the first), as
players do.
The pitch fraction of the sound's own root is kept with
.BR pitch_keycenter=sample .
Channel gates
.RB ( lochan ", " hichan )
and
.B trigger=first
are played on every note, with one report line each.
A 16\-bit PCM WAV sound is copied; FLAC, AIFF, Ogg and other WAV sounds are decoded into 16\-bit
waves.
A sound that is missing or cannot be decoded is named with the line of the region that asks for
it, and nothing is written for that instrument; so is an instrument whose wave would replace a
sound that any instrument of the command names (its waves are named after their sounds).
An error in the text stops its instrument and names the file and the line, with at most the name
of an opcode or header, never the line's text: an
.B #include
may name any file.
What the reader leaves out and what the program cannot carry is reported, one line per kind, in
.I REPORT.txt
in the instrument's folder, and counted by instruments in the command's summary; an opcode at a
value that changes nothing (pan=0, pitch_keytrack=100) is not reported.
)roff",
    R"roff(.TP
.B \-\-all\-layers
Writes one program per velocity layer, as the
.B soundfont
command does:
.IR "NAME v001\-063.s3p" ", " "NAME v064\-127.s3p" ", ..."
.TP
.BR \-\-dry\-run ", " \-\-json
Prints every wave (its sound, the format it is decoded from, frames, rate, channels, unity note,
fraction and loop), every program and the report file with every line of it, and writes nothing.
.RE
)roff"};

}  // namespace tembrola
