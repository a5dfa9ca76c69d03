#pragma once
// The names of an instrument's waves and programs as the sampler shows them, 12 characters each,
// made so that a musician finds what the source called them: a note at the name's end
// ("CelloAttack-F#1") or a number ("Synth Brass 1") is kept whole and the stem before it cut to
// fit; blanks around the name go; "/" and "\" read as "-" and every other character the sampler
// has no symbol for as a blank. Names the sampler would show alike are numbered, the number put
// between the stem and the kept end, zero-padded where a name's set passes 9 so that file
// browsers sort them.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programfile/shared_names.h"

namespace tembrola {

// A name split where its kept end begins: the stem as the sampler shows it, and the note or number
// after it (empty when there is none).
struct NameParts {
    std::string stem;
    std::string end;
};
NameParts nameParts(std::string_view name, LeadingDots dots = LeadingDots::drop);

// Each name fitted to 12 characters (blanks after it), no two alike; a name of blanks becomes
// "SOUND 1", "SOUND 2" ...
std::vector<std::string> fittedNames(std::span<const std::string> names, LeadingDots dots = LeadingDots::drop);

}  // namespace tembrola
