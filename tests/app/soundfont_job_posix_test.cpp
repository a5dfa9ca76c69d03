// A bank or an instrument on a file system mounted read-only, as a shared system folder is to an
// ordinary user (and a read-only mount is to root too): the job asks for another folder and
// converts it there.

#include "app/instrument_job.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sfz/sfz_conversion.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/app/lead_bank.h"
#include "tests/faults/fault_tools.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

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
        runInstrumentJob<SoundFontFormat>(ui, banks, "/home/me");
        EXPECT_EQ(ui.folderRequests, std::vector<std::string>{"/home/me"});
        EXPECT_EQ(listFolder(dir / "Mine" / "Bank"), (std::vector<std::string>{".tembrola-written", "000-000 Lead.s3p", "REPORT.txt", "TONE.wav"}));
        EXPECT_EQ(fs::file_size(dir / "Mine" / "Bank" / "000-000 Lead.s3p"), leadProgramSize(1));
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_EQ(ui.messages[0], "Done: 1 bank converted.\n\n" + banks[0] + ": converted into " + fromFsPath(dir / "Mine" / "Bank"));
    }
}

// Two instruments dropped together, one of them where nothing can be written: that one goes into
// the chosen folder, the other stays beside itself, in one conversion; a cancelled chooser
// converts nothing.
TEST(SfzJobOnAReadOnlyMount, OnlyTheInstrumentThatCannotStayBesideItselfGoesIntoTheChosenFolder) {
    if (const std::string failure = enterPrivateMounts(); !failure.empty()) GTEST_SKIP() << "a mount of the test's own needs privileges: " << failure;
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "a folder chosen");
        TempDir dir;
        const SmallFileSystem shared(dir / "shared", "size=1m");
        if (!shared.failure().empty()) GTEST_SKIP() << "mounting a small file system needs privileges: " << shared.failure();
        for (const fs::path& folder : {dir / "shared", dir / "mine"}) {
            fs::create_directories(folder);
            writeBytes(folder / "tone.wav", plainWave());
        }
        writeText(dir / "shared" / "Pad.sfz", "<region> sample=tone.wav lokey=60 hikey=60\n");
        writeText(dir / "mine" / "Lead.sfz", "<region> sample=tone.wav lokey=60 hikey=60\n");
        ASSERT_EQ(::mount(nullptr, fromFsPath(dir / "shared").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
        fs::create_directories(dir / "Chosen");
        const std::vector<std::string> instruments{fromFsPath(dir / "mine" / "Lead.sfz"), fromFsPath(dir / "shared" / "Pad.sfz")};
        RecordingUi ui;
        if (!cancelled) ui.folderAnswer = fromFsPath(dir / "Chosen");
        runInstrumentJob<SfzFormat>(ui, instruments, "/home/me");
        EXPECT_EQ(ui.folderRequests, std::vector<std::string>{"/home/me"});
        if (cancelled) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_TRUE(listFolder(dir / "Chosen").empty());
            EXPECT_FALSE(fs::exists(dir / "mine" / "Lead"));
            continue;
        }
        EXPECT_EQ(listFolder(dir / "Chosen"), std::vector<std::string>{"Pad"});
        EXPECT_EQ(listFolder(dir / "Chosen" / "Pad"), (std::vector<std::string>{".tembrola-written", "Pad.s3p", "REPORT.txt", "TONE.wav"}));
        EXPECT_EQ(listFolder(dir / "mine" / "Lead"), (std::vector<std::string>{".tembrola-written", "Lead.s3p", "REPORT.txt", "TONE.wav"}));
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_EQ(ui.messages[0], "Done: 2 instruments converted.\n\n" + instruments[0] + ": converted into " + fromFsPath(dir / "mine" / "Lead") + "\n" +
                                      instruments[1] + ": converted into " + fromFsPath(dir / "Chosen" / "Pad"));
    }
}

}  // namespace
}  // namespace tembrola
