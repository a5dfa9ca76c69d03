#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "automakit/automakit.h"
#include "cli/commands.h"
#include "jobui/console_ui.h"
#include "programfile/atomic_file.h"

namespace tembrola {

// kit FOLDER...: each folder is its own AutomaKit run, as a folder named at start-up runs it.
void addKitCommand(CLI::App& app, CommandContext& context) {
    CLI::App* kit = app.add_subcommand("kit", "Build a drum-kit program (FOLDER/FOLDER.s3p) from the .wav sounds of each FOLDER");
    auto folders = std::make_shared<std::vector<std::string>>();
    kit->add_option("FOLDER", *folders, "Folders of .wav sounds; at most 61 of each, in name order, one key each from key 36")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& folder) { return folder.empty() ? std::string("must not be empty") : std::string(); }, ""));
    kit->callback([&context, folders] {
        ConsoleUi ui(context.err, context.errIsTerminal);
        for (const std::string& folder : *folders) {
            std::string kitFolder = folder;
            try {
                if (const std::optional<std::string> written = runAutomaKit(ui, kitFolder, false)) {
                    context.out << *written << '\n';
                } else {
                    context.exitCode = 1;  // no sound files; the job has said so
                }
            } catch (const FileError& e) {
                ui.showMessage(e.what());
                context.exitCode = 1;
            }
        }
    });
}

}  // namespace tembrola
