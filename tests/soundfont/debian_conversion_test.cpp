// Debian's banks (scripts/setup.sh installs fluid-soundfont-gs and timgm6mb-soundfont) converted
// whole. Every wave's audio is compared with the bank's points as this test reads them itself:
// smpl's place and the sample headers come from a scan of the RIFF chunks (bank_scan.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "programfile/program_file.h"
#include "programfile/program_file_reader.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/soundfont/bank_scan.h"
#include "tests/support/debian_material.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

// A note at a name's end: a letter A-G, an accidental, an octave of one digit with its sign.
const std::regex kNoteAtEnd("(^|[^A-Za-z])([A-Ga-g][#b]?-?[0-9])$|[a-z]([A-G][#b]?-?[0-9])$");

struct DebianBank {
    std::string file;
    std::size_t presets;  // as measured on the packages
};

class DebianConversion : public ::testing::TestWithParam<DebianBank> {};

TEST_P(DebianConversion, WholeBank) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing(GetParam().file));
    ASSERT_TRUE(testing::isPinnedBank(GetParam().file));
    const std::filesystem::path path = testing::debianBank(GetParam().file);
    TempDir dir;
    SoundFontOptions options;
    options.outputFolder = fromFsPath(dir.path());
    const std::vector<std::string> banks{fromFsPath(path)};
    RecordingUi planUi;
    std::vector<SoundFontBankPlan> plans;
    ASSERT_EQ(planInstruments<SoundFontFormat>(planUi, banks, options, [&plans](const SoundFontBankPlan& plan) { plans.push_back(plan); }), 0u);
    ASSERT_EQ(plans.size(), 1u);
    const SoundFontBankPlan& plan = plans[0];
    RecordingUi ui;
    ASSERT_EQ(convertInstruments<SoundFontFormat>(ui, banks, options), 0u);

    // No preset needs more than 99 keygroups, and each sounding preset is a program.
    for (const ReportLine& line : plan.reports) EXPECT_EQ(line.text.find("is not converted"), std::string::npos) << line.text;
    EXPECT_LE(plan.programs.size(), GetParam().presets);
    EXPECT_GT(plan.programs.size(), GetParam().presets / 2);

    const ScannedBank bank = scanBank(path);
    ASSERT_GT(bank.smpl, 0u);
    std::set<std::string> waveNames;
    for (const PlannedWave& wave : plan.waves) {
        SCOPED_TRACE(wave.path);
        waveNames.insert(wave.sampleName);
        // The wave's points lie inside its samples as the scan finds them.
        std::vector<std::size_t> firsts{wave.offset};
        if (wave.rightOffset) firsts.push_back(*wave.rightOffset);
        ASSERT_EQ(firsts.size(), wave.samples.size());
        for (std::size_t h = 0; h < firsts.size(); ++h) {
            const ScannedBank::Sample& sample = bank.samples.at(wave.samples[h]);
            EXPECT_GE(firsts[h], bank.smpl + 2 * std::size_t{sample.start});
            EXPECT_LE(firsts[h] + 2 * wave.frames, bank.smpl + 2 * std::size_t{sample.end});
        }
        const auto chunks = chunksOf(readBytes(toFsPath(wave.path)));
        const std::vector<std::uint8_t>& data = chunks.at("data");
        const std::size_t channels = wave.rightOffset && !wave.mixed ? 2 : 1;
        ASSERT_EQ(data.size(), 2 * channels * wave.frames);
        bool same = true;
        for (std::size_t f = 0; f < wave.frames && same; ++f) {
            const int left = le16s(bank.bytes, firsts[0] + 2 * f);
            if (!wave.rightOffset) {
                same = le16s(data, 2 * f) == left;
            } else if (wave.mixed) {
                same = le16s(data, 2 * f) == ((left + le16s(bank.bytes, firsts[1] + 2 * f)) >> 1);
            } else {
                same = le16s(data, 4 * f) == left && le16s(data, 4 * f + 2) == le16s(bank.bytes, firsts[1] + 2 * f);
            }
        }
        EXPECT_TRUE(same);
        // The sampler chunk: the unity note at 12, the loop (when there is one) inside the frames.
        const std::vector<std::uint8_t>& smpl = chunks.at("smpl");
        EXPECT_EQ(le32(smpl, 12), wave.description.unityNote);
        EXPECT_EQ(le32(smpl, 28), wave.description.loop ? 1u : 0u);
        if (wave.description.loop) {
            EXPECT_LT(le32(smpl, 44), le32(smpl, 48));
            EXPECT_LT(le32(smpl, 48), wave.frames);
        }
    }
    EXPECT_EQ(waveNames.size(), plan.waves.size());

    // Every keygroup names a wave written beside its program.
    for (const InstrumentProgramPlan& program : plan.programs) {
        const ProgramFileLoad load = loadProgramFile(toFsPath(program.path));
        ASSERT_TRUE(load.failure.empty()) << load.failure;
        ASSERT_EQ(load.read.contents.keygroups.size(), program.keygroupWaves.size());
        ASSERT_LE(program.keygroupWaves.size(), kMaxProgramKeygroups);
        for (std::size_t k = 0; k < program.keygroupWaves.size(); ++k) {
            const KeygroupBlock& block = load.read.contents.keygroups[k];
            std::string name;
            for (std::size_t i = 0; i < kSamplerNameLength; ++i) name += decodeSamplerChar(parameterAt(block, keygroup_byte::zone1SampleName + i));
            EXPECT_EQ(name, plan.waves[program.keygroupWaves[k]].sampleName);
            EXPECT_GE(parameterAt(block, keygroup_byte::keyLow), kLowestProgramKey);
            EXPECT_LE(parameterAt(block, keygroup_byte::keyHigh), kHighestProgramKey);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, DebianConversion, ::testing::Values(DebianBank{"FluidR3_GS.sf2", 33}, DebianBank{"TimGM6mb.sf2", 136}),
                         [](const auto& paramInfo) { return paramInfo.param.file.substr(0, paramInfo.param.file.find('.')); });

class DebianBankNames : public ::testing::TestWithParam<std::string> {};  // the bank's file

// No wave of a bank loses the note its sample's name ends in: the wave's sample name ends in it
// too, upper case, however the stem is cut or numbered. Planned only, every preset at every layer.
TEST_P(DebianBankNames, KeepTheNotesOfTheirSamples) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing(GetParam()));
    ASSERT_TRUE(testing::isPinnedBank(GetParam()));
    const std::filesystem::path path = testing::debianBank(GetParam());
    const SoundFontRead read = readSoundFontFile(path);
    ASSERT_TRUE(read.bank) << read.failure;
    SoundFontOptions options;
    options.allLayers = true;
    const SoundFontBankPlan plan = planSoundFontBank(*read.bank, "out", options);
    std::size_t noted = 0;
    for (const PlannedWave& wave : plan.waves) {
        std::smatch note;
        const std::string& source = wave.sources.front();
        if (!std::regex_search(source, note, kNoteAtEnd)) continue;
        ++noted;
        std::string expected = note[2].matched ? note[2].str() : note[3].str();
        for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string name = wave.sampleName.substr(0, wave.sampleName.find_last_not_of(' ') + 1);
        EXPECT_TRUE(name.ends_with(expected)) << source << " -> " << wave.sampleName;
    }
    EXPECT_GT(noted, 0u) << "the bank's samples name their notes";
}

INSTANTIATE_TEST_SUITE_P(Debian, DebianBankNames,
                         // FluidR3_GS's samples name no notes.
                         ::testing::Values("FluidR3_GM.sf2", "TimGM6mb.sf2"),
                         [](const auto& paramInfo) { return paramInfo.param.substr(0, paramInfo.param.find('.')); });

// Every layer program a player can tell apart: no two programs of a bank alike in bytes, no two
// of one preset laying the same keygroups, each named after velocities that no other of its preset
// plays. Planned only, every preset at every layer. Of the Debian banks only FluidR3_GM has presets of several layers a player can tell apart.
TEST(DebianBankLayers, AreAllDistinct) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing("FluidR3_GM.sf2"));
    ASSERT_TRUE(testing::isPinnedBank("FluidR3_GM.sf2"));
    const SoundFontRead read = readSoundFontFile(testing::debianBank("FluidR3_GM.sf2"));
    ASSERT_TRUE(read.bank) << read.failure;
    SoundFontOptions options;
    options.allLayers = true;
    const SoundFontBankPlan plan = planSoundFontBank(*read.bank, "out", options);
    std::set<std::vector<std::uint8_t>> images;
    std::map<std::size_t, std::set<std::vector<std::uint8_t>>> keygroupsOfPreset;
    std::map<std::size_t, std::vector<bool>> velocitiesOfPreset;
    std::size_t layered = 0;
    for (const InstrumentProgramPlan& program : plan.programs) {
        const std::string file = fromFsPath(std::filesystem::path(program.path).filename());
        const std::vector<std::uint8_t> image = program.planned().image;
        EXPECT_TRUE(images.insert(image).second) << file;
        // The keygroups alone, the program's name and its block aside.
        const std::vector<std::uint8_t> keygroups(image.begin() + static_cast<std::ptrdiff_t>(file_layout::kFirstKeygroupOffset), image.end());
        EXPECT_TRUE(keygroupsOfPreset[program.part].insert(keygroups).second) << file << " lays what another layer of its preset lays";
        if (program.layerCount < 2) continue;
        ++layered;
        EXPECT_TRUE(file.ends_with(velocityFileSuffix(program.velocities, program.layerCount) + ".s3p")) << file;
        std::vector<bool>& taken = velocitiesOfPreset.try_emplace(program.part, kHighestNote + 1, false).first->second;
        for (NoteRange range : program.velocities) {
            for (unsigned v = range.low; v <= range.high; ++v) {
                EXPECT_FALSE(taken[v]) << file << " plays velocity " << v << " that another layer plays";
                taken[v] = true;
            }
        }
    }
    EXPECT_GT(layered, 0u) << "the bank has presets of several layers";
}

// The summary of a command over two banks is one line per kind, counting the presets of both that
// have it, whatever the number of presets, samples and loops behind it (the details go to the
// banks' REPORT.txt).
TEST(DebianBankReports, SummaryOfTwoBanksIsOneLinePerKind) {
    const std::vector<DebianBank> pinned{{"FluidR3_GS.sf2", 33}, {"TimGM6mb.sf2", 136}};
    std::vector<std::string> banks;
    std::size_t presets = 0;
    for (const DebianBank& bank : pinned) {
        TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing(bank.file));
        ASSERT_TRUE(testing::isPinnedBank(bank.file));
        banks.push_back(fromFsPath(testing::debianBank(bank.file)));
        presets += bank.presets;
    }
    TempDir dir;
    SoundFontOptions options;
    options.outputFolder = fromFsPath(dir.path());
    RecordingUi ui;
    ASSERT_EQ(convertInstruments<SoundFontFormat>(ui, banks, options), 0u);
    ASSERT_FALSE(ui.messages.empty());
    std::istringstream summary(ui.messages.back());
    const std::regex kindLine("(.+): ([0-9]+) of ([0-9]+) presets?");
    std::set<std::string> kinds;
    std::size_t lines = 0;
    for (std::string line; std::getline(summary, line); ++lines) {
        if (line.starts_with("The details are in ")) continue;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, kindLine)) << line;
        EXPECT_TRUE(kinds.insert(match[1]).second) << "a second line of its kind: " << line;
        EXPECT_GE(std::stoul(match[2]), 1u) << line;
        EXPECT_LE(std::stoul(match[2]), presets) << line;
        EXPECT_EQ(std::stoul(match[3]), presets) << line;
    }
    EXPECT_GE(kinds.size(), 2u) << ui.messages.back();
    EXPECT_LE(lines, kinds.size() + 1) << ui.messages.back();
    for (const char* bank : {"FluidR3_GS", "TimGM6mb"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / bank / "REPORT.txt")) << bank;
    }
}

}  // namespace
}  // namespace tembrola
