// tembrola-cli keymap PROGRAM.s3p [-o FILE.svg]: the program's key map as an SVG picture.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "cli/commands.h"
#include "cli/program_listing.h"
#include "files/atomic_file.h"
#include "files/command_files.h"
#include "files/messages.h"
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
    const std::filesystem::path program = toFsPath(options.program);
    const ProgramFileLoad load = loadProgramFile(program);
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
#ifdef _WIN32
        // The picture's bytes as -o writes them: a standard output in text mode would end its
        // lines in CR LF.
        context.out.flush();
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        context.out << svg;
        return;
    }
    // Never over the program it draws, under any spelling of its name or through a link.
    CommandFiles files;
    files.addInput(program);
    const std::filesystem::path output = toFsPath(options.output);
    if (const std::optional<Refusal> refusal = files.claimOutput(output, options.program)) {
        context.err << failedOn(kCannotWrite, options.output, refusal->text) << '\n';
        context.exitCode = 1;
        return;
    }
    // A FIFO or a device the user names (/dev/stdout) takes the picture as it is drawn.
    AtomicFileWriter writer(output, WriteOptions::namedByUser());  // a FileError ends the command
    writer.write(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
    writer.commit();
    // The path of a file written; a stream has taken the picture itself, which a path would follow.
    if (!writer.isStream()) context.out << nameOn(context.out, options.output) << '\n';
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
