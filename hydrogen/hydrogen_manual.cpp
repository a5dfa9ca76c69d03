// The hydrogen command's entry in the batch tool's manual page (roff): its words; the
// synopsis, the heading and the words of -o come from the command's registration.
#include "hydrogen/hydrogen_conversion.h"

namespace tembrola {

// Gives the manual page the command's operand, summary words, description and options as roff
// text. The key numbers 36 and 120, the 16 MiB and the depth of 32 are plain words here, so a
// change to the reader's limits has to be repeated by hand. The same holds for the rules on
// layers, muted instruments and reports, which describe what the planner does. In the raw strings
// a line that begins with a dot is a roff request, so prose must not start a line with one, and a
// backslash before a hyphen keeps it a plain minus that can be copied.
const ManualEntry HydrogenFormat::kManual{
    "KIT_FOLDER", "KIT_FOLDER",
    "Takes the layers",
    R"roff(Converts Hydrogen drum kits, each a folder holding
.IR drumkit.xml .
Each kit becomes a folder named after the kit beside the kit's folder, holding one kit program
named after the kit and one wave per sound it plays.
Each instrument lies on the key the drum machine plays it from: 36 for the first instrument in the
kit's list, one more for each after it, up to key 120; the instruments past it are reported.
Of each instrument's layers, the one that sounds at the chosen velocity is taken; its sound becomes
a 16\-bit wave (a 16\-bit PCM WAV sound copied, FLAC, AIFF and other WAV sounds decoded), named
after the instrument (names distinct across the kit), with the layer's pitch as the wave's unity
note and pitch fraction.
What the program cannot carry (volume, pan, gain, mute groups, filters, envelopes ...) is reported
in the kit's folder's
.I REPORT.txt
and counted by instruments in the command's summary,
one line per kind naming the instruments.
The layers of a sound that is missing or cannot be decoded are left out, and so is a muted
instrument, each reported; the rest of the kit is converted.
A
.I drumkit.xml
of more than 16 MiB or whose elements nest more than 32 deep refuses the kit, and nothing is
written for it.
No output is written over a sound, a kit or a file written earlier for another name.
A kit folder where the user may not write (an installed kit) is refused with a message that names
.BR \-o .
)roff",
    R"roff(.TP
.B \-\-all\-layers
Writes one program per velocity slice of the kit, each instrument playing the first of its layers
whose range holds the velocity, as the drum machine does (a layer that an earlier one covers makes
no slice); velocities that play the same sounds are one program, their ranges in the file's name:
.IR "Kit name v001\-063.s3p" ", " "v064\-127.s3p" ", ...,"
the slice number in the last characters of the program name.
.TP
.BR \-\-dry\-run ", " \-\-json
Prints every wave (its sound, the format it is decoded from, frames, rate, channels, unity note
and fraction), the program and the report file with every line of it, and writes nothing.
.RE
)roff"};

}  // namespace tembrola
