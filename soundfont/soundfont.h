#pragma once
// The reader of SoundFont banks (".sf2", and the compressed ".sf3"). It holds the preset data of a bank and only finds
// where the sample points lie, so that a conversion can stream them from the file later; every
// preset comes out with its zones resolved: the instrument's zones under the preset's, global
// zones applied, the two levels added where the format adds them.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/instrument_plan.h"
#include "soundfont/sf2_layout.h"
#include "wave/wave_source.h"

namespace tembrola {

// The names banks go by: uncompressed (version 2) and compressed (version 3), in any letter case.
inline constexpr std::string_view kSoundFontExtensions[] = {".sf2", ".sf3"};

// Random access to the bytes of a bank; its length is fixed when it is opened.
class BankSource {
public:
    virtual ~BankSource() = default;
    virtual std::uint64_t length() const = 0;
    // Fills all of into from offset; false when they cannot all be read.
    virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// A bank held in memory; the caller keeps the bytes alive.
class MemoryBankSource final : public BankSource {
public:
    explicit MemoryBankSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t length() const override { return bytes_.size(); }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

private:
    std::span<const std::uint8_t> bytes_;
};

struct SoundFontVersion {
    std::uint16_t majorNumber = 0;
    std::uint16_t minorNumber = 0;
};

// Bytes of the file: where a chunk's body starts and how long it is.
struct FileSpan {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

enum class SampleChannel : std::uint8_t { mono, right, left, linked, unknown };

// A compressed sample's stream: its bytes in the bank's file, and what the decoder found in it once
// looked at (placeStreams).
struct SoundFontStream {
    FileSpan bytes;
    std::string format;   // as the decoder names it ("Ogg Vorbis")
    std::string failure;  // why it cannot be decoded into the sample; empty when it can
};

// Points count from the start of smpl; each is 2 bytes there (and 1 in sm24). A compressed sample
// is an Ogg Vorbis stream in smpl instead: its points are the frames of the decoded sound, counted
// from its start (0), and its end and rate are the stream's, known once it has been looked at.
struct SoundFontSample {
    std::string name;
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // the first point after the sample
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;  // the first point after the loop
    std::uint32_t sampleRate = 0;
    std::uint8_t originalPitch = 0;   // as written: 128..255 stands for an unpitched sound
    std::int8_t pitchCorrection = 0;  // cents
    std::uint16_t link = 0;           // the other sample of a stereo pair, as written: never checked
    std::uint16_t type = 0;           // as written
    std::optional<SoundFontStream> stream;  // a compressed sample's

    SampleChannel channel() const;
    bool inRom() const { return (type & sf2::kRomSample) != 0; }
};

// 2 in the bank means no loop as well.
enum class SampleMode : std::uint8_t { noLoop, loop, loopThenEnd };

using SoundFontRange = NoteRange;

// One instrument zone under one preset zone: what a note in both ranges plays. A zone of a
// compressed sample is placed (start, end, its loop) once the sample's frames are known; until then,
// and for good when its stream cannot be decoded, it plays nothing (start and end 0).
struct SoundFontZone {
    SoundFontRange keys;
    SoundFontRange velocities;
    std::size_t instrument = 0;  // into SoundFontBank::instrumentNames
    std::size_t sample = 0;      // into SoundFontBank::samples; never a ROM sample

    // The sample offsets of the zone in points, coarse ones included (fine + 32768 x coarse).
    std::int32_t startOffset = 0;
    std::int32_t endOffset = 0;
    std::int32_t loopStartOffset = 0;
    std::int32_t loopEndOffset = 0;
    // What plays, with the offsets applied, in points from the start of smpl: [start, end) within
    // the sample, and while sampleMode loops, [loopStart, loopEnd) within that (both 0 otherwise).
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    SampleMode sampleMode = SampleMode::noLoop;

    std::int32_t overridingRootKey = sf2::kNoOverridingRootKey;  // -1 or 0..127
    std::uint8_t rootKey = 0;  // the key that plays the sample at its own pitch: overridingRootKey or the sample's
    // Sums of both levels as the bank gives them, not clamped to their ranges.
    std::int32_t coarseTune = 0;  // semitones
    std::int32_t fineTune = 0;    // cents
    std::int32_t scaleTuning = sf2::kDefaultScaleTuning;  // cents per key
    std::int32_t pan = 0;          // 0.1 % units, -500 left .. 500 right
    std::int32_t attenuation = 0;  // centibels
    std::int32_t exclusiveClass = 0;

    // The other generators that either level sets for this zone (by number), and whether a
    // modulator of either level (its own zone's or its global zone's) applies to it: what a
    // program may be unable to carry. Which modulators they are a program has no use for, so
    // they are not gathered: a global zone's thousands, inherited by thousands of zones, would
    // cost their product.
    std::bitset<sf2::kGeneratorCount> otherGenerators;
    bool modulated = false;
};

struct SoundFontPreset {
    std::string name;
    std::uint16_t bank = 0;
    std::uint16_t program = 0;
    std::vector<SoundFontZone> zones;  // in the bank's order: preset zone, then instrument zone
};

// What the reader passed over or found doubtful in a bank that it read.
enum class SoundFontIssue : std::uint8_t {
    romSample,         // the sample lies in a sound ROM: the zones that play it are left out
    loopDropped,       // the loop cannot play (it ends at or before its start, or leaves the sample)
    fewGuardPoints,    // fewer than 8 points before or after the loop: kept
    shortLoop,         // fewer than 32 points in the loop: kept
    offsetsOutside,    // the offsets move the start or end out of the sample: held at its edge
    zoneIgnored,       // a zone without instrument or sample that is not the first
    lowBytesIgnored,   // sm24 is there but does not count (version before 2.04, or a size that does not fit)
};

struct SoundFontReport {
    SoundFontIssue issue;
    std::optional<std::size_t> preset;  // the first preset it was found in
    std::optional<std::size_t> sample;
    std::string text;
};

struct SoundFontBank {
    SoundFontVersion version;
    std::string name;           // INAM; empty when the bank has none
    FileSpan points;            // the body of smpl
    std::optional<FileSpan> lowBytes;  // the body of sm24, when it counts
    std::vector<std::string> instrumentNames;
    std::vector<SoundFontSample> samples;  // every sample record but the terminal one, in the bank's order
    std::vector<SoundFontPreset> presets;  // every preset record but the terminal one, in the bank's order
    std::vector<SoundFontReport> reports;
};

// A bank, or the reason it was refused.
struct SoundFontRead {
    std::optional<SoundFontBank> bank;
    std::string failure;
};

// Refusals are the texts of files/messages.h: kSoundFontNotABank, soundFontVersionUnread,
// kSoundFontUnreadable, and soundFontDamage for a damaged bank.
SoundFontRead readSoundFont(BankSource& source);
// The same on a regular file, read a chunk at a time; failure then names it too. Its compressed
// samples' streams are looked at and placed (lookAtStreams, placeStreams).
SoundFontRead readSoundFontFile(const std::filesystem::path& path);

// What the decoder found in a compressed sample's stream: its format, frames, rate and channels, or
// why it cannot be decoded.
struct StreamLook {
    std::string format;
    std::uint64_t frames = 0;
    std::uint32_t rate = 0;
    std::uint16_t channels = 1;
    std::string failure;  // empty when the stream opened
};

// Gives each compressed sample the frames and rate of its stream (looks: one per sample of the bank;
// those of the other samples are not read) and places the zones that play it, with the reports a
// plain sample's zones get. A stream that cannot be decoded, that is not one channel, that is too
// long for a sample, or that holds fewer frames than the loop a zone plays needs, keeps its failure
// (stream->failure) and its zones unplaced. Once for a bank.
void placeStreams(SoundFontBank& bank, std::span<const StreamLook> looks);

// Each compressed sample's stream as the decoder finds it in file, the bank's file (path names it
// in the decoder's failures); the other samples get an empty look. Only the streams that a zone
// plays are opened, a few at once, and only what counting their frames takes is read.
std::vector<StreamLook> lookAtStreams(const SoundFontBank& bank, WaveSource& file, const std::filesystem::path& path);

}  // namespace tembrola
