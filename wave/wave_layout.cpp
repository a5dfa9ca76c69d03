/*
 * Collects the format, the sample range and the sampler fields in one pass over the chunk headers,
 * reading a body only where a field is needed. The first chunk of each kind counts and later ones
 * are passed over, in whatever order they come. A sampler chunk too small for its fixed fields
 * does not count as the first. Format and data must both have turned up by the end, while a
 * sampler chunk may be absent.
 */
#include "wave/wave_layout.h"

#include <algorithm>

#include "files/byte_order.h"
#include "wave/chunk_walk.h"
#include "wave/riff.h"

namespace tembrola {
namespace {

using namespace riff;

constexpr std::uint16_t kBitsOf16 = 16;
constexpr std::uint64_t kFirstLoopOffset = kSamplerBodySize;  // the loop records follow the fixed fields

std::uint64_t bodyOf(const Chunk& chunk) { return chunk.start + kChunkHeaderSize; }

}  // namespace

bool WaveLayout::pcm16() const { return formatTag == kPcmFormatTag && bitsPerSample == kBitsOf16 && (channels == 1 || channels == 2); }

std::optional<WaveLayout> readWaveLayout(WaveSource& source) {
    ChunkWalk walk(source, source.length());
    if (!declaredRiffEnd(walk)) return std::nullopt;
    WaveLayout layout;
    bool format = false, data = false, sampler = false;
    while (const std::optional<Chunk> chunk = walk.next()) {
        if (chunk->id == kFormat && !format) {
            const std::span<const std::uint8_t> body = walk.bytes(bodyOf(*chunk), kPcmFormatBodySize);
            if (chunk->size < kPcmFormatBodySize || body.empty()) return std::nullopt;
            format = true;
            layout.formatTag = readU16le(body, kFormatTagU16Offset);
            layout.channels = readU16le(body, kFormatChannelsU16Offset);
            layout.rate = readU32le(body, kFormatRateOffset);
            layout.bitsPerSample = readU16le(body, kFormatBitsU16Offset);
        } else if (chunk->id == kData && !data) {
            data = true;
            layout.dataOffset = bodyOf(*chunk);
            // The declared size may reach past the walk's end: with samples from 44, an end at
            // 1044 and a declared 0xFFFFFFFF, 1000 bytes remain. The inner min keeps the
            // subtraction from wrapping when the body would start past the end.
            layout.dataSize = std::min<std::uint64_t>(chunk->size, walk.end() - std::min(walk.end(), layout.dataOffset));
        } else if (chunk->id == kSampler && !sampler && chunk->size >= kSamplerBodySize) {
            sampler = true;
            const std::span<const std::uint8_t> body = walk.bytes(bodyOf(*chunk), kSamplerBodySize);
            if (body.empty()) return std::nullopt;
            // The field has 32 bits, so it is capped before it is narrowed; a plain cast would
            // turn 256 into note 0.
            layout.unityNote = static_cast<std::uint8_t>(std::min(readU32le(body, kSamplerUnityNoteOffset), kHighestUnityNote));
            layout.pitchFraction = readU32le(body, kSamplerPitchFractionOffset);
            // A loop count without room for a record leaves the loop empty and does not refuse the
            // wave.
            if (readU32le(body, kSamplerLoopCountOffset) > 0 && chunk->size >= kFirstLoopOffset + kLoopRecordSize) {
                const std::span<const std::uint8_t> loop = walk.bytes(bodyOf(*chunk) + kFirstLoopOffset, kLoopRecordSize);
                if (loop.empty()) return std::nullopt;
                layout.loop = WaveLoop{readU32le(loop, kLoopStartOffset), readU32le(loop, kLoopEndOffset)};
            }
        }
    }
    if (walk.readFailed() || !format || !data) return std::nullopt;
    return layout;
}

}  // namespace tembrola
