#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "awave/awave_converter.h"
#include "cli/commands.h"
#include "cli/plan_listing.h"
#include "jobui/console_ui.h"

namespace tembrola {
namespace {

struct AwaveRequest {
    std::vector<std::string> listings;
    bool dryRun = false;
    bool json = false;
};

}  // namespace

// awave LISTING...: the listings are converted as the application converts a selection of them.
// A file that cannot be written ends the whole command; the tool's top level reports it.
void addAwaveCommand(CLI::App& app, CommandContext& context) {
    CLI::App* awave = app.add_subcommand(
        "awave", "Convert Awave text listings: LISTING.txt becomes the folder LISTING holding the wave copies and one program per layer");
    auto request = std::make_shared<AwaveRequest>();
    awave->add_option("LISTING", request->listings, "Awave text listings; the waves they name are looked for beside them, and where a wave is missing, its sound as .flac, .aif or .aiff, decoded into the copy")->required();
    CLI::Option* dryRun = awave->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    awave->add_flag("--json", request->json, "With --dry-run: one JSON document per file")->needs(dryRun);
    awave->callback([&context, request] {
        ConsoleUi ui(context.err, context.errIsTerminal);
        const std::vector<std::string> listings = eachInputOnce(ui, request->listings);
        std::size_t failed = 0;
        if (request->dryRun) {
            PlanListing listing(context.out, request->json);
            failed = planAwaveListings(ui, listings, [&listing](const AwaveListingPlan& plan) {
                for (const AwaveLayerPlan& layer : plan.layers) {
                    for (const PlannedCopy& copy : layer.copies) listing.copy(copy);
                    for (const PlannedDecode& decode : layer.decodes) listing.decode(decode);
                    if (layer.program) listing.program(*layer.program);
                }
            });
        } else {
            failed = convertAwaveListings(ui, listings, printEachWritten(context, ui));
        }
        context.exitCode = failed == 0 ? 0 : 1;
    });
}

}  // namespace tembrola
