// The RIFF chunk walk and the unity-note patch on arbitrary bytes. The input is four control
// bytes, then the wave:
//   0  the root key written
//   1  the copy's piece size less one (1 to 256 bytes, so patches straddle pieces)
//   2  where a source that shrank after the walk stops holding bytes, in 256ths of its length
//   3  the direct (kernel-side) copy: 0 none, 1 one that takes nothing, 255 one that takes all it
//      is given, otherwise one that takes at most this many bytes less one per call
// The streamed copy must equal the in-memory one, change nothing but what the walk planned, and
// fail when the source no longer holds what the walk saw. The same bytes are also walked as the
// start of a file of about 4 GiB (the rest unread), whose copy must be refused exactly when the
// inserted sampler chunk would grow the RIFF chunk past the largest size its header can state.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "files/byte_order.h"
#include "fuzz/fuzz_check.h"
#include "wave/riff.h"
#include "wave/unity_note.h"
#include "wave/wave_source.h"

using namespace tembrola;
using fuzz::require;

namespace {

constexpr std::size_t kControlBytes = 4;
constexpr std::size_t kInsertedChunkSize = riff::kLooplessSamplerChunkSize;
// The longest RIFF chunk whose copy with an inserted sampler chunk still fits; the file walked as
// a large one is this long, or a byte longer when the root key is odd.
constexpr std::uint64_t kLongestFittingRiffEnd = riff::kLargestRiffSize + riff::kChunkHeaderSize - kInsertedChunkSize;

// The direct copy the control byte asks for, appending the source's own bytes to copy.
DirectCopy directCopy(std::uint8_t control, WaveSource& source, std::vector<std::uint8_t>& copy) {
    constexpr std::uint8_t kNone = 0, kTakesAll = 255;
    if (control == kNone) return {};
    const std::uint64_t perCall = control == kTakesAll ? UINT64_MAX : control - 1u;
    return [perCall, &source, &copy](std::uint64_t offset, std::uint64_t length) -> std::uint64_t {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(length, perCall)));
        // Like the kernel's copy, it stops where the source ends.
        while (!bytes.empty() && !source.readAt(offset, bytes)) bytes.pop_back();
        copy.insert(copy.end(), bytes.begin(), bytes.end());
        return bytes.size();
    };
}

bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

void checkPatchedInPlace(std::span<const std::uint8_t> wave, std::span<const std::uint8_t> copy, const UnityNotePlan& plan) {
    require(copy.size() == wave.size(), "a wave with a sampler chunk keeps its length");
    std::size_t changed = 0;
    for (std::size_t i = 0; i < wave.size(); ++i) changed += wave[i] != copy[i] ? 1 : 0;
    require(changed <= plan.samplerChunks * riff::kSamplerFieldSize, "only the unity-note fields change");
    const std::size_t riffEnd = static_cast<std::size_t>(plan.riffEnd);
    require(sameBytes(copy.subspan(riffEnd), wave.subspan(riffEnd)), "what follows the RIFF chunk is copied as it is");
}

void checkInserted(std::span<const std::uint8_t> wave, std::span<const std::uint8_t> copy, const UnityNotePlan& plan, std::uint8_t root) {
    using namespace riff;
    require(copy.size() == wave.size() + kInsertedChunkSize, "the inserted sampler chunk adds its size");
    const std::size_t at = static_cast<std::size_t>(plan.dataChunkStart);
    require(at >= kFirstChunkOffset && at + kChunkHeaderSize <= wave.size(), "the chunk goes in before a data chunk in the file");
    require(sameBytes(copy.first(kRiffSizeOffset), wave.first(kRiffSizeOffset)), "the file starts as it did");
    const std::uint64_t riffSize = plan.riffEnd + kInsertedChunkSize - kChunkHeaderSize;
    require(readU32le(copy, kRiffSizeOffset) == riffSize, "the RIFF size is the RIFF chunk's, grown by the inserted chunk");
    require(sameBytes(copy.subspan(static_cast<std::size_t>(plan.riffEnd) + kInsertedChunkSize), wave.subspan(static_cast<std::size_t>(plan.riffEnd))),
            "what follows the RIFF chunk is copied as it is");
    require(sameBytes(copy.subspan(kWaveIdOffset, at - kWaveIdOffset), wave.subspan(kWaveIdOffset, at - kWaveIdOffset)),
            "the chunks before data are copied unchanged");
    const std::span<const std::uint8_t> inserted = copy.subspan(at, kInsertedChunkSize);
    require(sameBytes(inserted.first(4), kSampler), "the inserted chunk is a sampler chunk");
    require(readU32le(inserted, kChunkSizeOffset) == kSamplerBodySize, "the inserted chunk's body is 36 bytes");
    require(readU32le(inserted, kChunkHeaderSize + kSamplerUnityNoteOffset) == root, "the inserted chunk carries the root");
    require(sameBytes(copy.subspan(at + kInsertedChunkSize), wave.subspan(at)), "the data chunk and all after it are copied unchanged");
}

// A plan for a file longer than the bytes held: refused exactly when its copy cannot be stated,
// and then nothing of it is written.
void checkLargeFile(std::span<const std::uint8_t> wave, std::uint8_t root, std::span<std::uint8_t> buffer) {
    MemoryWaveSource large(wave, kLongestFittingRiffEnd + (root & 1u));
    const std::optional<UnityNotePlan> plan = planUnityNote(large);
    if (!plan) return;
    const bool grows = plan->samplerChunks == 0;
    require(plan->copyTooLarge == (grows && plan->riffEnd > kLongestFittingRiffEnd), "a copy is refused when its RIFF size cannot be stated");
    if (!plan->copyTooLarge) return;
    bool written = false;
    const DirectCopy direct = [&written](std::uint64_t, std::uint64_t) -> std::uint64_t {
        written = true;
        return 0;
    };
    require(!copyWithUnityNote(large, *plan, root, [&written](std::span<const std::uint8_t>) { written = true; }, buffer, direct),
            "a copy too large fails");
    require(!written, "nothing of a copy too large is written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kControlBytes) return 0;
    const std::uint8_t root = data[0];
    const std::size_t pieceSize = std::size_t{data[1]} + 1;
    const std::span<const std::uint8_t> wave(data + kControlBytes, size - kControlBytes);

    MemoryWaveSource whole(wave);
    const std::optional<UnityNotePlan> plan = planUnityNote(whole);
    const std::optional<std::vector<std::uint8_t>> inMemory = setUnityNote(wave, root);
    require(plan.has_value() == inMemory.has_value(), "the walk and the in-memory patch agree on what is corrupt");
    if (!plan) return 0;
    require(!plan->copyTooLarge, "a copy of a few bytes fits");
    require(plan->riffEnd >= riff::kFirstChunkOffset && plan->riffEnd <= wave.size(), "the RIFF chunk ends within the file");

    std::vector<std::uint8_t> streamed;
    std::vector<std::uint8_t> buffer(pieceSize);
    const ByteSink append = [&streamed](std::span<const std::uint8_t> bytes) { streamed.insert(streamed.end(), bytes.begin(), bytes.end()); };
    require(copyWithUnityNote(whole, *plan, root, append, buffer, directCopy(data[3], whole, streamed)), "an unchanged source copies");
    require(streamed == *inMemory, "the copy does not depend on the piece size");
    if (plan->samplerChunks > 0) {
        checkPatchedInPlace(wave, streamed, *plan);
    } else {
        checkInserted(wave, streamed, *plan, root);
    }

    const std::size_t held = wave.size() * data[2] / 256;
    MemoryWaveSource shrunk(wave.first(held), wave.size());
    std::vector<std::uint8_t> unfinished;
    const ByteSink appendUnfinished = [&unfinished](std::span<const std::uint8_t> bytes) { unfinished.insert(unfinished.end(), bytes.begin(), bytes.end()); };
    require(!copyWithUnityNote(shrunk, *plan, root, appendUnfinished, buffer, directCopy(data[3], shrunk, unfinished)),
            "a source that shrank after the walk fails the copy");
    checkLargeFile(wave, root, buffer);
    return 0;
}
