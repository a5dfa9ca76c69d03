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
    EXPECT_EQ(linesOf(run.out), (std::vector<std::string>{at("Drum/LOUD.wav"), at("Drum/Drum.s3p"), at("Drum/REPORT.txt")}));
    EXPECT_EQ(run.err, "louder or softer layers left out: 1 of 1 instrument\nThe details are in " + at("Drum/REPORT.txt") + ".\n");
    EXPECT_NE(readFileText(dir / "Drum" / "REPORT.txt").find("\nDrum: the velocity layers that do not hold velocity 100 are left out: 1-63 (--velocity 1)\n"),
              std::string::npos);

    const ToolRun layers = runTool({"sfz", "--all-layers", "-o", at("out"), at("Drum.sfz")});
    EXPECT_EQ(layers.status, 0) << layers.err;
    EXPECT_EQ(listFolder(dir / "out" / "Drum"), (std::vector<std::string>{".tembrola-written", "Drum v001-063.s3p", "Drum v064-127.s3p", "LOUD.wav", "REPORT.txt", "SOFT.wav"}));
}

TEST_F(SfzCommandTest, DryRunWritesNothing) {
    const ToolRun dry = runTool({"sfz", "--dry-run", "--json", "--velocity", "10", at("Drum.sfz")});
    EXPECT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> lines = linesOf(dry.out);
    ASSERT_EQ(lines.size(), 4u) << dry.out;  // the wave, the program, the report file and its one line
    const nlohmann::json wave = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(wave["sampleName"], "SOFT        ");
    EXPECT_EQ(wave["frames"], 64);
    EXPECT_EQ(wave["samples"], nlohmann::json::array({at("soft.wav")}));
    EXPECT_FALSE(wave.contains("format"));  // a 16-bit WAV sound is copied, not decoded
    EXPECT_EQ(nlohmann::json::parse(lines[1])["keygroups"].size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["file"], at("Drum/REPORT.txt"));
    EXPECT_EQ(nlohmann::json::parse(lines[3])["report"], "Drum: the velocity layers that do not hold velocity 10 are left out: 64-127 (--velocity 64)");
    EXPECT_FALSE(std::filesystem::exists(dir / "Drum"));
    EXPECT_EQ(runTool({"sfz", "--json", at("Drum.sfz")}).status, 2);  // --json needs --dry-run
}

// Each layer program's velocities: in its file's name, in the dry run's text and in its JSON.
TEST_F(SfzCommandTest, DryRunNamesTheVelocitiesOfEachLayer) {
    const ToolRun json = runTool({"sfz", "--dry-run", "--json", "--all-layers", at("Drum.sfz")});
    EXPECT_EQ(json.status, 0) << json.err;
    std::vector<nlohmann::json> programs;
    for (const std::string& line : linesOf(json.out)) {
        nlohmann::json document = nlohmann::json::parse(line);
        if (document.contains("keygroups")) programs.push_back(std::move(document));
    }
    ASSERT_EQ(programs.size(), 2u) << json.out;
    EXPECT_EQ(programs[0]["file"], at("Drum/Drum v001-063.s3p"));
    EXPECT_EQ(programs[0]["velocities"], nlohmann::json::parse(R"([{"low": 1, "high": 63}])"));
    EXPECT_EQ(programs[1]["velocities"], nlohmann::json::parse(R"([{"low": 64, "high": 127}])"));

    const ToolRun text = runTool({"sfz", "--dry-run", "--all-layers", at("Drum.sfz")});
    EXPECT_NE(text.out.find(at("Drum/Drum v064-127.s3p") + "\n  program     DRUM       1\n  keygroups   1\n  velocities  64-127\n"), std::string::npos)
        << text.out;
    // A program of one velocity stands for the layer it takes; one of every velocity names none.
    const ToolRun one = runTool({"sfz", "--dry-run", at("Drum.sfz")});
    EXPECT_NE(one.out.find("  velocities  64-127\n"), std::string::npos) << one.out;
    writeText(dir / "Pad.sfz", "<region> sample=soft.wav key=60\n");
    const ToolRun plain = runTool({"sfz", "--dry-run", "--json", "--all-layers", at("Pad.sfz")});
    EXPECT_EQ(plain.out.find("velocities"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find(nlohmann::json(at("Pad/Pad.s3p")).dump()), std::string::npos) << plain.out;  // the path as JSON writes it
}

// A sound whose wave the writer would refuse refuses the instrument in the dry run as in the
// real run, before anything is made: the plan asks the writer's own checks.
TEST_F(SfzCommandTest, AWaveTheWriterWouldRefuseIsRefusedByThePlan) {
    constexpr std::uint32_t kHugeData = 0xFFFFFFC0;  // with the header, past what a RIFF size can say
    const struct {
        const char* name;
        std::vector<std::uint8_t> wave;
        std::uint64_t holeAfter;  // the file is made this long, a hole after its header
        std::string reason;
    } cases[] = {
        {"rate 0", buildWave({formatChunk(0), dataChunk(pcmFrames(32))}), 0, "its sample rate of 0 frames per second does not fit a wave"},
        {"rate 2^32 - 1", buildWave({formatChunk(0xFFFFFFFF), dataChunk(pcmFrames(32))}), 0,
         "its sample rate of 4294967295 frames per second does not fit a wave"},
        {"4 GiB of samples", buildWave({formatChunk(), TestChunk{"data", {}, kHugeData}}, 0xFFFFFFFF), kHugeData,
         "its 4294967232 bytes of samples would make it larger than the 4 GiB a wave can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "loud.wav", c.wave);
        if (c.holeAfter != 0) std::filesystem::resize_file(dir / "loud.wav", c.wave.size() + c.holeAfter);
        for (const bool dryRun : {true, false}) {
            const ToolRun run = runTool(dryRun ? std::vector<std::string>{"sfz", "--dry-run", at("Drum.sfz")} : std::vector<std::string>{"sfz", at("Drum.sfz")});
            EXPECT_EQ(run.status, 1) << dryRun;
            EXPECT_EQ(run.err, "Cannot write " + at("Drum/LOUD.wav") + ": " + c.reason + "\n") << dryRun;
            EXPECT_EQ(run.out, "") << dryRun;
            EXPECT_FALSE(std::filesystem::exists(dir / "Drum")) << dryRun;
        }
    }
}

}  // namespace
}  // namespace tembrola
