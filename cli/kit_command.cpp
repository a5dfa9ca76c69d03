#include "cli/commands.h"

#include <ostream>

namespace tembrola {

// Placeholder until the kit job lands.
void addKitCommand(CLI::App& app, CommandContext& context) {
    app.add_subcommand("kit", "(not built yet)")->callback([&context] {
        context.err << "kit: not built yet\n";
        context.exitCode = 1;
    });
}

}  // namespace tembrola
