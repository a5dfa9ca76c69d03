/*
 * Runs the sfz command in-process on a small instrument with two velocity layers and checks which
 * layers become programs, what is printed and what reaches the disk. Without options the layer
 * holding velocity 100 is converted and the other is reported; --velocity picks another layer and
 * --all-layers takes both. A dry run prints its plan, reports included, to standard output.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;

// An instrument of two layers on key 38: soft below velocity 64, loud above.
class SfzCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lengths differ on purpose: 64 frames identify the soft sound in the dry run, 32
        // would be the loud one.
        writeBytes(dir / "soft.wav", plainWave(60, 64));
        writeBytes(dir / "loud.wav", plainWave(60, 32));
        writeText(dir / "Drum.sfz", "<group> key=38\n<region> sample=soft.wav hivel=63\n<region> sample=loud.wav lovel=64\n");
    }
    std::string at(const std::filesystem::path& name) const { return fromFsPath((dir / name).make_preferred()); }

    TempDir dir;
};

TEST_F(SfzCommandTest, ConvertsPrintingThePathsWritten) {
    const ToolRun run = runTool({"sfz", at("Drum.sfz")});
    EXPECT_EQ(run.status, 0) << run.err;
    // Velocity 100 falls in 64-127, so only the loud sound is written, into a folder named after
    // the instrument, the wave before the program that uses it.
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("Drum/LOUD.wav"), at("Drum/Drum.s3p")}));
    // The hint in brackets is a velocity that would select the missing layer: 1 for 0-63, and 64
    // for 64-127 in the dry run below.
    EXPECT_NE(run.err.find("Drum: the velocity layers that do not hold velocity 100 are left out: 0-63 (--velocity 1)"), std::string::npos) << run.err;

    const ToolRun layers = runTool({"sfz", "--all-layers", "-o", at("out"), at("Drum.sfz")});
    EXPECT_EQ(layers.status, 0) << layers.err;
    // With -o the instrument's folder is made under the given one, and the two layers become
    // numbered programs.
    EXPECT_EQ(listFolder(dir / "out" / "Drum"), (std::vector<std::string>{"Drum_0.s3p", "Drum_1.s3p", "LOUD.wav", "SOFT.wav"}));
}

TEST_F(SfzCommandTest, DryRunWritesNothing) {
    const ToolRun dry = runTool({"sfz", "--dry-run", "--json", "--velocity", "10", at("Drum.sfz")});
    EXPECT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> lines = linesOf(dry.out);
    // Each line is a JSON document of its own, so the count must be right before the lines are
    // indexed.
    ASSERT_EQ(lines.size(), 3u) << dry.out;  // the wave, the program, the one report
    const nlohmann::json wave = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(wave["sampleName"], "SOFT        ");
    EXPECT_EQ(wave["frames"], 64);
    EXPECT_EQ(wave["samples"], nlohmann::json::array({at("soft.wav")}));
    EXPECT_FALSE(wave.contains("format"));  // a 16-bit WAV sound is copied, not decoded
    EXPECT_EQ(nlohmann::json::parse(lines[1])["keygroups"].size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["report"], "Drum: the velocity layers that do not hold velocity 10 are left out: 64-127 (--velocity 64)");
    EXPECT_FALSE(std::filesystem::exists(dir / "Drum"));
    EXPECT_EQ(runTool({"sfz", "--json", at("Drum.sfz")}).status, 2);  // --json needs --dry-run
}

}  // namespace
}  // namespace tembrola
