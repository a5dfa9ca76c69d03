#pragma once
// The walk over the chunks of a RIFF WAVE file, headers only: the one the copy with a root key and
// the reading of a wave's layout share.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "files/byte_order.h"
#include "wave/riff.h"
#include "wave/wave_source.h"

namespace tembrola::riff {

inline bool sameId(std::span<const std::uint8_t> bytes, const ChunkId& id) { return std::equal(id.begin(), id.end(), bytes.begin()); }

struct Chunk {
    std::uint64_t start;  // offset of its id
    ChunkId id;
    std::uint32_t size;  // of the body, without the pad byte
};

// The chunks from offset 12 on: each header, body and pad byte after an odd body. The walk ends at
// its end (the file's, or the RIFF chunk's), at a header that does not fit, or after a chunk whose
// body runs past the end. Empty chunks (eight zero bytes: no id, no body) mean nothing to anyone and
// are passed over.
//
// Headers are read through a window of the file. An ordinary wave has a few chunks, far apart, and
// one small read serves each; where chunks follow closely (a wave padded with zeros holds an empty
// chunk every 8 bytes) the window widens, so that such a walk reads the file in large pieces. A
// run of empty chunks that fills the window goes on past the holes of the file (which read as
// zeros) without reading them.
class ChunkWalk {
public:
    ChunkWalk(WaveSource& source, std::uint64_t end, std::uint64_t start = kFirstChunkOffset) : source_(source), end_(end), position_(start) {}

    std::uint64_t end() const { return end_; }
    void endAt(std::uint64_t end) { end_ = end; }

    std::optional<Chunk> next() {
        for (;;) {
            if (ended_ || position_ > end_ || end_ - position_ < kChunkHeaderSize) {
                ended_ = true;
                return std::nullopt;
            }
            const std::span<const std::uint8_t> ahead = bytes(position_, kChunkHeaderSize);
            if (ahead.empty()) {
                readFailed_ = ended_ = true;
                return std::nullopt;
            }
            const std::size_t empty = emptyChunksAt(ahead);
            if (empty > 0) {
                position_ += empty;
                if (ahead.size() - empty < kChunkHeaderSize) skipHoles();
                continue;
            }
            Chunk chunk{position_, {ahead[0], ahead[1], ahead[2], ahead[3]}, readU32le(ahead, kChunkSizeOffset)};
            const std::uint64_t bodyEnd = position_ + kChunkHeaderSize + chunk.size;
            if (bodyEnd > end_) {
                ended_ = true;
            } else {
                position_ = bodyEnd + (chunk.size & 1);
            }
            return chunk;
        }
    }

    bool readFailed() const { return readFailed_; }

    // The bytes from at up to the walk's end that the window holds, at least count of them (no
    // more than a narrow window's width); empty when they are not all there or cannot be read.
    std::span<const std::uint8_t> bytes(std::uint64_t at, std::size_t count) {
        if (at > end_ || end_ - at < count) return {};
        const std::uint64_t windowEnd = windowStart_ + filled_;
        if (at < windowStart_ || at > windowEnd || windowEnd - at < count) {
            // Bytes wanted within one window's width after the window: the chunks are small, read more.
            const bool close = filled_ > 0 && at >= windowStart_ && at <= windowEnd + filled_;
            const std::size_t width = close ? std::min(window_.size() * 2, kWidestWindow) : kNarrowestWindow;
            if (width != window_.size()) window_.resize(width);
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(width, end_ - at));
            filled_ = 0;
            if (!source_.readAt(at, std::span(window_).first(size))) return {};
            windowStart_ = at;
            filled_ = size;
        }
        const std::uint64_t usableEnd = std::min(windowStart_ + filled_, end_);
        return std::span<const std::uint8_t>(window_).subspan(static_cast<std::size_t>(at - windowStart_),
                                                              static_cast<std::size_t>(usableEnd - at));
    }

private:
    static constexpr std::size_t kNarrowestWindow = 512;
    static constexpr std::size_t kWidestWindow = 256 * 1024;

    // Moves on by whole empty chunks to where the file's holes end, or as near the walk's end.
    void skipHoles() {
        const std::uint64_t data = std::min(source_.dataFrom(position_), end_);
        if (data > position_) position_ += (data - position_) / kChunkHeaderSize * kChunkHeaderSize;
    }

    // How many of the bytes are empty chunks, one after the other from the first; looked at a
    // block of them at once while they last, as a run of zeros can be long.
    static std::size_t emptyChunksAt(std::span<const std::uint8_t> bytes) {
        constexpr std::size_t kBlock = 8 * kChunkHeaderSize;
        const auto zeros = [&bytes](std::size_t at, std::size_t count) {
            std::uint64_t any = 0;
            for (std::size_t i = 0; i < count; i += sizeof any) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes.data() + at + i, sizeof word);
                any |= word;
            }
            return any == 0;
        };
        std::size_t empty = 0;
        while (bytes.size() - empty >= kBlock && zeros(empty, kBlock)) empty += kBlock;
        while (bytes.size() - empty >= kChunkHeaderSize && zeros(empty, kChunkHeaderSize)) empty += kChunkHeaderSize;
        return empty;
    }

    WaveSource& source_;
    std::uint64_t end_;
    std::uint64_t position_;
    bool ended_ = false;
    bool readFailed_ = false;
    std::vector<std::uint8_t> window_ = std::vector<std::uint8_t>(kNarrowestWindow);
    std::uint64_t windowStart_ = 0;
    std::size_t filled_ = 0;
};

// The end of the RIFF chunk as its header declares it; nullopt when the wave is no RIFF WAVE file
// or cannot be read.
inline std::optional<std::uint64_t> declaredRiffEnd(ChunkWalk& walk) {
    const std::span<const std::uint8_t> start = walk.bytes(0, kFirstChunkOffset);
    if (start.empty() || !sameId(start, kRiff) || !sameId(start.subspan(kWaveIdOffset), kWave)) return std::nullopt;
    return kChunkHeaderSize + readU32le(start, kRiffSizeOffset);
}

// What writers leave when they never come back to fill in the size.
inline constexpr std::uint64_t kPlaceholderRiffEnd = kChunkHeaderSize + kLargestRiffSize;

}  // namespace tembrola::riff
