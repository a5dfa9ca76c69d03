/*
 * Writes 16-bit PCM waves front to back: the header is computed from the description and the
 * number of sample bytes before the first sample is asked for, so nothing is patched afterwards.
 * The writeWave overloads differ in where the samples come from, and all end in writeWaveWith,
 * which checks, writes the header, has the samples streamed, pads and commits. pairSamples
 * supplies such a stream from two mono halves, with PairStream holding the position between calls.
 * Sizes come from the same few helpers for the check, the header and the RIFF size, so these agree
 * and must be changed together.
 */
#include "wave/wave_writer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "files/atomic_file.h"
#include "files/byte_order.h"
#include "files/messages.h"
#include "wave/riff.h"

namespace tembrola {
namespace {

using namespace riff;

constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kBytesPerSample = kBitsPerSample / 8;
constexpr std::size_t kPieceSize = std::size_t{1} << 20;  // of the buffer the samples pass through

// The chunks go one after the other: "fmt " from offset 12, then "smpl", then "data".
constexpr std::uint64_t kFormatChunkStart = kFirstChunkOffset;
// With the 16-byte PCM format body this is 12 + 8 + 16 = 36.
constexpr std::uint64_t kSamplerChunkStart = kFormatChunkStart + kChunkHeaderSize + kPcmFormatBodySize;

std::uint32_t samplerBodySize(const std::optional<WaveLoop>& loop) { return kSamplerBodySize + (loop ? kLoopRecordSize : 0); }

// Runs through the data chunk's own header, so it is also the offset of the first sample: 36 + 8 +
// 36 + 8 = 88 without a loop, and 112 with its 24-byte record.
std::uint64_t headerSize(const WaveDescription& description) {
    return kSamplerChunkStart + kChunkHeaderSize + samplerBodySize(description.loop) + kChunkHeaderSize;
}

struct Field {
    std::uint64_t offset;
    std::uint32_t value;
};

// Overwrites bytes in place and never grows the vector, which must already reach at + N.
template <std::size_t N>
void put(std::vector<std::uint8_t>& bytes, std::uint64_t at, const std::array<std::uint8_t, N>& field) {
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void putChunkHeader(std::vector<std::uint8_t>& bytes, std::uint64_t at, const ChunkId& id, std::uint32_t size) {
    put(bytes, at, id);
    put(bytes, at + kChunkSizeOffset, u32le(size));
}

// Everything before the samples; the size has been checked.
std::vector<std::uint8_t> waveHeader(const WaveDescription& description, std::uint64_t length, std::uint32_t riffSize) {
    std::vector<std::uint8_t> header(static_cast<std::size_t>(headerSize(description)));
    put(header, 0, kRiff);
    put(header, kRiffSizeOffset, u32le(riffSize));
    put(header, kWaveIdOffset, kWave);

    // Bytes per frame: 2 for mono, 4 for stereo. waveFault has already refused other channel
    // counts.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(description.channels * kBytesPerSample);
    const std::uint64_t format = kFormatChunkStart + kChunkHeaderSize;
    putChunkHeader(header, kFormatChunkStart, kFormat, kPcmFormatBodySize);
    put(header, format + kFormatTagU16Offset, u16le(kPcmFormatTag));
    put(header, format + kFormatChannelsU16Offset, u16le(description.channels));
    put(header, format + kFormatRateOffset, u32le(description.rate));
    // This product is taken in 32 bits; the byte rate check in waveFault keeps it from wrapping.
    put(header, format + kFormatByteRateOffset, u32le(description.rate * blockAlign));
    put(header, format + kFormatBlockAlignU16Offset, u16le(blockAlign));
    put(header, format + kFormatBitsU16Offset, u16le(kBitsPerSample));

    const std::vector<std::uint8_t> sampler = samplerChunkBytes(samplePeriod(description.rate), description.unityNote, description.pitchFraction, description.loop);
    std::copy(sampler.begin(), sampler.end(), header.begin() + static_cast<std::ptrdiff_t>(kSamplerChunkStart));
    // The sampler chunk has the size headerSize counted for it, so this header ends exactly where
    // the vector does: without a loop it fills bytes 80 to 87.
    putChunkHeader(header, kSamplerChunkStart + sampler.size(), kData, static_cast<std::uint32_t>(length));
    return header;
}

}  // namespace

std::uint64_t waveSampleBytes(const WaveDescription& description, std::uint64_t frames) { return frames * description.channels * kBytesPerSample; }

// Returns the reason as a clause for the error message, or nullopt when the wave can be written.
// The channel count is checked first because the frame count further down divides by it.
std::optional<std::string> waveFault(const WaveDescription& description, std::uint64_t length) {
    if (description.channels != 1 && description.channels != 2)
        return "it would have " + std::to_string(description.channels) + " channels (a wave of the program has one or two)";
    // Widened before multiplying: a rate near 2^32 times 4 would wrap in 32 bits and slip under
    // the limit.
    const std::uint64_t byteRate = std::uint64_t{description.rate} * description.channels * kBytesPerSample;
    if (description.rate == 0 || byteRate > kLargestRiffSize)
        return "its sample rate of " + std::to_string(description.rate) + " frames per second does not fit a wave";
    if (description.unityNote > kHighestUnityNote)
        return "its unity note " + std::to_string(description.unityNote) + " is past " + std::to_string(kHighestUnityNote);
    // The loop's end is its last frame, not the one after: with 100 frames, 99 is the highest end
    // accepted, and a start equal to the end is a loop of one frame. With no frames, every loop is
    // refused.
    const std::uint64_t frames = length / (description.channels * kBytesPerSample);
    if (const std::optional<WaveLoop>& loop = description.loop; loop && (loop->start > loop->end || loop->end >= frames))
        return "its loop (frames " + std::to_string(loop->start) + " to " + std::to_string(loop->end) + ") does not lie within its " +
               std::to_string(frames) + " frames";
    if (!waveRiffSize(description, length))
        return "its " + std::to_string(length) + " bytes of samples would make it larger than the 4 GiB a wave can hold";
    return std::nullopt;
}

namespace {

// Checks the wave, writes its header, lets samples stream its length bytes of samples into the
// file, and puts it in place.
template <typename Samples>
void writeWaveWith(const std::filesystem::path& target, const WaveDescription& description, std::uint64_t length, const WriteOptions& options,
                   const Samples& samples) {
    // Runs before the writer is constructed, so a refused wave gets no further. It also guarantees
    // that waveRiffSize has a value when it is dereferenced for the header.
    if (const std::optional<std::string> reason = waveFault(description, length)) throw FileError(target, *reason);
    AtomicFileWriter file(target, options);
    file.write(waveHeader(description, length, *waveRiffSize(description, length)));
    // The header already states length, so the callback has to write exactly that many bytes or
    // throw, which skips the commit.
    samples(file);
    // RIFF chunks start at even offsets. The pad byte counts in the RIFF size but not in the data
    // chunk's: 5 bytes of samples are stated as 5 there and take up 6.
    if (length % 2 == 1) file.write(std::array<std::uint8_t, 1>{0});
    file.commit();
}

// A stereo pair read a block of frames at a time, served in whatever pieces the writer asks for.
// Each half fills a block of 16-bit mono samples from a frame on.
using HalfReader = std::function<bool(std::uint64_t firstFrame, std::span<std::uint8_t> samples)>;
// Good for one pass: done_ only moves forward, and there is no way back to an earlier frame.
class PairStream {
public:
    PairStream(HalfReader left, HalfReader right, std::uint64_t frames, PairLayout layout)
        : left_(std::move(left)), right_(std::move(right)), frames_(frames), layout_(layout) {}

    bool operator()(std::span<std::uint8_t> piece) {
        while (!piece.empty()) {
            // ready_ starts empty, so the first call reads a block at once. Pieces and blocks need
            // not line up: a piece of 1 MiB takes four interleaved blocks of 256 KiB, and what a
            // smaller piece leaves over waits in ready_ for the next call.
            if (served_ == ready_.size() && !readFrames()) return false;
            const std::size_t count = std::min(piece.size(), ready_.size() - served_);
            std::copy_n(ready_.begin() + static_cast<std::ptrdiff_t>(served_), count, piece.begin());
            served_ += count;
            piece = piece.subspan(count);
        }
        return true;
    }

private:
    static constexpr std::uint64_t kFramesPerRead = 64 * 1024;

    // The cast to 16 bits restores the sign: the bytes FF FF combine to 65535 and become -1.
    static std::int32_t sampleAt(const std::uint8_t* bytes) { return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8); }

    bool readFrames() {
        // The last block is shorter: 100000 frames are read as 65536 and then 34464.
        const std::uint64_t count = std::min(kFramesPerRead, frames_ - done_);
        if (count == 0) return false;  // asked for more than the pair holds
        const auto frames = static_cast<std::size_t>(count);
        leftSamples_.resize(frames * kBytesPerSample);
        rightSamples_.resize(frames * kBytesPerSample);
        // Both halves are asked for the same frames, and done_ moves on once both are filled.
        // After a failure the stream cannot be resumed when the halves are streams themselves, as
        // the left one may already be a block ahead.
        if (!left_(done_, leftSamples_) || !right_(done_, rightSamples_)) return false;
        done_ += count;
        served_ = 0;
        // Plain pointers over the whole block, so that the compiler can take many points at once.
        const std::uint8_t* left = leftSamples_.data();
        const std::uint8_t* right = rightSamples_.data();
        if (layout_ == PairLayout::interleaved) {
            // Each input offset doubles on the way out: the samples at offset 2 of the halves go
            // to bytes 4 and 5 (left) and 6 and 7 (right).
            ready_.resize(2 * frames * kBytesPerSample);
            std::uint8_t* out = ready_.data();
            for (std::size_t at = 0; at < frames * kBytesPerSample; at += kBytesPerSample) {
                out[2 * at] = left[at];
                out[2 * at + 1] = left[at + 1];
                out[2 * at + 2] = right[at];
                out[2 * at + 3] = right[at + 1];
            }
        } else {
            ready_.resize(frames * kBytesPerSample);
            std::uint8_t* out = ready_.data();
            for (std::size_t at = 0; at < frames * kBytesPerSample; at += kBytesPerSample) {
                // The mean, rounded down: an arithmetic shift of the sum, which always fits 16 bits.
                const auto mixed = static_cast<std::uint16_t>((sampleAt(left + at) + sampleAt(right + at)) >> 1);
                // Low byte first, as in the halves: -3 and 0 give a mean of -2, stored as FE FF.
                out[at] = static_cast<std::uint8_t>(mixed);
                out[at + 1] = static_cast<std::uint8_t>(mixed >> 8);
            }
        }
        return true;
    }

    HalfReader left_;
    HalfReader right_;
    std::uint64_t frames_;
    PairLayout layout_;
    std::uint64_t done_ = 0;  // frames read
    std::vector<std::uint8_t> leftSamples_, rightSamples_, ready_;
    std::size_t served_ = 0;  // of ready_
};

}  // namespace

// Returns the whole chunk with its header, 44 bytes without a loop and 68 with one. Its size is
// even, so it needs no pad byte.
std::vector<std::uint8_t> samplerChunkBytes(std::uint32_t period, std::uint8_t unityNote, std::uint32_t pitchFraction,
                                            const std::optional<WaveLoop>& loop) {
    const std::uint32_t bodySize = samplerBodySize(loop);
    std::vector<std::uint8_t> chunk(kChunkHeaderSize + bodySize);
    putChunkHeader(chunk, 0, kSampler, bodySize);
    const Field fields[] = {
        {kSamplerManufacturerOffset, 0},
        {kSamplerProductOffset, 0},
        {kSamplerPeriodOffset, period},
        {kSamplerUnityNoteOffset, unityNote},
        {kSamplerPitchFractionOffset, pitchFraction},
        {kSamplerSmpteFormatOffset, 0},
        {kSamplerSmpteTimeOffset, 0},
        {kSamplerLoopCountOffset, loop ? 1U : 0U},
        {kSamplerDataSizeOffset, 0},
    };
    for (const auto& field : fields) put(chunk, kChunkHeaderSize + field.offset, u32le(field.value));
    if (loop) {
        const std::uint64_t record = kChunkHeaderSize + kSamplerBodySize;
        // A play count of 0 means that the loop repeats without end.
        const Field loopFields[] = {
            {kLoopCueIdOffset, 0},
            {kLoopTypeOffset, kLoopForward},
            {kLoopStartOffset, loop->start},
            {kLoopEndOffset, loop->end},
            {kLoopFractionOffset, 0},
            {kLoopPlayCountOffset, 0},
        };
        for (const auto& field : loopFields) put(chunk, record + field.offset, u32le(field.value));
    }
    return chunk;
}

// Without a loop, 1000 bytes of samples give 80 + 1000 = 1080, and 1001 give 1082 because of the
// pad byte. waveFault uses the nullopt to refuse a wave that is too large.
std::optional<std::uint32_t> waveRiffSize(const WaveDescription& description, std::uint64_t length) {
    if (length > kLargestRiffSize) return std::nullopt;  // (and the sum below cannot overflow)
    // Everything after the RIFF chunk's header, the pad byte included.
    const std::uint64_t size = headerSize(description) - kChunkHeaderSize + length + length % 2;
    if (size > kLargestRiffSize) return std::nullopt;
    return static_cast<std::uint32_t>(size);
}

void writeWave(const std::filesystem::path& target, const WaveDescription& description, WaveSource& source, std::uint64_t offset,
               std::uint64_t length, const WriteOptions& options) {
    // Written as a subtraction because offset + length could wrap in 64 bits; the first test keeps
    // the subtraction itself from wrapping.
    if (offset > source.length() || source.length() - offset < length) throw FileError(target, std::string(kUnreadableSamples));
    writeWaveWith(target, description, length, options, [&](AtomicFileWriter& file) {
        std::uint64_t done = 0;
        // The header has been written by now, so the direct copy appends right behind it. It may
        // stop early or take nothing, and the loop below goes on from done. The cap keeps length -
        // done from wrapping.
        if (const DirectCopy direct = source.directCopyTo(file.descriptor())) done = std::min(direct(offset, length), length);
        // Sized for what is left, so it is empty just when the loop does not run, and a piece is
        // never empty.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kPieceSize)));
        while (done < length) {
            const std::span<std::uint8_t> piece = std::span(buffer).first(static_cast<std::size_t>(std::min<std::uint64_t>(length - done, buffer.size())));
            if (!source.readAt(offset + done, piece)) throw FileError(target, std::string(kUnreadableSamples));
            file.write(piece);
            done += piece.size();
        }
    });
}

void writeWave(const std::filesystem::path& target, const WaveDescription& description, std::span<const std::uint8_t> samples,
               const WriteOptions& options) {
    // A source in memory has no direct copy, so these samples all go through the buffer.
    MemoryWaveSource source(samples);
    writeWave(target, description, source, 0, samples.size(), options);
}

// The producer must fill each piece completely; false ends the write with an error. Writing uses
// the stream up: a pair written a second time has no frames left and fails.
void writeWave(const std::filesystem::path& target, const WaveDescription& description, const SampleStream& samples, const WriteOptions& options) {
    writeWaveWith(target, description, samples.length, options, [&](AtomicFileWriter& file) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(samples.length, kPieceSize)));
        for (std::uint64_t done = 0; done < samples.length;) {
            const std::span<std::uint8_t> piece = std::span(buffer).first(static_cast<std::size_t>(std::min<std::uint64_t>(samples.length - done, buffer.size())));
            if (!samples.produce(piece)) throw FileError(target, std::string(kUnreadableSamples));
            file.write(piece);
            done += piece.size();
        }
    });
}

// left and right are byte offsets of the two halves in source. The stream keeps a reference to
// source, which must outlive it.
SampleStream pairSamples(WaveSource& source, std::uint64_t left, std::uint64_t right, std::uint64_t frames, PairLayout layout) {
    const auto half = [&source](std::uint64_t start) {
        // Frames become bytes here: for a half that starts at 88, frame 65536 lies at 88 + 131072
        // = 131160.
        return [&source, start](std::uint64_t first, std::span<std::uint8_t> samples) { return source.readAt(start + first * kBytesPerSample, samples); };
    };
    const std::uint64_t channels = layout == PairLayout::interleaved ? 2 : 1;
    return {frames * channels * kBytesPerSample, PairStream(half(left), half(right), frames, layout)};
}

// The streams' own lengths are not looked at: frames decides, and each half must be able to
// produce 2 bytes for every one of them. The frame number can be ignored because readFrames asks
// for consecutive blocks.
SampleStream pairSamples(SampleStream left, SampleStream right, std::uint64_t frames, PairLayout layout) {
    // Each stream gives its samples in order: the frame they start at is always the next one.
    const auto half = [](SampleProducer produce) {
        return [produce = std::move(produce)](std::uint64_t, std::span<std::uint8_t> samples) { return produce(samples); };
    };
    const std::uint64_t channels = layout == PairLayout::interleaved ? 2 : 1;
    return {frames * channels * kBytesPerSample, PairStream(half(std::move(left.produce)), half(std::move(right.produce)), frames, layout)};
}

}  // namespace tembrola
