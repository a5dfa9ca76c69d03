#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/plan_listing.h"
#include "files/path_text.h"
#include "hydrogen/hydrogen_conversion.h"
#include "jobui/console_ui.h"

namespace tembrola {

// hydrogen KIT_FOLDER...: each drum kit becomes a folder holding its kit program and waves.
void addHydrogenCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "hydrogen", "Convert Hydrogen drum kits: the kit in KIT_FOLDER becomes a folder named after it holding a kit program and its waves");
    struct Request {
        std::vector<std::string> kits;
        HydrogenOptions options;
        unsigned velocity = kDefaultVelocity;
        bool dryRun = false;
        bool json = false;
    };
    auto request = std::make_shared<Request>();
    command->add_option("KIT_FOLDER", request->kits, "Folders that hold a drumkit.xml")->required();
    command->add_option("-o,--output", request->options.outputFolder, "Make each kit's folder inside FOLDER rather than beside the kit")
        ->option_text("FOLDER");
    command->add_option("--velocity", request->velocity, "Convert the layers that sound at this velocity (1-127)")
        ->check(CLI::Range(1, 127))
        ->default_val(unsigned{kDefaultVelocity});
    command->add_flag("--all-layers", request->options.allLayers,
                      "Write one program per velocity slice of the kit, numbered as the Awave conversion numbers its layers");
    command->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    command->add_flag("--json", request->json, "With --dry-run: one JSON document per file");
    command->callback([&context, request] {
        if (request->json && !request->dryRun) throw CLI::ValidationError("--json", "needs --dry-run");
        request->options.velocity = static_cast<std::uint8_t>(request->velocity);
        ConsoleUi ui(context.err, context.errIsTerminal);
        const std::vector<std::string> kits = eachInputOnce(ui, request->kits);
        std::size_t refused = 0;
        if (request->dryRun) {
            PlanListing listing(context.out, request->json);
            refused = planHydrogenKits(ui, kits, request->options, [&listing](const HydrogenKitPlan& plan) {
                for (const HydrogenWave& wave : plan.waves) {
                    const std::string sources[] = {fromFsPath(wave.source.path)};
                    listing.wave({wave.path, wave.sampleName, sources, false, wave.source.layout.frames(), wave.description, wave.source.decodedFormat});
                }
                for (const HydrogenProgramPlan& program : plan.programs) listing.program(program.program);
                for (const std::string& line : plan.reports) listing.report(line);
            });
        } else {
            refused = convertHydrogenKits(ui, kits, request->options, printEachWritten(context, ui));
        }
        context.exitCode = refused == 0 ? 0 : 1;
    });
}

}  // namespace tembrola
