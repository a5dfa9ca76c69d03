#pragma once
// The instrument commands' part of the batch tool's manual page (roff), from the formats'
// registration: each command's synopsis from its options, as addInstrumentCommand makes them, and
// its entry under COMMANDS, the format's own text under a heading of its command and inputs.

#include <set>
#include <string>
#include <string_view>

#include "instrument/instrument_conversion.h"

namespace tembrola {

// text with each "-" written as roff's minus sign, as options are.
inline std::string roffMinus(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (c == '-') result += '\\';
        result += c;
    }
    return result;
}

// The synopsis of Format's command; listed: it has --list.
template <typename Format>
std::string manualSynopsis(bool listed) {
    std::string text = ".B tembrola\\-cli " + roffMinus(Format::kWords.command) + "\n";
    text += ".RB [ \\-o\n.IR FOLDER ]\n.RB [ \\-\\-velocity\n.IR N ]\n.RB [ \\-\\-all\\-layers ]\n";
    if constexpr (requires { Format::kFlags; }) {
        for (const auto& flag : Format::kFlags) text += ".RB [ " + roffMinus(flag.name) + " ]\n";
    }
    if constexpr (requires { Format::kTexts; }) {
        for (const auto& option : Format::kTexts) text += ".RB [ " + roffMinus(option.name) + "\n.IR " + std::string(option.optionText) + " ]\n";
    }
    text += ".RB [ \\-\\-verbose ]\n";
    text += listed ? ".RB [ \\-\\-list \" | \" \\-\\-dry\\-run ]\n.RB [ \\-\\-json ]\n" : ".RB [ \\-\\-dry\\-run \" [\" \\-\\-json ]]\n";
    return text + ".IR " + std::string(Format::kManual.synopsisInputs) + " ...\n.br\n";
}

// The entry of Format's command under COMMANDS: its heading, its text, then the list of its
// options, -o, --velocity and --verbose first.
template <typename Format>
std::string manualEntry() {
    const ManualEntry& manual = Format::kManual;
    const std::string one(Format::kWords.one);
    return ".TP\n.BI " + roffMinus(Format::kWords.command) + " \" " + std::string(manual.headingInput) + "...\"\n" + std::string(manual.text) +
           ".RS\n.TP\n.BR \\-o \", \" \\-\\-output \" \\fIFOLDER\\fR\"\nMakes each " + one + "'s folder inside\n.I FOLDER\n" +
           "(made if missing) rather than beside the " + one + ".\n" +
           ".TP\n.BI \\-\\-velocity \" N\"\n" + std::string(manual.velocityTaken) + " whose velocity range holds\n.I N\n" +
           "(1\\-127, default " + std::to_string(kDefaultVelocity) + ").\n" +
           ".TP\n.B \\-\\-verbose\nShows the lines of each " + one + "'s report file on the standard error as it is converted, before the summary.\n" +
           std::string(manual.options);
}

struct InstrumentManual {
    std::string synopsis;  // every command's, in the list's order
    std::string commands;  // every command's entry, in the list's order
};

// The manual of every format of Formats; listed names the commands that have --list.
template <typename Formats>
InstrumentManual instrumentManual(const std::set<std::string_view>& listed = {}) {
    InstrumentManual manual;
    Formats::forEach([&]<typename Format>() {
        manual.synopsis += manualSynopsis<Format>(listed.contains(Format::kWords.command));
        manual.commands += manualEntry<Format>();
    });
    return manual;
}

}  // namespace tembrola
