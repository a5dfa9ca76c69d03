// Debian's kits (hydrogen-drumkits, as scripts/setup.sh installs it) become kit programs: one of
// FLAC velocity layers, one of AIFF sounds, one of more than 61 instruments, one that lacks a sound. Every instrument's
// wave sits on its key, and its samples are those of its sound as flac -d or sox decode it.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "hydrogen/hydrogen_conversion.h"
#include "hydrogen/hydrogen_kit.h"
#include "programfile/program_file.h"
#include "tests/cli/run_tool.h"
#include "tests/support/debian_material.h"
#include "tests/support/program_decoder.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;

constexpr std::size_t kKeyLowByte = 3, kKeyHighByte = 4;  // a keygroup's parameter bytes of its keys
constexpr unsigned kVelocity = 100;                       // the command's own

// The waves of a folder by the codes of their sample names, as a keygroup holds them.
std::map<std::vector<int>, fs::path> wavesByName(const fs::path& folder) {
    // The stem is padded with blanks or cut to kNameLength before it is turned into codes, because
    // the lookup by sampleNameCodes compares whole fixed-length names. Two files whose names end
    // up with the same codes would share one entry, and the later one would replace the earlier.
    std::map<std::vector<int>, fs::path> waves;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        std::string name = entry.path().stem().string();
        name.resize(kNameLength, ' ');
        waves[samplerCodes(name)] = entry.path();
    }
    return waves;
}

struct DebianKit {
    std::string folder;
    std::string tool;  // the decoder its sounds need
    std::size_t instrumentsAbove = 0;
    std::string missing = {};  // the report's line of the sounds the package lacks
};
// googletest finds this by argument-dependent lookup and prints the folder for a failing parameter
// instead of its raw bytes.
void PrintTo(const DebianKit& kit, std::ostream* out) { *out << kit.folder; }

class DebianKitPrograms : public ::testing::TestWithParam<DebianKit> {};

TEST_P(DebianKitPrograms, PlayEachInstrumentsSoundOnItsKey) {
    TEMBROLA_SKIP_WHEN_MISSING(missingTool({GetParam().tool.c_str()}));
    TEMBROLA_SKIP_WHEN_MISSING(debianKitMissing(GetParam().folder));
    ASSERT_TRUE(isPinnedKit(GetParam().folder));
    const fs::path kitFolder = debianKit(GetParam().folder);
    const HydrogenKitRead read = readHydrogenKit(kitFolder);
    ASSERT_TRUE(read.kit) << read.failure;
    const HydrogenKit& kit = *read.kit;
    EXPECT_GT(kit.instruments.size(), GetParam().instrumentsAbove);

    TempDir temp;
    const ToolRun run = runTool({"hydrogen", "--verbose", "-o", fromFsPath(temp.path()), fromFsPath(kitFolder)});
    ASSERT_EQ(run.status, 0) << run.err;
    if (!GetParam().missing.empty()) {
        EXPECT_NE(run.err.find(GetParam().missing + "\n"), std::string::npos) << run.err;
    }
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.path())) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    const fs::path output = folders.front();
    std::vector<fs::path> programs;
    for (const fs::directory_entry& entry : fs::directory_iterator(output)) {
        if (entry.path().extension() == ".s3p") programs.push_back(entry.path());
    }
    ASSERT_EQ(programs.size(), 1u);
    const std::vector<std::uint8_t> program = readBytes(programs.front());
    const std::map<std::vector<int>, fs::path> waves = wavesByName(output);

    // The waves on each key, by the program.
    std::map<int, std::vector<fs::path>> wavesOnKey;
    for (std::size_t k = 0; k < keygroupCountOf(program); ++k) {
        const int key = keygroupByte(program, k, kKeyLowByte);
        EXPECT_EQ(keygroupByte(program, k, kKeyHighByte), key);
        const auto wave = waves.find(sampleNameCodes(program, k));
        ASSERT_NE(wave, waves.end()) << "keygroup " << k << " plays no wave of " << output;
        wavesOnKey[key].push_back(wave->second);
    }

    // Of each instrument component, the first layer that holds the velocity and has its sound
    // sounds; a muted instrument sounds nothing.
    std::size_t sounding = 0;
    for (const HydrogenInstrument& instrument : kit.instruments) {
        SCOPED_TRACE(instrument.name);
        std::set<std::size_t> components;
        std::vector<const HydrogenLayer*> layers;
        if (instrument.sets(HydrogenSetting::muted)) continue;
        for (const HydrogenLayer& layer : instrument.layers) {
            if (!fs::exists(layer.sound)) continue;
            if (layer.velocities.low <= kVelocity && kVelocity <= layer.velocities.high && components.insert(layer.component).second) layers.push_back(&layer);
        }
        if (layers.empty()) continue;
        ++sounding;
        ASSERT_TRUE(instrument.key);
        const std::vector<fs::path>& played = wavesOnKey[*instrument.key];
        ASSERT_EQ(played.size(), layers.size());
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const std::optional<WaveData> wave = readWaveData(played[l]);
            ASSERT_TRUE(wave);
            const std::optional<std::vector<std::int32_t>> expected = toolDecoding(layers[l]->sound);
            ASSERT_TRUE(expected) << layers[l]->sound;
            EXPECT_EQ(wave->samples, *expected) << layers[l]->sound;
            if (layers[l]->pitch == 0) {
                EXPECT_EQ(wave->unityNote, *instrument.key);
            }
        }
    }
    EXPECT_EQ(keygroupCountOf(program), [&] {
        std::size_t count = 0;
        for (const auto& [key, played] : wavesOnKey) count += played.size();
        return count;
    }());
    EXPECT_EQ(wavesOnKey.size(), sounding);
}

INSTANTIATE_TEST_SUITE_P(Package, DebianKitPrograms,
                         ::testing::Values(DebianKit{"Millo_MultiLayered3", "flac"}, DebianKit{"BJA_Pacific", "sox"},
                                           DebianKit{"rumpf_kit_z01_h2", "flac", 61},
                                           DebianKit{"Millo_MultiLayered2", "flac", 0,
                                                     "Sounds of the kit are missing, and the layers that play them are left out: Cowbell (misc_Cowbell.flac)"}),
                         [](const auto& paramInfo) {
                             std::string name = paramInfo.param.folder;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Every velocity slice of a kit of velocity layers is a program of its own: no two alike in
// bytes, and no velocity in two of them. Planned only.
class DebianKitSlices : public ::testing::TestWithParam<std::string> {};

TEST_P(DebianKitSlices, AreAllDistinct) {
    TEMBROLA_SKIP_WHEN_MISSING(debianKitMissing(GetParam()));
    ASSERT_TRUE(isPinnedKit(GetParam()));
    const HydrogenKitRead read = readHydrogenKit(debianKit(GetParam()));
    ASSERT_TRUE(read.kit) << read.failure;
    HydrogenOptions options;
    options.allLayers = true;
    const HydrogenKitPlan plan = planHydrogenKit(*read.kit, lookAtKitSounds(*read.kit), "out", options);
    ASSERT_GT(plan.programs.size(), 1u);
    std::set<std::vector<std::uint8_t>> keygroups;
    std::vector<bool> taken(128, false);
    for (const InstrumentProgramPlan& program : plan.programs) {
        const std::vector<std::uint8_t> image = program.planned().image;
        EXPECT_TRUE(keygroups.emplace(image.begin() + static_cast<std::ptrdiff_t>(file_layout::kFirstKeygroupOffset), image.end()).second) << program.path << " lays what another slice lays";
        for (NoteRange range : program.velocities) {
            for (unsigned v = range.low; v <= range.high; ++v) {
                EXPECT_FALSE(taken[v]) << program.path << " plays velocity " << v << " that another slice plays";
                taken[v] = true;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Package, DebianKitSlices, ::testing::Values("Millo_MultiLayered3", "The Black Pearl 1.0", "Gimme A Hand 1.0"),
                         [](const auto& paramInfo) {
                             std::string name = paramInfo.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace tembrola
