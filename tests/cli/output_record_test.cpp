// The record each conversion keeps in its folder of outputs: a file already there is replaced only
// when the record lists it as the same input's and unchanged since; anything else is refused with
// what to do about it, by the dry run as by the real run, and stays as it was. Files of an earlier
// run that the new one no longer writes go, unless changed since.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/messages.h"
#include "files/output_record.h"
#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Every file under folder with its bytes; folders as empty.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[fromFsPath(fs::relative(entry.path(), folder))] = entry.is_regular_file() ? readBytes(entry.path()) : std::vector<std::uint8_t>{};
    }
    return files;
}

std::string textOf(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> waveOf(std::uint16_t bits, std::size_t frames, std::int32_t offset = 0) {
    return pcmWave(bits, 1, 22050, rampSamples(bits, frames, 1, offset));
}

// A conversion laid out in dir: its arguments, its folder of outputs and a wave it writes there.
struct Layout {
    std::vector<std::string> args;
    fs::path folder;
    fs::path wave;
};
struct Conversion {
    const char* name;
    std::function<Layout(const fs::path& dir)> layOut;
    std::string_view fix;  // the refusal's advice
};

// An instrument whose sounds lie in the folder its own outputs go to: lib/Piano.sfz plays
// lib/Piano/soft/, and writes lib/Piano/C3.wav.
Layout sfzPiano(const fs::path& dir) {
    fs::create_directories(dir / "lib" / "Piano" / "soft");
    writeBytes(dir / "lib" / "Piano" / "soft" / "C3.wav", waveOf(16, 60));
    writeBytes(dir / "lib" / "Piano" / "soft" / "C4.wav", waveOf(16, 40));
    writeText(dir / "lib" / "Piano.sfz", "<region> key=48 sample=Piano/soft/C3.wav\n<region> key=60 sample=Piano/soft/C4.wav\n");
    return {{"sfz", fromFsPath(dir / "lib" / "Piano.sfz")}, dir / "lib" / "Piano", dir / "lib" / "Piano" / "C3.wav"};
}

// A downloaded Hydrogen kit whose name is Mine: its folder is Mine beside it.
Layout hydrogenMine(const fs::path& dir) {
    fs::create_directories(dir / "Download");
    writeBytes(dir / "Download" / "kick.wav", waveOf(16, 50));
    writeText(dir / "Download" / "drumkit.xml",
              "<drumkit_info><name>Mine</name><instrumentList><instrument><id>0</id><name>Kick</name><filename>kick.wav</filename>"
              "</instrument></instrumentList></drumkit_info>");
    return {{"hydrogen", fromFsPath(dir / "Download")}, dir / "Mine", dir / "Mine" / "KICK.wav"};
}

Layout soundFontBank(const fs::path& dir) {
    TestBank bank;
    bank.presets = {{"Piano", 0, 0, {{{{41, 0}}}}}};
    bank.instruments = {{"Piano", {{{{43, 36 | 96 << 8}, {53, 0}}}}}};  // keys 36..96, sample 0
    bank.samples = {{"Piano C4", 100, 600, 200, 500}};
    writeBytes(dir / "Bank.sf2", buildBank(bank).bytes);
    return {{"soundfont", fromFsPath(dir / "Bank.sf2")}, dir / "Bank", dir / "Bank" / "PIANO C4.wav"};
}

// A kit with a 24-bit wave, decoded into Drums/Drums-converted.
Layout convertedKit(const fs::path& dir) {
    fs::create_directories(dir / "Drums");
    writeBytes(dir / "Drums" / "Hat.wav", waveOf(24, 30));
    writeBytes(dir / "Drums" / "Kick.wav", waveOf(16, 30));
    return {{"kit", "--convert-sounds", fromFsPath(dir / "Drums")}, dir / "Drums" / "Drums-converted", dir / "Drums" / "Drums-converted" / "HAT.wav"};
}

// A kit of two sounds that share the sample name SNARE, copied under unique names into Drums/Drums-unique.
Layout uniqueKit(const fs::path& dir) {
    fs::create_directories(dir / "Drums");
    writeBytes(dir / "Drums" / "Snare.wav", waveOf(16, 30));
    writeBytes(dir / "Drums" / "snare.wav", waveOf(16, 20));
    return {{"kit", "--unique-names", fromFsPath(dir / "Drums")}, dir / "Drums" / "Drums-unique", dir / "Drums" / "Drums-unique" / "SNARE.wav"};
}

const Conversion kConversions[] = {
    {"sfz", sfzPiano, kRemoveOrNameAnotherFolder},
    {"hydrogen", hydrogenMine, kRemoveOrNameAnotherFolder},
    {"soundfont", soundFontBank, kRemoveOrNameAnotherFolder},
    {"kit --convert-sounds", convertedKit, kRemoveOrMoveAway},
    {"kit --unique-names", uniqueKit, kRemoveOrMoveAway},
};

ToolRun run(std::vector<std::string> args, bool dryRun) {
    if (dryRun) args.insert(args.begin() + 1, "--dry-run");
    return runTool(args);
}

// What stands in the folder of outputs before the conversion runs, and what the run must do.
struct Scene {
    const char* name;
    std::function<void(const Layout&)> before;
    // The refusal, or "" when the run writes its files.
    std::function<std::string(const Layout&, std::string_view fix)> refusal;
};
const Scene kScenes[] = {
    {"a folder of the user's without a record, new names",
     [](const Layout& at) {
         fs::create_directories(at.folder);
         writeText(at.folder / "notes.txt", "the user's own");
     },
     [](const Layout&, std::string_view) { return std::string(); }},
    {"a folder of the user's without a record, a file of an output's name",
     [](const Layout& at) {
         fs::create_directories(at.folder);
         writeText(at.wave, "the user's own");
     },
     [](const Layout& at, std::string_view fix) { return failedOn(kCannotWrite, fromFsPath(at.wave), fileThereAlready(UnrecordedFile::noRecord, "", fix)); }},
    {"the files of an earlier run, unchanged",
     [](const Layout& at) { ASSERT_EQ(runTool(at.args).status, 0); },
     [](const Layout&, std::string_view) { return std::string(); }},
    {"the files of an earlier run, one changed since",
     [](const Layout& at) {
         ASSERT_EQ(runTool(at.args).status, 0);
         writeText(at.wave, "edited by the user");
     },
     [](const Layout& at, std::string_view fix) { return failedOn(kCannotWrite, fromFsPath(at.wave), fileThereAlready(UnrecordedFile::changed, "", fix)); }},
};

TEST(OutputRecord, EachConversionReplacesOnlyWhatItsRecordListsUnchanged) {
    for (const Conversion& conversion : kConversions) {
        for (const Scene& scene : kScenes) {
            SCOPED_TRACE(std::string(conversion.name) + ", " + scene.name);
            TempDir dir;
            const Layout at = conversion.layOut(dir.path());
            scene.before(at);
            const auto before = snapshot(dir.path());
            const std::string refusal = scene.refusal(at, conversion.fix);

            const ToolRun dry = run(at.args, true);
            EXPECT_EQ(snapshot(dir.path()), before) << "the dry run wrote";
            const ToolRun real = run(at.args, false);
            for (const ToolRun& result : {dry, real}) {
                EXPECT_EQ(result.status, refusal.empty() ? 0 : 1);
                EXPECT_EQ(result.err, refusal.empty() ? "" : refusal + "\n");
            }
            if (!refusal.empty()) {
                EXPECT_EQ(snapshot(dir.path()), before) << "what stood there changed";
                continue;
            }
            const std::vector<std::string> written = linesOf(real.out);
            EXPECT_NE(std::find(written.begin(), written.end(), fromFsPath(at.wave)), written.end()) << real.out;
            if (fs::exists(at.folder / "notes.txt")) {
                EXPECT_EQ(textOf(at.folder / "notes.txt"), "the user's own");
            }
            // The record lists each file written, as the run left it: the next run replaces them all.
            std::vector<std::string> listed;
            for (const RecordedFile& file : readOutputRecord(at.folder).value_or(std::vector<RecordedFile>{})) {
                EXPECT_FALSE(file.beingWritten) << file.name;
                listed.push_back(fromFsPath(at.folder / toFsPath(file.name)));
            }
            std::sort(listed.begin(), listed.end());
            std::vector<std::string> sorted = written;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(listed, sorted);
            const ToolRun again = runTool(at.args);
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(again.out, real.out);
        }
    }
}

// The user's file stays whatever else the run writes: lib/Piano.sfz, whose sounds are in
// Piano/soft, does not cut its C3.wav over lib/Piano/C3.wav, another instrument's sound.
TEST(OutputRecord, AnInstrumentWhoseSoundsShareItsFolderKeepsTheUsersFile) {
    TempDir dir;
    const Layout at = sfzPiano(dir.path());
    const std::vector<std::uint8_t> users = waveOf(16, 16, 7);
    writeBytes(at.wave, users);
    const ToolRun refused = runTool(at.args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, failedOn(kCannotWrite, fromFsPath(at.wave), fileThereAlready(UnrecordedFile::noRecord, "", kRemoveOrNameAnotherFolder)) + "\n");
    EXPECT_EQ(readBytes(at.wave), users);
    EXPECT_EQ(listFolder(at.folder), (std::vector<std::string>{"C3.wav", "soft"})) << "nothing written, not even the record";

    // The fix the message names: another folder.
    const ToolRun elsewhere = runTool({"sfz", "-o", fromFsPath(dir / "out"), fromFsPath(dir / "lib" / "Piano.sfz")});
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_EQ(readBytes(at.wave), users);
}

// The record of one input does not let another replace its files, nor does a file the record does
// not list become the program's.
TEST(OutputRecord, FilesOfAnotherInputOrUnlistedAreRefused) {
    TempDir dir;
    const Layout at = sfzPiano(dir.path());
    writeText(dir / "lib" / "Piano.sfz", "<region> key=48 sample=Piano/soft/C3.wav\n");
    ASSERT_EQ(runTool(at.args).status, 0);

    // An instrument of the same name elsewhere, converted into the same folder.
    fs::create_directories(dir / "other");
    writeBytes(dir / "other" / "C3.wav", waveOf(16, 8));
    writeText(dir / "other" / "Piano.sfz", "<region> key=48 sample=C3.wav\n");
    const std::vector<std::string> other = {"sfz", "-o", fromFsPath(dir / "lib"), fromFsPath(dir / "other" / "Piano.sfz")};
    const std::string otherRefusal =
        failedOn(kCannotWrite, fromFsPath(at.wave), fileThereAlready(UnrecordedFile::otherInput, fromFsPath(dir / "lib" / "Piano.sfz"), kRemoveOrNameAnotherFolder));
    // A file put beside the earlier outputs under the name the instrument's second region now takes.
    writeText(dir / "lib" / "Piano" / "C4.wav", "the user's own");
    writeText(dir / "lib" / "Piano.sfz", "<region> key=48 sample=Piano/soft/C3.wav\n<region> key=60 sample=Piano/soft/C4.wav\n");
    const std::string unlistedRefusal = failedOn(kCannotWrite, fromFsPath(dir / "lib" / "Piano" / "C4.wav"),
                                                 fileThereAlready(UnrecordedFile::notListed, "", kRemoveOrNameAnotherFolder));
    const auto before = snapshot(dir.path());
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "real run");
        const ToolRun fromOther = run(other, dryRun);
        EXPECT_EQ(fromOther.status, 1);
        EXPECT_EQ(fromOther.err, otherRefusal + "\n");
        const ToolRun unlisted = run(at.args, dryRun);
        EXPECT_EQ(unlisted.status, 1);
        EXPECT_EQ(unlisted.err, unlistedRefusal + "\n");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// What an earlier run of the input wrote and the new plan no longer does goes, unless the user has
// changed it since; the user's own files stay.
TEST(OutputRecord, FilesTheNewPlanNoLongerWritesGoUnlessChanged) {
    struct Case {
        const char* name;
        std::function<Layout(const fs::path&)> layOut;
        std::function<void(const fs::path& dir)> shrink;  // the input changed to give one wave fewer
        fs::path gone;                                      // that wave, in the folder of outputs
    };
    const Case cases[] = {
        {"sfz", sfzPiano, [](const fs::path& dir) { writeText(dir / "lib" / "Piano.sfz", "<region> key=48 sample=Piano/soft/C3.wav\n"); }, "C4.wav"},
        {"kit --convert-sounds", convertedKit, [](const fs::path& dir) {
             writeBytes(dir / "Drums" / "Snare.wav", waveOf(24, 30));
             fs::remove(dir / "Drums" / "Kick.wav");
         }, "KICK.wav"},
    };
    for (const Case& c : cases) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (changed ? ", changed since" : ", unchanged"));
            TempDir dir;
            const Layout at = c.layOut(dir.path());
            ASSERT_EQ(runTool(at.args).status, 0);
            ASSERT_TRUE(fs::exists(at.folder / c.gone));
            writeText(at.folder / "notes.txt", "the user's own");
            if (changed) writeText(at.folder / c.gone, "edited by the user");
            c.shrink(dir.path());
            const ToolRun shrunk = runTool(at.args);
            ASSERT_EQ(shrunk.status, 0) << shrunk.err;
            EXPECT_EQ(fs::exists(at.folder / c.gone), changed);
            if (changed) {
                EXPECT_EQ(textOf(at.folder / c.gone), "edited by the user");
            }
            EXPECT_EQ(textOf(at.folder / "notes.txt"), "the user's own");
            // Kept, the changed file is the user's now: the plan that writes it again is refused.
            if (changed) {
                const std::vector<RecordedFile> record = readOutputRecord(at.folder).value_or(std::vector<RecordedFile>{});
                EXPECT_TRUE(std::none_of(record.begin(), record.end(), [&](const RecordedFile& file) { return file.name == fromFsPath(c.gone); }));
            }
        }
    }
}

}  // namespace
}  // namespace tembrola
