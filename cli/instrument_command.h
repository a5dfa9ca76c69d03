#pragma once
// The batch tool's command of an instrument format: FILE... each become a folder holding its
// programs and the waves they play; -o, --velocity, --all-layers, the format's own options,
// --dry-run and --json, in the format's words.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/plan_listing.h"
#include "instrument/instrument_conversion.h"
#include "jobui/console_ui.h"

namespace tembrola {

// A command's --list: what it prints of each input instead of converting it, as plain text or JSON.
struct InputListing {
    std::string_view help;
    std::function<int(const std::vector<std::string>& inputs, CommandContext& context, bool json)> run;
};
// The listings of the commands that have one, by command.
using InputListings = std::map<std::string_view, InputListing>;

// The files of a plan, in the order they would be written, the report file last with its lines.
template <typename Wave>
void listPlan(PlanListing& listing, const InstrumentPlan<Wave>& plan) {
    for (const InstrumentWave& wave : plan.waves) {
        listing.wave({wave.path, wave.sampleName, wave.sources, wave.mixed, wave.frames, wave.description, wave.decodedFormat});
    }
    for (const InstrumentProgramPlan& program : plan.programs) listing.program(program.planned(), program.velocities);
    const std::vector<ReportLine> lines = heardLines(plan.reports);
    listing.reportFile(reportFilePath(plan.outputFolder), lines.size());
    for (const ReportLine& line : lines) listing.report(line.text, line.kind);
}

template <typename Format>
void addInstrumentCommand(CLI::App& app, CommandContext& context, std::optional<InputListing> inputListing = std::nullopt) {
    const InstrumentWords& words = Format::kWords;
    CLI::App* command = app.add_subcommand(std::string(words.command), std::string(words.description));
    struct Request {
        std::vector<std::string> inputs;
        typename Format::Options options;
        unsigned velocity = kDefaultVelocity;
        bool list = false;
        bool dryRun = false;
        bool json = false;
    };
    auto request = std::make_shared<Request>();
    command->add_option(std::string(words.inputName), request->inputs, std::string(words.inputHelp))->required();
    command->add_option("-o,--output", request->options.outputFolder, std::string(words.outputHelp))->option_text("FOLDER");
    command->add_option("--velocity", request->velocity, std::string(words.velocityHelp))
        ->check(CLI::Range(1, 127))
        ->default_val(unsigned{kDefaultVelocity});
    command->add_flag("--all-layers", request->options.allLayers, std::string(words.allLayersHelp));
    // The reports name the --velocity that takes each layer left out.
    request->options.velocityOffer = [](unsigned velocity) { return "--velocity " + std::to_string(velocity); };
    if constexpr (requires { Format::kFlags; }) {
        for (const auto& flag : Format::kFlags) command->add_flag(std::string(flag.name), request->options.*flag.member, std::string(flag.help));
    }
    if constexpr (requires { Format::kTexts; }) {
        for (const auto& text : Format::kTexts) {
            command->add_option(std::string(text.name), request->options.*text.member, std::string(text.help))->option_text(std::string(text.optionText));
        }
    }
    command->add_flag("--verbose", request->options.verbose,
                      "Show each input's report line by line after its files, not only the summary (the lines are always in its REPORT.txt)");
    CLI::Option* list = inputListing ? command->add_flag("--list", request->list, std::string(inputListing->help)) : nullptr;
    CLI::Option* dryRun = command->add_flag("--dry-run", request->dryRun, "Print what would be written, and write nothing");
    command->add_flag("--json", request->json, list ? "With --dry-run or --list: one JSON document per file" : "With --dry-run: one JSON document per file");
    if (list) dryRun->excludes(list);
    command->callback([&context, request, inputListing] {
        if (request->json && !request->dryRun && !request->list) {
            throw CLI::ValidationError("--json", inputListing ? "needs --dry-run or --list" : "needs --dry-run");
        }
        if (request->list) {
            context.exitCode = inputListing->run(request->inputs, context, request->json);
            return;
        }
        request->options.velocity = static_cast<std::uint8_t>(request->velocity);
        ConsoleUi ui(context.err, context.errIsTerminal);
        const std::vector<std::string> inputs = eachInputOnce(ui, request->inputs);
        std::size_t refused = 0;
        if (request->dryRun) {
            PlanListing listing(context.out, request->json);
            refused = planInstruments<Format>(ui, inputs, request->options, [&listing](const auto& plan) { listPlan(listing, plan); });
        } else {
            refused = convertInstruments<Format>(ui, inputs, request->options, printEachWritten(context, ui));
        }
        context.exitCode = refused == 0 ? 0 : 1;
    });
}

// A command for each format of the list, in its order.
template <typename Formats>
void addInstrumentCommands(CLI::App& app, CommandContext& context, const InputListings& listings = {}) {
    Formats::forEach([&]<typename Format>() {
        const auto listing = listings.find(Format::kWords.command);
        addInstrumentCommand<Format>(app, context, listing == listings.end() ? std::nullopt : std::optional<InputListing>(listing->second));
    });
}

}  // namespace tembrola
