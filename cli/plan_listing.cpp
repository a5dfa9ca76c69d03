/*
 * Prints what a dry run plans, one item per call: copies, decoded sounds, programs, cut waves,
 * report files and report lines. Each public method chooses by json_ between plain text and a
 * single JSON object ended by a line break. PlanListing keeps nothing from one call to the next,
 * so the output simply follows the order of the calls. Paths go through nameOn in text and
 * setPathJson in JSON, and the keygroup rows come from the helpers in cli/program_listing.
 */
#include "cli/plan_listing.h"

#include <ostream>
#include <string>
#include <vector>

#include "cli/program_listing.h"
#include "files/text_encoding.h"
#include "programfile/note_name.h"

namespace tembrola {
namespace {

constexpr ListingColumn kRootColumn{"root", 7, false};

// to_string widens the byte to an int, so it comes out as digits and not as a character. Key 60
// gives "60 C3"; a key without a note name gives its number alone.
std::string rootText(std::uint8_t key) {
    const std::optional<std::string> note = noteName(key);
    return std::to_string(key) + (note ? " " + *note : "");
}

}  // namespace

void PlanListing::copy(const PlannedCopy& copy) {
    if (json_) {
        nlohmann::json document = nlohmann::json::object();
        setPathJson(document, "file", copy.path);
        setPathJson(document, "copyOf", copy.source);
        // Without a root key both fields are absent, not null. A root key that has no note name
        // keeps rootKey and gets a null rootKeyNote.
        if (copy.rootKey) {
            document["rootKey"] = *copy.rootKey;
            document["rootKeyNote"] = noteJson(*copy.rootKey);
        }
        out_ << jsonLine(document) << '\n';
        return;
    }
    out_ << nameOn(out_, copy.path) << '\n' << "  copy of     " << nameOn(out_, copy.source) << '\n';
    if (copy.rootKey) out_ << "  root key    " << rootText(*copy.rootKey) << '\n';
}

void PlanListing::decode(const PlannedDecode& decode) {
    if (json_) {
        nlohmann::json document = nlohmann::json::object();
        setPathJson(document, "file", decode.path);
        setPathJson(document, "decodedFrom", decode.source);
        document["format"] = decode.format;
        if (decode.rootKey) {
            document["rootKey"] = *decode.rootKey;
            document["rootKeyNote"] = noteJson(*decode.rootKey);
        }
        out_ << jsonLine(document) << '\n';
        return;
    }
    out_ << nameOn(out_, decode.path) << '\n' << "  decoded from " << nameOn(out_, decode.source) << " (" << decode.format << ")\n";
    if (decode.rootKey) out_ << "  root key    " << rootText(*decode.rootKey) << '\n';
}

void PlanListing::program(const PlannedProgram& program, std::span<const NoteRange> velocities) {
    // Read back as inspect reads the written file, so that both show the same.
    const ProgramFileReadResult read = readProgramFile(program.image);
    const ProgramFileContents& contents = read.contents;
    // Root keys come from the plan, not from the image read back. The list must be empty or hold
    // one key per keygroup in the same order: at(k) throws std::out_of_range when it is shorter.
    const bool roots = !program.rootKeys.empty();
    if (json_) {
        nlohmann::json keygroups = nlohmann::json::array();
        for (std::size_t k = 0; k < contents.keygroups.size(); ++k) {
            nlohmann::json keygroup = keygroupJson(k, contents.keygroups[k]);
            if (roots) {
                keygroup["rootKey"] = program.rootKeys.at(k);
                keygroup["rootKeyNote"] = noteJson(program.rootKeys.at(k));
            }
            keygroups.push_back(std::move(keygroup));
        }
        nlohmann::json document = programHeadJson(program.path, contents);
        if (!velocities.empty()) {
            nlohmann::json ranges = nlohmann::json::array();
            // nlohmann::json turns a list of pairs that each begin with a string into an object,
            // so a range from 1 to 64 becomes one object with low 1 and high 64, not nested
            // arrays.
            for (NoteRange range : velocities) ranges.push_back({{"low", range.low}, {"high", range.high}});
            document["velocities"] = std::move(ranges);
        }
        document["keygroups"] = std::move(keygroups);
        out_ << jsonLine(document) << '\n';
        return;
    }

    printProgramHead(out_, program.path, contents);
    if (!velocities.empty()) out_ << "  velocities  " << velocityText({velocities.begin(), velocities.end()}) << '\n';
    // Cells are matched to columns by position, so each row below must push its cells in this
    // order, the root cell under the same condition. The sample column has to stay last: its width
    // is 0, and any column after it would no longer line up.
    std::vector<ListingColumn> columns = {kIndexColumn, kKeysColumn, kNotesColumn};
    if (roots) columns.push_back(kRootColumn);
    columns.push_back(kSampleColumn);
    std::vector<std::string> cells;
    for (const ListingColumn& column : columns) cells.emplace_back(column.title);
    printListingRow(out_, columns, cells);
    for (std::size_t k = 0; k < contents.keygroups.size(); ++k) {
        const KeygroupBlock& keygroup = contents.keygroups[k];
        cells = {std::to_string(k), keysCell(keygroup), notesCell(keygroup)};
        if (roots) cells.push_back(rootText(program.rootKeys.at(k)));
        cells.push_back(sampleNameOf(keygroup));
        printListingRow(out_, columns, cells);
    }
}

void PlanListing::wave(const ListedWave& wave) {
    std::vector<std::string> sources;
    for (const std::string& name : wave.sources) sources.push_back(escapedText(name));
    const WaveDescription& d = wave.description;
    if (json_) {
        nlohmann::json document = nlohmann::json::object();
        setPathJson(document, "file", std::string(wave.path));
        document["sampleName"] = wave.sampleName;
        document["samples"] = sources;
        document["frames"] = wave.frames;
        document["rate"] = d.rate;
        document["channels"] = d.channels;
        document["mixed"] = wave.mixed;
        if (!wave.decodedFormat.empty()) document["format"] = wave.decodedFormat;
        document["unityNote"] = d.unityNote;
        document["unityNoteName"] = noteJson(d.unityNote);
        document["pitchFraction"] = d.pitchFraction;
        // The loop field is present even without a loop, as null, whereas format is left out when
        // nothing was decoded.
        document["loop"] = d.loop ? nlohmann::json{{"start", d.loop->start}, {"end", d.loop->end}} : nlohmann::json(nullptr);
        out_ << jsonLine(document) << '\n';
        return;
    }
    std::string names;
    // The separator goes before every name but the first. Sources L and R print as "L + R (mixed)"
    // when mixed and as "L | R" when not.
    for (const std::string& name : sources) names += (names.empty() ? "" : (wave.mixed ? " + " : " | ")) + name;
    out_ << nameOn(out_, wave.path) << '\n' << "  samples     " << names << (wave.mixed ? " (mixed)" : "") << '\n';
    if (!wave.decodedFormat.empty()) out_ << "  decoded     " << wave.decodedFormat << '\n';
    out_ << "  frames      " << wave.frames << " at " << d.rate << " Hz, " << d.channels << (d.channels == 1 ? " channel" : " channels") << '\n';
    // std::hex stays set on the stream, so std::dec must follow; otherwise a loop end of 255 on
    // the next line would print as ff.
    out_ << "  unity note  " << unsigned{d.unityNote} << ", fraction 0x" << std::hex << d.pitchFraction << std::dec << '\n';
    if (d.loop) out_ << "  loop        " << d.loop->start << ".." << d.loop->end << '\n';
}

void PlanListing::reportFile(std::string_view path, std::size_t lines) {
    if (json_) {
        nlohmann::json document = nlohmann::json::object();
        setPathJson(document, "file", std::string(path));
        document["reportLines"] = lines;
        out_ << jsonLine(document) << '\n';
        return;
    }
    out_ << nameOn(out_, std::string(path)) << '\n' << "  report      " << lines << (lines == 1 ? " line" : " lines") << '\n';
}

// The line is escaped in both forms, whether or not out is marked a terminal, so a line break
// inside it cannot split the report in two.
void PlanListing::report(std::string_view line, std::string_view kind) {
    if (json_) {
        nlohmann::json document{{"report", escapedText(line)}};
        if (!kind.empty()) document["kind"] = kind;
        out_ << jsonLine(document) << '\n';
    } else {
        out_ << "report: " << escapedText(line) << '\n';
    }
}

}  // namespace tembrola
