#include "cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/program_listing.h"
#include "files/atomic_file.h"
#include "files/distinct_inputs.h"
#include "files/path_text.h"
#include "files/refusal.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

std::string subcommandNames(CLI::App& app) {
    std::string names;
    for (const CLI::App* command : app.get_subcommands({})) names += (names.empty() ? "" : ", ") + command->get_name();
    return names;
}

// The first word of the command line when no subcommand was taken and it names none: what a
// user who mistyped a subcommand is told of, rather than that one is required.
std::optional<std::string> unknownSubcommand(CLI::App& app, std::span<const std::string> args) {
    if (!app.get_subcommands().empty()) return std::nullopt;
    const auto word = std::find_if(args.begin() + (args.empty() ? 0 : 1), args.end(), [](const std::string& arg) { return !arg.starts_with('-'); });
    if (word == args.end()) return std::nullopt;
    return *word;
}

int parseAndRun(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    CLI::App app{"Turns sound material into sampler program files (.s3p).", "tembrola-cli"};
    app.set_version_flag("--version", std::string("tembrola-cli ") + TEMBROLA_VERSION);
    app.require_subcommand(1);
    // Options begin with "-" everywhere: on Windows, CLI11 would take "/Kits/Drums" for one.
    app.allow_windows_style_options(false);

    CommandContext context{out, err, errIsTerminal};
    const OutputFolderScope folders;  // each output folder is opened once for the whole command
    addKitCommand(app, context);
    addModelCommand(app, context);
    addAwaveCommand(app, context);
    addInspectCommand(app, context);
    addKeymapCommand(app, context);
    addInstrumentFormatCommands(app, context);
#ifdef TEMBROLA_HAVE_PREVIEW
    addRenderCommand(app, context);
#endif

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    std::reverse(reversed.begin(), reversed.end());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        if (const std::optional<std::string> word = unknownSubcommand(app, args)) {
            err << "tembrola-cli: \"" << escapedText(*word) << "\" is not a subcommand; the subcommands are " << subcommandNames(app) << " (see tembrola-cli --help)\n";
        } else {
            err << "tembrola-cli: " << escapedText(e.what()) << " (see tembrola-cli --help)\n";
        }
        return 2;
    } catch (const std::exception& e) {
        // A file that cannot be written ends the whole command, as it does in the application;
        // so does anything else that goes wrong, with what is known of it.
        err << escapedText(e.what(), LineBreaks::keep) << '\n';
        return 1;
    }
    return context.exitCode;
}

}  // namespace

std::vector<std::string> eachInputOnce(JobUi& ui, const std::vector<std::string>& inputs) {
    std::vector<std::string> preferred;
    for (const std::string& input : inputs) preferred.push_back(withPreferredSeparators(input));
    DistinctInputs distinct = distinctInputs(preferred);
    for (const std::string& note : distinct.notes) ui.showMessage(note);
    return std::move(distinct.inputs);
}

std::function<void(const std::string& path)> printEachWritten(CommandContext& context, ConsoleUi& ui) {
    return [&context, &ui](const std::string& path) {
        ui.clearProgressLine();
        context.out << nameOn(context.out, path) << '\n';
        context.out.flush();
    };
}

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    const int status = parseAndRun(args, out, err, errIsTerminal);
    // What the tool prints is its answer (the paths written): an output that cannot take it is a
    // failure like any other. A stream that failed earlier is cleared, so that its last flush tries
    // the bytes it kept once more and errno says why.
    const bool failedBefore = out.fail();
    out.clear();
    errno = 0;
    if (out.flush() && !failedBefore) return status;
    const int error = errno;
    err << "Cannot write the standard output" << (error != 0 ? std::string(": ") + systemReason(error) : std::string()) << '\n';
    return 1;
}

}  // namespace tembrola
