// tembrola-cli inspect FILE.s3p...: what program files hold, as text or as JSON.

#include <array>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/program_listing.h"
#include "files/path_text.h"
#include "files/text_encoding.h"
#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"

namespace tembrola {
namespace {

struct InspectOptions {
    std::vector<std::string> files;
    bool json = false;
};

// The values inspect shows beyond those that every listing shows.
struct KeygroupView {
    int cutoff, resonance;
    std::array<int, 4> amp;         // A, D, S, R
    std::array<int, 4> filterRate;  // R1..R4
    std::array<int, 4> filterLevel; // L1..L4
};

KeygroupView viewOf(const KeygroupBlock& block) {
    using namespace keygroup_byte;
    const auto at = [&block](std::size_t parameter) { return int{parameterAt(block, parameter)}; };
    return {at(filterCutoff),
            at(filterResonance),
            {at(ampAttack), at(ampDecay), at(ampSustain), at(ampRelease)},
            {at(filterEnvRate1), at(filterEnvRate2), at(filterEnvRate3), at(filterEnvRate4)},
            {at(filterEnvLevel1), at(filterEnvLevel2), at(filterEnvLevel3), at(filterEnvLevel4)}};
}

std::string portamentoText(const ProgramBlock& program) {
    if (parameterAt(program, program_byte::portamentoEnabled) == 0) return "off";
    const char* mode = parameterAt(program, program_byte::portamentoTimeMode) != 0 ? "time" : "rate";
    return std::string(mode) + " " + std::to_string(parameterAt(program, program_byte::portamentoAmount));
}

std::string fourValues(const std::array<int, 4>& values) {
    std::ostringstream text;
    for (std::size_t i = 0; i < values.size(); ++i) text << (i ? " " : "") << std::setw(2) << values[i];
    return text.str();
}

constexpr ListingColumn kInspectColumns[] = {
    kIndexColumn,         kKeysColumn,      kNotesColumn, {"cutoff", 6, true}, {"resonance", 9, true}, {"amp ADSR", 12, false},
    {"filter R1-R4", 12, false}, {"filter L1-L4", 12, false}, kSampleColumn,
};

void printText(std::ostream& out, const std::string& file, const ProgramFileContents& contents) {
    const ProgramBlock& program = contents.program;
    printProgramHead(out, file, contents);
    out << "  legato      " << (parameterAt(program, program_byte::legatoEnabled) != 0 ? "on" : "off") << '\n'
        << "  portamento  " << portamentoText(program) << '\n';
    if (contents.keygroups.empty()) return;

    std::vector<std::string> titles;
    for (const ListingColumn& column : kInspectColumns) titles.emplace_back(column.title);
    printListingRow(out, kInspectColumns, titles);
    for (std::size_t k = 0; k < contents.keygroups.size(); ++k) {
        const KeygroupBlock& keygroup = contents.keygroups[k];
        const KeygroupView view = viewOf(keygroup);
        const std::string cells[] = {std::to_string(k),         keysCell(keygroup),        notesCell(keygroup),
                                     std::to_string(view.cutoff), std::to_string(view.resonance), fourValues(view.amp),
                                     fourValues(view.filterRate), fourValues(view.filterLevel),  sampleNameOf(keygroup)};
        printListingRow(out, kInspectColumns, cells);
    }
}

nlohmann::json toJson(const std::string& file, const ProgramFileContents& contents) {
    const ProgramBlock& program = contents.program;
    nlohmann::json keygroups = nlohmann::json::array();
    for (std::size_t k = 0; k < contents.keygroups.size(); ++k) {
        const KeygroupView view = viewOf(contents.keygroups[k]);
        nlohmann::json keygroup = keygroupJson(k, contents.keygroups[k]);
        keygroup["filterCutoff"] = view.cutoff;
        keygroup["filterResonance"] = view.resonance;
        keygroup["ampEnvelope"] = {{"attack", view.amp[0]}, {"decay", view.amp[1]}, {"sustain", view.amp[2]}, {"release", view.amp[3]}};
        keygroup["filterEnvelope"] = {{"rate1", view.filterRate[0]},   {"rate2", view.filterRate[1]},   {"rate3", view.filterRate[2]},
                                      {"rate4", view.filterRate[3]},   {"level1", view.filterLevel[0]}, {"level2", view.filterLevel[1]},
                                      {"level3", view.filterLevel[2]}, {"level4", view.filterLevel[3]}};
        keygroup["bytes"] = decodedBytes(contents.keygroups[k]);
        keygroups.push_back(std::move(keygroup));
    }
    nlohmann::json document = programHeadJson(file, contents);
    document["legatoEnabled"] = parameterAt(program, program_byte::legatoEnabled) != 0;
    document["portamentoEnabled"] = parameterAt(program, program_byte::portamentoEnabled) != 0;
    document["portamentoTimeMode"] = parameterAt(program, program_byte::portamentoTimeMode) != 0;
    document["portamentoAmount"] = parameterAt(program, program_byte::portamentoAmount);
    document["programBytes"] = decodedBytes(program);
    document["keygroups"] = std::move(keygroups);
    return document;
}

void inspect(const InspectOptions& options, CommandContext& context) {
    for (const std::string& file : options.files) {
        const ProgramFileLoad load = loadProgramFile(toFsPath(file));
        if (!load.failure.empty()) {
            context.err << "inspect: cannot read " << escapedText(file) << ": " << load.failure << '\n';
            context.exitCode = 1;
            continue;
        }
        const ProgramFileReadResult& result = load.read;
        if (!result.ok()) {
            context.err << "inspect: " << escapedText(file) << " is not a program file: " << result.error->message() << '\n';
            context.exitCode = 1;
            continue;
        }
        if (options.json) {
            context.out << jsonLine(toJson(file, result.contents)) << '\n';
        } else {
            printText(context.out, file, result.contents);
        }
    }
}

}  // namespace

void addInspectCommand(CLI::App& app, CommandContext& context) {
    auto options = std::make_shared<InspectOptions>();
    CLI::App* command = app.add_subcommand("inspect", "Show what program files (.s3p) hold");
    command->add_option("files", options->files, "Program files to inspect")->required();
    command->add_flag("--json", options->json, "One JSON document per file, with every decoded parameter byte");
    command->callback([options, &context] { inspect(*options, context); });
}

}  // namespace tembrola
