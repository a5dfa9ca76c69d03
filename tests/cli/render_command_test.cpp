/*
 * Runs the render command in-process on a small program file made on disk and checks its exit
 * status, its printed text and the wave it leaves. Each test builds its own TwoKeygroups, whose
 * constructor writes the wave and the program before runTool gets their paths. One test takes the
 * plan of a dry run, one the bytes of a finished wave, and one the refusals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_order.h"
#include "programfile/program_file.h"
#include "tests/cli/run_tool.h"
#include "tests/render/preview_fixture.h"

namespace tembrola {
namespace {

using testing::runTool;
using testing::SamplerFields;
using testing::TempDir;

// A melodic program of two keygroups over a folder with one looped wave; the second keygroup's
// wave is missing.
struct TwoKeygroups {
    TempDir dir;
    // Initialised from dir, so dir must stay declared above it; the file itself appears only when
    // the constructor body runs.
    std::string program = fromFsPath(dir / "Lead.s3p");

    TwoKeygroups() {
        // The ratios of the dry run rest on unity note 60: key 48 gives 2^((48 - 60) / 12) = 0.5
        // and key 72 gives 2.
        testing::writeBytes(dir / "LEAD.wav", testing::waveOfSamples(testing::sine(400, 100), SamplerFields{.unityNote = 60, .loop = std::pair{100u, 199u}}));
        // The ranges 48-72 and 72-84 share key 72, so one note there reaches both keygroups.
        const ProgramFileContents contents = testing::programContents("PREVIEW", {{"LEAD", 48, 72}, {"GONE", 72, 84}});
        testing::writeBytes(dir / "Lead.s3p", assembleProgramFile(contents.program, contents.keygroups));
    }
};

TEST(RenderCommand, TheDryRunListsEachNoteWithItsKeygroupWaveRatioAndLoop) {
    TwoKeygroups fixture;
    const std::string output = fromFsPath(fixture.dir / "out.wav");
    // Mixes names with numbers and commas with spaces; C2 is key 48, so C8 is 48 + 6 x 12 = 120,
    // above both keygroups.
    const testing::ToolRun run = runTool({"render", fixture.program, "--notes", "C2,72 C8", "--dry-run", "-o", output});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = testing::linesOf(run.out);
    // Three notes give four rows, since key 72 has a row for each keygroup that holds it. Column
    // spacing is compared too.
    const std::vector<std::string> expected = {
        output,
        "  program     PREVIEW",
        "  notes       3, each held 1.5 s, then 0.1 s of release",
        " key  note    kg  sample        wave                  ratio  loop",
        "  48  C2       0  LEAD          LEAD.wav                0.5  100-199",
        "  72  C4       0  LEAD          LEAD.wav                  2  100-199",
        "  72  C4       1  GONE          (none)                    -  -",
        " 120  C8       -  -             (no keygroup)             -  -",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(run.err.find("has the sample name GONE"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No keygroup holds key 120 (C8): it is silent"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// The wave written: 16-bit PCM at 44.1 kHz, one channel for mono waves, each note held for the
// seconds asked and released for 0.1 s.
TEST(RenderCommand, WritesTheNotesOneAfterAnotherIntoA16BitWave) {
    TwoKeygroups fixture;
    const std::string output = fromFsPath(fixture.dir / "out.wav");
    const testing::ToolRun run = runTool({"render", fixture.program, "--notes", "60 61", "--seconds", "0.5", "-o", output});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, output + "\n");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "The preview plays keys, pitch and loops: the filter, the envelopes and velocity zones 2-4 are left to the sampler");
    const std::vector<std::uint8_t> wave = testing::readBytes(output);
    // Ends the test on a short file, since the reads at fixed offsets below reach byte 35.
    ASSERT_GT(wave.size(), 44u);
    EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wave.begin() + 12, wave.begin() + 16), "fmt ");
    EXPECT_EQ(readU16le(wave, 20), 1);      // PCM
    EXPECT_EQ(readU16le(wave, 22), 1);      // one channel
    EXPECT_EQ(readU32le(wave, 24), 44100u);
    EXPECT_EQ(readU16le(wave, 34), 16);
    // 0.5 s held is 22050 frames at 44100 Hz and 0.1 s of release 4410; two mono notes of 2-byte
    // samples make 2 x 26460 x 2 = 105840 bytes.
    const std::size_t noteFrames = 22050 + 4410;
    const auto data = std::search(wave.begin(), wave.end(), std::begin("data"), std::end("data") - 1);
    ASSERT_NE(data, wave.end());
    EXPECT_EQ(readU32le(wave, static_cast<std::size_t>(data - wave.begin()) + 4), 2 * noteFrames * 2);
}

TEST(RenderCommand, RefusesWhatItCannotPlayOrWrite) {
    TwoKeygroups fixture;
    // Read before the runs because one case names this very wave as its output; the last check
    // compares against these bytes.
    const std::vector<std::uint8_t> lead = testing::readBytes(fixture.dir / "LEAD.wav");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 2 goes with unusable arguments, 1 with files that cannot serve. Messages about files
    // stop at the colon, as the reason after it is not compared.
    const std::vector<Case> kCases = {
        {{"render", fixture.program, "--notes", "C3 H3"}, 2, "render: --notes: \"H3\" is no key: name a note (C3, F#4) or a key number 0..127\n"},
        {{"render", fixture.program, "-o", fromFsPath(fixture.dir / "LEAD.wav")}, 1, "Cannot write " + fromFsPath(fixture.dir / "LEAD.wav") + ": "},
        {{"render", fromFsPath(fixture.dir / "LEAD.wav")}, 1, fromFsPath(fixture.dir / "LEAD.wav") + " is not a program file: "},
        {{"render", fromFsPath(fixture.dir / "none.s3p")}, 1, "Cannot read " + fromFsPath(fixture.dir / "none.s3p") + ": "},
        {{"render", fixture.program, "--seconds", "-1"}, 2, ""},
    };
    for (const Case& c : kCases) {
        const testing::ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(testing::readBytes(fixture.dir / "LEAD.wav"), lead);
}

}  // namespace
}  // namespace tembrola
