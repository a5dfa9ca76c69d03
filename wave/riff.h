#pragma once
// The layout of a RIFF WAVE file as far as the program reads and writes it: the chunk headers, the
// PCM format chunk and the sampler chunk ("smpl") with its loop records. Every number is a 32-bit
// little-endian field unless its name says otherwise (U16: 16-bit little-endian).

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
// The RIFF size counts "WAVE" and every chunk after it, so it can say at most this.
inline constexpr std::uint64_t kLargestRiffSize = 0xFFFFFFFF;

// The "fmt " body of PCM: format tag, channels, samples per second, bytes per second, bytes per
// frame, bits per sample.
inline constexpr std::uint64_t kFormatTagU16Offset = 0;
inline constexpr std::uint64_t kFormatChannelsU16Offset = 2;
inline constexpr std::uint64_t kFormatRateOffset = 4;
inline constexpr std::uint64_t kFormatByteRateOffset = 8;
inline constexpr std::uint64_t kFormatBlockAlignU16Offset = 12;
inline constexpr std::uint64_t kFormatBitsU16Offset = 14;
inline constexpr std::uint32_t kPcmFormatBodySize = 16;
inline constexpr std::uint16_t kPcmFormatTag = 1;

// The "smpl" body: manufacturer, product, sample period (ns), MIDI unity note, pitch fraction (of a
// semitone above the unity note, in units of 2^-32), SMPTE format, SMPTE offset, loop count,
// sampler data size; then one record per loop.
inline constexpr std::uint64_t kSamplerManufacturerOffset = 0;
inline constexpr std::uint64_t kSamplerProductOffset = 4;
inline constexpr std::uint64_t kSamplerPeriodOffset = 8;
inline constexpr std::uint64_t kSamplerUnityNoteOffset = 12;
inline constexpr std::uint64_t kSamplerPitchFractionOffset = 16;
inline constexpr std::uint64_t kSamplerSmpteFormatOffset = 20;
inline constexpr std::uint64_t kSamplerSmpteTimeOffset = 24;
inline constexpr std::uint64_t kSamplerLoopCountOffset = 28;
inline constexpr std::uint64_t kSamplerDataSizeOffset = 32;
inline constexpr std::uint64_t kSamplerFieldSize = 4;
inline constexpr std::uint32_t kSamplerBodySize = 36;  // no loops
inline constexpr std::uint64_t kLooplessSamplerChunkSize = kChunkHeaderSize + kSamplerBodySize;
inline constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
inline constexpr std::uint32_t kHighestUnityNote = 127;

// The sample period of a rate, in whole nanoseconds; 0 where the rate is unknown (0).
constexpr std::uint32_t samplePeriod(std::uint32_t rate) { return rate == 0 ? 0 : static_cast<std::uint32_t>(kNanosecondsPerSecond / rate); }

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
