/*
 * Follows a folder of .wav files on its way to a sampler program of up to 61 sounds, first through
 * the plain functions and then through whole runs. The early tests call the name test, the sort,
 * the naming, the image builder and the renaming directly, with tables of input and expected
 * result. The later ones run runAutomaKit on real temporary folders and read the written file back
 * byte by byte. A RecordingUi stands in for the user: it gives the prepared answers and keeps the
 * messages, questions and counts that the tests compare. Answers must therefore be set before the
 * run that asks for them.
 */
#include "automakit/automakit.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "automakit/kit_words.h"
#include "files/atomic_file.h"
#include "files/path_text.h"
#include "tests/support/program_decoder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

// Lets the tables be written with "/" on every platform. The path is taken by value, so the loop
// changes a copy and the caller's text stays as it was.
std::string native(std::string path) {
    for (char& c : path) {
        if (c == '/') c = kPathSeparator;
    }
    return path;
}

TEST(KitRulesTest, WhichNamesAreSounds) {
    struct Row {
        std::string_view name;
        bool wav;
    };
    // The name has to end in the four characters ".wav", in any mix of case. Nothing need stand
    // before them, so ".wav" alone passes, while "kickwav" fails for want of the dot and
    // "kick.wav.bak" because the ending is not last.
    constexpr Row kRows[] = {{"kick.wav", true}, {"KICK.WAV", true}, {"a.WaV", true},      {".wav", true},
                             {"wav", false},     {"kick.wave", false}, {"kick.wav.bak", false}, {"kickwav", false}};
    for (const Row& row : kRows) EXPECT_EQ(isWavName(row.name), row.wav) << row.name;
}

TEST(KitRulesTest, OrderIsByUpperCasedNameByteByByte) {
    // A hex escape runs on over every hex digit that follows. The dot ends \xA9 here; a letter
    // from a to f in its place would become part of the escape.
    std::vector<std::string> names{"b.wav", "_x.wav", "\xC3\xA9.wav", "Z.wav", "a.wav", "B.wav", "A.WAV", "1.wav"};
    sortKitEntries(names);
    // "_" (5F) sorts after "Z" (5A) but before lower-case letters, which only upper-casing moves
    // ahead of it; names equal once upper-cased keep their own byte order; byte C3 comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"1.wav", "A.WAV", "a.wav", "B.wav", "b.wav", "Z.wav", "_x.wav", "\xC3\xA9.wav"}));
}

TEST(KitRulesTest, NamingFromTheFolder) {
    struct Row {
        const char* folder;
        const char* kitName;
        const char* outputPath;
        const char* programName;
    };
    // The kit takes the folder's last part, trailing separators dropped, and falls back to
    // "automakit" when at most two characters are left: "ab/" falls back, "abc" does not. The
    // output path still keeps the folder as given, so ".." leads to "../automakit.s3p". The
    // program name is upper-cased and then cut or padded to twelve characters: "My Drum Kit 2000"
    // becomes "MY DRUM KIT ", whose twelfth character is the blank before 2000.
    constexpr Row kRows[] = {
        {"/kits/Drums", "Drums", "/kits/Drums/Drums.s3p", "DRUMS       "},
        {"/kits/Drums/", "Drums", "/kits/Drums/Drums.s3p", "DRUMS       "},
        {"/kits/Drums//", "Drums", "/kits/Drums/Drums.s3p", "DRUMS       "},
        {"kits/drums", "drums", "kits/drums/drums.s3p", "DRUMS       "},
        {"/kits/My Drum Kit 2000", "My Drum Kit 2000", "/kits/My Drum Kit 2000/My Drum Kit 2000.s3p", "MY DRUM KIT "},
        {"/", "automakit", "/automakit.s3p", "AUTOMAKIT   "},
        {"ab", "automakit", "ab/automakit.s3p", "AUTOMAKIT   "},
        {"ab/", "automakit", "ab/automakit.s3p", "AUTOMAKIT   "},
        {".", "automakit", "./automakit.s3p", "AUTOMAKIT   "},
        {"..", "automakit", "../automakit.s3p", "AUTOMAKIT   "},
        {"abc", "abc", "abc/abc.s3p", "ABC         "},
        {"/x.y", "x.y", "/x.y/x.y.s3p", "X.Y         "},
    };
    for (const Row& row : kRows) {
        // Input and expected path both go through native(), so a row holds whichever separator the
        // platform uses; the failure text shows the row as it is written in the table.
        const KitNaming naming = kitNaming(native(row.folder));
        EXPECT_EQ(naming.kitName, row.kitName) << row.folder;
        EXPECT_EQ(naming.outputPath, native(row.outputPath)) << row.folder;
        EXPECT_EQ(naming.programName, row.programName) << row.folder;
    }
}

TEST(KitImageTest, KeygroupsOnKeysFrom36) {
    const std::vector<std::string> names{"KICK        ", "SNARE       ", "HAT         ", "TOM1        ", "TOM2        "};
    const Bytes file = buildKitImage("DRUMS       ", names);
    // A program is 408 bytes plus 397 for each keygroup, here 408 + 1985 = 2393. The assertion
    // ends the test on a wrong size, because the checks below index into the file at places that
    // depend on it.
    ASSERT_EQ(file.size(), 408u + 397u * 5);
    // The keygroup count is stored twice, in the header and as program byte 42. A change to the
    // number of sounds must reach both.
    EXPECT_EQ(file[11], 5) << "keygroup count in the header";
    EXPECT_EQ(programByte(file, 42), 5);
    EXPECT_EQ(programNameCodes(file), samplerCodes("DRUMS       "));
    EXPECT_EQ(programByte(file, 0), 1) << "program defaults";
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(k);
        // The index is a byte of its own just before the keygroup's block, so it is read from the
        // raw file and not through keygroupByte.
        EXPECT_EQ(file[keygroupBlockAt(k) - 1], k) << "keygroup index byte";
        // Low and high key are equal, so a sound answers to a single key and neighbouring sounds
        // never overlap.
        EXPECT_EQ(keygroupByte(file, k, 3), 36 + static_cast<int>(k)) << "keyLow";
        EXPECT_EQ(keygroupByte(file, k, 4), 36 + static_cast<int>(k)) << "keyHigh";
        for (std::size_t n : {132u, 133u, 134u, 135u}) EXPECT_EQ(keygroupByte(file, k, n), 1) << n;
        // The four zones lie 24 bytes apart, starting at 34, 58, 82 and 106; byte 19 of them is
        // therefore at 53, 77, 101 and 125.
        for (std::size_t n : {53u, 77u, 101u, 125u}) EXPECT_EQ(keygroupByte(file, k, n), 3) << "zone byte 19 at " << n;
        EXPECT_EQ(sampleNameCodes(file, k), samplerCodes(names[k]));
        // These are the starts of the second, third and fourth zone. Their twelve name bytes hold
        // 10 whatever the sound is called, since a kit's keygroup names its sound in one zone
        // only.
        for (std::size_t zoneName : {58u, 82u, 106u}) {
            for (std::size_t n = zoneName; n < zoneName + 12; ++n) EXPECT_EQ(keygroupByte(file, k, n), 10);
        }
        EXPECT_EQ(keygroupByte(file, k, 0), 2) << "keygroup defaults";
        EXPECT_EQ(keygroupByte(file, k, 7), 99);
    }
    EXPECT_EQ(keygroupByte(file, 4, 3), 40) << "the fifth sound";
    EXPECT_EQ(file.back(), 0xF7);
}

// The sample name a copy's file name gives, as the sampler's software derives it.
TEST(UniqueNamesTest, NewNamesAreDistinctShownAndGiveThemselvesBack) {
    struct Case {
        std::vector<std::string> names, unique;
    };
    // Names are padded to twelve characters, and a number is fitted in by cutting the stem:
    // "PAISTERIDEFL" has twelve, " 2" needs two, so ten stay and give "PAISTERIDE 2". The first
    // sound of a name keeps it without a number, though its spelling may change, as "_" to a blank
    // does. In the row with "KICK 2" given last, the second KICK has to skip 2, because the later
    // sound keeps that name, and becomes "KICK 3".
    const Case kCases[] = {
        {{"PAISTERIDEFL", "PAISTERIDEFL", "PAISTERIDEFL", "KICK        "},
         {"PAISTERIDEFL", "PAISTERIDE 2", "PAISTERIDE 3", "KICK        "}},
        // "_" shows as a blank: the two names are one on the sampler.
        {{"BASSDRUM_HAR", "BASSDRUM HAR"}, {"BASSDRUM HAR", "BASSDRUM H 2"}},
        // A number never takes a name that another sound keeps, wherever that sound is.
        {{"KICK        ", "KICK        ", "KICK 2      "}, {"KICK        ", "KICK 3      ", "KICK 2      "}},
        {{"            ", "            ", "SOUND 2     "}, {"SOUND 1     ", "SOUND 3     ", "SOUND 2     "}},
        {{"AB          ", "AB          ", "AB          ", "AB          ", "AB          ", "AB          ", "AB          ", "AB          ",
          "AB          ", "AB          ", "AB          "},
         {"AB          ", "AB 2        ", "AB 3        ", "AB 4        ", "AB 5        ", "AB 6        ", "AB 7        ", "AB 8        ",
          "AB 9        ", "AB 10       ", "AB 11       "}},
        // Each stem's numbering goes on past its last number, around the names kept, and apart
        // from the numbering of blank names, which begins at 1.
        {{"KICK        ", "KICK        ", "KICK 3      ", "KICK        ", "KICK        "},
         {"KICK        ", "KICK 2      ", "KICK 3      ", "KICK 4      ", "KICK 5      "}},
        {{"SOUND       ", "SOUND       ", "            ", "            "}, {"SOUND       ", "SOUND 2     ", "SOUND 1     ", "SOUND 3     "}},
        // A name a file takes never begins with a dot: ".." would be the hidden "...wav".
        {{"..          ", ".           ", ".HAT        ", "HAT         "}, {"SOUND 1     ", "SOUND 2     ", "HAT         ", "HAT 2       "}},
        // The stem loses the blanks the cut leaves at its end.
        {{"SNARE  ROLLX", "SNARE  ROLLX"}, {"SNARE  ROLLX", "SNARE  ROL 2"}},
        {{"SNARE     BC", "SNARE     BC"}, {"SNARE     BC", "SNARE 2     "}},
        {{"A.B         ", "A.B         "}, {"A.B         ", "A.B 2       "}},
    };
    for (const Case& c : kCases) {
        const std::vector<std::string> unique = uniqueSampleNames(c.names);
        EXPECT_EQ(unique, c.unique) << c.names.front();
        // A copy's file name and the name stored in the program must agree. The trip from name to
        // file name and back shows that dropping the padding, adding ".wav" and deriving the name
        // again loses nothing.
        for (const std::string& name : unique) EXPECT_EQ(sampleNameFromPath(copyFileName(name)), name) << copyFileName(name);
    }
    EXPECT_EQ(copyFileName("KICK        "), "KICK.wav");
    EXPECT_EQ(copyFileName("PAISTERIDE 2"), "PAISTERIDE 2.wav");
}

TEST(UniqueNamesTest, SixtyOneSoundsOfOneNameStayWithinTwelveCharacters) {
    // The name fills all twelve characters, so any number costs letters: " 2" leaves ten of them
    // and " 61" leaves nine. The cut therefore moves within one run of numbers, when they reach
    // two digits.
    const std::vector<std::string> names(kMaxKitSounds, "LONGNAMEXYZW");
    const std::vector<std::string> unique = uniqueSampleNames(names);
    EXPECT_EQ(unique[1], "LONGNAMEXY 2");
    EXPECT_EQ(unique[60], "LONGNAMEX 61");
    // A set drops duplicates, so equal sizes mean that no two names are the same.
    EXPECT_EQ(std::set<std::string>(unique.begin(), unique.end()).size(), unique.size());
    for (const std::string& name : unique) EXPECT_EQ(name.size(), 12u) << name;
}

// Gives the tests below a folder and a recording user interface of their own, since the framework
// builds a new fixture object for each test. The leading colons in the base class are needed:
// inside this namespace a plain "testing" finds the project's own test helpers first.
class RunAutomaKitTest : public ::testing::Test {
protected:
    TempDir dir;
    // Counts and messages add up over all runs within one test. A test with several runs has to
    // clear the messages or expect the running total.
    RecordingUi ui;

    std::filesystem::path makeFolder(const char* name, const std::vector<std::string>& entries) {
        const auto folder = dir / name;
        std::filesystem::create_directory(folder);
        // The text is no wave data, and the runs succeed all the same: a kit made in place takes
        // only the names of its sounds.
        for (const std::string& entry : entries) testing::writeText(folder / entry, "not read");
        return folder;
    }
};

TEST_F(RunAutomaKitTest, OneSound) {
    // The folder text is not const because runAutomaKit takes it by reference and, in an
    // interactive run, stores the user's choice in it.
    std::string kitFolder = fromFsPath(makeFolder("Drums", {"kick.wav", "notes.txt"}));
    const auto written = runAutomaKit(ui, kitFolder, false);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, fromFsPath(dir / "Drums" / "Drums.s3p"));
    const Bytes file = testing::readBytes(dir / "Drums" / "Drums.s3p");
    ASSERT_EQ(file.size(), 805u);
    EXPECT_EQ(programByte(file, 42), 1);
    EXPECT_EQ(keygroupByte(file, 0, 3), 36);
    EXPECT_EQ(sampleNameCodes(file, 0), samplerCodes("KICK        "));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.drains, 1);
    EXPECT_EQ(ui.jobsDone, 0) << "only the interactive run says Done";
}

TEST_F(RunAutomaKitTest, SixtyOneSixtyTwoAndSeventyFiveSounds) {
    // The counts stand at the limit, one past it and well past it. Beyond 61 the run warns but
    // still succeeds, with the first 61 names in sorted order, so the same file size is expected
    // in all three rounds.
    for (const int count : {61, 62, 75}) {
        SCOPED_TRACE(count);
        // Alternating letter case: upper-cased, the names sort by number; as raw bytes all the
        // upper-case ones would come first.
        std::vector<std::string> entries;
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, i % 2 == 0 ? "snd%02d.wav" : "SND%02d.WAV", i);
            entries.push_back(name);
        }
        const std::string folderName = "Kit" + std::to_string(count);
        std::string kitFolder = fromFsPath(makeFolder(folderName.c_str(), entries));
        // The rounds share one interface, so a warning from the round before would otherwise be
        // counted again.
        ui.messages.clear();
        ASSERT_TRUE(runAutomaKit(ui, kitFolder, false));

        if (count > 61) {
            EXPECT_EQ(ui.messages, (std::vector<std::string>{"Too many Wavs in the folder !\nOnly the 61 first wavs will be treated...\n" + kitFolder}));
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        const Bytes file = testing::readBytes(dir / folderName / (folderName + ".s3p"));
        // 408 + 61 * 397 = 24625.
        ASSERT_EQ(file.size(), 24625u);
        EXPECT_EQ(programByte(file, 42), 61);
        for (std::size_t k = 0; k < 61; ++k) {
            char expected[16];
            // Three letters, two digits and seven blanks make the twelve characters of a padded
            // name.
            std::snprintf(expected, sizeof expected, "SND%02zu       ", k);
            EXPECT_EQ(sampleNameCodes(file, k), samplerCodes(expected)) << k;
            EXPECT_EQ(keygroupByte(file, k, 3), 36 + static_cast<int>(k));
        }
        // The last of 61 sounds lies on key 36 + 60 = 96.
        EXPECT_EQ(keygroupByte(file, 60, 4), 96);
    }
}

TEST_F(RunAutomaKitTest, NameRules) {
    // Only the last ".wav" is taken off, so "a.b.wav" keeps its inner dot, and ".wav" leaves
    // nothing and gives twelve blanks. "SnareBrushLong" is cut after twelve characters. With
    // "readme.txt" passed over and the folder below added, five sounds are expected.
    const auto folder = makeFolder("Names", {"kick.wav", "SnareBrushLong.wav", "a.b.wav", ".wav", "readme.txt"});
    std::filesystem::create_directory(folder / "x.wav");  // a folder named like a sound counts too
    std::string kitFolder = fromFsPath(folder);
    ASSERT_TRUE(runAutomaKit(ui, kitFolder, false));
    const Bytes file = testing::readBytes(folder / "Names.s3p");
    ASSERT_EQ(file.size(), 408u + 397u * 5);
    // In upper-cased order: ".WAV", "A.B.WAV", "KICK.WAV", "SNAREBRUSHLONG.WAV", "X.WAV".
    const char* const expected[] = {"            ", "A.B         ", "KICK        ", "SNAREBRUSHLO", "X           "};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(sampleNameCodes(file, k), samplerCodes(expected[k])) << k;
}

TEST_F(RunAutomaKitTest, TrailingSeparatorGivesTheSameKit) {
    const auto folder = makeFolder("Drums", {"kick.wav"});
    std::string plain = fromFsPath(folder);
    std::string trailing = plain + kPathSeparator;
    EXPECT_EQ(runAutomaKit(ui, plain, false), runAutomaKit(ui, trailing, false));
    // Two failed runs would also compare equal above. The listing shows that a kit was written,
    // and under one name for both spellings of the folder.
    EXPECT_EQ(testing::listFolder(folder), (std::vector<std::string>{"Drums.s3p", "kick.wav"}));
}

// A folder without sounds says so; one that cannot be opened (not there, a file in its place) says
// why, with the system's reason.
TEST_F(RunAutomaKitTest, NoSoundsIsReportedAndNothingWritten) {
    const auto empty = makeFolder("Empty", {"notes.txt", "kick.wave"});
    testing::writeText(dir / "plain", "a file, not a folder");
    // An empty reason marks the folder that can be read but holds no sounds. The other reasons are
    // built from error codes, as the system's wording differs between platforms.
    const struct {
        std::filesystem::path folder;
        std::string message;  // after the folder's name
    } cases[] = {
        {empty, ""},
        {dir / "missing", std::make_error_code(std::errc::no_such_file_or_directory).message()},
        {dir / "plain", std::make_error_code(std::errc::not_a_directory).message()},
    };
    for (const auto& [folder, reason] : cases) {
        ui.messages.clear();
        std::string kitFolder = fromFsPath(folder);
        EXPECT_FALSE(runAutomaKit(ui, kitFolder, false)) << folder;
        const std::string expected = reason.empty() ? "No *.wav files in current directory!\n" + kitFolder : "Cannot read " + kitFolder + ": " + reason;
        EXPECT_EQ(ui.messages, std::vector<std::string>{expected}) << folder;
    }
    EXPECT_EQ(testing::listFolder(empty), (std::vector<std::string>{"kick.wave", "notes.txt"}));
}

TEST_F(RunAutomaKitTest, EmptyFolderTextEndsSilently) {
    // With no folder to work on the run ends before its first drain, and it gives no message,
    // unlike a folder that cannot be read.
    std::string kitFolder;
    EXPECT_FALSE(runAutomaKit(ui, kitFolder, false));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.drains, 0);
}

TEST_F(RunAutomaKitTest, InteractiveRunRemembersTheChosenFolder) {
    const auto folder = makeFolder("Drums", {"kick.wav"});
    std::string kitFolder = "/remembered";

    // Cancelled: nothing changes.
    EXPECT_FALSE(runAutomaKit(ui, kitFolder, true));
    EXPECT_EQ(kitFolder, "/remembered");
    EXPECT_EQ(ui.folderRequests, (std::vector<std::string>{"/remembered"}));

    // A folder without sounds is remembered all the same.
    ui.folderAnswer = fromFsPath(dir / "nothing here");
    EXPECT_FALSE(runAutomaKit(ui, kitFolder, true));
    EXPECT_EQ(kitFolder, fromFsPath(dir / "nothing here"));
    EXPECT_EQ(ui.messages.size(), 1u);

    // An item with no file-system path: empty, silently.
    ui.folderAnswer = "";
    EXPECT_FALSE(runAutomaKit(ui, kitFolder, true));
    EXPECT_EQ(kitFolder, "");
    // Still the one message of the run before: the empty choice added none.
    EXPECT_EQ(ui.messages.size(), 1u);

    ui.folderAnswer = fromFsPath(folder);
    EXPECT_EQ(runAutomaKit(ui, kitFolder, true), fromFsPath(folder / "Drums.s3p"));
    EXPECT_EQ(kitFolder, fromFsPath(folder));
    // Of the four interactive runs only the last wrote a kit, so only that one counts as done.
    EXPECT_EQ(ui.jobsDone, 1);
    // The empty choice was remembered too, so the chooser was last opened with an empty starting
    // folder.
    EXPECT_EQ(ui.folderRequests.back(), "");
}

TEST_F(RunAutomaKitTest, ExistingKitIsReplaced) {
    const auto folder = makeFolder("Drums", {"kick.wav"});
    // The old file is far longer than the new one. Writing over it without cutting it off would
    // leave its tail, and the size would stay 30000 and not become 805.
    testing::writeBytes(folder / "Drums.s3p", Bytes(30000, 0xAA));
    std::string kitFolder = fromFsPath(folder);
    ASSERT_TRUE(runAutomaKit(ui, kitFolder, false));
    EXPECT_EQ(testing::readBytes(folder / "Drums.s3p").size(), 805u);
}

TEST_F(RunAutomaKitTest, UnwritableKitThrowsAndLeavesNothingHalfWritten) {
    const auto folder = makeFolder("Drums", {"kick.wav"});
    // A folder in the kit's place makes the write fail for any user, where a missing write
    // permission would not stop root.
    std::filesystem::create_directory(folder / "Drums.s3p");
    ui.folderAnswer = fromFsPath(folder);
    std::string kitFolder;
    try {
        runAutomaKit(ui, kitFolder, true);
        FAIL() << "no FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), folder / "Drums.s3p");
    }
    // The exception leaves the run before the user is told that the job is done.
    EXPECT_EQ(ui.jobsDone, 0);
    // A partly written file left beside the target under another name would show up in this
    // listing.
    EXPECT_EQ(testing::listFolder(folder), (std::vector<std::string>{"Drums.s3p", "kick.wav"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Drums.s3p"));
}

TEST_F(RunAutomaKitTest, SharedNamesWarnAfterTheKitWithoutAsking) {
    const auto folder = makeFolder("Drums", {"BassDrum_Hard_01.wav", "BassDrum_Hard_02.wav", "kick.wav", "Kick_.WAV"});
    std::string kitFolder = fromFsPath(folder);
    // Yes is prepared although nothing may be asked: a question put by mistake would lead to
    // copies, and the checks below would notice the folder.
    ui.yesAnswer = true;
    ASSERT_TRUE(runAutomaKit(ui, kitFolder, false, SharedNameChoice::warn));
    EXPECT_TRUE(ui.questions.empty());
    // "BassDrum_Hard_01" and "BassDrum_Hard_02" differ only after the twelfth character, and "_"
    // shows as a blank, so both become "BASSDRUM HAR". "Kick_" becomes "KICK" in the same way, its
    // last blank being lost in the padding.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{std::string(kSharedSampleNamesWarning) +
                                                     "\n  \"BASSDRUM HAR\": BassDrum_Hard_01.wav, BassDrum_Hard_02.wav"
                                                     "\n  \"KICK\": kick.wav, Kick_.WAV"}));
    // Sounds with a shared name all stay in the kit; the warning leaves none out.
    EXPECT_EQ(testing::readBytes(folder / "Drums.s3p").size(), 408u + 4 * 397u);
    EXPECT_FALSE(std::filesystem::exists(folder / "Drums-unique"));
}

TEST_F(RunAutomaKitTest, SharedNamesAskBeforeWriting) {
    for (const bool yes : {false, true}) {
        // Folder and interface are new in each round. The kit written after a no would otherwise
        // still be there after the yes, where its absence is checked.
        TempDir kits;
        const auto folder = kits / "Drums";
        std::filesystem::create_directory(folder);
        // Each file holds its own name as content, so that a copy can be traced to its source
        // further down.
        for (const char* name : {"kick.wav", "Kick-2.wav", "Kick_.WAV"}) testing::writeText(folder / name, name);
        RecordingUi asked;
        asked.yesAnswer = yes;
        asked.folderAnswer = fromFsPath(folder);
        std::string kitFolder;
        const auto written = runAutomaKit(asked, kitFolder, true, SharedNameChoice::offerCopies);
        ASSERT_EQ(asked.questions.size(), 1u);
        EXPECT_NE(asked.questions[0].find("\"KICK\": kick.wav, Kick_.WAV"), std::string::npos) << asked.questions[0];
        EXPECT_NE(asked.questions[0].find(fromFsPath(folder / "Drums-unique")), std::string::npos) << asked.questions[0];
        ASSERT_TRUE(written);
        if (yes) {
            EXPECT_EQ(*written, fromFsPath(folder / "Drums-unique" / "Drums.s3p"));
            EXPECT_TRUE(asked.messages.empty()) << "no name is shared any more";
            EXPECT_EQ(testing::listFolder(folder / "Drums-unique"), (std::vector<std::string>{".tembrola-written", "Drums.s3p", "KICK 2.wav", "KICK-2.wav", "KICK.wav"}));
            EXPECT_EQ(testing::readBytes(folder / "Drums-unique" / "KICK 2.wav"), testing::readBytes(folder / "Kick_.WAV"));
            const Bytes kit = testing::readBytes(folder / "Drums-unique" / "Drums.s3p");
            // The sounds keep the order of their original names. Upper-cased these differ first at
            // the fifth character, where "-" (2D) comes before "." (2E) and "_" (5F), so
            // "Kick-2.wav" leads. It does not clash with "KICK 2", as a hyphen does not show as a
            // blank.
            EXPECT_EQ(sampleNameCodes(kit, 0), samplerCodes("KICK-2      "));
            EXPECT_EQ(sampleNameCodes(kit, 1), samplerCodes("KICK        "));
            EXPECT_EQ(sampleNameCodes(kit, 2), samplerCodes("KICK 2      "));
            // The program is named after the folder the user chose, not after "Drums-unique".
            EXPECT_EQ(programNameCodes(kit), samplerCodes("DRUMS       "));
            EXPECT_FALSE(std::filesystem::exists(folder / "Drums.s3p"));
        } else {
            EXPECT_EQ(*written, fromFsPath(folder / "Drums.s3p"));
            ASSERT_EQ(asked.messages.size(), 1u);
            EXPECT_TRUE(asked.messages[0].starts_with(kSharedSampleNamesWarning));
            EXPECT_FALSE(std::filesystem::exists(folder / "Drums-unique"));
        }
        EXPECT_EQ(asked.jobsDone, 1);
    }
}

// The plan is given the answers: it asks nothing, whichever way the copies are chosen.
TEST_F(RunAutomaKitTest, ThePlanOfAReadKitAsksNothing) {
    const auto folder = makeFolder("Drums", {"kick.wav", "Kick_.WAV"});
    // Reading the folder finds the shared names, and planning takes the decision as an argument. A
    // caller can thus put the question between the two steps, in whatever way suits it.
    const std::optional<KitFolder> kit = readKitFolder(ui, fromFsPath(folder), KitSounds::wavFiles);
    ASSERT_TRUE(kit);
    ASSERT_EQ(kit->sharedNames.size(), 1u);
    for (const bool uniqueCopies : {false, true}) {
        SCOPED_TRACE(uniqueCopies);
        const std::optional<KitPlan> plan = planAutomaKit(ui, *kit, uniqueCopies);
        ASSERT_TRUE(plan);
        // With copies chosen, both sounds are copied, also the one whose name does not change, so
        // that the new folder holds the complete kit.
        EXPECT_EQ(plan->copies.size(), uniqueCopies ? 2u : 0u);
        EXPECT_EQ(plan->program.path, fromFsPath(uniqueCopies ? folder / "Drums-unique" / "Drums.s3p" : folder / "Drums.s3p"));
    }
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RunAutomaKitTest, WithoutSharedNamesNothingIsAsked) {
    // The bare ".wav" has a blank name, but it is the only one, and a name must occur twice to be
    // shared.
    const auto folder = makeFolder("Drums", {"kick.wav", "snare.wav", ".wav"});
    std::string kitFolder = fromFsPath(folder);
    ui.yesAnswer = true;
    ASSERT_EQ(runAutomaKit(ui, kitFolder, false, SharedNameChoice::offerCopies), fromFsPath(folder / "Drums.s3p"));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(testing::listFolder(folder), (std::vector<std::string>{".wav", "Drums.s3p", "kick.wav", "snare.wav"}));
}

TEST_F(RunAutomaKitTest, EntriesThatCannotBeCopiedRefuseTheCopiesAndNothingIsWritten) {
    // These two share the name "KICK", which is what brings up the offer of copies; the prepared
    // yes then accepts it.
    const auto folder = makeFolder("Drums", {"kick.wav", "Kick_.WAV"});
    // A folder can count as a sound when only names are used, but it has no content that could be
    // copied as a file.
    std::filesystem::create_directory(folder / "sub.wav");
    std::vector<std::string> refused = {"sub.wav"};
#ifndef _WIN32  // links need a privilege on Windows, and FIFOs do not exist there
    std::filesystem::create_symlink(folder / "missing", folder / "broken.wav");
    // Opening a FIFO for reading waits until something opens it for writing. A run that tried to
    // copy it by reading would hang here, so its kind has to be found out first.
    ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
    refused = {"broken.wav", "pipe.wav", "sub.wav"};
#endif
    // Taken after the last entry is made and before the run, so that any file the run adds makes
    // the two listings differ.
    std::vector<std::string> before = testing::listFolder(folder);
    std::string kitFolder = fromFsPath(folder);
    ui.yesAnswer = true;
    EXPECT_FALSE(runAutomaKit(ui, kitFolder, false, SharedNameChoice::offerCopies));
    ASSERT_EQ(ui.messages.size(), 1u);
    std::string named;
    for (const std::string& entry : refused) named += "\n  " + entry;
    // One message names every entry in the way, in sorted order, so the user need not run again to
    // learn of the next one.
    EXPECT_TRUE(ui.messages[0].ends_with(named)) << ui.messages[0];
    EXPECT_EQ(testing::listFolder(folder), before) << "nothing written";
}

}  // namespace
}  // namespace tembrola
