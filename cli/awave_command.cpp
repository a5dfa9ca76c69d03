#include "cli/commands.h"

#include <ostream>

namespace tembrola {

// Placeholder until the awave job lands.
void addAwaveCommand(CLI::App& app, CommandContext& context) {
    app.add_subcommand("awave", "(not built yet)")->callback([&context] {
        context.err << "awave: not built yet\n";
        context.exitCode = 1;
    });
}

}  // namespace tembrola
