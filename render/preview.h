#pragma once
// Hearing a program before it goes to the sampler: the notes of a phrase played one after
// another from the program's waves, as the sampler maps them. Each note plays every keygroup that
// holds its key, with the wave its first velocity zone names, pitched from the wave's unity note to
// the key, its loop held while the key is held, then a short release. Filter, envelopes and the
// other velocity zones are the sampler's and are not played.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programfile/program_file_reader.h"
#include "wave/wave_writer.h"

namespace tembrola {

inline constexpr std::uint32_t kPreviewRate = 44100;
inline constexpr double kDefaultHoldSeconds = 1.5;
inline constexpr double kReleaseSeconds = 0.1;  // a linear fade after the key is let go
inline constexpr std::uint8_t kAssumedUnityNote = 60;  // of a wave without a sampler chunk
inline constexpr double kLongestHoldSeconds = 600;

// Said once with every preview.
inline constexpr std::string_view kPreviewLeavesOut =
    "The preview plays keys, pitch and loops: the filter, the envelopes and velocity zones 2-4 are left to the sampler";

// One wave of the program's folder, read whole.
struct PreviewWave {
    std::filesystem::path path;
    std::uint32_t rate = 0;
    std::uint16_t channels = 1;
    std::uint8_t unityNote = kAssumedUnityNote;
    std::uint32_t pitchFraction = 0;  // above the unity note, in 2^-32 of a semitone
    bool hasSamplerChunk = false;
    std::optional<WaveLoop> loop;
    std::vector<float> samples;  // channel after channel, full scale 1.0

    std::size_t frames() const { return samples.size() / channels; }
};

// One keygroup that a note sounds.
struct PreviewVoice {
    std::size_t keygroup = 0;
    std::string sampleName;            // as shown, without its trailing blanks
    std::optional<std::size_t> wave;   // in PreviewPlan::waves; none: the keygroup is silent
    double speed = 1;                  // wave frames per preview frame (2 an octave up at the same rate)
    bool playable = true;              // false: a speed the resampler cannot take
};

struct PreviewNote {
    int key = 0;
    std::vector<PreviewVoice> voices;  // empty: no keygroup holds the key
};

struct PreviewPlan {
    std::vector<PreviewWave> waves;
    std::vector<PreviewNote> notes;
    std::vector<std::string> reports;  // what the user must know of the waves, each once
    double holdSeconds = kDefaultHoldSeconds;
    std::uint16_t channels = 1;  // 2 when a wave played is stereo

    std::size_t noteFrames() const;  // held, then released
};

// The waves the keygroups name are looked for among the .wav files of folder, by the sample name
// that each file's name gives. keys: the notes to play; without them the default phrase, for a kit
// (every keygroup on one key) each key once, else each keygroup's lowest, unity and highest key.
PreviewPlan planPreview(const ProgramFileContents& program, const std::filesystem::path& folder, const std::optional<std::vector<int>>& keys,
                        double holdSeconds = kDefaultHoldSeconds);

struct PreviewSound {
    std::uint16_t channels = 1;
    std::vector<float> samples;  // at kPreviewRate, channel after channel
    std::uint64_t clipped = 0;   // samples beyond full scale where voices add up

    std::size_t frames() const { return samples.size() / channels; }
};

// Throws std::runtime_error when the resampler fails.
PreviewSound renderPreview(const PreviewPlan& plan);

// The sound as 16-bit PCM samples, little-endian: each sample rounded, those beyond full scale held
// at it.
std::vector<std::uint8_t> pcm16Bytes(const PreviewSound& sound);

// A list of keys as a user writes them ("C3, F#4 72"): note names or numbers, apart by commas or
// blanks. nullopt with the word that is no key in whyNot.
std::optional<std::vector<int>> readKeyList(std::string_view text, std::string& whyNot);

}  // namespace tembrola
