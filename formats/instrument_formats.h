#pragma once
// The instrument formats the programs convert, registered once: the batch tool makes a command
// of each (cli/instrument_command.h), the desktop program takes the files (or folders) of each
// that are dropped on it (app/instrument_drop.h), the fuzz target reads each
// (fuzz/instrument_formats_fuzz.cpp), and the batch tool's manual page describes each
// (cli/instrument_manual.h). A format is a struct as instrument/instrument_conversion.h
// describes it; its place in the list is its place in the tool's help.

#include <cstddef>

#include "hydrogen/hydrogen_conversion.h"
#include "sfz/sfz_conversion.h"
#include "soundfont/soundfont_conversion.h"

namespace tembrola {

template <typename... Formats>
struct FormatList {
    static constexpr std::size_t size = sizeof...(Formats);
    // visit.template operator()<Format>() for each format, in their order.
    template <typename Visit>
    static void forEach(Visit&& visit) {
        (visit.template operator()<Formats>(), ...);
    }
};

using InstrumentFormats = FormatList<SoundFontFormat, HydrogenFormat, SfzFormat>;

}  // namespace tembrola
