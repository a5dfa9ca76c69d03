// The SFZ reader on files: includes and sounds are found from the main file's folder, whatever
// folder an include lies in.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sfz/sfz.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::TempDir;
using testing::writeText;

TEST(SfzFiles, IncludesAndSoundsComeFromTheMainFilesFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Piano" / "parts");
    // This include is written from Piano although the file lies in Piano/parts: looked up from its
    // own folder, it would become parts/parts/region.sfz and not be found.
    writeText(dir / "Piano" / "parts" / "keys.sfz", "<group> lokey=c3 hikey=b3\n#include \"parts/region.sfz\"\n");
    writeText(dir / "Piano" / "parts" / "region.sfz", "<region> sample=Samples\\Grand C3.wav pitch_keycenter=48\n");
    writeText(dir / "Piano" / "Grand.sfz", "<control> default_path=../Shared/\n#include \"parts\\keys.sfz\"\n");
    const SfzRead result = readSfzFile(dir / "Piano" / "Grand.sfz");
    ASSERT_TRUE(result.instrument) << result.failure;
    ASSERT_EQ(result.instrument->regions.size(), 1u);
    const SfzRegion& region = result.instrument->regions[0];
    EXPECT_EQ(region.sample, "../Shared/Samples/Grand C3.wav");
    // No sound is written here, so reading an instrument does not need its sounds to exist.
    // Piano/../Shared folds to Shared, while `sample` keeps the ".." as joined.
    EXPECT_EQ(region.sound, (dir / "Shared" / "Samples" / "Grand C3.wav").lexically_normal());
    EXPECT_EQ(region.place, (SfzPlace{"parts/region.sfz", 1}));
    // c3 to b3 come from the group in keys.sfz, which stays open for the region in the file it
    // includes.
    EXPECT_EQ(region.lowKey, 48);
    EXPECT_EQ(region.highKey, 59);
}

}  // namespace
}  // namespace tembrola
