#pragma once
// The layout of a RIFF WAVE file as far as the program reads and writes it: the chunk headers, the
// format chunk's rate and the sampler chunk ("smpl") with its loop records. Every number is a
// 32-bit little-endian field unless its name says otherwise.

#include <array>
#include <cstdint>

namespace tembrola::riff {

using ChunkId = std::array<std::uint8_t, 4>;
inline constexpr ChunkId kRiff{'R', 'I', 'F', 'F'};
inline constexpr ChunkId kWave{'W', 'A', 'V', 'E'};
inline constexpr ChunkId kFormat{'f', 'm', 't', ' '};
inline constexpr ChunkId kData{'d', 'a', 't', 'a'};
inline constexpr ChunkId kSampler{'s', 'm', 'p', 'l'};

inline constexpr std::uint64_t kRiffSizeOffset = 4;
inline constexpr std::uint64_t kWaveIdOffset = 8;
inline constexpr std::uint64_t kFirstChunkOffset = 12;
inline constexpr std::uint64_t kChunkHeaderSize = 8;  // id, 32-bit little-endian body size
inline constexpr std::uint64_t kChunkSizeOffset = 4;  // within the header

inline constexpr std::uint64_t kFormatRateOffset = 4;  // in the "fmt " body: samples per second

// The "smpl" body: manufacturer, product, sample period (ns), MIDI unity note, pitch fraction (of a
// semitone above the unity note, in units of 2^-32), SMPTE format, SMPTE offset, loop count,
// sampler data size; then one record per loop.
inline constexpr std::uint64_t kSamplerPeriodOffset = 8;
inline constexpr std::uint64_t kSamplerUnityNoteOffset = 12;
inline constexpr std::uint64_t kSamplerPitchFractionOffset = 16;
inline constexpr std::uint64_t kSamplerLoopCountOffset = 28;
inline constexpr std::uint64_t kSamplerFieldSize = 4;
inline constexpr std::uint32_t kSamplerBodySize = 36;  // no loops
inline constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

// A loop record, after the sampler body's fixed fields: cue point id, type (0 forward), first and
// last sample frame of the loop (both inside it), fraction, play count (0: for ever).
inline constexpr std::uint32_t kLoopRecordSize = 24;
inline constexpr std::uint64_t kLoopCueIdOffset = 0;
inline constexpr std::uint64_t kLoopTypeOffset = 4;
inline constexpr std::uint64_t kLoopStartOffset = 8;
inline constexpr std::uint64_t kLoopEndOffset = 12;
inline constexpr std::uint64_t kLoopFractionOffset = 16;
inline constexpr std::uint64_t kLoopPlayCountOffset = 20;
inline constexpr std::uint32_t kLoopForward = 0;

}  // namespace tembrola::riff
