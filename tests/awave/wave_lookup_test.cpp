#include "awave/wave_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;

#ifndef _WIN32  // Windows names ignore letter case: "Hat.wav" and "hat.wav" are one file there
struct LookupCase {
    std::string name;                  // as the listing writes it
    std::optional<std::string> found;  // relative to the listing's folder; nullopt: not found
};

TEST(FindWaves, TriesExactNamesFirstThenTheOnlyOneInAnotherLetterCase) {
    TempDir dir;
    for (const char* file : {"Kick.wav", "snare.WAV", "Hat.wav", "hat.wav", "Sub/Deep/Bass.wav", "Sub/deep/x", "Loop.wav"}) {
        fs::create_directories((dir / file).parent_path());
        writeText(dir / file, "wave");
    }
    writeText(dir / "abs.wav", "wave");
    const std::vector<LookupCase> cases{
        {"Kick", "Kick.wav"},
        {"KICK", "Kick.wav"},
        {"kick", "Kick.wav"},  // the same wave twice in one listing
        {"snare", "snare.WAV"},
        {"Hat", "Hat.wav"},  // an exact match wins over the others
        {"HAT", std::nullopt},  // two entries differ from it only in letter case
        {"Sub\\Deep\\Bass", "Sub/Deep/Bass.wav"},
        {"SUB\\DEEP\\BASS", std::nullopt},  // "Deep" and "deep"
        {"sub/Deep/bass", "Sub/Deep/Bass.wav"},
        {"\\\\sub\\\\Deep\\bass", std::nullopt},  // a leading "\" starts at the root
        {"Loop\\x", std::nullopt},  // a wave where a folder is expected
        {"Gone", std::nullopt},
        {std::string("Ki\0ck", 5), std::nullopt},
        {fromFsPath(dir / "ABS"), "abs.wav"},
    };
    std::vector<std::string> names;
    for (const LookupCase& c : cases) names.push_back(c.name);
    const std::vector<std::optional<fs::path>> found = findWaves(fromFsPath(dir.path()) + "/", names);
    ASSERT_EQ(found.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(found[i].has_value(), cases[i].found.has_value()) << cases[i].name;
        if (found[i]) {
            EXPECT_TRUE(fs::equivalent(*found[i], dir / *cases[i].found)) << cases[i].name;
        }
    }
}

// Many names in another letter case, in a folder of many other files, each find their own wave.
TEST(FindWaves, FindsManyNamesInOtherLetterCaseInOneFolder) {
    constexpr int kWaves = 300, kOthers = 3000;
    TempDir dir;
    for (int i = 0; i < kWaves; ++i) writeText(dir / ("Wave " + std::to_string(i) + ".wav"), std::to_string(i));
    for (int i = 0; i < kOthers; ++i) writeText(dir / ("other " + std::to_string(i) + ".txt"), "");
    std::vector<std::string> names;
    for (int i = kWaves - 1; i >= 0; --i) names.push_back("WAVE " + std::to_string(i));
    const std::vector<std::optional<fs::path>> found = findWaves(fromFsPath(dir.path()), names);
    ASSERT_EQ(found.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(found[i]) << names[i];
        EXPECT_EQ(found[i]->filename(), "Wave " + names[i].substr(5) + ".wav");
    }
}
#endif

TEST(FindListingWaves, GivesEachNameOfTheListingItsWave) {
    TempDir dir;
    writeText(dir / "a.wav", "wave");
    AwaveInstrument instrument;
    instrument.layers.resize(2);
    instrument.layers[0].waveforms = {{60, 72, 60, "a"}, {60, 72, 60, "gone"}};
    instrument.layers[1].waveforms = {{60, 72, 60, "a"}};
    const ListingWaves waves = findListingWaves(fromFsPath(dir.path()), instrument);
    ASSERT_EQ(waves.paths.size(), 2U);
    ASSERT_TRUE(waves.paths.at("a"));
    EXPECT_TRUE(fs::equivalent(*waves.paths.at("a"), dir / "a.wav"));
    EXPECT_FALSE(waves.paths.at("gone"));
    EXPECT_TRUE(waves.unread.empty()) << "the folder was listed";
}

}  // namespace
}  // namespace tembrola
