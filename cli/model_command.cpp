#include "cli/commands.h"

#include <ostream>

namespace tembrola {

// Placeholder until the model job lands.
void addModelCommand(CLI::App& app, CommandContext& context) {
    app.add_subcommand("model", "(not built yet)")->callback([&context] {
        context.err << "model: not built yet\n";
        context.exitCode = 1;
    });
}

}  // namespace tembrola
