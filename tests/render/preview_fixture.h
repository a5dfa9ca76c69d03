#pragma once
// Small programs and waves for the preview tests, built in the test: waves from sample values and
// the sampler chunk's fields, programs of keygroups with their keys and sample names.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_image.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola::testing {

inline constexpr double kFullScale = 32768.0;

struct SamplerFields {
    std::uint32_t unityNote = 60;
    std::uint32_t pitchFraction = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> loop;  // first and last frame inside it
};

// A sampler chunk as the format lays it out: nine fields, then one loop record of six.
inline TestChunk samplerChunkOf(const SamplerFields& fields) {
    TestChunk chunk{"smpl", {}};
    for (const std::uint32_t field : {0u, 0u, 22675u, fields.unityNote, fields.pitchFraction, 0u, 0u, fields.loop ? 1u : 0u, 0u}) putU32(chunk.body, field);
    if (fields.loop) {
        for (const std::uint32_t field : {0u, 0u, fields.loop->first, fields.loop->second, 0u, 0u}) putU32(chunk.body, field);
    }
    return chunk;
}

// A 16-bit wave of the samples (channel after channel), with a sampler chunk unless none is given.
inline std::vector<std::uint8_t> waveOfSamples(const std::vector<std::int16_t>& samples, std::optional<SamplerFields> sampler = SamplerFields{},
                                               std::uint32_t rate = 44100, std::uint16_t channels = 1) {
    std::vector<std::uint8_t> data;
    for (const std::int16_t sample : samples) putU16(data, static_cast<std::uint16_t>(sample));
    std::vector<TestChunk> chunks{formatChunk(rate, channels)};
    if (sampler) chunks.push_back(samplerChunkOf(*sampler));
    chunks.push_back(dataChunk(data));
    return buildWave(chunks);
}

// frames samples of a sine of period frames, starting at phase 0.
inline std::vector<std::int16_t> sine(std::size_t frames, double period, double amplitude = 0.5) {
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / period)));
    }
    return samples;
}

}  // namespace tembrola::testing
