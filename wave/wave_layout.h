#pragma once
// What a RIFF WAVE file holds, as far as a job that cuts waves from it needs: its format, where its
// samples lie, and the unity note and first loop of its sampler chunk. Headers and those fields
// alone are read.

#include <cstdint>
#include <optional>

#include "wave/wave_source.h"
#include "wave/wave_writer.h"

namespace tembrola {

struct WaveLayout {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataOffset = 0;  // the first byte of the samples
    std::uint64_t dataSize = 0;    // as far as the file holds them
    std::optional<std::uint8_t> unityNote;  // of the first sampler chunk
    std::uint32_t pitchFraction = 0;        // its fraction of a semitone above the unity note, in 2^-32
    std::optional<WaveLoop> loop;           // its first loop record

    bool pcm16() const;
    std::uint64_t frameSize() const { return std::uint64_t{channels} * (bitsPerSample / 8u); }
    std::uint64_t frames() const { return frameSize() == 0 ? 0 : dataSize / frameSize(); }
};

// nullopt: not a RIFF WAVE file, no format or data chunk, or it cannot be read.
std::optional<WaveLayout> readWaveLayout(WaveSource& source);

}  // namespace tembrola
