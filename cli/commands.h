#pragma once
// Each batch command registers itself on the tool's parser and reports through the context.

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/instrument_manual.h"
#include "jobui/console_ui.h"
#include "jobui/job_ui.h"

namespace tembrola {

struct CommandContext {
    std::ostream& out;  // requested output: the paths written, the inspected files
    std::ostream& err;  // messages
    bool errIsTerminal = false;
    int exitCode = 0;
};

// The inputs a command works on: each file or folder once, a later name of one named before noted
// through ui and left out.
std::vector<std::string> eachInputOnce(JobUi& ui, const std::vector<std::string>& inputs);

// Told each file a conversion writes: prints its path at once, clearing ui's progress line first
// (a terminal shows both streams on one screen).
std::function<void(const std::string& path)> printEachWritten(CommandContext& context, ConsoleUi& ui);

void addInspectCommand(CLI::App& app, CommandContext& context);
void addKitCommand(CLI::App& app, CommandContext& context);
void addModelCommand(CLI::App& app, CommandContext& context);
void addAwaveCommand(CLI::App& app, CommandContext& context);
void addKeymapCommand(CLI::App& app, CommandContext& context);
// A command for each instrument format (formats/instrument_formats.h).
void addInstrumentFormatCommands(CLI::App& app, CommandContext& context);
// Their part of the manual page, from the same registration.
InstrumentManual instrumentFormatsManual();
void addRenderCommand(CLI::App& app, CommandContext& context);  // where the build has the preview

}  // namespace tembrola
