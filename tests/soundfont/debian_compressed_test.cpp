// Debian's banks (fluid-soundfont-gs, timgm6mb-soundfont) compressed by Debian's sf3convert at run
// time (-z, and -S 1 so that the Ogg streams come out the same every time), then converted whole
// beside their uncompressed originals. Every program and every wave's pitch, loop, rate and length
// must be those of the original's conversion, and every wave's audio that of oggdec's decoding of
// its stream, within one step: the streams are cut out of the compressed bank by this test's own
// scan of its chunks (bank_scan.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "soundfont/soundfont_conversion.h"
#include "tests/soundfont/bank_scan.h"
#include "tests/support/debian_material.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sound_tools.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using namespace testing;

struct Converted {
    SoundFontBankPlan plan;
    std::vector<std::string> messages;
};
std::optional<Converted> convert(const std::filesystem::path& bank, const std::filesystem::path& into) {
    SoundFontOptions options;
    options.outputFolder = fromFsPath(into);
    options.verbose = true;  // every line, then the summary
    const std::vector<std::string> banks{fromFsPath(bank)};
    std::vector<SoundFontBankPlan> plans;
    RecordingUi planUi;
    if (planInstruments<SoundFontFormat>(planUi, banks, options, [&plans](const SoundFontBankPlan& plan) { plans.push_back(plan); }) != 0) return std::nullopt;
    RecordingUi ui;
    if (convertInstruments<SoundFontFormat>(ui, banks, options) != 0 || plans.size() != 1) return std::nullopt;
    return Converted{plans[0], ui.messages};
}

// The lines of the messages, each "points A..B" in them as "points _", but for the one that names
// where the report file is.
std::vector<std::string> reportLines(const std::vector<std::string>& messages) {
    std::vector<std::string> lines;
    for (const std::string& message : messages) {
        for (std::size_t from = 0; from <= message.size();) {
            const std::size_t end = std::min(message.find('\n', from), message.size());
            std::string line = message.substr(from, end - from);
            for (std::size_t at = line.find("points "); at != std::string::npos; at = line.find("points ", at + 1)) {
                std::size_t stop = at + 7;
                while (stop < line.size() && (std::isdigit(static_cast<unsigned char>(line[stop])) || line[stop] == '.')) ++stop;
                if (stop > at + 7) line.replace(at + 7, stop - at - 7, "_");
            }
            if (!line.starts_with("The details are in ")) lines.push_back(line);
            from = end + 1;
        }
    }
    return lines;
}

struct DebianBank {
    std::string file;
};
void PrintTo(const DebianBank& bank, std::ostream* out) { *out << bank.file; }

class DebianCompressedBank : public ::testing::TestWithParam<DebianBank> {};

TEST_P(DebianCompressedBank, ConvertsAsItsOriginalDoesWithWavesAsOggdecDecodesThem) {
    TEMBROLA_SKIP_WHEN_MISSING(testing::debianBankMissing(GetParam().file));
    ASSERT_TRUE(testing::isPinnedBank(GetParam().file));
    const std::filesystem::path original = testing::debianBank(GetParam().file);
    TEMBROLA_SKIP_WHEN_MISSING(missingTool({"sf3convert", "oggdec"}));
    TempDir dir;
    const std::filesystem::path compressed = dir / (original.stem().string() + ".sf3");
    ASSERT_TRUE(runShell("cd " + quoted(dir.path()) + " && sf3convert -z -S 1 " + quoted(original) + " " + quoted(compressed)));

    const std::optional<Converted> plain = convert(original, dir / "sf2");
    const std::optional<Converted> decoded = convert(compressed, dir / "sf3");
    ASSERT_TRUE(plain && decoded);
    // The same reports, line by line, but for where a sample's report places its points ("points
    // A..B"): frames of the stream, counted from 0, where the original counts points of smpl.
    EXPECT_EQ(reportLines(decoded->messages), reportLines(plain->messages));

    // The same programs, byte for byte: keys, sample names and pitch come out alike.
    ASSERT_EQ(decoded->plan.programs.size(), plain->plan.programs.size());
    for (std::size_t p = 0; p < plain->plan.programs.size(); ++p) {
        const std::filesystem::path name = toFsPath(plain->plan.programs[p].path).filename();
        SCOPED_TRACE(name);
        EXPECT_EQ(toFsPath(decoded->plan.programs[p].path).filename(), name);
        EXPECT_EQ(readBytes(toFsPath(decoded->plan.programs[p].path)), readBytes(toFsPath(plain->plan.programs[p].path)));
    }

    // Every stream cut out into a file of its own and decoded by oggdec, all in one run.
    const ScannedBank bank = scanBank(compressed);
    const ScannedBank originalBank = scanBank(original);
    ASSERT_GT(bank.smpl, 0u);
    ASSERT_EQ(bank.samples.size(), originalBank.samples.size());
    std::filesystem::create_directory(dir / "streams");
    std::string files;
    for (std::size_t s = 0; s < bank.samples.size(); ++s) {
        const ScannedBank::Sample& sample = bank.samples[s];
        ASSERT_TRUE(sample.type & 0x10) << "sample " << s << " is not compressed";
        const auto first = bank.bytes.begin() + static_cast<std::ptrdiff_t>(bank.smpl + sample.start);
        const std::filesystem::path stream = dir / "streams" / (std::to_string(s) + ".ogg");
        writeBytes(stream, std::vector<std::uint8_t>(first, first + (sample.end - sample.start)));
        files += " " + quoted(stream);
    }
    ASSERT_TRUE(runShell("oggdec -Q -b 16" + files));
    std::map<std::size_t, std::vector<std::int32_t>> references;
    const auto reference = [&](std::size_t sample) -> const std::vector<std::int32_t>& {
        if (!references.contains(sample)) {
            const std::optional<WaveData> wave = readWaveData(dir / "streams" / (std::to_string(sample) + ".wav"));
            references[sample] = wave ? wave->samples : std::vector<std::int32_t>{};
        }
        return references[sample];
    };

    ASSERT_EQ(decoded->plan.waves.size(), plain->plan.waves.size());
    std::size_t mixedPairs = 0;
    for (std::size_t w = 0; w < plain->plan.waves.size(); ++w) {
        const PlannedWave& was = plain->plan.waves[w];
        const PlannedWave& wave = decoded->plan.waves[w];
        SCOPED_TRACE(wave.path);
        EXPECT_EQ(toFsPath(wave.path).filename(), toFsPath(was.path).filename());
        EXPECT_EQ(wave.samples, was.samples);
        EXPECT_EQ(wave.decodedFormat, "Ogg Vorbis");
        const auto chunks = chunksOf(readBytes(toFsPath(wave.path)));
        const auto wasChunks = chunksOf(readBytes(toFsPath(was.path)));
        // Rate, channels, unity note, pitch fraction and loop: the original's.
        EXPECT_EQ(chunks.at("fmt "), wasChunks.at("fmt "));
        EXPECT_EQ(chunks.at("smpl"), wasChunks.at("smpl"));
        const std::vector<std::uint8_t>& data = chunks.at("data");
        ASSERT_EQ(data.size(), wasChunks.at("data").size());

        // Each half starts as many frames into its stream as the original's starts into its sample.
        std::vector<std::uint64_t> firsts{wave.offset};
        std::vector<std::uint64_t> wasFirsts{was.offset};
        if (wave.rightOffset) firsts.push_back(*wave.rightOffset), wasFirsts.push_back(*was.rightOffset);
        ASSERT_EQ(firsts.size(), wave.samples.size());
        for (std::size_t h = 0; h < firsts.size(); ++h) {
            EXPECT_EQ(firsts[h], (wasFirsts[h] - originalBank.smpl) / 2 - originalBank.samples[wave.samples[h]].start);
        }
        const std::vector<std::int32_t>& left = reference(wave.samples[0]);
        const std::vector<std::int32_t>& right = reference(wave.samples.back());
        ASSERT_GE(left.size(), firsts[0] + wave.frames);
        ASSERT_GE(right.size(), firsts.back() + wave.frames);
        const bool interleaved = wave.rightOffset && !wave.mixed;
        mixedPairs += wave.mixed ? 1 : 0;
        std::size_t off = 0;
        for (std::size_t f = 0; f < wave.frames; ++f) {
            const std::int32_t l = left[firsts[0] + f], r = right[firsts.back() + f];
            if (interleaved) {
                off += std::abs(le16s(data, 4 * f) - l) > 1 || std::abs(le16s(data, 4 * f + 2) - r) > 1;
            } else {
                off += std::abs(le16s(data, 2 * f) - (wave.mixed ? (l + r) >> 1 : l)) > 1;
            }
        }
        EXPECT_EQ(off, 0u) << "frames more than one step from oggdec's";
    }
    if (GetParam().file == "FluidR3_GS.sf2") {
        EXPECT_GT(mixedPairs, 0u);  // its stereo pairs are mixed
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, DebianCompressedBank, ::testing::Values(DebianBank{"FluidR3_GS.sf2"}, DebianBank{"TimGM6mb.sf2"}),
                         [](const auto& paramInfo) { return paramInfo.param.file.substr(0, paramInfo.param.file.find('.')); });

}  // namespace
}  // namespace tembrola
