// tembrola-cli keymap PROGRAM.s3p [-o FILE.svg]: the program's key map as an SVG picture.

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "cli/commands.h"
#include "files/atomic_file.h"
#include "files/path_text.h"
#include "keymap/key_map.h"
#include "keymap/key_map_svg.h"
#include "programfile/program_file_reader.h"

namespace tembrola {
namespace {

struct KeymapOptions {
    std::string program;
    std::string output;  // empty: stdout
};

void drawKeyMap(const KeymapOptions& options, CommandContext& context) {
    const ProgramFileLoad load = loadProgramFile(toFsPath(options.program));
    if (!load.failure.empty()) {
        context.err << "keymap: cannot read " << options.program << ": " << load.failure << '\n';
        context.exitCode = 1;
        return;
    }
    if (!load.read.ok()) {
        context.err << "keymap: " << options.program << " is not a program file: " << load.read.error->message() << '\n';
        context.exitCode = 1;
        return;
    }
    const std::string svg = keyMapSvg(layOutKeyMap(load.read.contents));
    if (options.output.empty()) {
        context.out << svg;
        return;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(svg.data());
    writeFileAtomically(toFsPath(options.output), std::span(bytes, svg.size()));  // a FileError ends the command
    context.out << options.output << '\n';
}

}  // namespace

void addKeymapCommand(CLI::App& app, CommandContext& context) {
    auto options = std::make_shared<KeymapOptions>();
    CLI::App* command = app.add_subcommand("keymap", "Draw a program's key map (.s3p) as an SVG picture: keyboard, keygroups, sample names");
    command->add_option("PROGRAM", options->program, "The program file")->required();
    command->add_option("-o,--output", options->output, "Write the picture to this file instead of stdout");
    command->callback([options, &context] { drawKeyMap(*options, context); });
}

}  // namespace tembrola
