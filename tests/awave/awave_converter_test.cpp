#include "awave/awave_converter.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <system_error>
#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/path_text.h"
#include "tests/support/program_decoder.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/sndfile_reader.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr std::size_t kEmptyProgramSize = 408;  // the header and the program message

std::string layer(int number, std::string_view entries) {
    return "Layer: " + std::to_string(number) + "\nkeyrange root waveform\n" + std::string(entries) + "Total\n";
}
std::string listing(std::string_view name, std::string_view layers) {
    return "Exported by Awave\ninstrument '" + std::string(name) + "'\n" + std::string(layers) + "Total size: 1 bytes\n";
}
std::string crlf(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

class AwaveConversion : public ::testing::Test {
protected:
    std::string at(const fs::path& name) const { return fromFsPath((dir / name).make_preferred()); }  // "\" on Windows

    std::string writeListing(const fs::path& name, std::string_view text) const {
        writeText(dir / name, text);
        return at(name);
    }
    void writeWave(const fs::path& name, const Bytes& bytes) const {
        fs::create_directories((dir / name).parent_path());
        writeBytes(dir / name, bytes);
    }

    bool convert(const std::string& listingPath) {
        AwaveConverter converter(ui, [this](const std::string& path) { written.push_back(path); });
        return converter.convertAwaveFile(listingPath);
    }

    TempDir dir;
    RecordingUi ui;
    std::vector<std::string> written;
};

TEST_F(AwaveConversion, ConvertsTheWorkedExample) {
    writeWave("Piano C2.wav", plainWave(60, 16));
    writeWave("Piano C3.wav", plainWave(60, 32));
    writeWave("Soft.wav", plainWave(60, 48));
    const std::string text = listing("Grand Piano", layer(0, "C0..B2 C2 'Piano C2'\nC3..B3 C3 'Piano C3'\n") + layer(1, "C#3..D#4 D4 'Soft'\n"));
    const std::string piano = writeListing("piano.txt", crlf(text));

    EXPECT_TRUE(convert(piano));
    EXPECT_TRUE(ui.messages.empty());
    const fs::path out = dir / "piano";
    EXPECT_EQ(written, (std::vector<std::string>{at("piano/GRAND PI0000.wav"), at("piano/GRAND PI0001.wav"), at("piano/piano_0.s3p"),
                                                 at("piano/GRAND PI0100.wav"), at("piano/piano_1.s3p")}));
    EXPECT_EQ(listFolder(out), (std::vector<std::string>{"GRAND PI0000.wav", "GRAND PI0001.wav", "GRAND PI0100.wav", "piano_0.s3p", "piano_1.s3p"}));

    // The copies differ from their waves only in the unity note.
    EXPECT_EQ(readBytes(out / "GRAND PI0000.wav"), plainWave(48, 16));
    EXPECT_EQ(readBytes(out / "GRAND PI0001.wav"), plainWave(60, 32));
    EXPECT_EQ(readBytes(out / "GRAND PI0100.wav"), plainWave(74, 48));
    EXPECT_EQ(readWithSndfile(out / "GRAND PI0000.wav")->baseNote, 48);
    EXPECT_EQ(readWithSndfile(out / "GRAND PI0100.wav")->baseNote, 74);
    EXPECT_EQ(readBytes(dir / "Piano C2.wav"), plainWave(60, 16));  // the original stays as it was

    const Bytes first = readBytes(out / "piano_0.s3p");
    ASSERT_EQ(first.size(), 1202U);
    EXPECT_EQ(programNameCodes(first), samplerCodes("GRAND PIANO0"));
    EXPECT_EQ(programByte(first, 42), 2);
    EXPECT_EQ(programByte(first, 0), 1);  // defaults applied
    EXPECT_EQ(keygroupByte(first, 0, 3), 24);
    EXPECT_EQ(keygroupByte(first, 0, 4), 59);
    EXPECT_EQ(keygroupByte(first, 1, 3), 60);
    EXPECT_EQ(keygroupByte(first, 1, 4), 71);
    EXPECT_EQ(sampleNameCodes(first, 0), samplerCodes("GRAND PI0000"));
    EXPECT_EQ(sampleNameCodes(first, 1), samplerCodes("GRAND PI0001"));
    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t zone = 2; zone <= 4; ++zone) EXPECT_EQ(sampleNameCodes(first, k, zone), samplerCodes("            "));
        for (std::size_t zoneByte19 : {53, 77, 101, 125}) EXPECT_EQ(keygroupByte(first, k, zoneByte19), 1);
        for (std::size_t byte = 132; byte <= 135; ++byte) EXPECT_EQ(keygroupByte(first, k, byte), 0);
    }

    const Bytes second = readBytes(out / "piano_1.s3p");
    ASSERT_EQ(second.size(), 805U);
    EXPECT_EQ(programNameCodes(second), samplerCodes("GRAND PIANO1"));
    EXPECT_EQ(programByte(second, 42), 1);
    EXPECT_EQ(keygroupByte(second, 0, 3), 61);
    EXPECT_EQ(keygroupByte(second, 0, 4), 75);
    EXPECT_EQ(sampleNameCodes(second, 0), samplerCodes("GRAND PI0100"));
}

TEST_F(AwaveConversion, NumbersThePrograms) {
    struct Case {
        int layers;
        std::vector<std::pair<std::string, std::string>> files;  // name, program name
    };
    const Case cases[] = {
        {1, {{"one.s3p", "STRINGS ENSE"}}},
        {3, {{"three_0.s3p", "STRINGS ENS0"}, {"three_1.s3p", "STRINGS ENS1"}, {"three_2.s3p", "STRINGS ENS2"}}},
        {12, {{"twelve_0.s3p", "STRINGS EN00"}, {"twelve_1.s3p", "STRINGS EN01"}, {"twelve_9.s3p", "STRINGS EN09"},
              {"twelve_10.s3p", "STRINGS EN10"}, {"twelve_11.s3p", "STRINGS EN11"}}},
    };
    const char* bases[] = {"one", "three", "twelve"};
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        std::string layers;
        for (int k = 0; k < cases[c].layers; ++k) layers += layer(k, "");
        const std::string base = bases[c];
        ASSERT_TRUE(convert(writeListing(base + ".txt", listing("Strings Ensemble", layers))));
        EXPECT_EQ(listFolder(dir / base).size(), static_cast<std::size_t>(cases[c].layers));
        for (const auto& [file, name] : cases[c].files) {
            const Bytes program = readBytes(dir / base / file);
            ASSERT_EQ(program.size(), kEmptyProgramSize) << file;  // no entries: no keygroups
            EXPECT_EQ(programNameCodes(program), samplerCodes(name)) << file;
            EXPECT_EQ(programByte(program, 42), 0) << file;
        }
    }
}

TEST(AwaveSampleName, TakesTheNameUpToItsFirstSlash) {
    struct Case {
        std::string_view instrument;
        std::size_t layer, entry;
        std::string_view sample;
    };
    constexpr Case kCases[] = {
        {"My Piano/left", 0, 0, "MY PIANO0000"}, {"My Piano/left", 0, 1, "MY PIANO0001"}, {"Bass", 1, 7, "BASS0107"},
        {"/Bass", 0, 0, "0000"},                 {"Grand Piano", 19, 98, "GRAND PI1998"}, {"a#b+c-d.e", 0, 0, "A B C D 0000"},
        {"Organ\\Full", 2, 3, "ORGAN0203"},      {"", 0, 0, "0000"},                      {"Seven 7", 0, 0, "SEVEN 70000"},
    };
    for (const Case& c : kCases) EXPECT_EQ(awaveSampleName(c.instrument, c.layer, c.entry), c.sample) << c.instrument;
}

TEST_F(AwaveConversion, KeepsProgramNameSymbolsButBlanksThemInSampleNames) {
    writeWave("w.wav", plainWave());
    ASSERT_TRUE(convert(writeListing("sym.txt", listing("a#b+c-d.e", layer(0, "C3..C4 C3 'w'\n")))));
    const Bytes program = readBytes(dir / "sym" / "sym.s3p");
    EXPECT_EQ(programNameCodes(program), samplerCodes("A#B+C-D.E   "));
    EXPECT_EQ(sampleNameCodes(program, 0), samplerCodes("A B C D 0000"));
    EXPECT_TRUE(fs::exists(dir / "sym" / "A B C D 0000.wav"));
}

TEST_F(AwaveConversion, ClampsKeysAndRoots) {
    writeWave("w.wav", plainWave());
    const std::string text = listing("Keys", layer(0, "E20..G8 G#9 'w'\nC3..B2 C3 'w'\nC0..C1 C1 'w'\n"));
    ASSERT_TRUE(convert(writeListing("keys.txt", text)));
    const Bytes program = readBytes(dir / "keys" / "keys.s3p");
    EXPECT_EQ(keygroupByte(program, 0, 3), 24);   // E20 wraps to 12, raised to 24
    EXPECT_EQ(keygroupByte(program, 0, 4), 120);  // G8 is 127
    EXPECT_EQ(keygroupByte(program, 1, 3), 60);   // a low end above the high end stays
    EXPECT_EQ(keygroupByte(program, 1, 4), 59);
    EXPECT_EQ(keygroupByte(program, 2, 3), 24);
    EXPECT_EQ(keygroupByte(program, 2, 4), 36);
    // The same wave twice gives a copy per entry; G#9 (140) becomes 126.
    EXPECT_EQ(readBytes(dir / "keys" / "KEYS0000.wav"), plainWave(126));
    EXPECT_EQ(readBytes(dir / "keys" / "KEYS0001.wav"), plainWave(60));
    EXPECT_EQ(readBytes(dir / "keys" / "KEYS0002.wav"), plainWave(36));
}

TEST_F(AwaveConversion, InsertsASamplerChunkIntoAWaveWithout) {
    writeWave("plain.wav", buildWave({formatChunk(), dataChunk(pcmFrames(20))}));
    ASSERT_TRUE(convert(writeListing("ins.txt", listing("Ins", layer(0, "C3..C4 A3 'plain'\n")))));
    EXPECT_EQ(readBytes(dir / "ins" / "INS0000.wav"), buildWave({formatChunk(), samplerChunk(69, 22675), dataChunk(pcmFrames(20))}));
    EXPECT_EQ(readWithSndfile(dir / "ins" / "INS0000.wav")->baseNote, 69);
}

// A wave that changes after its listing was planned is walked again for its copy: the copy is
// that of the wave as it is then, and so is its sampler chunk.
TEST_F(AwaveConversion, AWaveChangedAfterThePlanIsWalkedAgain) {
    class ChangingUi : public RecordingUi {
    public:
        std::function<void()> beforeFirstCopy;
        void showProgress(const ConversionProgress& p) override {
            RecordingUi::showProgress(p);
            if (p.wave == 1 && beforeFirstCopy) std::exchange(beforeFirstCopy, {})();
        }
    } changing;
    const Bytes without = buildWave({formatChunk(), dataChunk(pcmFrames(20))});
    const Bytes with = buildWave({formatChunk(), samplerChunk(60, 22675), dataChunk(pcmFrames(20))});
    for (const auto& [before, after, expected] : {std::tuple{without, with, buildWave({formatChunk(), samplerChunk(69, 22675), dataChunk(pcmFrames(20))})},
                                                  std::tuple{with, without, buildWave({formatChunk(), samplerChunk(69, 22675), dataChunk(pcmFrames(20))})},
                                                  std::tuple{with, with, buildWave({formatChunk(), samplerChunk(69, 22675), dataChunk(pcmFrames(20))})}}) {
        writeWave("w.wav", before);
        changing.beforeFirstCopy = [&, after = after] { writeBytes(dir / "w.wav", after); };
        AwaveConverter converter(changing);
        ASSERT_TRUE(converter.convertAwaveFile(writeListing("c.txt", listing("C", layer(0, "C3..C4 A3 'w'\n")))));
        EXPECT_EQ(readBytes(dir / "c" / "C0000.wav"), expected);
    }
}

// A wave that grew after the plan into one whose copy would pass the largest RIFF size is refused
// by the copy itself, by name, and no copy of it is left.
TEST_F(AwaveConversion, AWaveThatGrewPastWhatACopyCanHoldIsRefusedByTheCopy) {
    class GrowingUi : public RecordingUi {
    public:
        std::function<void()> beforeFirstCopy;
        void showProgress(const ConversionProgress& p) override {
            RecordingUi::showProgress(p);
            if (p.wave == 1 && beforeFirstCopy) std::exchange(beforeFirstCopy, {})();
        }
    } growing;
    constexpr std::uint32_t kDataSize = 0xFFFFFFC0;
    writeWave("w.wav", buildWave({formatChunk(), dataChunk(pcmFrames(20))}));
    growing.beforeFirstCopy = [this] {
        // A placeholder RIFF size, as 36 + the data's size cannot be stated; the rest a hole.
        const Bytes header = buildWave({formatChunk(), TestChunk{"data", {}, kDataSize}}, 0xFFFFFFFF);
        writeBytes(dir / "w.wav", header);
        fs::resize_file(dir / "w.wav", header.size() + kDataSize);
    };
    AwaveConverter converter(growing);
    EXPECT_FALSE(converter.convertAwaveFile(writeListing("c.txt", listing("C", layer(0, "C3..C4 A3 'w'\n")))));
    EXPECT_EQ(growing.messages, (std::vector<std::string>{at("c.txt") + ": Cannot copy w.wav: with a sampler chunk added it would pass the 4 GiB a wav file can hold"}));
    EXPECT_FALSE(fs::exists(dir / "c")) << "the folder the failed listing made";
}

TEST_F(AwaveConversion, FindsWavesByWindowsNames) {
    writeWave(fs::path("Samples") / "Strings" / "Violin A3.WAV", plainWave());
    writeWave(fs::path("Samples") / "cello.wav", plainWave());
    writeWave("abs.wav", plainWave());
#ifdef _WIN32
    // A name keeps at most 49 characters, too few for Windows' deep temporary folder: the absolute
    // case there is in awave_windows_test.cpp, through a short (8.3) path.
    const std::string absolute = "abs";
#else
    const std::string absolute = fromFsPath(dir / "abs");
#endif
    const std::string text = listing("Str", layer(0, "C3..C4 C3 'samples\\strings\\violin a3'\nC3..C4 C3 'Samples/cello'\nC3..C4 C3 '" + absolute + "'\n"));
    ASSERT_TRUE(convert(writeListing("str.txt", text))) << (ui.messages.empty() ? "" : ui.messages[0]);
    EXPECT_EQ(listFolder(dir / "str"), (std::vector<std::string>{"STR0000.wav", "STR0001.wav", "STR0002.wav", "str.s3p"}));
}

// A listing that names its waves in other letter cases gives the same files, byte for byte.
TEST_F(AwaveConversion, NamesInAnyLetterCaseGiveTheSameFiles) {
    writeWave("Piano C2.wav", plainWave(60, 16));
    writeWave(fs::path("Soft") / "Soft D4.wav", buildWave({formatChunk(), dataChunk(pcmFrames(24))}));
    const auto entries = [](std::string_view piano, std::string_view soft) {
        return layer(0, "C0..B2 C2 '" + std::string(piano) + "'\nC3..B3 C3 '" + std::string(soft) + "'\n") +
               layer(1, "C#3..D#4 D4 '" + std::string(piano) + "'\n");
    };
    ASSERT_TRUE(convert(writeListing("exact.txt", listing("Grand Piano", entries("Piano C2", "Soft\\Soft D4")))));
    ASSERT_TRUE(convert(writeListing("other.txt", listing("Grand Piano", entries("PIANO c2", "soft\\SOFT d4")))));
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<std::string> copies{"GRAND PI0000.wav", "GRAND PI0001.wav", "GRAND PI0100.wav"};
    EXPECT_EQ(listFolder(dir / "exact"), (std::vector<std::string>{copies[0], copies[1], copies[2], "exact_0.s3p", "exact_1.s3p"}));
    EXPECT_EQ(listFolder(dir / "other"), (std::vector<std::string>{copies[0], copies[1], copies[2], "other_0.s3p", "other_1.s3p"}));
    for (const std::string& copy : copies) EXPECT_EQ(readBytes(dir / "other" / copy), readBytes(dir / "exact" / copy)) << copy;
    for (const char* program : {"_0.s3p", "_1.s3p"}) {
        EXPECT_EQ(readBytes(dir / "other" / ("other" + std::string(program))), readBytes(dir / "exact" / ("exact" + std::string(program)))) << program;
    }
}

#ifndef _WIN32  // Windows names ignore letter case: "amb.wav" and "AMB.wav" are one file there
TEST_F(AwaveConversion, RefusesANameThatMatchesSeveralFiles) {
    writeWave("amb.wav", plainWave());
    writeWave("AMB.wav", plainWave());
    ASSERT_TRUE(convert(writeListing("exact.txt", listing("E", layer(0, "C3..C4 C3 'amb'\n")))));  // an exact match wins
    EXPECT_FALSE(convert(writeListing("amb.txt", listing("A", layer(0, "C3..C4 C3 'Amb'\n")))));
    EXPECT_EQ(ui.messages, std::vector<std::string>{at("amb.txt") + ": Can't find Amb.wav"});
}
#endif

TEST_F(AwaveConversion, ResolvesNamesAgainstTheListingsFolderWhateverTheCurrentFolder) {
    writeWave(fs::path("my.sounds") / "w.wav", plainWave());
    const fs::path before = fs::current_path();
    TempDir elsewhere;
    writeBytes(elsewhere / "w.wav", plainWave());  // a decoy in the current folder
    fs::current_path(elsewhere.path());
    const bool converted = convert(writeListing(fs::path("my.sounds") / "set.txt", listing("Set", layer(0, "C3..C4 C3 'w'\n"))));
    fs::current_path(before);
    ASSERT_TRUE(converted);
    // Only the listing's own "." starts its extension: the folder's dot stays.
    EXPECT_EQ(listFolder(dir / "my.sounds" / "set"), (std::vector<std::string>{"SET0000.wav", "set.s3p"}));
    EXPECT_EQ(listFolder(elsewhere.path()), std::vector<std::string>{"w.wav"});
}

// Each step shows what the conversion does now; window events get through after each listing is
// read (twice) and planned, and after each wave.
TEST_F(AwaveConversion, ShowsProgressAndDrainsAfterEachStep) {
    writeWave("w.wav", plainWave());
    const std::vector<std::string> listings{writeListing("a.txt", listing("A", layer(0, "C3..C4 C3 'w'\nC3..C4 C3 'w'\n") + layer(1, "C3..C4 C3 'w'\n"))),
                                            writeListing("b.txt", listing("B", layer(0, "")))};
    EXPECT_EQ(convertAwaveListings(ui, listings), 0U);
    using enum ConversionStep;
    const struct {
        std::size_t input, inputCount, wave, waveCount;
        ConversionStep step;
        std::string item;
    } expected[] = {
        {1, 2, 0, 0, readingInput, ""},        {1, 2, 1, 3, copyingWave, "w"}, {1, 2, 2, 3, copyingWave, "w"},
        {1, 2, 2, 3, writingProgram, at("a/a_0.s3p")}, {1, 2, 3, 3, copyingWave, "w"}, {1, 2, 3, 3, writingProgram, at("a/a_1.s3p")},
        {2, 2, 0, 0, readingInput, ""},        {2, 2, 0, 0, writingProgram, at("b/b.s3p")},
    };
    ASSERT_EQ(ui.progress.size(), std::size(expected));
    for (std::size_t i = 0; i < ui.progress.size(); ++i) {
        SCOPED_TRACE(i);
        const ConversionProgress& p = ui.progress[i];
        EXPECT_EQ(p.inputNoun, "listing");
        EXPECT_EQ((std::vector<std::size_t>{p.input, p.inputCount, p.wave, p.waveCount}),
                  (std::vector<std::size_t>{expected[i].input, expected[i].inputCount, expected[i].wave, expected[i].waveCount}));
        EXPECT_EQ(p.step, expected[i].step);
        EXPECT_EQ(p.item, expected[i].item);
    }
    EXPECT_EQ(ui.drains, 2 * 3 + 3);  // three for each listing, one for each wave
}

// A stop asked for at a drain ends the conversion there: the copies written stay, the layer's
// program and the listings after it are not written, and a message says what was converted.
TEST_F(AwaveConversion, AStopKeepsWhatWasWrittenAndStartsNothingMore) {
    writeWave("w.wav", plainWave());
    const std::vector<std::string> listings{writeListing("a.txt", listing("A", layer(0, "C3..C4 C3 'w'\n"))),
                                            writeListing("b.txt", listing("B", layer(0, "C3..C4 C3 'w'\nC3..C4 C3 'w'\n"))),
                                            writeListing("c.txt", listing("C", layer(0, "C3..C4 C3 'w'\n")))};
    ui.cancelAfterDrains = (3 + 1) + 3 + 1;  // after listing a (read, planned, one wave), b read and its first wave copied
    EXPECT_EQ(convertAwaveListings(ui, listings), 2U);
    EXPECT_EQ(listFolder(dir / "a"), (std::vector<std::string>{"A0000.wav", "a.s3p"}));
    EXPECT_EQ(listFolder(dir / "b"), std::vector<std::string>{"B0000.wav"});
    EXPECT_FALSE(fs::exists(dir / "c"));
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0], "The conversion was stopped: nothing more was started, and the files written so far stay.\n\nConverted:\n  " +
                                  listings[0] + "\n\nNot converted:\n  " + listings[1] + "\n  " + listings[2]);
    EXPECT_EQ(ui.reportedPrograms, std::vector<std::vector<std::string>>{{at("a/a.s3p")}});
    EXPECT_EQ(ui.jobsDone, 0);
}

// A long copy lets window events through after each 8 MiB: a stop asked for at such a drain ends
// the copy there, and nothing of it is left, neither the copy nor its temporary file.
TEST_F(AwaveConversion, AStopDuringALongCopyLeavesNothingOfIt) {
    constexpr std::size_t kFrames = 12 << 20;  // 24 MiB of 16-bit frames and a header: drains at 8, 16 and 24 MiB
    writeWave("long.wav", plainWave(60, kFrames));
    writeWave("w.wav", plainWave());
    const std::string listingPath = writeListing("a.txt", listing("A", layer(0, "C3..C4 C3 'long'\nC3..C4 C3 'w'\n")));
    for (const int stopAt : {0, 3 + 1, 3 + 2}) {  // never; at the first or the second drain inside the copy
        SCOPED_TRACE(stopAt);
        fs::remove_all(dir / "a");
        RecordingUi stopping;
        stopping.cancelAfterDrains = stopAt == 0 ? -1 : stopAt;
        AwaveConverter converter(stopping);
        EXPECT_EQ(converter.convertAwaveFile(listingPath), stopAt == 0);
        EXPECT_EQ(converter.stopped(), stopAt != 0);
        if (stopAt == 0) {
            EXPECT_EQ(stopping.drains, 3 + 3 + 2);  // the listing's, three inside the long copy, one after each wave
            EXPECT_EQ(listFolder(dir / "a"), (std::vector<std::string>{"A0000.wav", "A0001.wav", "a.s3p"}));
        } else {
            EXPECT_EQ(stopping.drains, stopAt);
            EXPECT_EQ(listFolder(dir / "a"), std::vector<std::string>{});
        }
        EXPECT_TRUE(stopping.messages.empty());
    }
}

TEST_F(AwaveConversion, TheCommandConvertsWhatTheUserPicks) {
    writeWave("w.wav", plainWave());
    runAwaveConversion(ui);  // cancelled
    EXPECT_EQ(ui.fileFilters, std::vector<std::string>{"Awave Txt Files (*.txt)|*.txt"});
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"w.wav"});

    ui.filesAnswer = {{writeListing("a.txt", listing("A", layer(0, "C3..C4 C3 'w'\n"))), at("missing.txt"),
                       writeListing("b.txt", listing("B", layer(0, "C3..C4 C3 'gone'\n"))),
                       writeListing("c.txt", listing("C", layer(0, "C3..C4 C3 'w'\n")))}};
    runAwaveConversion(ui);
    EXPECT_TRUE(fs::exists(dir / "a" / "a.s3p"));
    EXPECT_TRUE(fs::exists(dir / "c" / "c.s3p"));  // failed listings do not stop the next
    ASSERT_EQ(ui.messages.size(), 3U);
    EXPECT_TRUE(ui.messages[0].starts_with("Cannot read " + at("missing.txt") + ": ")) << ui.messages[0];
    EXPECT_EQ(ui.messages[1], at("b.txt") + ": Can't find gone.wav");
    // The summary, instead of "Done".
    EXPECT_EQ(ui.messages[2], "2 of 4 listings converted.\n\nConverted:\n  " + at("a.txt") + "\n  " + at("c.txt") + "\n\nFailed:\n  " +
                                  at("missing.txt") + "\n  " + at("b.txt"));
    EXPECT_EQ(ui.jobsDone, 0);

    ui.messages.clear();
    ui.filesAnswer = {{at("a.txt")}};
    runAwaveConversion(ui);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.jobsDone, 1);
}

// What remains on disk after each kind of failure.
TEST_F(AwaveConversion, AListingThatCannotBeReadIsReportedAndLeavesNothing) {
    fs::create_directory(dir / "folder.txt");
    EXPECT_FALSE(convert(at("missing.txt")));
    EXPECT_FALSE(convert(at("folder.txt")));
    ASSERT_EQ(ui.messages.size(), 2U);
    EXPECT_TRUE(ui.messages[0].starts_with("Cannot read " + at("missing.txt") + ": ") && ui.messages[0].size() > at("missing.txt").size() + 15)
        << ui.messages[0];  // the system's words, which differ between systems
    EXPECT_EQ(ui.messages[1], "Cannot read " + at("folder.txt") + ": " + std::strerror(EISDIR));
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"folder.txt"});
}

// The reader's message names the listing first; nothing is made, not even the folder.
TEST_F(AwaveConversion, AReaderFailureMakesNothing) {
    EXPECT_FALSE(convert(writeListing("bad.txt", "instrument 'X'\nLayer: 1\nsize:")));
    EXPECT_EQ(ui.messages, std::vector<std::string>{at("bad.txt") + ": Error : Bad awave file format!\nAborting..."});
    EXPECT_FALSE(fs::exists(dir / "bad"));
}

// The plan sees the wave's fault before the first copy: nothing of the listing is made.
TEST_F(AwaveConversion, AMissingOrCorruptWaveMakesNothing) {
    writeWave("good.wav", plainWave());
    writeWave("corrupt.wav", buildWave({formatChunk()}));
    writeWave("empty.wav", {});
    const struct {
        std::string wave, message;
    } cases[] = {{"Gone", "Can't find Gone.wav"}, {"corrupt", "Corrupt wav file: corrupt.wav"}, {"empty", "Corrupt wav file: empty.wav"}};
    for (const auto& c : cases) {
        ui.messages.clear();
        const std::string base = "fail-" + c.wave;
        const std::string text = listing("Part", layer(0, "C3..C4 C3 'good'\n") + layer(1, "C3..C4 C3 'good'\nC3..C4 C3 '" + c.wave + "'\nC3..C4 C3 'good'\n"));
        EXPECT_FALSE(convert(writeListing(base + ".txt", text)));
        EXPECT_EQ(ui.messages, std::vector<std::string>{at(base + ".txt") + ": " + c.message});
        EXPECT_FALSE(fs::exists(dir / base));
    }
}

TEST_F(AwaveConversion, AnExistingFolderIsUsedAsItIs) {
    writeWave("w.wav", plainWave());
    writeWave(fs::path("kept") / "other.txt", {});
    ASSERT_TRUE(convert(writeListing("kept.txt", listing("K", layer(0, "C3..C4 C3 'w'\n")))));
    EXPECT_EQ(listFolder(dir / "kept"), (std::vector<std::string>{"K0000.wav", "kept.s3p", "other.txt"}));
}

// The output folder is a new name inside the listing's folder, whatever the listing is called.
TEST_F(AwaveConversion, PutsTheOutputsInAFolderOfTheirOwnBesideTheListing) {
    struct Case {
        const char* listing;  // in the folder "in"
        const char* folder;   // the output folder inside "in"
        const char* program;
    };
    const Case kCases[] = {
        {"piano.txt", "piano", "piano.s3p"},  {"piano", "piano_files", "piano.s3p"}, {"a.b.txt", "a.b", "a.b.s3p"},
        {".hidden.txt", ".hidden", ".hidden.s3p"},
#ifndef _WIN32  // Windows drops a name's trailing dots
        {"piano.", "piano", "piano.s3p"},
#endif
    };
    for (const Case& c : kCases) {
        TempDir caseDir;
        fs::create_directories(caseDir / "in");
        writeBytes(caseDir / "in" / "w.wav", plainWave());
        writeText(caseDir / "in" / c.listing, listing("P", layer(0, "C3..C4 C3 'w'\n")));
        AwaveConverter converter(ui);
        ASSERT_TRUE(converter.convertAwaveFile(fromFsPath(caseDir / "in" / c.listing))) << c.listing;
        std::vector<std::string> expected{c.folder, c.listing, "w.wav"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listFolder(caseDir / "in"), expected);
        expected = {"P0000.wav", c.program};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listFolder(caseDir / "in" / c.folder), expected) << c.listing;
        EXPECT_EQ(listFolder(caseDir.path()), std::vector<std::string>{"in"}) << c.listing;
    }
}

TEST_F(AwaveConversion, RefusesAListingWhoseNameHasNoStem) {
    // Each of these once put its outputs in the listing's own folder (".txt"), its parent
    // ("...txt" gives ".."), or named the folder after nothing: a wave there named like a copy
    // was replaced.
    writeWave(fs::path("in") / "P0000.wav", plainWave(60, 8));
    writeWave(fs::path("in") / "w.wav", plainWave());
    writeWave("P0000.wav", plainWave(60, 8));
    for (const char* name : {".txt", "...txt", "..txt", "."}) {
        const std::string path = fromFsPath(dir / "in" / name);
        if (std::string(name) != ".") writeText(dir / "in" / name, listing("P", layer(0, "C3..C4 C3 'w'\n")));
        ui.messages.clear();
        const std::vector<std::string> listings{path, writeListing(fs::path("in") / "next.txt", listing("N", layer(0, "C3..C4 C3 'w'\n")))};
        EXPECT_EQ(convertAwaveListings(ui, listings), 1U) << name;
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot convert " + path + ": its name has no stem"});
        EXPECT_EQ(readBytes(dir / "in" / "P0000.wav"), plainWave(60, 8)) << name;
        EXPECT_EQ(readBytes(dir / "P0000.wav"), plainWave(60, 8)) << name;
        EXPECT_EQ(listFolder(dir / "in" / "next"), (std::vector<std::string>{"N0000.wav", "next.s3p"})) << "the next listing still runs";
    }
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"P0000.wav", "in"}));
}

#ifdef _WIN32
constexpr const char* kSameFolderListing = "piano.lst";  // "piano.TXT" would be "piano.txt" itself there
#else
constexpr const char* kSameFolderListing = "piano.TXT";
#endif

TEST_F(AwaveConversion, RefusesASecondListingWithTheSameOutputFolder) {
    writeWave("w.wav", plainWave());
    writeWave("v.wav", plainWave(60, 4));
    const std::vector<std::string> listings{writeListing("piano.txt", listing("First", layer(0, "C3..C4 C3 'w'\n"))),
                                            writeListing(kSameFolderListing, listing("Second", layer(0, "C3..C4 C3 'v'\n"))),
                                            writeListing("organ.txt", listing("Organ", layer(0, "C3..C4 C3 'w'\n")))};
    EXPECT_EQ(convertAwaveListings(ui, listings), 1U);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot convert " + at(kSameFolderListing) + ": its output folder " + at("piano") +
                                                    " is already that of " + at("piano.txt")});
    EXPECT_EQ(listFolder(dir / "piano"), (std::vector<std::string>{"FIRST0000.wav", "piano.s3p"}));
    EXPECT_EQ(programNameCodes(readBytes(dir / "piano" / "piano.s3p")), samplerCodes("FIRST       "));
    EXPECT_TRUE(fs::exists(dir / "organ" / "organ.s3p"));
}

TEST_F(AwaveConversion, NeverWritesOverAFileTheCommandReads) {
    // A listing that names its own copy as its wave: the copy would replace the wave it copies.
    writeWave(fs::path("self") / "S0000.wav", plainWave(60, 8));
    const std::string self = writeListing("self.txt", listing("S", layer(0, "C3..C4 C2 'self\\S0000'\n")));
    // A listing whose program is another listing of the same command, read after it.
    writeWave("w.wav", plainWave());
    const std::string first = writeListing("p.txt", listing("P", layer(0, "C3..C4 C3 'w'\n")));
    fs::create_directory(dir / "p");
    const std::string secondText = listing("Q", layer(0, "C3..C4 C3 '..\\w'\n"));
    const std::string second = writeListing(fs::path("p") / "p.s3p", secondText);

    const std::vector<std::string> listings{self, first, second};
    EXPECT_EQ(convertAwaveListings(ui, listings), 2U);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{self + ": Cannot write " + at("self/S0000.wav") + ": it is one of the files this command reads",
                                                     first + ": Cannot write " + at("p/p.s3p") + ": it is one of the files this command reads"}));
    EXPECT_EQ(readBytes(dir / "self" / "S0000.wav"), plainWave(60, 8));
    const Bytes kept = readBytes(dir / "p" / "p.s3p");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), secondText);
    EXPECT_EQ(listFolder(dir / "p"), (std::vector<std::string>{"p", "p.s3p"})) << "nothing of the refused listing";
    EXPECT_EQ(listFolder(dir / "p" / "p"), (std::vector<std::string>{"Q0000.wav", "p.s3p"})) << "the listing is read and converted";
}

TEST_F(AwaveConversion, AFileThatCannotBeWrittenEndsTheWholeCommand) {
    writeWave("w.wav", plainWave());
    writeBytes(dir / "blocked", {});  // a file where the output folder should be
    const std::vector<std::string> listings{writeListing("blocked.txt", listing("B", layer(0, "C3..C4 C3 'w'\n"))),
                                            writeListing("next.txt", listing("N", layer(0, "C3..C4 C3 'w'\n")))};
    try {
        convertAwaveListings(ui, listings);
        ADD_FAILURE() << "a file where the output folder should be was taken for a folder";
    } catch (const FileError& e) {
        // The folder and why it cannot be made, not the first copy that cannot go into it.
        EXPECT_EQ(e.path(), toFsPath(at("blocked")));
        EXPECT_EQ(std::string(e.what()), "Cannot make the folder " + at("blocked") + ": " + e.reason());
        EXPECT_EQ(e.reason(), std::make_error_code(std::errc::file_exists).message());
    }
    EXPECT_FALSE(fs::exists(dir / "next"));  // the following listing is not converted
    EXPECT_TRUE(ui.messages.empty());

    // A program file that cannot be written (a folder stands there): no copy is made before it.
    fs::create_directories(dir / "prog" / "prog.s3p");
    EXPECT_THROW(convert(writeListing("prog.txt", listing("P", layer(0, "C3..C4 C3 'w'\n")))), FileError);
    EXPECT_EQ(listFolder(dir / "prog"), (std::vector<std::string>{"prog.s3p"}));
    EXPECT_TRUE(fs::is_directory(dir / "prog" / "prog.s3p"));
}

#ifndef _WIN32  // a file-size limit and a forked child: POSIX only
using AwaveConversionDeathTest = AwaveConversion;

// Runs a conversion with a file-size limit (writes past it fail with EFBIG) and exits 3 when it
// ends in the file error that limit causes.
[[noreturn]] void convertWithSizeLimit(AwaveConverter& converter, const std::string& listingPath, rlim_t limitBytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        converter.convertAwaveFile(listingPath);
    } catch (const FileError& e) {
        _exit(std::string(e.what()).find("File too large") != std::string::npos ? 3 : 4);
    }
    _exit(0);
}

// A copy that fails half-way leaves no part of itself.
TEST_F(AwaveConversionDeathTest, AFailedCopyLeavesNoHalfWrittenFile) {
    writeWave("big.wav", plainWave(60, 100'000));  // 200 kB
    const std::string path = writeListing("big.txt", listing("Big", layer(0, "C3..C4 C3 'big'\n")));
    AwaveConverter converter(ui);
    EXPECT_EXIT(convertWithSizeLimit(converter, path, 64 * 1024), ::testing::ExitedWithCode(3), "");
    EXPECT_FALSE(fs::exists(dir / "big")) << "the folder the failed listing made";
}
#endif

}  // namespace
}  // namespace tembrola
