/*
 * Registers the soundfont subcommand, which lists, plans or converts banks. The options fill a
 * shared request, and the callback picks one of the three ways after parsing. Listing reads the
 * banks directly and prints their presets; planning and converting share the velocity, the input
 * list and the refusal count that sets the exit code.
 */
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/plan_listing.h"
#include "cli/program_listing.h"
#include "files/path_text.h"
#include "files/text_encoding.h"
#include "jobui/console_ui.h"
#include "soundfont/soundfont_conversion.h"

namespace tembrola {
namespace {

struct SoundFontRequest {
    std::vector<std::string> banks;
    SoundFontOptions options;
    unsigned velocity = kDefaultVelocity;
    bool list = false;
    bool dryRun = false;
    bool json = false;
};

// Pads both numbers with zeros to three digits: bank 0 and program 5 give "000-005", bank 128 and
// program 0 give "128-000".
std::string numbered(unsigned bank, unsigned program) {
    const auto three = [](unsigned value) {
        std::string text = std::to_string(value);
        // The size is compared before subtracting because it is unsigned: for a four-digit value 3
        // - 4 would wrap to a huge count of zeros. Longer numbers are kept whole.
        return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
    };
    return three(bank) + "-" + three(program);
}

// --list: each preset's numbers, name and zones, the way the conversion names its programs.
int listPresets(const std::vector<std::string>& banks, CommandContext& context, bool json) {
    // A bank that cannot be read sets this to 1 and the loop goes on, so the others are still
    // listed and a later success does not hide the failure.
    int status = 0;
    for (const std::string& path : banks) {
        const SoundFontRead read = readSoundFontFile(toFsPath(path));
        if (!read.bank) {
            context.err << escapedText(read.failure) << '\n';
            status = 1;
            continue;
        }
        if (json) {
            nlohmann::json presets = nlohmann::json::array();
            for (const SoundFontPreset& preset : read.bank->presets) {
                presets.push_back({{"bank", preset.bank}, {"program", preset.program}, {"name", escapedText(preset.name)}, {"zones", preset.zones.size()}});
            }
            nlohmann::json document = nlohmann::json::object();
            // At this level "bank" is the path of the file, while inside "presets" it is a
            // preset's bank number. A path that is not UTF-8 also gets "bankBytes".
            setPathJson(document, "bank", path);
            document["presets"] = std::move(presets);
            context.out << jsonLine(document) << '\n';
            continue;
        }
        context.out << path << '\n';
        for (const SoundFontPreset& preset : read.bank->presets) {
            context.out << "  " << numbered(preset.bank, preset.program) << "  " << escapedText(preset.name) << "  (" << preset.zones.size() << (preset.zones.size() == 1 ? " zone)\n" : " zones)\n");
        }
    }
    return status;
}

}  // namespace

// soundfont BANK...: each bank becomes a folder of programs (one per preset) and waves.
void addSoundFontCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "soundfont", "Convert SoundFont 2 banks: BANK.sf2 becomes the folder BANK holding one program per preset and the waves they play");
    // Shared because the callback runs after this function has returned, and the parser writes
    // into these fields until then.
    auto request = std::make_shared<SoundFontRequest>();
    command->add_option("BANK", request->banks, "SoundFont 2 banks (.sf2)")->required();
    command->add_option("-o,--output", request->options.outputFolder, "Make each bank's folder inside FOLDER rather than beside the bank")
        ->option_text("FOLDER");
    command->add_option("--velocity", request->velocity, "Convert the zones that hold this velocity (1-127)")
        ->check(CLI::Range(1, 127))
        ->default_val(unsigned{kDefaultVelocity});
    command->add_flag("--all-layers", request->options.allLayers, "Write one program per velocity layer, numbered as the Awave conversion numbers its layers");
    command->add_flag("--stereo", request->options.stereo, "Write stereo pairs as two-channel waves rather than mixing them to one");
    command->add_option("--preset", request->options.presetPattern, "Convert only the presets whose name matches (* and ?), or BANK:PROGRAM")
        ->option_text("PATTERN");
    CLI::Option* list = command->add_flag("--list", request->list, "Print each bank's presets with their numbers and zone counts");
    CLI::Option* dryRun = command->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    command->add_flag("--json", request->json, "With --dry-run or --list: one JSON document per file");
    // The parser itself turns down --list together with --dry-run, so the callback never has to
    // choose between them.
    dryRun->excludes(list);
    command->callback([&context, request] {
        // Either mode makes --json valid; alone it would have no effect on a conversion, so it is
        // a usage error.
        if (request->json && !request->dryRun && !request->list) throw CLI::ValidationError("--json", "needs --dry-run or --list");
        if (request->list) {
            // Listing leaves before the other options are used: --velocity, --stereo and --preset
            // do not change what it prints, and a bank named twice is listed twice.
            context.exitCode = listPresets(request->banks, context, request->json);
            return;
        }
        // The range check on the option keeps a given value within 1-127, so narrowing it loses
        // nothing.
        request->options.velocity = static_cast<std::uint8_t>(request->velocity);
        ConsoleUi ui(context.err, context.errIsTerminal);
        const std::vector<std::string> banks = eachInputOnce(ui, request->banks);
        std::size_t refused = 0;
        if (request->dryRun) {
            PlanListing listing(context.out, request->json);
            refused = planSoundFontBanks(ui, banks, request->options, [&listing](const SoundFontBankPlan& plan) {
                // The sources are viewed in the plan itself, which lives through this call. The
                // last field, decodedFormat, stays empty, which marks the wave's samples as copied
                // rather than decoded.
                for (const PlannedWave& wave : plan.waves) listing.wave({wave.path, wave.sampleName, wave.sources, wave.mixed, wave.frames, wave.description});
                for (const SoundFontProgramPlan& program : plan.programs) listing.program(program.program);
                // Reports come last because PlanListing takes them after the files.
                for (const std::string& line : plan.reports) listing.report(line);
            });
        } else {
            refused = convertSoundFontBanks(ui, banks, request->options, printEachWritten(context, ui));
        }
        // A bank refused in a dry run gives exit code 1 just as in a conversion, so a script can
        // test a job before running it.
        context.exitCode = refused == 0 ? 0 : 1;
    });
}

}  // namespace tembrola
