// Small kits written by the tests become kit programs through the hydrogen command: the keys, the
// chosen layers, the pitch in the waves' sampler chunks, the names, the reports and the refusals.
// Programs are read back by the format's numbers (tests/support/program_decoder.h), waves by the
// plain reader of tests/support/sound_tools.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "hydrogen/hydrogen_conversion.h"
#include "tests/cli/run_tool.h"
#include "tests/support/program_decoder.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;

// The keygroup's parameter bytes of its keys, and the sampler chunk's fields after its header.
constexpr std::size_t kKeyLowByte = 3, kKeyHighByte = 4;
constexpr std::size_t kUnityNoteField = 12, kPitchFractionField = 16;
constexpr std::uint32_t kHalfSemitone = 0x80000000u, kQuarterSemitone = 0x40000000u;

std::string kitXml(std::string_view name, std::string_view instruments) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info>\n <name>" + std::string(name) + "</name>\n <instrumentList>\n" +
           std::string(instruments) + " </instrumentList>\n</drumkit_info>\n";
}

std::string instrument(int id, std::string_view name, std::string_view body) {
    return "  <instrument><id>" + std::to_string(id) + "</id><name>" + std::string(name) + "</name>" + std::string(body) + "</instrument>\n";
}

std::string layer(std::string_view sound, double min, double max, double pitch = 0) {
    return "<layer><filename>" + std::string(sound) + "</filename><min>" + std::to_string(min) + "</min><max>" + std::to_string(max) +
           "</max><pitch>" + std::to_string(pitch) + "</pitch></layer>";
}

// A short mono sound of its own: no two sounds of a kit hold the same samples.
std::vector<std::int32_t> samplesOf(std::int32_t seed) { return {seed, -seed, 2 * seed, 300, -7, seed / 2}; }

// The sampler chunk's field at offset, in a wave's bytes.
std::optional<std::uint32_t> samplerField(const fs::path& wave, std::size_t field) {
    const std::vector<std::uint8_t> bytes = readBytes(wave);
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = getLe(bytes, at + 4, 4);
        if (std::string(bytes.begin() + at, bytes.begin() + at + 4) == "smpl" && at + 8 + field + 4 <= bytes.size()) {
            return static_cast<std::uint32_t>(getLe(bytes, at + 8 + field, 4));
        }
        at += 8 + size + size % 2;
    }
    return std::nullopt;
}

struct Keygroup {
    int low, high;
    std::vector<int> sampleName;
};

std::vector<Keygroup> keygroupsOf(const fs::path& program) {
    const std::vector<std::uint8_t> file = readBytes(program);
    std::vector<Keygroup> keygroups;
    for (std::size_t k = 0; k < keygroupCountOf(file); ++k) {
        keygroups.push_back({keygroupByte(file, k, kKeyLowByte), keygroupByte(file, k, kKeyHighByte), sampleNameCodes(file, k)});
    }
    return keygroups;
}

// A name as a program's 12 codes, blanks after it.
std::vector<int> codesOf(std::string name) {
    name.resize(kNameLength, ' ');
    return samplerCodes(name);
}

// The kit of these tests: a kick, an empty slot, a snare of two layers tuned down, and two toms of
// one name, in the folder kits/drums.
class SmallKit : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(kit);
        const std::vector<std::pair<const char*, std::int32_t>> sounds{{"kick.wav", 1000}, {"soft.wav", 2000}, {"hard.wav", 3000},
                                                                       {"tom1.wav", 4000}, {"tom2.wav", 5000}};
        for (const auto& [name, seed] : sounds) writeBytes(kit / name, pcmWave(16, 1, 22050, samplesOf(seed)));
        writeText(kit / "drumkit.xml",
                  kitXml("Test Kit", instrument(0, "Kick", layer("kick.wav", 0, 1)) + instrument(1, "Empty", "") +
                                         instrument(2, "Snare", layer("soft.wav", 0, 0.5, -1.25) + layer("hard.wav", 0.5, 1, -1.25)) +
                                         instrument(3, "Tom", layer("tom1.wav", 0, 1, 0.5)) + instrument(4, "Tom", layer("tom2.wav", 0, 1))));
    }

    // The samples of the wave a keygroup plays, found by its sample name among the folder's waves.
    std::vector<std::int32_t> samplesPlayed(const fs::path& folder, const Keygroup& keygroup) const {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".wav" && codesOf(entry.path().stem().string()) == keygroup.sampleName) {
                const std::optional<WaveData> wave = readWaveData(entry.path());
                return wave ? wave->samples : std::vector<std::int32_t>{};
            }
        }
        ADD_FAILURE() << "no wave for a keygroup";
        return {};
    }

    TempDir temp;
    const fs::path kit = temp / "kits" / "drums";
    const fs::path output = temp / "kits" / "Test Kit";
};

TEST_F(SmallKit, PutsEachInstrumentOnItsKeyWithTheLayerOfTheVelocity) {
    const ToolRun run = runTool({"hydrogen", fromFsPath(kit)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listFolder(output), (std::vector<std::string>{".tembrola-written", "KICK.wav", "REPORT.txt", "SNARE.wav", "TOM 2.wav", "TOM.wav", "Test Kit.s3p"}));
    const std::vector<std::uint8_t> program = readBytes(output / "Test Kit.s3p");
    EXPECT_EQ(programNameCodes(program), codesOf("TEST KIT"));

    // Key 36 + position; the empty slot (key 37) has none; velocity 100 sounds the hard snare.
    struct Expected {
        int key;
        const char* sampleName;
        std::int32_t seed;
    };
    const std::vector<Expected> expected{{36, "KICK", 1000}, {38, "SNARE", 3000}, {39, "TOM", 4000}, {40, "TOM 2", 5000}};
    const std::vector<Keygroup> keygroups = keygroupsOf(output / "Test Kit.s3p");
    ASSERT_EQ(keygroups.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].sampleName);
        EXPECT_EQ(keygroups[k].low, expected[k].key);
        EXPECT_EQ(keygroups[k].high, expected[k].key);
        EXPECT_EQ(keygroups[k].sampleName, codesOf(expected[k].sampleName));
        EXPECT_EQ(samplesPlayed(output, keygroups[k]), samplesOf(expected[k].seed));
    }
}

TEST_F(SmallKit, CarriesEachLayersPitchInItsWave) {
    ASSERT_EQ(runTool({"hydrogen", fromFsPath(kit)}).status, 0);
    // The note a sound plays unshifted at: its key less its pitch, the rest as the fraction.
    struct Case {
        const char* wave;
        std::uint32_t note, fraction;
    };
    for (const Case& c : {Case{"KICK.wav", 36, 0}, Case{"SNARE.wav", 39, kQuarterSemitone}, Case{"TOM.wav", 38, kHalfSemitone},
                          Case{"TOM 2.wav", 40, 0}}) {
        SCOPED_TRACE(c.wave);
        EXPECT_EQ(samplerField(output / c.wave, kUnityNoteField), c.note);
        EXPECT_EQ(samplerField(output / c.wave, kPitchFractionField), c.fraction);
    }
}

TEST_F(SmallKit, AllLayersWritesAProgramPerVelocitySlice) {
    const ToolRun run = runTool({"hydrogen", "--all-layers", fromFsPath(kit)});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<fs::path> programs;
    for (const std::string& name : listFolder(output)) {
        if (name.ends_with(".s3p")) programs.push_back(output / name);
    }
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[0].filename(), "Test Kit v001-063.s3p");
    EXPECT_EQ(programs[1].filename(), "Test Kit v064-127.s3p");
    // The soft slice first: its snare plays the soft sound, the loud one's the hard; the others
    // sound in both.
    const std::int32_t snareOf[] = {2000, 3000};
    for (std::size_t p = 0; p < programs.size(); ++p) {
        SCOPED_TRACE(programs[p].filename().string());
        const std::vector<Keygroup> keygroups = keygroupsOf(programs[p]);
        ASSERT_EQ(keygroups.size(), 4u);
        EXPECT_EQ(keygroups[1].low, 38);
        EXPECT_EQ(samplesPlayed(output, keygroups[1]), samplesOf(snareOf[p]));
        EXPECT_EQ(samplesPlayed(output, keygroups[0]), samplesOf(1000));
    }
}

// The drum machine plays the first layer whose range holds the velocity: a layer that an earlier
// one covers never sounds and makes no slice, and the report offers no velocity for it.
TEST_F(SmallKit, SlicesFollowTheFirstLayerThatHoldsTheVelocity) {
    struct Case {
        const char* what;
        std::string snare;
        std::vector<std::string> programs;
        std::vector<std::int32_t> snareOf;  // the seed of the sound each program's snare plays
        const char* leftOut;                // at velocity 100; empty: no layer is left out
    };
    const Case cases[] = {
        {"a later layer inside an earlier one", layer("soft.wav", 0, 1) + layer("hard.wav", 0.5, 1), {"Test Kit.s3p"}, {2000}, ""},
        {"an earlier layer inside a later one", layer("hard.wav", 0.5, 1) + layer("soft.wav", 0, 1),
         {"Test Kit v001-063.s3p", "Test Kit v064-127.s3p"}, {2000, 3000}, "left out: 1-63 (--velocity 1)\n"},
        {"overlapping ranges", layer("soft.wav", 0, 0.5) + layer("hard.wav", 0.3, 1),  // the hard layer from 39, heard from 64
         {"Test Kit v001-063.s3p", "Test Kit v064-127.s3p"}, {2000, 3000}, "left out: 1-63 (--velocity 1)\n"},
        {"the loudest slice apart", layer("soft.wav", 0, 0.9) + layer("hard.wav", 0.8, 1),
         {"Test Kit v001-114.s3p", "Test Kit v115-127.s3p"}, {2000, 3000}, "left out: 115-127 (--velocity 115)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(kit / "drumkit.xml", kitXml("Test Kit", instrument(0, "Kick", layer("kick.wav", 0, 1)) + instrument(1, "Snare", c.snare)));
        fs::remove_all(output);
        const ToolRun run = runTool({"hydrogen", "--all-layers", fromFsPath(kit)});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> programs;
        for (const std::string& name : listFolder(output)) {
            if (name.ends_with(".s3p")) programs.push_back(name);
        }
        ASSERT_EQ(programs, c.programs);
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::vector<Keygroup> keygroups = keygroupsOf(output / programs[p]);
            ASSERT_EQ(keygroups.size(), 2u);
            EXPECT_EQ(samplesPlayed(output, keygroups[0]), samplesOf(1000));
            EXPECT_EQ(samplesPlayed(output, keygroups[1]), samplesOf(c.snareOf[p])) << programs[p];
        }
        const ToolRun one = runTool({"hydrogen", "--dry-run", fromFsPath(kit)});
        ASSERT_EQ(one.status, 0) << one.err;
        if (*c.leftOut == '\0') EXPECT_EQ(one.out.find("left out"), std::string::npos) << one.out;
        else EXPECT_NE(one.out.find(c.leftOut), std::string::npos) << one.out;
    }
}

// Each wave with its sound, its frames and the pitch of its sampler chunk; a sound that is not a
// 16-bit WAV with the format it is decoded from.
TEST_F(SmallKit, DryRunListsTheFilesAndWritesNothing) {
    writeBytes(kit / "kick.wav", pcmWave(24, 1, 22050, samplesOf(1000)));
    const ToolRun run = runTool({"hydrogen", "--dry-run", fromFsPath(kit)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(fromFsPath(output / "KICK.wav") + "\n  samples     " + fromFsPath(kit / "kick.wav") +
                           "\n  decoded     WAV 24-bit\n  frames      6 at 22050 Hz, 1 channel\n  unity note  36, fraction 0x0\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(fromFsPath(output / "SNARE.wav") + "\n  samples     " + fromFsPath(kit / "hard.wav") +
                           "\n  frames      6 at 22050 Hz, 1 channel\n  unity note  39, fraction 0x40000000\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(fromFsPath(output / "Test Kit.s3p")), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(SmallKit, ReportsWhatTheProgramCannotCarryOneLinePerKind) {
    writeText(kit / "drumkit.xml",
              kitXml("Test Kit", instrument(0, "Kick", "<volume>0.5</volume><pan_L>1</pan_L><pan_R>0.4</pan_R><muteGroup>1</muteGroup>" +
                                                           layer("kick.wav", 0, 1)) +
                                     instrument(1, "Hat", "<muteGroup>1</muteGroup><filterActive>true</filterActive><filterCutoff>0.5</filterCutoff>" +
                                                              layer("tom1.wav", 0, 1))));
    // The summary counts the instruments of each kind; --verbose adds the lines that name them.
    const ToolRun run = runTool({"hydrogen", "--verbose", fromFsPath(kit)});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {"The instruments' volume is not carried: Kick\n", "The instruments' pan is not carried: Kick\n",
                             "The instruments' choke groups (mute groups: a hit stops the others of its group) are not carried: Kick, Hat\n", "The instruments' filters are not carried: Hat\n",
                             "\nlevels between sounds not carried: 1 of 2 instruments\n", "\npan not carried: 1 of 2 instruments\n",
                             "\nchoke groups not carried (a closed hi-hat no longer stops the open one): 2 of 2 instruments\n", "\nfilters not carried: 1 of 2 instruments\n"}) {
        EXPECT_NE(run.err.find(line), std::string::npos) << line << " in " << run.err;
    }
}

// A kit is converted with what it has: an instrument whose sound cannot be taken, or that is
// muted, gets no keygroup and no wave, and the report says so; a kit of which nothing is left is
// refused, and nothing is written.
TEST_F(SmallKit, LeavesOutWhatCannotSoundAndConvertsTheRest) {
    writeText(kit / "broken.flac", "not a sound");
    struct Case {
        const char* what;
        const char* snare;     // the snare's instrument body
        const char* expected;  // a line of the report
    };
    const std::string missing = layer("gone.wav", 0, 1), broken = layer("broken.flac", 0, 1), muted = "<isMuted>true</isMuted>" + layer("soft.wav", 0, 1);
    const Case cases[] = {
        {"missing", missing.c_str(), "Sounds of the kit are missing, and the layers that play them are left out: Snare (gone.wav)"},
        {"undecodable", broken.c_str(), "Sounds of the kit cannot be decoded, and the layers that play them are left out: Snare (broken.flac: "},
        {"muted", muted.c_str(), "Muted instruments sound nothing and are left out: Snare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(output);
        writeText(kit / "drumkit.xml", kitXml("Test Kit", instrument(0, "Kick", layer("kick.wav", 0, 1)) + instrument(1, "Snare", c.snare)));
        const ToolRun run = runTool({"hydrogen", "--verbose", fromFsPath(kit)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_EQ(listFolder(output), (std::vector<std::string>{".tembrola-written", "KICK.wav", "REPORT.txt", "Test Kit.s3p"}));
        const std::vector<Keygroup> keygroups = keygroupsOf(output / "Test Kit.s3p");
        ASSERT_EQ(keygroups.size(), 1u);
        EXPECT_EQ(keygroups[0].low, 36);

        // Without the kick nothing is left.
        writeText(kit / "drumkit.xml", kitXml("Test Kit", instrument(0, "Snare", c.snare)));
        fs::remove_all(output);
        const ToolRun alone = runTool({"hydrogen", fromFsPath(kit)});
        EXPECT_EQ(alone.status, 1);
        EXPECT_NE(alone.err.find("Cannot convert " + fromFsPath(kit) + ": it would give no program"), std::string::npos) << alone.err;
        EXPECT_NE(alone.err.find(c.expected), std::string::npos) << alone.err;
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(SmallKit, AKitOfWhichNothingSoundsAtTheVelocityWritesNothing) {
    // Only the soft snare's range holds velocity 40; a kit of the hard one alone has nothing there.
    writeText(kit / "drumkit.xml", kitXml("Test Kit", instrument(0, "Snare", layer("hard.wav", 0.5, 1))));
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "real run");
        std::vector<std::string> command{"hydrogen", "--velocity", "40", fromFsPath(kit)};
        if (dryRun) command.insert(command.begin() + 1, "--dry-run");
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Cannot convert " + fromFsPath(kit) + ": it would give no program, so nothing is written\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Kit Test Kit is not converted: none of its layers sounds at velocity 40 on keys 24..120"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("(--velocity 64)"), std::string::npos) << "the report says which velocity sounds: " << run.err;
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(SmallKit, NeverWritesOverASoundOfTheKit) {
    // With -o the kit's own folder, the kick's wave would go where the kick's sound lies.
    fs::create_directories(kit / "Test Kit");
    const std::vector<std::uint8_t> sound = pcmWave(16, 1, 22050, samplesOf(1000));
    writeBytes(kit / "Test Kit" / "KICK.wav", sound);
    writeText(kit / "drumkit.xml", kitXml("Test Kit", instrument(0, "Kick", layer("Test Kit/KICK.wav", 0, 1))));
    const ToolRun run = runTool({"hydrogen", "-o", fromFsPath(kit), fromFsPath(kit)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("it is one of the files this command reads"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(kit / "Test Kit" / "KICK.wav"), sound);
    EXPECT_EQ(listFolder(kit / "Test Kit"), std::vector<std::string>{"KICK.wav"});
}

TEST_F(SmallKit, AFolderThatCannotBeMadeNamesTheOutputOption) {
    // As beside an installed kit: /sys takes no new folder, from root neither.
    const ToolRun run = runTool({"hydrogen", "-o", "/sys", fromFsPath(kit)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Cannot convert " + fromFsPath(kit) + ": its folder /sys/Test Kit cannot be made ("), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("); name a folder you may write with -o FOLDER"), std::string::npos) << run.err;
}

struct FolderCase {
    const char* what;
    const char* kitFolder;
    const char* name;
    const char* outputFolder;
    const char* expected;
};

class OutputFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(OutputFolders, AreNamedAfterTheKit) {
    HydrogenKit kit;
    kit.folder = GetParam().kitFolder;
    kit.name = GetParam().name;
    EXPECT_EQ(hydrogenOutputFolder(kit, GetParam().outputFolder), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Kits, OutputFolders,
                         ::testing::Values(FolderCase{"beside", "kits/drums", "Test Kit", "", "kits/Test Kit"},
                                           FolderCase{"slash", "kits/drums/", "Test Kit", "", "kits/Test Kit"},
                                           FolderCase{"inside", "kits/drums", "Test Kit", "out", "out/Test Kit"},
                                           FolderCase{"its own name", "kits/Test Kit", "Test Kit", "", "kits/Test Kit_programs"},
                                           FolderCase{"own name inside", "kits/Test Kit", "Test Kit", "kits", "kits/Test Kit_programs"},
                                           FolderCase{"unsafe", "kits/drums", "A/B:C", "", "kits/A_B_C"}),
                         [](const auto& paramInfo) {
                             std::string name = paramInfo.param.what;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace tembrola
