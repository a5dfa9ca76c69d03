#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "awave/awave_converter.h"
#include "cli/commands.h"
#include "jobui/console_ui.h"

namespace tembrola {

// awave LISTING...: the listings are converted as the application converts a selection of them.
// A file that cannot be written ends the whole command; the tool's top level reports it.
void addAwaveCommand(CLI::App& app, CommandContext& context) {
    CLI::App* awave = app.add_subcommand(
        "awave", "Convert Awave text listings: LISTING.txt becomes the folder LISTING holding the wave copies and one program per layer");
    auto listings = std::make_shared<std::vector<std::string>>();
    awave->add_option("LISTING", *listings, "Awave text listings; the waves they name are looked for beside them")->required();
    awave->callback([&context, listings] {
        ConsoleUi ui(context.err, context.errIsTerminal);
        const std::size_t failed = convertAwaveListings(ui, *listings, [&context, &ui](const std::string& path) {
            ui.clearProgressLine();  // a terminal shows both streams on one screen
            context.out << path << '\n';
            context.out.flush();
        });
        context.exitCode = failed == 0 ? 0 : 1;
    });
}

}  // namespace tembrola
