/*
 * Registers the kit subcommand and runs it. Parsing fills a shared request, and the callback then
 * takes the folders one by one through a single batch. The batch hands each kit's plan to a
 * writer, which either lists the plan or carries it out, so a dry run goes through the same
 * planning as a real one. Listings and written paths go to the standard output, while the console
 * UI is given the error stream.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "automakit/automakit.h"
#include "automakit/kit_batch.h"
#include "cli/cli_words.h"
#include "cli/commands.h"
#include "cli/program_listing.h"
#include "cli/plan_listing.h"
#include "files/messages.h"
#include "jobui/console_ui.h"

namespace tembrola {
namespace {

// The parsed options write straight into these members; a default stands when its option is not
// given.
struct KitRequest {
    std::vector<std::string> folders;
    bool uniqueNames = false;
    bool convertSounds = false;
    bool dryRun = false;
    bool json = false;
};

}  // namespace

// kit FOLDER...: one kit batch, each folder its own AutomaKit run, as a folder named at start-up runs it.
void addKitCommand(CLI::App& app, CommandContext& context) {
    CLI::App* kit = app.add_subcommand("kit", "Build a drum-kit program (FOLDER/FOLDER.s3p) from the .wav sounds of each FOLDER");
    // The options are bound to the request's members and the callback runs after this function has
    // returned, so the callback's copy of the pointer keeps the request alive.
    auto request = std::make_shared<KitRequest>();
    // The validator returns the error text, and an empty string means the folder is accepted. An
    // empty argument is thus refused while parsing, before any folder is worked on.
    kit->add_option("FOLDER", request->folders, "Folders of .wav sounds; at most 61 of each, in name order, one key each from key 36")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& folder) { return folder.empty() ? std::string("must not be empty") : std::string(); }, ""));
    // This choice reaches the batch through the console UI, which is built with it, not through an
    // argument of the batch itself.
    kit->add_flag("--unique-names", request->uniqueNames,
                  std::string("When sounds share a sample name, make the kit from copies with unique names, in FOLDER/FOLDER") +
                      kUniqueCopiesSuffix);
    kit->add_flag("--convert-sounds", request->convertSounds,
                  std::string("Take the FLAC, AIFF, Ogg and other sounds too: when some sound is not a 16-bit PCM WAV file, "
                              "make the kit in FOLDER/FOLDER") +
                      kConvertedSoundsSuffix + " from 16-bit waves decoded from them and copies of the 16-bit ones");
    CLI::Option* dryRun = kit->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    // needs() makes --json without --dry-run a parse error, so the callback need not check the
    // pair.
    kit->add_flag("--json", request->json, "With --dry-run: one JSON document per file")->needs(dryRun);
    kit->callback([&context, request] {
        ConsoleUi ui(context.err, context.errIsTerminal, request->uniqueNames);
        PlanListing listing(context.out, request->json);
        // Copies and decodes are listed ahead of the program. The listing is captured by reference
        // and outlives the batch's runs, as both are local to the callback.
        const KitWriter list = [&listing](const KitPlan& plan) {
            for (const PlannedCopy& copy : plan.copies) listing.copy(copy);
            for (const PlannedDecode& decode : plan.decodes) listing.decode(decode);
            listing.program(plan.program);
        };
        const KitWriter write = [&context](const KitPlan& plan) {
            writeKitPlan(plan, [&context](const std::string& path) { context.out << nameOn(context.out, path) << '\n'; });
        };
        KitBatch kits(ui, SharedNameChoice::offerCopies, kUniqueNamesHint,
                      request->convertSounds ? KitSounds::convert : KitSounds::wavFiles, kConvertSoundsHint);
        // One batch serves all the folders, so its failed() is asked once, after the last of them.
        // The exit code is left alone when nothing failed.
        for (const std::string& folder : eachInputOnce(ui, request->folders)) kits.run(folder, request->dryRun ? list : write);
        if (kits.failed()) context.exitCode = 1;
    });
}

}  // namespace tembrola
