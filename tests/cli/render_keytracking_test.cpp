// Debian's TimGM6mb bank (timgm6mb-soundfont) converted and played as the sampler plays it: the
// render tool's dry run gives each key's playback ratio, 2^((k - u) / 12) x the wave's rate / 44100
// for a wave of unity pitch u, and a keytracked zone's keys must sound as the bank plays them:
// 2^(((k - root) x scaleTuning + tuning) / 1200) x rate / 44100, from the bank's own numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/debian_material.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::runTool;

constexpr double kRenderRate = 44100;

// A zone of the pinned bank (as its preset and instrument generators give it) and keys to play.
struct KeytrackedZone {
    const char* preset;   // --preset
    const char* program;  // the program file it becomes
    int root, tuning, scaleTuning;
    double rate;
    std::vector<int> keys;
};

const KeytrackedZone kZones[] = {
    // Melodic Tom: eleven zones over keys 0..108 on one sample, root 58, 23 cents flat, 50 cents a key.
    {"0:117", "000-117 Melodic Tom.s3p", 58, -23, 50, 22050, {24, 47, 48, 57, 58, 59, 60, 61, 72, 92, 108}},
    // The Standard kit's crash on key 55: root 59, 10 cents sharp, 50 cents a key.
    {"128:0", "128-000 Standard.s3p", 59, 10, 50, 22050, {55}},
};

TEST(RenderKeytracking, EveryKeyOfTheBanksKeytrackedZonesAtItsPitch) {
    if (const std::string why = testing::debianBankMissing("TimGM6mb.sf2"); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(testing::isPinnedBank("TimGM6mb.sf2"));
    for (const KeytrackedZone& zone : kZones) {
        SCOPED_TRACE(zone.program);
        testing::TempDir dir;
        const testing::ToolRun converted =
            runTool({"soundfont", fromFsPath(testing::debianBank("TimGM6mb.sf2")), "-o", fromFsPath(dir.path()), "--preset", zone.preset});
        ASSERT_EQ(converted.status, 0) << converted.err;
        std::string notes;
        for (int key : zone.keys) notes += std::to_string(key) + " ";
        const testing::ToolRun played =
            runTool({"render", fromFsPath(dir / "TimGM6mb" / zone.program), "--notes", notes, "--dry-run", "-o", fromFsPath(dir / "out.wav")});
        ASSERT_EQ(played.status, 0) << played.err;
        // After the output, program and notes lines and the head: " key  note  kg  sample  wave  ratio  loop".
        const std::vector<std::string> lines = testing::linesOf(played.out);
        ASSERT_EQ(lines.size(), 4 + zone.keys.size()) << played.out;
        for (std::size_t n = 0; n < zone.keys.size(); ++n) {
            std::istringstream row(lines[4 + n]);
            std::vector<std::string> cells;
            for (std::string cell; row >> cell;) cells.push_back(cell);
            ASSERT_GE(cells.size(), 3u) << lines[4 + n];
            const int key = zone.keys[n];
            EXPECT_EQ(cells[0], std::to_string(key));
            const double ratio = std::stod(cells[cells.size() - 2]);
            const double expected = std::exp2(((key - zone.root) * zone.scaleTuning + zone.tuning) / 1200.0) * zone.rate / kRenderRate;
            EXPECT_NEAR(ratio / expected, 1.0, 1e-5) << lines[4 + n];
        }
    }
}

}  // namespace
}  // namespace tembrola
