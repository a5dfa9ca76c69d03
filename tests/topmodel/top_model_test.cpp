/*
 * Checks the program files of the models byte by byte, then the whole job from the dialog to the
 * files on disk. The first tests build a file in memory, from numbers or from the dialog's texts,
 * and read it back through helpers that take a byte's place within the program or keygroup. A
 * table then covers the output path alone. The fixture's tests run the batch in a temporary folder
 * with a recording user interface: its prepared answers steer the run, and its counters and
 * messages show what happened.
 */
#include "topmodel/model_words.h"
#include "topmodel/top_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/path_text.h"
#include "programfile/program_file.h"
#include "tests/support/program_decoder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

constexpr std::size_t kOneKeygroupFileSize = 805;  // the header, the program message and one keygroup

// The model as the dialog hands it over: its record, then the conversion the job does.
ModelConversion asDialogGives(ModelKind model, const ModelValues& values) {
    // The numbers become the record's texts and are parsed back, so tests that come this way cover
    // the text conversion too.
    return convertModelSettings(settingsFromValues(model, values));
}

// What a model is to leave in its file, with the place of each value. The filter envelope's eight
// values lie in two separate blocks, keygroup bytes 20-23 and 156-159.
struct ModelBytes {
    ModelKind model;
    int cutoff;                   // keygroup 7
    std::array<int, 4> amp;       // keygroup 12-15
    std::array<int, 4> envLow;    // keygroup 20-23
    int resonance;                // keygroup 149
    std::array<int, 4> envHigh;   // keygroup 156-159
    int legato;                   // program 72
    std::array<int, 3> portamento;  // program 110-112
};
// The custom model has no row, as its bytes follow the user's values;
// EveryCustomValueReachesItsOwnByte covers it.
constexpr ModelBytes kFixedModels[] = {
    {ModelKind::simple, 99, {0, 0, 99, 45}, {0, 0, 0, 0}, 0, {0, 0, 0, 0}, 0, {0, 0, 0}},
    {ModelKind::moogBass, 0, {0, 60, 0, 60}, {0, 0, 0, 50}, 0, {90, 50, 0, 0}, 0, {17, 1, 1}},
    {ModelKind::pad, 99, {80, 60, 99, 85}, {0, 0, 0, 0}, 0, {0, 0, 0, 0}, 0, {0, 0, 0}},
};

TEST(BuildModelProgramFileTest, FixedModelsGiveTheirBytes) {
    for (const ModelBytes& m : kFixedModels) {
        SCOPED_TRACE(static_cast<int>(m.model));
        // The sample name is padded with blanks to twelve characters, the width of the name fields
        // read back in the next test.
        const auto file = buildModelProgramFile(asDialogGives(m.model, presetValues(m.model)), "KICK01      ");
        ASSERT_EQ(file.size(), kOneKeygroupFileSize);
        EXPECT_EQ(keygroupByte(file, 0, 7), m.cutoff);
        EXPECT_EQ(keygroupBytes(file, 0, 12, 4), std::vector<int>(m.amp.begin(), m.amp.end()));
        EXPECT_EQ(keygroupBytes(file, 0, 20, 4), std::vector<int>(m.envLow.begin(), m.envLow.end()));
        EXPECT_EQ(keygroupByte(file, 0, 149), m.resonance);
        EXPECT_EQ(keygroupBytes(file, 0, 156, 4), std::vector<int>(m.envHigh.begin(), m.envHigh.end()));
        EXPECT_EQ(programByte(file, 72), m.legato);
        EXPECT_EQ(programBytes(file, 110, 3), std::vector<int>(m.portamento.begin(), m.portamento.end()));
        // One keygroup, the program defaults around the job's bytes.
        EXPECT_EQ(programByte(file, 42), 1);
        EXPECT_EQ(programByte(file, 114), 25);
    }
}

// In the name codes a digit stands for itself, a blank is 10 and the letters count up from A = 11,
// so K is 21 and P is 26. The program name fills program bytes 3-14 and the sample name keygroup
// bytes 34-45. Models other than simple put their letter over the program name's last character.
TEST(BuildModelProgramFileTest, NamesAndTheModelLetter) {
    // KICK01 and six blanks.
    const std::vector<int> kick01{21, 19, 13, 21, 0, 1, 10, 10, 10, 10, 10, 10};
    const auto simple = buildModelProgramFile(asDialogGives(ModelKind::simple, kSimpleValues), "KICK01      ");
    EXPECT_EQ(programBytes(simple, 3, 12), kick01);
    EXPECT_EQ(keygroupBytes(simple, 0, 34, 12), kick01);

    const auto moog = buildModelProgramFile(asDialogGives(ModelKind::moogBass, kMoogBassValues), "KICK01      ");
    // Byte 14 is the twelfth character of the program name, 3 + 11.
    EXPECT_EQ(programByte(moog, 14), 12) << "B";
    EXPECT_EQ(keygroupByte(moog, 0, 45), 10) << "the sample name keeps its own 12th character";
    // Looks at the file's own bytes, not the decoded ones: each value takes two, the low four bits
    // first. Portamento 17, 1, 1 is thus 1 1, 1 0, 1 0.
    EXPECT_EQ(std::vector<std::uint8_t>(moog.begin() + 243, moog.begin() + 249), (std::vector<std::uint8_t>{1, 1, 1, 0, 1, 0}));

    // This name uses all twelve places, so the model's letter has to replace a real character and
    // not a blank.
    const auto pad = buildModelProgramFile(asDialogGives(ModelKind::pad, kPadValues), "SNAREBRUSHLO");
    // S N A R E B R U S H L, then P in place of O.
    EXPECT_EQ(programBytes(pad, 3, 12), (std::vector<int>{29, 24, 11, 28, 15, 12, 28, 31, 29, 18, 22, 26}));
    EXPECT_EQ(keygroupByte(pad, 0, 45), 25) << "O";

    const auto custom = buildModelProgramFile(asDialogGives(ModelKind::custom, kSimpleValues), "KICK        ");
    EXPECT_EQ(programByte(custom, 14), 13) << "C";

    // The underscore has no code of its own.
    const auto bassline = buildModelProgramFile(asDialogGives(ModelKind::simple, kSimpleValues), sampleNameFromPath("bassline_deep.wav"));
    // The name has thirteen characters, so the final "p" is cut; the underscore becomes a blank
    // (10). The simple model adds no letter, which leaves the second E of "deep" (15) in the last
    // place.
    EXPECT_EQ(programBytes(bassline, 3, 12), (std::vector<int>{12, 11, 29, 29, 22, 19, 24, 15, 10, 14, 15, 15}));

    // Zones 2 to 4 play no sample.
    for (std::size_t zoneName : {58u, 82u, 106u}) EXPECT_EQ(keygroupBytes(simple, 0, zoneName, 12), std::vector<int>(12, 10));
}

// The three bytes are the value, the mode (0 for Rate, 1 for Time) and whether portamento is on.
// Off clears all three, and a mode text that is neither Rate nor Off counts as Time.
TEST(BuildModelProgramFileTest, PortamentoTable) {
    struct Row {
        const char* mode;
        const char* value;
        std::array<int, 3> bytes;
    };
    constexpr Row kRows[] = {
        {"Rate", "5", {5, 0, 1}},
        {"Time", "5", {5, 1, 1}},
        {"Off", "33", {0, 0, 0}},  // the value text is not read
        {"Off", "", {0, 0, 0}},
        {"anything else", "7", {7, 1, 1}},
    };
    for (const Row& row : kRows) {
        // Each row starts from the same record, so only the two portamento texts can change the
        // bytes.
        ModelSettings settings = settingsFromValues(ModelKind::custom, kSimpleValues);
        settings.portamentoMode = row.mode;
        settings.portamentoValue = row.value;
        const auto file = buildModelProgramFile(convertModelSettings(settings), "KICK        ");
        EXPECT_EQ(programBytes(file, 110, 3), std::vector<int>(row.bytes.begin(), row.bytes.end())) << row.mode << ' ' << row.value;
    }
    // The value is cut to eight bits here as well: 300 - 256 = 44.
    EXPECT_EQ(portamentoBytes(PortamentoMode::time, 300), (PortamentoBytes{44, 1, 1}));
}

// Numbers outside a byte wrap instead of being clamped or refused: -1 becomes 255 and 300 becomes
// 44. A text is read as far as its leading digits go, so "12x" gives 12 and "abc" gives 0.
TEST(BuildModelProgramFileTest, NumbersKeepTheirLowEightBits) {
    ModelSettings settings = settingsFromValues(ModelKind::custom, kSimpleValues);
    settings.ampEnvA = "-1";
    settings.cutOff = "300";
    settings.filterEnvL4 = "12x";
    settings.resonance = "abc";
    settings.portamentoMode = "Time";
    settings.portamentoValue = "300";
    settings.legato = 1;
    const auto file = buildModelProgramFile(convertModelSettings(settings), "KICK        ");
    EXPECT_EQ(keygroupByte(file, 0, 12), 255);
    // The two halves of keygroup byte 12 in the file itself: 255 is split into 15 and 15, so a
    // negative number must not spill past four bits in either half.
    EXPECT_EQ(file[444], 0x0F);
    EXPECT_EQ(file[445], 0x0F);
    EXPECT_EQ(keygroupByte(file, 0, 7), 44);
    EXPECT_EQ(keygroupByte(file, 0, 159), 12);
    EXPECT_EQ(keygroupByte(file, 0, 149), 0);
    EXPECT_EQ(programByte(file, 110), 44);
    EXPECT_EQ(programByte(file, 72), 1);

    // The same straight from values that were never texts.
    ModelValues values = kSimpleValues;
    values.ampA = -1;
    values.cutOff = 300;
    // Skips convertModelSettings, so the wrapping has to hold in the building of the file too, not
    // just in the parsing of texts.
    const auto direct = buildModelProgramFile({ModelKind::custom, values}, "KICK        ");
    EXPECT_EQ(keygroupByte(direct, 0, 12), 255);
    EXPECT_EQ(keygroupByte(direct, 0, 7), 44);
}

TEST(BuildModelProgramFileTest, EveryCustomValueReachesItsOwnByte) {
    // Distinct numbers, so a value written to the wrong byte shows: given as numbers, and as the
    // texts of the dialog's record.
    ModelValues v{PortamentoMode::rate, 9, true, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 31, 32, 33, 34};
    // The same numbers as in v, field by field. A value changed in one must be changed in the
    // other, as both conversions are held to the same expected bytes.
    ModelSettings record;
    record.model = static_cast<std::int32_t>(ModelKind::custom);
    record.cutOff = "11";
    record.resonance = "12";
    record.ampEnvA = "13";
    record.ampEnvD = "14";
    record.ampEnvS = "15";
    record.ampEnvR = "16";
    record.filterEnvR1 = "21";
    record.filterEnvR2 = "22";
    record.filterEnvR3 = "23";
    record.filterEnvR4 = "24";
    record.filterEnvL1 = "31";
    record.filterEnvL2 = "32";
    record.filterEnvL3 = "33";
    record.filterEnvL4 = "34";
    record.portamentoMode = "Rate";
    record.portamentoValue = "9";
    record.legato = 1;
    const ModelConversion conversions[] = {{ModelKind::custom, v}, convertModelSettings(record)};
    for (const ModelConversion& conversion : conversions) {
        // Only the address tells the two conversions apart, so the loop variable must stay a
        // reference; a copy would label both as "record".
        SCOPED_TRACE(&conversion == &conversions[0] ? "numbers" : "record");
        const auto file = buildModelProgramFile(conversion, "KICK        ");
        EXPECT_EQ(keygroupByte(file, 0, 7), 11);
        EXPECT_EQ(keygroupByte(file, 0, 149), 12);
        EXPECT_EQ(keygroupBytes(file, 0, 12, 4), (std::vector<int>{13, 14, 15, 16}));        // A D S R
        // The file doesn't keep rates and levels apart: L3 sits among the rates here, and R2 among
        // the levels in the next block. If R2 and R3 were exchanged, byte 21 would read 22 instead
        // of 23.
        EXPECT_EQ(keygroupBytes(file, 0, 20, 4), (std::vector<int>{21, 23, 33, 24}));        // R1 R3 L3 R4
        EXPECT_EQ(keygroupBytes(file, 0, 156, 4), (std::vector<int>{31, 22, 32, 34}));       // L1 R2 L2 L4
        EXPECT_EQ(programBytes(file, 110, 3), (std::vector<int>{9, 0, 1}));
        EXPECT_EQ(programByte(file, 72), 1);
    }
}

// Lets the tables be written with "/" alone. The text is taken by value, so it can be changed in
// place; where the separator is "/" it comes back as it was.
std::string native(std::string path) {
    for (char& c : path) {
        if (c == '/') c = kPathSeparator;
    }
    return path;
}

// Only the last extension is cut, in either case of letters, and the model's suffix goes before
// ".s3p": "a.b.wav" gives "a.b.s3p". The simple model has no suffix, so its program takes the
// sound's bare name.
TEST(ModelOutputPathTest, SuffixAndPlace) {
    struct Row {
        const char* soundFile;
        ModelKind model;
        const char* expected;
    };
    constexpr Row kRows[] = {
        {"/samples/Kick01.wav", ModelKind::simple, "/samples/Kick01.s3p"},
        {"/samples/Kick01.wav", ModelKind::moogBass, "/samples/Kick01_B.s3p"},
        {"/samples/Kick01.wav", ModelKind::pad, "/samples/Kick01_P.s3p"},
        {"/samples/Kick01.wav", ModelKind::custom, "/samples/Kick01_C.s3p"},
        {"/samples/a.b.wav", ModelKind::simple, "/samples/a.b.s3p"},
        {"Kick.WAV", ModelKind::pad, "Kick_P.s3p"},
        // A file name without "." keeps the whole path: a folder's "." is no extension.
        {"/samples/Kick", ModelKind::moogBass, "/samples/Kick_B.s3p"},
        {"/my.samples/Kick", ModelKind::simple, "/my.samples/Kick.s3p"},
        {"Kick", ModelKind::custom, "Kick_C.s3p"},
        {"/my.samples/Kick.wav", ModelKind::pad, "/my.samples/Kick_P.s3p"},
    };
    for (const Row& row : kRows) EXPECT_EQ(modelOutputPath(native(row.soundFile), row.model), native(row.expected)) << row.soundFile;
}

// The model dialog's answer is prepared with the rest of the recorded user's answers.
class RecordingModelUi : public RecordingUi, public ModelChooser {
public:
    std::optional<ModelSettings> modelAnswer;  // nullopt: the user cancels
    // The answer is handed out as a copy and stays set, so a second run in the same test gets it
    // again.
    std::optional<ModelSettings> runModelDialog() override { return modelAnswer; }
};

// The test framework makes a new fixture for each test, so the folder starts empty and the
// counters at zero. The one ui object is passed twice to the job, once as the user interface and
// once as the model chooser.
class RunTopModelTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingModelUi ui;
    // Gives the path as the UTF-8 text the job takes. It creates nothing, so a sound named this
    // way need not exist.
    std::string at(const char* name) const { return fromFsPath(dir / name); }
};

TEST_F(RunTopModelTest, CancelledDialogEndsSilently) {
    // modelAnswer stays unset, which is the cancel. The files are ready all the same, to show that
    // the job stops before asking for them.
    ui.filesAnswer = std::vector<std::string>{at("Kick.wav")};
    EXPECT_TRUE(runTopModel(ui, ui).empty());
    EXPECT_TRUE(ui.fileFilters.empty()) << "no file chooser";
    EXPECT_EQ(ui.jobsDone, 0);
    EXPECT_TRUE(testing::listFolder(dir.path()).empty());
}

// Here filesAnswer stays unset. Unlike a cancelled model dialog, this still ends in one done
// message, although no program was written.
TEST_F(RunTopModelTest, CancelledChooserStillShowsDone) {
    ui.modelAnswer = settingsFromValues(ModelKind::simple, kSimpleValues);
    EXPECT_TRUE(runTopModel(ui, ui).empty());
    // The .wav files first, as the chooser opens; then every sound the batch takes.
    EXPECT_EQ(ui.fileFilters, (std::vector<std::string>{"Wav Files (*.wav)|*.wav|"
                                                        "Sound Files (*.wav;*.flac;*.aif;*.aiff;*.ogg)|*.wav;*.flac;*.aif;*.aiff;*.ogg"}));
    EXPECT_EQ(ui.jobsDone, 1);
}

// None of the three sounds is created: the job works from their names alone.
TEST_F(RunTopModelTest, OneProgramBesideEachFileInOrder) {
    ui.modelAnswer = settingsFromValues(ModelKind::pad, kPadValues);
    ui.filesAnswer = std::vector<std::string>{at("Kick.wav"), at("Snare.WAV"), at("hat")};
    // Longer than the 805 bytes of a new program, so any rest of the old file would show in the
    // size check.
    testing::writeBytes(dir / "Kick_P.s3p", std::vector<std::uint8_t>(2000, 0xAA));  // replaced whole

    const std::vector<std::string> written = runTopModel(ui, ui);
    EXPECT_EQ(written, (std::vector<std::string>{at("Kick_P.s3p"), at("Snare_P.s3p"), at("hat_P.s3p")}));
    EXPECT_EQ(ui.drains, 3) << "before each file";
    EXPECT_EQ(ui.jobsDone, 1);
    for (const std::string& path : written) {
        const auto file = testing::readBytes(toFsPath(path));
        ASSERT_EQ(file.size(), kOneKeygroupFileSize) << path;
        // Byte 12 is the first amplitude value, 80 in the Pad row of kFixedModels; it shows that
        // the chosen model reached each file.
        EXPECT_EQ(keygroupByte(file, 0, 12), 80) << "Pad's attack";
    }
    EXPECT_EQ(programBytes(testing::readBytes(dir / "Kick_P.s3p"), 3, 4), (std::vector<int>{21, 19, 13, 21}));
    // "hat" has no extension to cut: its whole name is the sample name (H 18, A 11, T 30, blanks 10),
    // and the program's name ends in Pad's letter (P 26).
    const auto hat = testing::readBytes(dir / "hat_P.s3p");
    // The sample name carries no model letter, so its last place is still a blank.
    EXPECT_EQ(keygroupBytes(hat, 0, 34, 12), (std::vector<int>{18, 11, 30, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
    EXPECT_EQ(programBytes(hat, 3, 12), (std::vector<int>{18, 11, 30, 10, 10, 10, 10, 10, 10, 10, 10, 26}));
}

// The files are handled in order and the first failure leaves the job as an exception. Programs
// already written stay, later sounds are not begun and the done message is not shown.
TEST_F(RunTopModelTest, WriteFailureEndsTheBatchWithoutDone) {
    ui.modelAnswer = settingsFromValues(ModelKind::simple, kSimpleValues);
    ui.filesAnswer = std::vector<std::string>{at("Kick.wav"), at("Snare.wav"), at("Hat.wav")};
    // A file can't take the place of a folder, so this makes the second write fail on any account,
    // whatever rights the tests run with.
    std::filesystem::create_directory(dir / "Snare.s3p");  // a folder where the program should go

    try {
        runTopModel(ui, ui);
        FAIL() << "no FileError";
    } catch (const FileError& e) {
        // The error has to name the program that failed, both as a path and in its text, as the
        // batch holds several.
        EXPECT_EQ(e.path(), dir / "Snare.s3p");
        EXPECT_NE(std::string(e.what()).find(at("Snare.s3p")), std::string::npos) << e.what();
    }
    EXPECT_EQ(ui.jobsDone, 0);
    // The Snare.s3p listed here is the folder made above, not a program.
    EXPECT_EQ(testing::listFolder(dir.path()), (std::vector<std::string>{"Kick.s3p", "Snare.s3p"})) << "Hat not reached, no temporary left";
}

// Runs twice on one ui, first cancelled and then answered, so the counters add up over both:
// jobsDone goes from 0 to 1, and the empty fileFilters speaks for both runs.
TEST_F(RunTopModelTest, DroppedFilesAskOnlyForTheModel) {
    const std::vector<std::string> sounds{at("Kick.wav"), at("Snare.wav")};
    EXPECT_TRUE(runTopModelOnFiles(ui, ui, sounds).empty()) << "cancelled dialog";
    EXPECT_EQ(ui.jobsDone, 0);
    EXPECT_TRUE(testing::listFolder(dir.path()).empty());

    ui.modelAnswer = settingsFromValues(ModelKind::moogBass, kMoogBassValues);
    EXPECT_EQ(runTopModelOnFiles(ui, ui, sounds), (std::vector<std::string>{at("Kick_B.s3p"), at("Snare_B.s3p")}));
    EXPECT_TRUE(ui.fileFilters.empty()) << "no file chooser";
    EXPECT_EQ(ui.jobsDone, 1);
    EXPECT_EQ(testing::listFolder(dir.path()), (std::vector<std::string>{"Kick_B.s3p", "Snare_B.s3p"}));
}

// "Kick" and "kick_" differ as file names but not as sampler names: case is lost and the
// underscore turns into a blank, the same as the padding. The simple model adds no letter, so the
// program names clash as well as the sample names.
TEST_F(RunTopModelTest, SharedNamesWarnInOneMessageAfterTheBatch) {
    ui.modelAnswer = settingsFromValues(ModelKind::simple, kSimpleValues);
    ui.filesAnswer = std::vector<std::string>{at("Kick.wav"), at("Snare.wav"), at("kick_.WAV")};
    ASSERT_EQ(runTopModel(ui, ui).size(), 3u);
    // Both warnings share one message, samples first. The first lists the sounds and the second
    // the programs, and Snare is in neither.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{std::string(kSharedModelSampleNamesWarning) + "\n  \"KICK\": " + at("Kick.wav") +
                                                     ", " + at("kick_.WAV") + "\n" + std::string(kSharedProgramNamesWarning) + "\n  \"KICK\": " +
                                                     at("Kick.s3p") + ", " + at("kick_.s3p")}));
    EXPECT_EQ(ui.jobsDone, 1);
    // The clash is in the names inside the programs alone, so all three files are written. The
    // list is sorted by character code, which puts the small "k" last.
    EXPECT_EQ(testing::listFolder(dir.path()), (std::vector<std::string>{"Kick.s3p", "Snare.s3p", "kick_.s3p"}));
}

}  // namespace
}  // namespace tembrola
