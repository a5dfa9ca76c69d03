#pragma once
// Writing a root key into the sampler chunk of a RIFF WAVE file on its way to a copy. The file is
// never held whole: a walk over the chunk headers decides what changes, then the copy streams the
// file through a fixed buffer and changes those bytes as they pass.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wave/wave_source.h"

namespace tembrola {

// What the copy changes, found by the walk.
struct UnityNotePlan {
    std::size_t samplerChunks = 0;           // each gets its unity note set
    std::uint64_t firstUnityNoteField = 0;   // of the first sampler chunk,
    std::uint64_t afterFirstSampler = 0;     // and where the walk for the others goes on
    std::uint64_t dataChunkStart = 0;        // with no sampler chunk: where one is inserted
    std::uint32_t samplePeriod = 0;          // of the inserted chunk
    std::uint64_t riffEnd = 0;               // where the RIFF chunk ends; what follows is copied as it is
    // The inserted chunk would grow the RIFF chunk past the largest size its header can state: no
    // copy can be made.
    bool copyTooLarge = false;
};

// Walks the chunks (headers only) of the RIFF chunk. It ends where its declared size says when
// that lies within the file and covers every chunk up to the data chunk's end, so that bytes
// appended to a wave (a tag) stay outside; otherwise (sizes such as 0 or 0xFFFFFFFF that writers
// leave as placeholders, or sizes that do not fit) at the file's end. nullopt: the wave is corrupt
// or cannot be read. A plan whose copy is too large is still returned, for the caller to refuse.
std::optional<UnityNotePlan> planUnityNote(WaveSource& source);

// Streams the copy of source with the plan applied into sink, in pieces of at most buffer's size.
// With direct, the bytes that do not change go through it instead, as far as it takes them, and
// only the changed fields and the inserted chunk pass through sink.
// false: the source no longer holds what the walk saw (it shrank, a read failed), or the plan's
// copy is too large (then nothing reaches the copy); whatever reached the copy must then be thrown
// away. Exceptions from sink and direct pass through.
bool copyWithUnityNote(WaveSource& source, const UnityNotePlan& plan, std::uint8_t root, const ByteSink& sink,
                       std::span<std::uint8_t> buffer, const DirectCopy& direct = {});

// The same on a whole image in memory. nullopt: corrupt, or its copy too large.
std::optional<std::vector<std::uint8_t>> setUnityNote(std::span<const std::uint8_t> wave, std::uint8_t root);

}  // namespace tembrola
