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
#include "programfile/note_name.h"
#include "programfile/path_text.h"
#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"

namespace tembrola {
namespace {

struct InspectOptions {
    std::vector<std::string> files;
    bool json = false;
};

// What inspect shows of a file, read once for both forms.
struct KeygroupView {
    int keyLow, keyHigh, cutoff, resonance;
    std::array<int, 4> amp;         // A, D, S, R
    std::array<int, 4> filterRate;  // R1..R4
    std::array<int, 4> filterLevel; // L1..L4
    std::string sampleName;
};

KeygroupView viewOf(const KeygroupBlock& block) {
    using namespace keygroup_byte;
    const auto at = [&block](std::size_t parameter) { return int{parameterAt(block, parameter)}; };
    return {at(keyLow),
            at(keyHigh),
            at(filterCutoff),
            at(filterResonance),
            {at(ampAttack), at(ampDecay), at(ampSustain), at(ampRelease)},
            {at(filterEnvRate1), at(filterEnvRate2), at(filterEnvRate3), at(filterEnvRate4)},
            {at(filterEnvLevel1), at(filterEnvLevel2), at(filterEnvLevel3), at(filterEnvLevel4)},
            shownSamplerName(block, zone1SampleName)};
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

void printText(std::ostream& out, const std::string& file, const ProgramFileContents& contents) {
    const ProgramBlock& program = contents.program;
    out << file << '\n'
        << "  program     " << shownSamplerName(program, program_byte::programName) << '\n'
        << "  keygroups   " << contents.keygroups.size() << '\n'
        << "  legato      " << (parameterAt(program, program_byte::legatoEnabled) != 0 ? "on" : "off") << '\n'
        << "  portamento  " << portamentoText(program) << '\n';
    if (contents.keygroups.empty()) return;

    // Header and rows share the column widths; numbers align right, texts left.
    const auto row = [&out](const std::string& index, const std::string& keys, const std::string& notes, const std::string& cutoff,
                            const std::string& resonance, const std::string& amp, const std::string& rates,
                            const std::string& levels, const std::string& sample) {
        out << std::right << std::setw(4) << index << "  " << std::left << std::setw(7) << keys << "  " << std::setw(9) << notes
            << std::right << "  " << std::setw(6) << cutoff << "  " << std::setw(9) << resonance << "  " << std::left
            << std::setw(12) << amp << "  " << std::setw(12) << rates << "  " << std::setw(12) << levels << "  " << sample
            << std::right << '\n';
    };
    row("#", "keys", "notes", "cutoff", "resonance", "amp ADSR", "filter R1-R4", "filter L1-L4", "sample");
    for (std::size_t k = 0; k < contents.keygroups.size(); ++k) {
        const KeygroupView view = viewOf(contents.keygroups[k]);
        row(std::to_string(k), std::to_string(view.keyLow) + '-' + std::to_string(view.keyHigh),
            keyText(view.keyLow) + '-' + keyText(view.keyHigh), std::to_string(view.cutoff), std::to_string(view.resonance),
            fourValues(view.amp), fourValues(view.filterRate), fourValues(view.filterLevel), view.sampleName);
    }
}

nlohmann::json noteJson(int key) {
    const auto name = noteName(key);
    return name ? nlohmann::json(*name) : nlohmann::json(nullptr);
}

nlohmann::json toJson(const std::string& file, const ProgramFileContents& contents) {
    const ProgramBlock& program = contents.program;
    nlohmann::json keygroups = nlohmann::json::array();
    for (std::size_t k = 0; k < contents.keygroups.size(); ++k) {
        const KeygroupView view = viewOf(contents.keygroups[k]);
        keygroups.push_back({
            {"index", k},
            {"keyLow", view.keyLow},
            {"keyHigh", view.keyHigh},
            {"keyLowNote", noteJson(view.keyLow)},
            {"keyHighNote", noteJson(view.keyHigh)},
            {"filterCutoff", view.cutoff},
            {"filterResonance", view.resonance},
            {"ampEnvelope", {{"attack", view.amp[0]}, {"decay", view.amp[1]}, {"sustain", view.amp[2]}, {"release", view.amp[3]}}},
            {"filterEnvelope",
             {{"rate1", view.filterRate[0]}, {"rate2", view.filterRate[1]}, {"rate3", view.filterRate[2]}, {"rate4", view.filterRate[3]},
              {"level1", view.filterLevel[0]}, {"level2", view.filterLevel[1]}, {"level3", view.filterLevel[2]}, {"level4", view.filterLevel[3]}}},
            {"sampleName", view.sampleName},
            {"bytes", decodedBytes(contents.keygroups[k])},
        });
    }
    return {
        {"file", file},
        {"programName", shownSamplerName(program, program_byte::programName)},
        {"keygroupCount", contents.keygroups.size()},
        {"legatoEnabled", parameterAt(program, program_byte::legatoEnabled) != 0},
        {"portamentoEnabled", parameterAt(program, program_byte::portamentoEnabled) != 0},
        {"portamentoTimeMode", parameterAt(program, program_byte::portamentoTimeMode) != 0},
        {"portamentoAmount", parameterAt(program, program_byte::portamentoAmount)},
        {"programBytes", decodedBytes(program)},
        {"keygroups", keygroups},
    };
}

void inspect(const InspectOptions& options, CommandContext& context) {
    for (const std::string& file : options.files) {
        const ProgramFileLoad load = loadProgramFile(toFsPath(file));
        if (!load.failure.empty()) {
            context.err << "inspect: cannot read " << file << ": " << load.failure << '\n';
            context.exitCode = 1;
            continue;
        }
        const ProgramFileReadResult& result = load.read;
        if (!result.ok()) {
            context.err << "inspect: " << file << " is not a program file: " << result.error->message() << '\n';
            context.exitCode = 1;
            continue;
        }
        if (options.json) {
            // Names may hold '?' but never invalid UTF-8; the file name is the user's own text.
            context.out << toJson(file, result.contents).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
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
