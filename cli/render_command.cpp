// tembrola-cli render PROGRAM.s3p [-o PREVIEW.wav] [--notes LIST] [--seconds S] [--dry-run]: the
// program's notes played from its waves into a 16-bit wave, to hear it before the sampler does.

#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/program_listing.h"
#include "files/command_files.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "programfile/note_name.h"
#include "programfile/program_file_reader.h"
#include "render/preview.h"
#include "wave/wave_writer.h"

namespace tembrola {
namespace {

// Filled in while the command line is parsed. The notes stay raw text until renderProgram reads
// them, so a bad list is reported there and not by the parser.
struct RenderOptions {
    std::string program;
    std::string output;  // empty: NAME-preview.wav in the current folder
    std::string notes;   // empty: the default phrase
    double seconds = kDefaultHoldSeconds;
    bool dryRun = false;
};

// stem drops both folder and extension, so kits/KICK.s3p gives KICK-preview.wav, which lands in
// the current folder and not beside the program.
std::string defaultOutput(const std::filesystem::path& program) { return fromFsPath(program.stem()) + "-preview.wav"; }

// Six significant digits without trailing zeros: 1.0594631 prints as 1.05946 and 1.5 stays 1.5.
std::string ratioCell(const PreviewVoice& voice) {
    std::ostringstream text;
    text << std::setprecision(6) << voice.speed;
    return text.str();
}

// voice.wave is an optional index into plan.waves. It is tested first, so a voice without a wave
// never reaches the lookup and gets "-", as does a wave without a loop.
std::string loopCell(const PreviewPlan& plan, const PreviewVoice& voice) {
    if (!voice.wave || !plan.waves[*voice.wave].loop) return "-";
    const WaveLoop& loop = *plan.waves[*voice.wave].loop;
    return std::to_string(loop.start) + "-" + std::to_string(loop.end);
}

// The cells built in printPlan must follow this order, since printListingRow pairs them with the
// columns by position.
constexpr ListingColumn kNoteColumns[] = {{"key", 4, true}, {"note", 5, false}, {"kg", 3, true}, {"sample", 12, false},
                                          {"wave", 16, false}, {"ratio", 9, true}, {"loop", 0, false}};

void printPlan(std::ostream& out, const std::string& output, const ProgramFileContents& contents, const PreviewPlan& plan) {
    out << output << '\n';
    out << "  program     " << shownSamplerName(contents.program, program_byte::programName) << '\n';
    out << "  notes       " << plan.notes.size() << ", each held " << plan.holdSeconds << " s, then " << kReleaseSeconds << " s of release\n";
    std::vector<std::string> titles;
    for (const ListingColumn& column : kNoteColumns) titles.emplace_back(column.title);
    printListingRow(out, kNoteColumns, titles);
    for (const PreviewNote& note : plan.notes) {
        const std::string key = std::to_string(note.key), name = noteName(note.key).value_or("-");
        // A key that no keygroup answers still gets a row of its own, so every note of the plan
        // shows in the table. The loop over the voices then has nothing to add.
        if (note.voices.empty()) {
            const std::vector<std::string> cells{key, name, "-", "-", "(no keygroup)", "-", "-"};
            printListingRow(out, kNoteColumns, cells);
        }
        for (const PreviewVoice& voice : note.voices) {
            const std::string wave = voice.wave ? fromFsPath(plan.waves[*voice.wave].path.filename()) : "(none)";
            // Three cases: "-" without a wave, "beyond" for a voice that has a wave but is not
            // playable, and otherwise the speed.
            const std::string ratio = voice.wave ? (voice.playable ? ratioCell(voice) : "beyond") : "-";
            const std::vector<std::string> cells{key, name, std::to_string(voice.keygroup), voice.sampleName, wave, ratio, loopCell(plan, voice)};
            printListingRow(out, kNoteColumns, cells);
        }
    }
}

// Stops at the first problem with a message on err and an exit code: 2 for a note list that cannot
// be read, 1 for a program that cannot be loaded, has nothing to play or whose output is refused.
// The wave is written only after all these checks.
void renderProgram(const RenderOptions& options, CommandContext& context) {
    const std::filesystem::path program = toFsPath(options.program);
    const ProgramFileLoad load = loadProgramFile(program);
    if (!load.failure.empty() || !load.read.ok()) {
        context.err << (load.failure.empty() ? options.program + " is not a program file: " + load.read.error->message()
                                             : failedOn(kCannotRead, options.program, load.failure))
                    << '\n';
        context.exitCode = 1;
        return;
    }
    // Left empty when --notes is not given, which planPreview must be able to tell from a list of
    // keys: it then picks the default phrase.
    std::optional<std::vector<int>> keys;
    if (!options.notes.empty()) {
        std::string whyNot;
        keys = readKeyList(options.notes, whyNot);
        if (!keys) {
            context.err << "render: --notes: " << whyNot << '\n';
            context.exitCode = 2;
            return;
        }
    }
    const ProgramFileContents& contents = load.read.contents;
    // A bare file name has an empty parent path, so "." stands in for it and the waves are looked
    // for in the current folder.
    const PreviewPlan plan = planPreview(contents, program.parent_path().empty() ? "." : program.parent_path(), keys, options.seconds);
    const std::string output = options.output.empty() ? defaultOutput(program) : options.output;
    // Remarks and reports go to err, so that out carries only the dry run's listing or the path of
    // the written wave.
    context.err << kPreviewLeavesOut << '\n';
    for (const std::string& report : plan.reports) context.err << report << '\n';
    if (plan.notes.empty()) {
        context.err << options.program << " has no keygroup to play: no preview is written\n";
        context.exitCode = 1;
        return;
    }
    // Never over the program or a wave it plays, under any spelling of its name or through a link.
    CommandFiles files;
    files.addInput(program);
    for (const PreviewWave& wave : plan.waves) files.addInput(wave.path);
    if (const std::optional<Refusal> refusal = files.claimOutput(toFsPath(output), output)) {
        context.err << failedOn(kCannotWrite, output, refusal->text) << '\n';
        context.exitCode = 1;
        return;
    }
    // This comes after claimOutput, so a dry run refuses the same outputs as a real run, and
    // before renderPreview, so no sound is computed for it.
    if (options.dryRun) {
        printPlan(context.out, output, contents, plan);
        return;
    }
    const PreviewSound sound = renderPreview(plan);
    if (sound.clipped > 0) context.err << "The keygroups add up beyond full scale: " << sound.clipped << " samples of the preview are clipped\n";
    // The rate is fixed, but the channel count is known only once the sound is rendered, so the
    // description is filled in here.
    WaveDescription description;
    description.rate = kPreviewRate;
    description.channels = sound.channels;
    writeWave(toFsPath(output), description, pcm16Bytes(sound));  // a FileError ends the command
    context.out << output << '\n';
}

}  // namespace

void addRenderCommand(CLI::App& app, CommandContext& context) {
    // The callback runs during parsing, after this function has returned. Its copy of the shared
    // pointer keeps the options alive until then, while context is held by reference and must
    // outlive the app's parsing.
    auto options = std::make_shared<RenderOptions>();
    CLI::App* command = app.add_subcommand("render", "Play a program's notes from its waves into a 16-bit wave, to hear it before the sampler does");
    command->add_option("PROGRAM", options->program, "The program file; its waves are the .wav files beside it")->required();
    command->add_option("-o,--output", options->output, "The wave to write (default: NAME-preview.wav in the current folder)");
    command->add_option("--notes", options->notes,
                        "The keys to play, one after another: note names (C3 is key 60, F#4) or numbers, apart by commas or blanks "
                        "(default: a kit's keys once each; each keygroup's lowest, unity and highest key)");
    // The range check rejects a value outside 0 to kLongestHoldSeconds during parsing, before
    // renderProgram runs. capture_default_str shows the initial value of seconds in the help.
    command->add_option("--seconds", options->seconds, "How long each key is held")->check(CLI::Range(0.0, kLongestHoldSeconds))->capture_default_str();
    command->add_flag("--dry-run", options->dryRun, "List each note with its keygroup, wave, ratio and loop; write nothing");
    command->callback([options, &context] { renderProgram(*options, context); });
}

}  // namespace tembrola
