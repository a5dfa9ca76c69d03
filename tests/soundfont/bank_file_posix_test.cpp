// A bank name that stands for no regular file is refused at once: a FIFO would hold the open.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/path_text.h"
#include "soundfont/soundfont.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

TEST(SoundFontFiles, AFifoOrAFolderIsRefusedWithoutWaiting) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.sf2").c_str(), 0644), 0);
    const SoundFontRead fifo = readSoundFontFile(dir / "pipe.sf2");
    EXPECT_FALSE(fifo.bank);
    EXPECT_EQ(fifo.failure, "Cannot read " + fromFsPath(dir / "pipe.sf2") + ": Not a regular file");
    const SoundFontRead folder = readSoundFontFile(dir.path());
    EXPECT_FALSE(folder.bank);
    EXPECT_EQ(folder.failure, "Cannot read " + fromFsPath(dir.path()) + ": Is a directory");
}

}  // namespace
}  // namespace tembrola
