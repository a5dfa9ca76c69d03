#pragma once
// New RIFF WAVE files of 16-bit PCM: a "fmt " chunk, a sampler chunk ("smpl") with the unity note,
// the pitch fraction and at most one loop, then the data chunk. The samples are streamed into the
// file, never held whole, and the file is written through the atomic writer: a wave that cannot
// be written whole leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "wave/wave_source.h"

namespace tembrola {

// A forward loop that plays for ever, in sample frames.
struct WaveLoop {
    std::uint32_t start = 0;  // the first frame inside the loop
    std::uint32_t end = 0;    // the last frame inside the loop
    bool operator==(const WaveLoop&) const = default;
};

struct WaveDescription {
    std::uint32_t rate = 44100;  // frames per second
    std::uint16_t channels = 1;  // 1 or 2; a frame holds one 16-bit sample per channel
    std::uint8_t unityNote = 60;  // MIDI key, 0-127
    std::uint32_t pitchFraction = 0;  // above the unity note, in units of 2^-32 of a semitone
    std::optional<WaveLoop> loop;
};

// The sampler chunk, header included, as the program writes it: no manufacturer, product or
// SMPTE time, the sample period in nanoseconds, and one loop record when there is a loop.
std::vector<std::uint8_t> samplerChunkBytes(std::uint32_t period, std::uint8_t unityNote, std::uint32_t pitchFraction,
                                            const std::optional<WaveLoop>& loop);

// The RIFF size of a wave of length bytes of samples; nullopt when it would pass what the
// 32-bit size can say.
std::optional<std::uint32_t> waveRiffSize(const WaveDescription& description, std::uint64_t length);

// The bytes of samples of frames frames of description.
std::uint64_t waveSampleBytes(const WaveDescription& description, std::uint64_t frames);

// Why a wave of description with length bytes of samples cannot be written (its channels, rate or
// note, a loop outside its frames, a size past 4 GiB); nullopt when it can. Every writer below
// refuses with this before anything is made, and a plan asks it first, so that a dry run and the
// run it stands for refuse the same waves.
std::optional<std::string> waveFault(const WaveDescription& description, std::uint64_t length);

// Pieces of the samples, one after the other: fills all of piece with the next bytes; false when
// they cannot be had.
using SampleProducer = std::function<bool(std::span<std::uint8_t> piece)>;

// Samples that the program computes, length bytes of them. A stream is used up by one wave.
struct SampleStream {
    std::uint64_t length = 0;
    SampleProducer produce;
};

// Each of these writes target (throwing FileError) and refuses, before anything is made, a wave
// that waveFault refuses. Samples of an odd length get the pad byte RIFF asks for. options carry
// the permission bits of what the wave is made from (WriteOptions::copyOf), where it has one.

// The samples are length bytes of source from offset, already in the description's layout. They
// go through the source's direct copy as far as it takes them (the kernel's copy from a file on
// Linux), the rest through a fixed buffer.
void writeWave(const std::filesystem::path& target, const WaveDescription& description, WaveSource& source, std::uint64_t offset,
               std::uint64_t length, const WriteOptions& options = {});
void writeWave(const std::filesystem::path& target, const WaveDescription& description, std::span<const std::uint8_t> samples,
               const WriteOptions& options = {});
void writeWave(const std::filesystem::path& target, const WaveDescription& description, const SampleStream& samples, const WriteOptions& options = {});

// A stereo pair held as two 16-bit mono ranges of one source, frames samples each from left and
// right: interleaved into stereo frames (a wave of two channels), or mixed to mono as
// (left + right) >> 1 (one channel). Read through a fixed buffer as the wave is written.
enum class PairLayout { interleaved, mixed };
SampleStream pairSamples(WaveSource& source, std::uint64_t left, std::uint64_t right, std::uint64_t frames, PairLayout layout);
// The same for two streams of 16-bit mono samples (two decoded sounds), read in step.
SampleStream pairSamples(SampleStream left, SampleStream right, std::uint64_t frames, PairLayout layout);

}  // namespace tembrola
