#include "cli/commands.h"

#include <ostream>

namespace tembrola {

// Placeholder until the inspect job lands.
void addInspectCommand(CLI::App& app, CommandContext& context) {
    app.add_subcommand("inspect", "(not built yet)")->callback([&context] {
        context.err << "inspect: not built yet\n";
        context.exitCode = 1;
    });
}

}  // namespace tembrola
