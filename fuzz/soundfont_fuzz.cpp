// The SoundFont reader on arbitrary bytes: it either refuses the bank with a message, or gives
// presets whose every zone plays a sample it holds, inside that sample and inside the sample
// points of the file, with a loop that can play. Compressed samples are placed from made-up looks at
// their streams (no decoder runs): their streams lie inside smpl, and no zone of a stream that
// cannot be decoded plays. The conversion's plan of a bank read keeps every wave inside smpl or its
// stream, every loop inside its wave, and at most 99 keygroups on keys 24..120 per program.

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "soundfont/soundfont.h"
#include "soundfont/soundfont_conversion.h"

using namespace tembrola;
using fuzz::require;

namespace {

// Comparing length with what remains after offset avoids the sum offset + length, which could wrap
// around. In a file of 100 bytes, offset 90 with length 10 holds and length 11 does not; an empty
// span at offset 100 holds too.
bool within(const FileSpan& span, std::uint64_t fileLength) { return span.offset <= fileLength && span.length <= fileLength - span.offset; }

void checkZone(const SoundFontBank& bank, const SoundFontZone& zone) {
    require(zone.sample < bank.samples.size(), "a zone plays a sample of the bank");
    require(zone.instrument < bank.instrumentNames.size(), "a zone comes from an instrument of the bank");
    const SoundFontSample& sample = bank.samples[zone.sample];
    require(!sample.inRom(), "no zone plays a ROM sample");
    require(sample.start <= zone.start && zone.start <= zone.end && zone.end <= sample.end, "a zone plays inside its sample");
    if (sample.stream) {
        const FileSpan& bytes = sample.stream->bytes;
        require(bytes.offset >= bank.points.offset && bytes.offset + bytes.length <= bank.points.offset + bank.points.length, "a stream lies inside smpl");
        require(sample.stream->failure.empty() || zone.end == 0, "no zone of an undecodable stream is placed");
        if (zone.end == 0) return;
    } else {
        require(sample.end <= bank.points.length / sf2::kPointSize, "a played sample lies inside smpl");
    }
    if (zone.sampleMode != SampleMode::noLoop) {
        require(zone.start <= zone.loopStart && zone.loopStart < zone.loopEnd && zone.loopEnd <= zone.end, "a kept loop can play");
    }
    require(zone.keys.low <= zone.keys.high && zone.keys.high <= sf2::kHighestKey, "a key range is a range of keys");
    require(zone.velocities.low <= zone.velocities.high && zone.velocities.high <= sf2::kHighestKey, "a velocity range is a range of velocities");
    require(zone.rootKey <= sf2::kHighestKey, "the root is a key");
}

void checkPlan(const SoundFontBank& bank, const SoundFontBankPlan& plan) {
    std::set<std::string> names;
    const std::uint64_t pointsEnd = bank.points.offset + bank.points.length;
    for (const PlannedWave& wave : plan.waves) {
        require(names.insert(wave.sampleName).second, "no two waves share a sample name");
        require(wave.frames > 0, "a wave has frames");
        if (wave.stream) {
            const SoundFontSample& sample = bank.samples[wave.samples.front()];
            require(sample.stream && sample.stream->failure.empty() && wave.offset + wave.frames <= sample.end, "a decoded wave lies inside its stream");
            require(wave.rightStream.has_value() == wave.rightOffset.has_value(), "both halves of a pair are decoded");
        } else {
            require(wave.offset >= bank.points.offset && wave.offset + sf2::kPointSize * wave.frames <= pointsEnd, "a wave lies inside smpl");
            require(!wave.rightOffset || *wave.rightOffset + sf2::kPointSize * wave.frames <= pointsEnd, "a right half lies inside smpl");
        }
        require(!wave.description.loop || (wave.description.loop->start <= wave.description.loop->end && wave.description.loop->end < wave.frames),
                "a loop lies inside its wave");
    }
    for (const InstrumentProgramPlan& program : plan.programs) {
        require(!program.keygroupWaves.empty() && program.keygroupWaves.size() <= kMaxProgramKeygroups, "a program has 1 to 99 keygroups");
        for (std::size_t wave : program.keygroupWaves) require(wave < plan.waves.size(), "a keygroup plays a planned wave");
    }
}

// What a decoder might find in each stream, made up from the stream's bytes: its length in frames,
// with a stream of each few that cannot be decoded.
std::vector<StreamLook> madeUpLooks(const SoundFontBank& bank) {
    std::vector<StreamLook> looks(bank.samples.size());
    for (std::size_t i = 0; i < bank.samples.size(); ++i) {
        const std::optional<SoundFontStream>& stream = bank.samples[i].stream;
        if (!stream) continue;
        looks[i] = {"Ogg Vorbis", stream->bytes.length * (i % 3), 22050, static_cast<std::uint16_t>(i % 7 == 6 ? 2 : 1), i % 5 == 4 ? "not a stream" : ""};
    }
    return looks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryBankSource source(std::span<const std::uint8_t>(data, size));
    SoundFontRead read = readSoundFont(source);
    require(read.bank.has_value() != !read.failure.empty(), "a bank is read, or refused with a message");
    if (!read.bank) return 0;
    SoundFontBank& bank = *read.bank;
    placeStreams(bank, madeUpLooks(bank));
    require(bank.version.majorNumber >= sf2::kFirstMajorVersion && bank.version.majorNumber <= sf2::kLastMajorVersion, "only versions 2 and 3 are read");
    require(within(bank.points, size), "smpl lies inside the file");
    require(!bank.lowBytes || within(*bank.lowBytes, size), "sm24 lies inside the file");
    for (const SoundFontPreset& preset : bank.presets) {
        for (const SoundFontZone& zone : preset.zones) checkZone(bank, zone);
    }
    for (const SoundFontReport& report : bank.reports) {
        require(!report.text.empty(), "every report has its text");
        require(!report.sample || *report.sample < bank.samples.size(), "a report names a sample of the bank");
        require(!report.preset || *report.preset < bank.presets.size(), "a report names a preset of the bank");
    }
    SoundFontOptions options;
    options.allLayers = size % 2 == 0;  // both ways of taking layers, chosen by the input
    checkPlan(bank, planSoundFontBank(bank, "out", options));
    return 0;
}
