#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "automakit/automakit.h"
#include "cli/commands.h"
#include "cli/plan_listing.h"
#include "files/atomic_file.h"
#include "files/command_files.h"
#include "files/path_text.h"
#include "jobui/console_ui.h"

namespace tembrola {
namespace {

struct KitRequest {
    std::vector<std::string> folders;
    bool uniqueNames = false;
    bool dryRun = false;
    bool json = false;
};

// Why the plan must not be written: a file of it that this command has already written for an
// earlier folder ("kit Drums Drums/"), or a copy over a sound it reads. nullopt: none.
std::optional<std::string> refusalOf(const KitPlan& plan, CommandFiles& files) {
    for (const PlannedCopy& copy : plan.copies) files.addInput(toFsPath(copy.source));
    std::vector<std::string> paths;
    for (const PlannedCopy& copy : plan.copies) paths.push_back(copy.path);
    paths.push_back(plan.program.path);
    for (const std::string& path : paths) {
        if (const std::optional<std::string> refusal = files.refusal(toFsPath(path))) return "Cannot write " + path + ": " + *refusal;
    }
    return std::nullopt;
}

void addOutputs(const KitPlan& plan, const std::string& folder, CommandFiles& files) {
    for (const PlannedCopy& copy : plan.copies) files.addOutput(toFsPath(copy.path), folder);
    files.addOutput(toFsPath(plan.program.path), folder);
}

}  // namespace

// kit FOLDER...: each folder is its own AutomaKit run, as a folder named at start-up runs it.
void addKitCommand(CLI::App& app, CommandContext& context) {
    CLI::App* kit = app.add_subcommand("kit", "Build a drum-kit program (FOLDER/FOLDER.s3p) from the .wav sounds of each FOLDER");
    auto request = std::make_shared<KitRequest>();
    kit->add_option("FOLDER", request->folders, "Folders of .wav sounds; at most 61 of each, in name order, one key each from key 36")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& folder) { return folder.empty() ? std::string("must not be empty") : std::string(); }, ""));
    kit->add_flag("--unique-names", request->uniqueNames,
                  std::string("When sounds share a sample name, make the kit from copies with unique names, in FOLDER/FOLDER") +
                      kUniqueCopiesSuffix);
    CLI::Option* dryRun = kit->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    kit->add_flag("--json", request->json, "With --dry-run: one JSON document per file")->needs(dryRun);
    kit->callback([&context, request] {
        ConsoleUi ui(context.err, context.errIsTerminal, request->uniqueNames);
        PlanListing listing(context.out, request->json);
        CommandFiles files;
        for (const std::string& folder : request->folders) {
            try {
                const std::optional<KitPlan> plan = planAutomaKit(ui, folder, SharedNameChoice::offerCopies);
                if (!plan) {
                    context.exitCode = 1;  // no sound files, or copies that cannot be made; the job has said so
                    continue;
                }
                if (const std::optional<std::string> refusal = refusalOf(*plan, files)) {
                    ui.showMessage(*refusal);
                    context.exitCode = 1;
                    continue;
                }
                addOutputs(*plan, folder, files);
                if (request->dryRun) {
                    for (const PlannedCopy& copy : plan->copies) listing.copy(copy);
                    listing.program(plan->program);
                } else {
                    writeKitPlan(*plan, [&context](const std::string& path) { context.out << path << '\n'; });
                }
                warnOfSharedNames(ui, *plan);
            } catch (const FileError& e) {
                ui.showMessage(e.what());
                context.exitCode = 1;
            }
        }
    });
}

}  // namespace tembrola
