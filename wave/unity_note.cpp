#include "wave/unity_note.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "files/byte_order.h"
#include "wave/chunk_walk.h"
#include "wave/riff.h"
#include "wave/wave_writer.h"

namespace tembrola {
namespace {

using namespace riff;

std::uint64_t unityNoteField(const Chunk& chunk) { return chunk.start + kChunkHeaderSize + kSamplerUnityNoteOffset; }

// A sampler chunk is usable when its body holds the unity-note field and the field is in the file.
bool unityNoteFits(const Chunk& chunk, std::uint64_t length) {
    return chunk.size >= kSamplerUnityNoteOffset + kSamplerFieldSize && unityNoteField(chunk) + kSamplerFieldSize <= length;
}

struct Patch {
    std::uint64_t offset;
    std::array<std::uint8_t, 4> bytes;
};
using PatchFeed = std::function<std::optional<Patch>()>;

// File systems that share blocks between files (XFS, Btrfs) share only whole blocks at the same
// offsets in both files.
constexpr std::uint64_t kSharedBlockSize = 4096;
constexpr std::uint64_t blockStart(std::uint64_t offset) { return offset - offset % kSharedBlockSize; }
constexpr std::uint64_t blockEnd(std::uint64_t offset) { return blockStart(offset + kSharedBlockSize - 1); }

// Where the kernel's copy writes through the page cache, it does so in pieces of a pipe's size,
// each into the largest pages its offset's alignment allows: begun one block past a boundary,
// every piece of the copy lands in small pages, which made the copies of waves with a sampler
// chunk about a tenth slower. So after a block that passed through the program, the kernel's copy
// first goes up to the next such boundary, and from there on in aligned pieces.
constexpr std::uint64_t kKernelCopyPiece = 64 * 1024;
constexpr std::uint64_t nextPieceStart(std::uint64_t offset) { return (offset / kKernelCopyPiece + 1) * kKernelCopyPiece; }

// Copies [from, to) into the copy, laying each patch (in ascending order) over the bytes it
// covers, also where it straddles two pieces. The blocks that hold a patch pass through buffer into
// sink; the bytes between them go through direct as far as it takes them, from one block boundary
// to the next, so that a file system that shares blocks can share theirs. false: a read failed or
// a patch was left.
bool copyRange(WaveSource& source, std::uint64_t from, std::uint64_t to, std::span<std::uint8_t> buffer, const ByteSink& sink,
               const PatchFeed& nextPatch, const DirectCopy& direct) {
    std::optional<Patch> patch = nextPatch();
    std::uint64_t bufferedEnd = from;  // the end of the block of the last patch laid
    for (std::uint64_t position = from; position < to;) {
        std::uint64_t pieceEnd = to;
        if (direct) {
            if (position >= bufferedEnd) {
                const std::uint64_t unchangedEnd = patch ? std::clamp(blockStart(patch->offset), position, to) : to;
                const bool afterBuffered = position == bufferedEnd && bufferedEnd > from && position % kKernelCopyPiece != 0;
                const std::uint64_t firstEnd = afterBuffered ? std::min(unchangedEnd, nextPieceStart(position)) : unchangedEnd;
                for (const std::uint64_t end : {firstEnd, unchangedEnd}) {
                    if (end <= position) continue;
                    const std::uint64_t moved = std::min(direct(position, end - position), end - position);
                    position += moved;
                    if (position < end) break;  // it takes no more
                }
                if (position == to) break;
            }
            if (position < bufferedEnd) {
                pieceEnd = bufferedEnd;
            } else if (patch && patch->offset + patch->bytes.size() > position) {
                pieceEnd = std::min(to, blockEnd(patch->offset + patch->bytes.size()));
            }
        }
        pieceEnd = std::min<std::uint64_t>(pieceEnd, position + buffer.size());
        const std::span<std::uint8_t> piece = buffer.first(static_cast<std::size_t>(pieceEnd - position));
        if (!source.readAt(position, piece)) return false;
        while (patch && patch->offset < pieceEnd) {
            for (std::size_t i = 0; i < patch->bytes.size(); ++i) {
                const std::uint64_t at = patch->offset + i;
                if (at >= position && at < pieceEnd) piece[static_cast<std::size_t>(at - position)] = patch->bytes[i];
            }
            if (patch->offset + patch->bytes.size() > pieceEnd) break;  // the rest lands in the next piece
            bufferedEnd = std::min(to, blockEnd(patch->offset + patch->bytes.size()));
            patch = nextPatch();
        }
        sink(piece);
        position = pieceEnd;
    }
    return !patch;
}

const PatchFeed kNoPatches = [] { return std::optional<Patch>(); };

}  // namespace

std::optional<UnityNotePlan> planUnityNote(WaveSource& source) {
    // Up to the data chunk the walk may run to the file's end; the declared end is known to hold
    // only once it covers the data chunk, and every chunk before that lies before it too.
    ChunkWalk walk(source, source.length());
    const std::optional<std::uint64_t> declaredEnd = declaredRiffEnd(walk);
    if (!declaredEnd) return std::nullopt;
    UnityNotePlan plan;
    std::optional<std::uint64_t> dataStart;
    std::uint32_t rate = 0;
    bool formatSeen = false;
    while (const std::optional<Chunk> chunk = walk.next()) {
        if (chunk->id == kSampler) {
            if (!unityNoteFits(*chunk, walk.end())) return std::nullopt;
            if (plan.samplerChunks++ == 0) {
                plan.firstUnityNoteField = unityNoteField(*chunk);
                plan.afterFirstSampler = chunk->start + kChunkHeaderSize + chunk->size + (chunk->size & 1);
            }
        } else if (chunk->id == kData && !dataStart) {
            dataStart = chunk->start;
            const std::uint64_t dataEnd = chunk->start + kChunkHeaderSize + chunk->size;
            if (*declaredEnd != kPlaceholderRiffEnd && *declaredEnd <= walk.end() && *declaredEnd >= dataEnd) walk.endAt(*declaredEnd);
        } else if (chunk->id == kFormat && !formatSeen) {
            formatSeen = true;
            const std::uint64_t rateAt = chunk->start + kChunkHeaderSize + kFormatRateOffset;
            constexpr std::size_t kRateSize = 4;
            if (chunk->size >= kFormatRateOffset + kRateSize && rateAt + kRateSize <= walk.end()) {
                const std::span<const std::uint8_t> bytes = walk.bytes(rateAt, kRateSize);
                if (bytes.empty()) return std::nullopt;
                rate = readU32le(bytes, 0);
            }
        }
    }
    if (walk.readFailed()) return std::nullopt;
    plan.riffEnd = walk.end();
    if (plan.samplerChunks == 0) {
        if (!dataStart) return std::nullopt;
        plan.dataChunkStart = *dataStart;
        plan.samplePeriod = samplePeriod(rate);
        plan.copyTooLarge = plan.riffEnd + kLooplessSamplerChunkSize - kChunkHeaderSize > kLargestRiffSize;
    }
    return plan;
}

bool copyWithUnityNote(WaveSource& source, const UnityNotePlan& plan, std::uint8_t root, const ByteSink& sink,
                       std::span<std::uint8_t> buffer, const DirectCopy& direct) {
    if (buffer.empty() || plan.copyTooLarge) return false;
    const std::uint64_t length = source.length();
    const std::array<std::uint8_t, 4> rootField = u32le(root);

    if (plan.samplerChunks > 0) {
        // The first field is the plan's; for any others the same walk goes on, lazily, so that no
        // list of offsets grows with the file (and an ordinary wave is not read twice).
        ChunkWalk walk(source, plan.riffEnd, plan.afterFirstSampler);
        std::size_t met = 0;
        bool misfit = false;
        const PatchFeed samplerFields = [&]() -> std::optional<Patch> {
            if (met == plan.samplerChunks) return std::nullopt;  // nothing to look for after the last one
            if (met == 0) {
                met = 1;
                return Patch{plan.firstUnityNoteField, rootField};
            }
            while (const std::optional<Chunk> chunk = walk.next()) {
                if (chunk->id != kSampler) continue;
                if (!unityNoteFits(*chunk, plan.riffEnd)) {
                    misfit = true;
                    return std::nullopt;
                }
                ++met;
                return Patch{unityNoteField(*chunk), rootField};
            }
            return std::nullopt;
        };
        return copyRange(source, 0, length, buffer, sink, samplerFields, direct) && !walk.readFailed() && !misfit &&
               met == plan.samplerChunks;
    }

    // No sampler chunk: a standard one goes in just before the data chunk and the RIFF size grows.
    const std::vector<std::uint8_t> inserted = samplerChunkBytes(plan.samplePeriod, root, 0, std::nullopt);
    const std::uint64_t riffSize = plan.riffEnd + inserted.size() - kChunkHeaderSize;
    bool riffSizePending = true;
    const PatchFeed riffSizeField = [&]() -> std::optional<Patch> {
        if (!std::exchange(riffSizePending, false)) return std::nullopt;
        return Patch{kRiffSizeOffset, u32le(static_cast<std::uint32_t>(riffSize))};
    };
    if (!copyRange(source, 0, plan.dataChunkStart, buffer, sink, riffSizeField, direct)) return false;
    sink(inserted);
    return copyRange(source, plan.dataChunkStart, length, buffer, sink, kNoPatches, direct);
}

std::optional<std::vector<std::uint8_t>> setUnityNote(std::span<const std::uint8_t> wave, std::uint8_t root) {
    constexpr std::size_t kPieceSize = 64 * 1024;
    MemoryWaveSource source(wave);
    const std::optional<UnityNotePlan> plan = planUnityNote(source);
    if (!plan || plan->copyTooLarge) return std::nullopt;
    std::vector<std::uint8_t> copy;
    std::vector<std::uint8_t> buffer(kPieceSize);
    const ByteSink append = [&copy](std::span<const std::uint8_t> bytes) { copy.insert(copy.end(), bytes.begin(), bytes.end()); };
    if (!copyWithUnityNote(source, *plan, root, append, buffer)) return std::nullopt;
    return copy;
}

}  // namespace tembrola
