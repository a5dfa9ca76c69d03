// A format added to the programs from its own folder: registered in a list of its own, it gets a
// batch command, is taken from a drop, converted by the desktop's job and read by the fuzz target,
// all from the same code the registered formats run. The program's keygroup k holds its low and
// high key in its parameter bytes 3 and 4; a written wave is RIFF (12 bytes), "fmt " (8 + 16),
// then "smpl", whose unity note lies 12 bytes into its body.

#include "tests/toneformat/tone_format.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/instrument_drop.h"
#include "app/instrument_job.h"
#include "cli/instrument_command.h"
#include "cli/instrument_manual.h"
#include "formats/instrument_formats.h"
#include "fuzz/instrument_formats_fuzz.h"
#include "tests/support/program_decoder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola::testing {
namespace {

namespace fs = std::filesystem;

using ToneFormats = FormatList<ToneFormat>;

constexpr std::size_t kKeyLowByte = 3;
constexpr std::size_t kUnityNoteAt = 12 + 8 + 16 + 8 + 12;
constexpr std::size_t kFrames = 64;

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 | static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

// The tool's parser with the list's commands alone, run on args.
int runCommand(std::vector<std::string> args, std::string& out, std::string& err) {
    CLI::App app;
    std::ostringstream outStream, errStream;
    CommandContext context{outStream, errStream};
    addInstrumentCommands<ToneFormats>(app, context);
    std::reverse(args.begin(), args.end());
    app.parse(args);
    out = outStream.str();
    err = errStream.str();
    return context.exitCode;
}

TEST(ToneFormat, ItsCommandConvertsAFileEndToEnd) {
    TempDir dir;
    writeBytes(dir / "kick.wav", buildWave({formatChunk(), dataChunk(pcmFrames(kFrames))}));
    writeText(dir / "Lead.tone", "kick.wav 36 130 60\n");  // refused: 130 is no key
    writeText(dir / "Bass.tone", "kick.wav 12 48 40\n");   // its keys cut to 24..48
    std::string out, err;

    EXPECT_EQ(runCommand({"tone", fromFsPath(dir / "Bass.tone"), "--dry-run"}, out, err), 0) << err;
    EXPECT_NE(out.find(fromFsPath(dir / "Bass" / "Bass.s3p")), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "Bass"));

    EXPECT_EQ(runCommand({"tone", fromFsPath(dir / "Lead.tone"), fromFsPath(dir / "Bass.tone")}, out, err), 1);
    EXPECT_EQ(err, fromFsPath(dir / "Lead.tone") + ": not a tone file\nkeys below 24 or above 120 silent: 1 of 1 tone file\nThe details are in " +
                       fromFsPath(dir / "Bass" / "REPORT.txt") + ".\n");
    EXPECT_EQ(out, fromFsPath(dir / "Bass" / "KICK.wav") + "\n" + fromFsPath(dir / "Bass" / "Bass.s3p") + "\n" + fromFsPath(dir / "Bass" / "REPORT.txt") + "\n");
    EXPECT_EQ(listFolder(dir / "Bass"), (std::vector<std::string>{".tembrola-written", "Bass.s3p", "KICK.wav", "REPORT.txt"}));
    const std::vector<std::uint8_t> program = readBytes(dir / "Bass" / "Bass.s3p");
    EXPECT_EQ(keygroupCountOf(program), 1U);
    EXPECT_EQ(keygroupBytes(program, 0, kKeyLowByte, 2), (std::vector<int>{24, 48}));
    EXPECT_EQ(sampleNameCodes(program, 0), samplerCodes("KICK        "));
    const std::vector<std::uint8_t> wave = readBytes(dir / "Bass" / "KICK.wav");
    EXPECT_EQ(le32(wave, kUnityNoteAt), 40U);
    const std::vector<std::uint8_t> frames = pcmFrames(kFrames);
    ASSERT_GE(wave.size(), frames.size());
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), wave.end() - static_cast<std::ptrdiff_t>(frames.size())));
}

TEST(ToneFormat, ADropAndTheDesktopJobTakeItsFiles) {
    TempDir dir;
    writeBytes(dir / "kick.wav", buildWave({formatChunk(), dataChunk(pcmFrames(kFrames))}));
    writeText(dir / "Lead.tone", "kick.wav 36 48 60\n");
    InstrumentDrop<ToneFormats> drop;
    const auto never = [](std::string_view) -> bool { throw std::logic_error("a file format asks nothing"); };
    EXPECT_TRUE(drop.take(fromFsPath(dir / "Lead.TONE"), false, never));
    EXPECT_FALSE(drop.take(fromFsPath(dir / "Lead.sfz"), false, never));
    EXPECT_FALSE(drop.take(fromFsPath(dir.path()), true, never));
    std::vector<std::string> taken;
    drop.run([&taken]<typename Format>(const std::vector<std::string>& inputs) { taken = inputs; });
    EXPECT_EQ(taken, std::vector<std::string>{fromFsPath(dir / "Lead.TONE")});

    RecordingUi ui;
    const std::vector<std::string> inputs{fromFsPath(dir / "Lead.tone")};
    runInstrumentJob<ToneFormat>(ui, inputs, "/home");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Done: 1 tone file converted.\n\n" + inputs[0] + ": converted into " + fromFsPath(dir / "Lead")});
    EXPECT_EQ(listFolder(dir / "Lead"), (std::vector<std::string>{".tembrola-written", "KICK.wav", "Lead.s3p", "REPORT.txt"}));
}

// Its part of the manual page, in roff: the synopsis of its command's options and its entry.
TEST(ToneFormat, TheManualPageDescribesItsCommand) {
    const InstrumentManual manual = instrumentManual<ToneFormats>();
    EXPECT_EQ(manual.synopsis, ".B tembrola\\-cli tone\n"
                               ".RB [ \\-o\n.IR FOLDER ]\n"
                               ".RB [ \\-\\-velocity\n.IR N ]\n"
                               ".RB [ \\-\\-all\\-layers ]\n"
                               ".RB [ \\-\\-verbose ]\n"
                               ".RB [ \\-\\-dry\\-run \" [\" \\-\\-json ]]\n"
                               ".IR FILE.tone ...\n"
                               ".br\n");
    EXPECT_EQ(manual.commands, ".TP\n.BI tone \" FILE.tone...\"\nConverts tone files.\n"
                               ".RS\n"
                               ".TP\n.BR \\-o \", \" \\-\\-output \" \\fIFOLDER\\fR\"\nMakes each tone file's folder inside\n.I FOLDER\n"
                               "(made if missing) rather than beside the tone file.\n"
                               ".TP\n.BI \\-\\-velocity \" N\"\nConverts the zone whose velocity range holds\n.I N\n(1\\-127, default 100).\n"
                               ".TP\n.B \\-\\-verbose\nShows the lines of each tone file's report file on the standard error as it is converted, before the summary.\n"
                               ".RE\n");
}

TEST(ToneFormat, TheFuzzTargetReadsAndPlansIt) {
    TempDir dir;
    // The first byte picks the format; the target's properties abort on a broken one.
    for (const std::string& input : {std::string("\0kick.wav 36 48 60", 18), std::string("\0x", 2), std::string("\0", 1)}) {
        const std::vector<std::uint8_t> bytes(input.begin(), input.end());
        fuzz::fuzzInstrumentFormats<ToneFormats>(bytes, dir / "fuzz");
    }
    EXPECT_TRUE(fs::exists(dir / "fuzz" / "input.tone"));
}

}  // namespace
}  // namespace tembrola::testing
