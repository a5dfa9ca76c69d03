/*
 * Registers the sfz subcommand and runs it once the command line is parsed. The options fill a
 * shared request, from which the callback either plans the instruments and prints each plan
 * through a PlanListing, or converts them. Both ways take the same inputs and options and give
 * back a count of refusals, which becomes the exit code.
 */
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/plan_listing.h"
#include "files/path_text.h"
#include "jobui/console_ui.h"
#include "sfz/sfz_conversion.h"

namespace tembrola {

// sfz FILE...: each instrument becomes a folder holding its program and the waves it plays.
void addSfzCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "sfz", "Convert SFZ instruments: NAME.sfz becomes the folder NAME holding its program and the waves its regions play");
    struct Request {
        std::vector<std::string> instruments;
        SfzOptions options;
        unsigned velocity = kDefaultVelocity;
        bool dryRun = false;
        bool json = false;
    };
    // The options are bound to fields of this object and the callback runs after this function has
    // returned, so the callback's copy of the pointer keeps the request alive. The context is
    // captured by reference and must outlive the parsing.
    auto request = std::make_shared<Request>();
    command->add_option("FILE", request->instruments, "SFZ instruments (.sfz)")->required();
    command->add_option("-o,--output", request->options.outputFolder, "Make each instrument's folder inside FOLDER rather than beside it")
        ->option_text("FOLDER");
    command->add_option("--velocity", request->velocity, "Convert the regions that hold this velocity (1-127)")
        ->check(CLI::Range(1, 127))
        ->default_val(unsigned{kDefaultVelocity});
    command->add_flag("--all-layers", request->options.layers.allLayers, "Write one program per velocity layer, numbered as the Awave conversion numbers its layers");
    command->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    command->add_flag("--json", request->json, "With --dry-run: one JSON document per file");
    command->callback([&context, request] {
        // Checked before any instrument is read, so a wrong combination of flags ends as a usage
        // error with nothing written.
        if (request->json && !request->dryRun) throw CLI::ValidationError("--json", "needs --dry-run");
        // A velocity from the command line has passed the 1-127 range check, so it fits in eight
        // bits.
        request->options.layers.velocity = static_cast<std::uint8_t>(request->velocity);
        ConsoleUi ui(context.err, context.errIsTerminal);
        const std::vector<std::string> instruments = eachInputOnce(ui, request->instruments);
        std::size_t refused = 0;
        if (request->dryRun) {
            PlanListing listing(context.out, request->json);
            refused = planSfzInstruments(ui, instruments, request->options, [&listing](const SfzPlan& plan) {
                for (const SfzWave& wave : plan.waves) {
                    // ListedWave only views its sources, so the converted path needs a named array
                    // that lives until listing.wave returns. An SFZ wave has one source, hence
                    // also the false for mixed.
                    const std::string sources[] = {fromFsPath(wave.source.path)};
                    listing.wave({wave.path, wave.sampleName, sources, false, wave.frames, wave.description, wave.source.decodedFormat});
                }
                for (const SfzProgramPlan& program : plan.programs) listing.program(program.program);
                for (const std::string& line : plan.reports) listing.report(line);
            });
        } else {
            refused = convertSfzInstruments(ui, instruments, request->options, printEachWritten(context, ui));
        }
        // One refusal is enough: three instruments with one refused still end with 1.
        context.exitCode = refused == 0 ? 0 : 1;
    });
}

}  // namespace tembrola
