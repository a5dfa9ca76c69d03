// The SFZ reader on files it cannot read: each is named with the system's reason, in the words of
// a POSIX system.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/path_text.h"
#include "sfz/sfz.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::TempDir;
using testing::writeText;

TEST(SfzFiles, WhatCannotBeReadIsNamedWithTheReason) {
    TempDir dir;
    std::filesystem::create_directories(dir / "folder.sfz");
    writeText(dir / "main.sfz", "<region> sample=a.wav\n#include \"folder.sfz\"\n");
    const std::string missing = fromFsPath(dir / "missing.sfz");
    EXPECT_EQ(readSfzFile(dir / "missing.sfz").failure, "Cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(readSfzFile(dir / "folder.sfz").failure, "Cannot read " + fromFsPath(dir / "folder.sfz") + ": Is a directory");
    EXPECT_EQ(readSfzFile(dir / "main.sfz").failure, fromFsPath(dir / "main.sfz") + ", line 2: cannot include folder.sfz: Is a directory");
}

}  // namespace
}  // namespace tembrola
