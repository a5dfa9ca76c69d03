// A bank on a file system mounted read-only, as a shared system folder is to an ordinary user (and
// a read-only mount is to root too): the job asks for another folder and converts the bank there.

#include "app/soundfont_job.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/lead_bank.h"
#include "tests/faults/fault_tools.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The bank's folder is not there and cannot be made, or is there and takes no files.
TEST(SoundFontJobOnAReadOnlyMount, TheBankGoesIntoTheChosenFolder) {
    if (const std::string failure = enterPrivateMounts(); !failure.empty()) GTEST_SKIP() << "a mount of the test's own needs privileges: " << failure;
    for (const bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "the folder is there" : "no folder");
        TempDir dir;
        const SmallFileSystem shared(dir / "sf2", "size=1m");
        if (!shared.failure().empty()) GTEST_SKIP() << "mounting a small file system needs privileges: " << shared.failure();
        writeBytes(dir / "sf2" / "Bank.sf2", leadBank({{"Tone", 36, 59}}));
        if (folderThere) fs::create_directories(dir / "sf2" / "Bank");
        ASSERT_EQ(::mount(nullptr, fromFsPath(dir / "sf2").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
        fs::create_directories(dir / "Mine");
        const std::vector<std::string> banks{fromFsPath(dir / "sf2" / "Bank.sf2")};
        RecordingUi ui;
        ui.folderAnswer = fromFsPath(dir / "Mine");
        runSoundFontBanks(ui, banks, "/home/me");
        EXPECT_EQ(ui.folderRequests, std::vector<std::string>{"/home/me"});
        EXPECT_EQ(listFolder(dir / "Mine" / "Bank"), (std::vector<std::string>{"000-000 Lead.s3p", "TONE.wav"}));
        EXPECT_EQ(fs::file_size(dir / "Mine" / "Bank" / "000-000 Lead.s3p"), leadProgramSize(1));
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_EQ(ui.messages[0], "Done: 1 bank converted.\n\n" + banks[0] + ": converted into " + fromFsPath(dir / "Mine" / "Bank"));
    }
}

}  // namespace
}  // namespace tembrola
