#include "wave/unity_note.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/wave/sndfile_reader.h"
#include "tests/wave/wave_builder.h"
#include "wave/riff.h"
#include "wave/wave_source.h"

namespace tembrola {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kRoot = 74;
constexpr std::uint32_t kOldNote = 60;
constexpr std::uint32_t kPeriod44100 = 22675;  // 1e9 / 44100, rounded down
constexpr std::uint32_t kPeriod48000 = 20833;
constexpr std::size_t kFrames = 64;
// In a wave of fmt (at 12), 64 frames of 16-bit data (at 36) and smpl: the smpl chunk is at 172,
// its unity note at 192..195.
constexpr std::size_t kSamplerAfterDataStart = 172;
constexpr std::size_t kSamplerAfterDataFieldEnd = 196;

Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

Bytes textBytes(std::string_view text) { return {text.begin(), text.end()}; }

// Sample data holding the byte run "smpl" and what a sampler chunk would have 20 bytes later.
Bytes framesWithTag() {
    Bytes frames = pcmFrames(kFrames);
    const Bytes tag = textBytes("smpl$\0\0\0");
    std::copy(tag.begin(), tag.end(), frames.begin() + 10);
    return frames;
}

TestChunk oddChunk() { return {"JUNK", {1, 2, 3, 4, 5, 6, 7}}; }
TestChunk listChunk(std::string_view text) {
    Bytes body = textBytes("INFOICMT");
    putU32(body, static_cast<std::uint32_t>(text.size()));
    body.insert(body.end(), text.begin(), text.end());
    return {"LIST", body};
}
TestChunk shortSampler() { return {"smpl", Bytes(12, 0)}; }

constexpr std::size_t kInsertedChunkSize = 8 + 36;
constexpr std::size_t kPaddingBytes = 300'000;  // wider than any window the walk reads through

// One chunk of zeros, which reads as empty chunks, eight bytes each.
TestChunk emptyChunks() { return {std::string(4, '\0'), Bytes(kPaddingBytes - 8, 0), 0}; }

Bytes appended(Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// A 128-byte tag as players append to a file: "TAG", then text fields.
Bytes tagBytes() {
    Bytes tag = textBytes("TAGA title");
    tag.resize(128, ' ');
    return tag;
}

// One chunk as it stands in a file: the wave's bytes after "RIFF", its size and "WAVE".
Bytes buildChunk(const TestChunk& chunk) {
    const Bytes wave = buildWave({chunk});
    return {wave.begin() + 12, wave.end()};
}

struct WalkCase {
    std::string what;
    Bytes input;
    std::optional<Bytes> expected;  // nullopt: corrupt
    bool validPcm = false;          // libsndfile can check the copy
};

std::vector<WalkCase> walkCases() {
    const TestChunk fmt = formatChunk();
    const TestChunk data = dataChunk(pcmFrames(kFrames));
    const TestChunk taggedData = dataChunk(framesWithTag());
    const Bytes noTrailer = buildWave({fmt, data});
    // Bytes after the RIFF chunk (a tag appended to the wave) stay outside it in the copy, and a
    // sampler chunk there is none of the wave's.
    const Bytes trailer = appended(noTrailer, {9, 9, 9, 9, 9});
    const Bytes tag = tagBytes();
    const Bytes samplerInTag = buildChunk(samplerChunk(kOldNote));
    // The RIFF size ends inside the data chunk: the file's end holds, and the tag is inside.
    const std::uint32_t insideData = static_cast<std::uint32_t>(noTrailer.size() - 8 - 2);
    const std::uint32_t insideDataCopy = static_cast<std::uint32_t>(noTrailer.size() + tag.size() + kInsertedChunkSize - 8);
    const TestChunk truncatedData{"data", pcmFrames(kFrames), 100000};
    Bytes notRiff = buildWave({fmt, samplerChunk(kOldNote), data});
    notRiff[3] = 'X';
    Bytes notWave = buildWave({fmt, samplerChunk(kOldNote), data});
    notWave[8] = 'A', notWave[9] = 'V', notWave[10] = 'I', notWave[11] = ' ';
    const TestChunk eightBit = formatChunk(22050, 1, 8);
    const TestChunk oddData = dataChunk(Bytes(63, 0x80));

    return {
        {"sampler chunk before data", buildWave({fmt, samplerChunk(kOldNote), data}), buildWave({fmt, samplerChunk(kRoot), data}), true},
        {"sampler chunk after data", buildWave({fmt, data, samplerChunk(kOldNote)}), buildWave({fmt, data, samplerChunk(kRoot)}), true},
        {"sampler chunk with a loop", buildWave({fmt, samplerChunk(kOldNote, kPeriod44100, 1), data}),
         buildWave({fmt, samplerChunk(kRoot, kPeriod44100, 1), data}), true},
        {"two sampler chunks", buildWave({fmt, samplerChunk(kOldNote), data, samplerChunk(1)}),
         buildWave({fmt, samplerChunk(kRoot), data, samplerChunk(kRoot)}), true},
        {"odd chunk and its pad", buildWave({fmt, oddChunk(), samplerChunk(kOldNote), data}), buildWave({fmt, oddChunk(), samplerChunk(kRoot), data}),
         true},
        {"odd data chunk and its pad", buildWave({eightBit, oddData, samplerChunk(kOldNote)}), buildWave({eightBit, oddData, samplerChunk(kRoot)}), true},
        {"smpl inside the sample data", buildWave({fmt, taggedData, samplerChunk(kOldNote)}), buildWave({fmt, taggedData, samplerChunk(kRoot)}), true},
        {"RIFF size that does not match", buildWave({fmt, samplerChunk(kOldNote), data}, 1000), buildWave({fmt, samplerChunk(kRoot), data}, 1000), false},
        {"sampler field at the very end", cut(buildWave({fmt, data, samplerChunk(kOldNote)}), kSamplerAfterDataFieldEnd),
         cut(buildWave({fmt, data, samplerChunk(kRoot)}), kSamplerAfterDataFieldEnd), false},

        {"no sampler chunk", noTrailer, buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data}), true},
        {"no sampler chunk, 48 kHz, after JUNK and LIST", buildWave({oddChunk(), formatChunk(48000), listChunk("a smpl b"), data}),
         buildWave({oddChunk(), formatChunk(48000), listChunk("a smpl b"), samplerChunk(kRoot, kPeriod48000), data}), true},
        {"no sampler chunk, smpl inside the sample data", buildWave({fmt, taggedData}),
         buildWave({fmt, samplerChunk(kRoot, kPeriod44100), taggedData}), true},
        {"no sampler chunk, no format chunk", buildWave({data}), buildWave({samplerChunk(kRoot, 0), data}), false},
        {"no sampler chunk, RIFF size that does not match", buildWave({fmt, data}, 7), buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data}), true},
        {"no sampler chunk, data past the end", buildWave({fmt, truncatedData}), buildWave({fmt, samplerChunk(kRoot, kPeriod44100), truncatedData}),
         false},
        {"no sampler chunk, bytes after the RIFF chunk", trailer, appended(buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data}), {9, 9, 9, 9, 9}),
         true},
        {"no sampler chunk, a tag after the RIFF chunk", appended(noTrailer, tag), appended(buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data}), tag),
         true},
        // (libsndfile reads on past the RIFF chunk's end and takes the last sampler chunk it meets.)
        {"no sampler chunk, one after the RIFF chunk", appended(noTrailer, samplerInTag),
         appended(buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data}), samplerInTag), false},
        {"sampler chunk, another after the RIFF chunk", appended(buildWave({fmt, samplerChunk(kOldNote), data}), samplerInTag),
         appended(buildWave({fmt, samplerChunk(kRoot), data}), samplerInTag), false},
        {"no sampler chunk, RIFF size ending inside the data", appended(buildWave({fmt, data}, insideData), tag),
         appended(buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data}, insideDataCopy), tag), false},

        // Empty chunks (eight zero bytes each) as a wave padded with zeros holds, inside its RIFF chunk.
        {"sampler chunk after many empty chunks", buildWave({fmt, data, emptyChunks(), samplerChunk(kOldNote)}),
         buildWave({fmt, data, emptyChunks(), samplerChunk(kRoot)}), false},
        {"no sampler chunk, zeros after the data", appended(noTrailer, Bytes(kPaddingBytes + 5, 0)),
         appended(buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data}), Bytes(kPaddingBytes + 5, 0)), true},

        {"empty", {}, std::nullopt},
        {"RIFF alone", textBytes("RIFF"), std::nullopt},
        {"eleven bytes", cut(noTrailer, 11), std::nullopt},
        {"no chunks", cut(noTrailer, 12), std::nullopt},
        {"neither sampler nor data chunk", buildWave({fmt}), std::nullopt},
        {"data header cut short", cut(noTrailer, 36 + 6), std::nullopt},
        {"not RIFF", notRiff, std::nullopt},
        {"not WAVE", notWave, std::nullopt},
        {"a text file", textBytes("instrument 'Grand Piano'\nsmpl smpl smpl smpl smpl smpl\n"), std::nullopt},
        {"sampler body too short", buildWave({fmt, shortSampler(), data}), std::nullopt},
        {"sampler field past the end", cut(buildWave({fmt, data, samplerChunk(kOldNote)}), kSamplerAfterDataFieldEnd - 2), std::nullopt},
        {"sampler header at the end", cut(buildWave({fmt, data, samplerChunk(kOldNote)}), kSamplerAfterDataStart + 8), std::nullopt},
        {"a good and a short sampler chunk", buildWave({fmt, samplerChunk(kOldNote), data, shortSampler()}), std::nullopt},
    };
}

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.what; }

class SetUnityNote : public ::testing::TestWithParam<WalkCase> {};

TEST_P(SetUnityNote, ChangesOnlyWhatTheChunksSay) {
    const WalkCase& c = GetParam();
    const std::optional<Bytes> copy = setUnityNote(c.input, kRoot);
    ASSERT_EQ(copy.has_value(), c.expected.has_value());
    if (!copy) return;
    EXPECT_EQ(*copy, *c.expected);

    if (!c.validPcm) return;
    TempDir dir;
    writeBytes(dir / "copy.wav", *copy);
    const std::optional<SndfileView> view = readWithSndfile(dir / "copy.wav");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->baseNote, kRoot);
    EXPECT_GT(view->frames, 0);
}

INSTANTIATE_TEST_SUITE_P(Waves, SetUnityNote, ::testing::ValuesIn(walkCases()), [](const auto& paramInfo) {
    std::string name = paramInfo.param.what;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

// How much a stand-in for the kernel's copy takes per call: nothing (as where it is not
// supported), a few bytes, or all it is offered.
enum class Direct : std::uint64_t { none = 0, some = 5, all = ~std::uint64_t{0} };

Bytes copyThrough(WaveSource& source, const UnityNotePlan& plan, std::size_t bufferSize, bool& complete, Direct direct = Direct::none) {
    Bytes copy;
    Bytes buffer(bufferSize);
    // It appends the source's bytes as they are, up to where the source ends now: a field that
    // should change and went this way would keep its old value.
    const DirectCopy copyAsTheyAre = [&](std::uint64_t offset, std::uint64_t length) -> std::uint64_t {
        Bytes bytes(static_cast<std::size_t>(std::min(length, static_cast<std::uint64_t>(direct))));
        while (!bytes.empty() && !source.readAt(offset, bytes)) bytes.pop_back();
        copy.insert(copy.end(), bytes.begin(), bytes.end());
        return bytes.size();
    };
    complete = copyWithUnityNote(
        source, plan, kRoot, [&copy](std::span<const std::uint8_t> bytes) { copy.insert(copy.end(), bytes.begin(), bytes.end()); }, buffer,
        direct == Direct::none ? DirectCopy{} : copyAsTheyAre);
    return copy;
}

// Pieces of any size give the same copy, also where a changed field straddles two pieces.
TEST(CopyWithUnityNote, PieceSizeDoesNotMatter) {
    const TestChunk fmt = formatChunk();
    const TestChunk data = dataChunk(pcmFrames(kFrames));
    // Fields whose four bytes all change: a unity note with junk in its high bytes, a RIFF size
    // that claims everything.
    constexpr std::uint32_t kJunkNote = 0xA1B2C3D4;
    const std::vector<std::pair<Bytes, Bytes>> waves{
        {buildWave({fmt, samplerChunk(kJunkNote), data, samplerChunk(kJunkNote)}), buildWave({fmt, samplerChunk(kRoot), data, samplerChunk(kRoot)})},
        {buildWave({fmt, data}, 0xFFFFFFFF), buildWave({fmt, samplerChunk(kRoot, kPeriod44100), data})},
    };
    for (const auto& [input, expected] : waves) {
        for (std::size_t bufferSize : {1, 2, 3, 5, 7, 57, 4096}) {
            MemoryWaveSource source(input);
            const std::optional<UnityNotePlan> plan = planUnityNote(source);
            ASSERT_TRUE(plan);
            bool complete = false;
            EXPECT_EQ(copyThrough(source, *plan, bufferSize, complete), expected) << bufferSize;
            EXPECT_TRUE(complete);
        }
    }
}

// With a direct copy that takes all, some or none of what it is offered, the copy is the same.
TEST(CopyWithUnityNote, DirectCopyLeavesTheCopyAsItIs) {
    const TestChunk fmt = formatChunk();
    const TestChunk data = dataChunk(pcmFrames(kFrames));
    const std::vector<std::pair<Bytes, Bytes>> waves{
        {buildWave({fmt, samplerChunk(kOldNote), data, samplerChunk(kOldNote)}), buildWave({fmt, samplerChunk(kRoot), data, samplerChunk(kRoot)})},
        {buildWave({fmt, data, samplerChunk(kOldNote)}), buildWave({fmt, data, samplerChunk(kRoot)})},
        {buildWave({fmt, oddChunk(), data}), buildWave({fmt, oddChunk(), samplerChunk(kRoot, kPeriod44100), data})},
    };
    for (const auto& [input, expected] : waves) {
        for (const Direct direct : {Direct::none, Direct::some, Direct::all}) {
            for (std::size_t bufferSize : {1, 3, 4096}) {
                MemoryWaveSource source(input);
                const std::optional<UnityNotePlan> plan = planUnityNote(source);
                ASSERT_TRUE(plan);
                bool complete = false;
                EXPECT_EQ(copyThrough(source, *plan, bufferSize, complete, direct), expected)
                    << static_cast<std::uint64_t>(direct) << " " << bufferSize;
                EXPECT_TRUE(complete);
            }
        }
    }
}

// Only the 4 KiB blocks that hold a changed field pass through the buffer; the direct copy takes
// the rest from one block boundary to the next, so that a file system that shares blocks can.
TEST(CopyWithUnityNote, DirectCopyKeepsToBlockBoundaries) {
    constexpr std::uint64_t kBlock = 4096;
    const TestChunk fmt = formatChunk();
    const TestChunk data = dataChunk(pcmFrames(20000));  // 40,000 bytes
    // fmt at 12, smpl at 36 (its field at 56), data at 80, smpl at 40,088 (its field at 40,108).
    const Bytes input = buildWave({fmt, samplerChunk(kOldNote), data, samplerChunk(kOldNote)});
    MemoryWaveSource source(input);
    const std::optional<UnityNotePlan> plan = planUnityNote(source);
    ASSERT_TRUE(plan);
    Bytes copy, buffer(1 << 20);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> directRanges;
    std::size_t buffered = 0;
    const DirectCopy direct = [&](std::uint64_t offset, std::uint64_t length) -> std::uint64_t {
        directRanges.emplace_back(offset, offset + length);
        copy.insert(copy.end(), input.begin() + static_cast<std::ptrdiff_t>(offset), input.begin() + static_cast<std::ptrdiff_t>(offset + length));
        return length;
    };
    const ByteSink sink = [&](std::span<const std::uint8_t> bytes) {
        buffered += bytes.size();
        copy.insert(copy.end(), bytes.begin(), bytes.end());
    };
    ASSERT_TRUE(copyWithUnityNote(source, *plan, kRoot, sink, buffer, direct));
    EXPECT_EQ(copy, buildWave({fmt, samplerChunk(kRoot), data, samplerChunk(kRoot)}));
    // The first block (with the field at 56) and the last, from 36,864 (with the field at 40,108) to the end.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{kBlock, 9 * kBlock}};
    EXPECT_EQ(directRanges, expected);
    EXPECT_EQ(buffered, kBlock + (input.size() - 9 * kBlock));
}

// After the block with the unity note, the kernel's copy goes first to the next 64 KiB boundary,
// so that its pieces from there on fill the copy's pages whole.
TEST(CopyWithUnityNote, DirectCopyGoesOnFromAPieceBoundary) {
    constexpr std::uint64_t kBlock = 4096, kPiece = 65536;
    const TestChunk data = dataChunk(pcmFrames(100000));  // 200,000 bytes
    // fmt at 12, smpl at 36 (its field at 56), data at 80.
    const Bytes input = buildWave({formatChunk(), samplerChunk(kOldNote), data});
    MemoryWaveSource source(input);
    const std::optional<UnityNotePlan> plan = planUnityNote(source);
    ASSERT_TRUE(plan);
    Bytes copy, buffer(1 << 20);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> directRanges;
    const DirectCopy direct = [&](std::uint64_t offset, std::uint64_t length) -> std::uint64_t {
        directRanges.emplace_back(offset, offset + length);
        copy.insert(copy.end(), input.begin() + static_cast<std::ptrdiff_t>(offset), input.begin() + static_cast<std::ptrdiff_t>(offset + length));
        return length;
    };
    const ByteSink sink = [&](std::span<const std::uint8_t> bytes) { copy.insert(copy.end(), bytes.begin(), bytes.end()); };
    ASSERT_TRUE(copyWithUnityNote(source, *plan, kRoot, sink, buffer, direct));
    EXPECT_EQ(copy, buildWave({formatChunk(), samplerChunk(kRoot), data}));
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{kBlock, kPiece}, {kPiece, input.size()}};
    EXPECT_EQ(directRanges, expected);
}

TEST(CopyWithUnityNote, FailsWhenTheWaveShrinksAfterTheWalk) {
    const TestChunk fmt = formatChunk();
    const TestChunk data = dataChunk(pcmFrames(kFrames));
    for (const Bytes& input : {buildWave({fmt, data, samplerChunk(kOldNote)}), buildWave({fmt, data})}) {
        for (std::size_t shrunk : {std::size_t{0}, std::size_t{50}, input.size() - 1}) {
            MemoryWaveSource whole(input);
            const std::optional<UnityNotePlan> plan = planUnityNote(whole);
            ASSERT_TRUE(plan);
            MemoryWaveSource source(std::span<const std::uint8_t>(input).first(shrunk), input.size());
            for (const Direct direct : {Direct::none, Direct::some, Direct::all}) {
                bool complete = true;
                copyThrough(source, *plan, 16, complete, direct);
                EXPECT_FALSE(complete) << shrunk << " " << static_cast<std::uint64_t>(direct);
            }
        }
    }
}

// Reads and their sizes, as the walk asks for them.
class CountingSource : public MemoryWaveSource {
public:
    using MemoryWaveSource::MemoryWaveSource;
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        ++reads;
        largestRead = std::max(largestRead, into.size());
        return MemoryWaveSource::readAt(offset, into);
    }
    std::size_t reads = 0;
    std::size_t largestRead = 0;
};

// The walk reads a wave of many small chunks in large pieces, but never more than a bounded
// window at once, and an ordinary wave with one small read per chunk that lies far from the last.
TEST(PlanUnityNote, ReadsHeadersThroughABoundedWindow) {
    constexpr std::size_t kZeros = 4 << 20;
    constexpr std::size_t kWidestRead = 256 * 1024;
    const TestChunk data = dataChunk(pcmFrames(kFrames));
    const Bytes zerosWave = appended(buildWave({formatChunk(), data}, static_cast<std::uint32_t>(12 + 24 + 8 + 2 * kFrames + kZeros - 8)),
                                     Bytes(kZeros, 0));
    CountingSource zeros(zerosWave);
    const std::optional<UnityNotePlan> plan = planUnityNote(zeros);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->riffEnd, zeros.length());
    EXPECT_LE(zeros.reads, kZeros / kWidestRead + 16);  // a read of 8 bytes per empty chunk would be 524,288
    EXPECT_LE(zeros.largestRead, kWidestRead);

    // RIFF header, fmt and the data header close together, the sampler chunk after 64 KiB of data.
    const Bytes ordinaryWave = buildWave({formatChunk(), dataChunk(pcmFrames(32768)), samplerChunk(kOldNote)});
    CountingSource ordinary(ordinaryWave);
    const std::optional<UnityNotePlan> ordinaryPlan = planUnityNote(ordinary);
    ASSERT_TRUE(ordinaryPlan);
    EXPECT_LE(ordinary.reads, 4U);
    EXPECT_LE(ordinary.largestRead, 1024U);

    // Its copy walks nothing again: one read is the stand-in's for the kernel's copy, the other that
    // of the block that holds the unity note.
    ordinary.reads = 0;
    bool complete = false;
    copyThrough(ordinary, *ordinaryPlan, 4096, complete, Direct::all);
    EXPECT_TRUE(complete);
    EXPECT_EQ(ordinary.reads, 2U);
}

// A RIFF chunk holds at most 0xFFFFFFFF bytes after its header; a wave whose copy gains a 44-byte
// sampler chunk past that cannot be copied. The waves are their headers and the first samples,
// standing for files whose length goes beyond their bytes: the walk reads no further.
constexpr std::size_t kSamplesHeld = 1024;  // more than the walk's first read

struct LargeWaveCase {
    const char* what;
    std::uint32_t dataSize;
    std::optional<std::uint32_t> riffSize;  // the file's length less 8 unless given
    bool withSampler;
    bool tooLarge;
};

const LargeWaveCase kLargeWaves[] = {
    // fmt at 12, data at 36: the RIFF chunk ends at 44 + the data's size, the copy's RIFF size is 36 bytes more.
    {"DataOf0xFFFFFFC0", 0xFFFFFFC0, 0xFFFFFFFF, false, true},  // a size that cannot be stated: a placeholder
    {"CopyJustFits", 0xFFFFFFFF - 36 - 44, 0xFFFFFFFF - 36 - 8, false, false},
    {"CopyOneByteTooLarge", 0xFFFFFFFF - 36 - 44 + 1, 0xFFFFFFFF - 36 - 8 + 1, false, true},
    {"RiffSizeOfTheDataAlone", 0xFFFFFFC0, 0xFFFFFFC0, false, true},  // too small to hold the data: the file's end counts
    {"SamplerChunkAlreadyThere", 0xFFFFFF00, 0xFFFFFFFF, true, false},  // the copy keeps its size
};

TEST(PlanUnityNote, RefusesACopyPastTheLargestRiffSize) {
    for (const LargeWaveCase& c : kLargeWaves) {
        SCOPED_TRACE(c.what);
        std::vector<TestChunk> chunks{formatChunk()};
        if (c.withSampler) chunks.push_back(samplerChunk(kOldNote));
        chunks.push_back(TestChunk{"data", {}, c.dataSize});
        const Bytes header = buildWave(chunks, c.riffSize);
        const Bytes start = appended(header, Bytes(kSamplesHeld, 0));
        MemoryWaveSource source(start, header.size() + c.dataSize);
        const std::optional<UnityNotePlan> plan = planUnityNote(source);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->copyTooLarge, c.tooLarge);
        if (!c.tooLarge) continue;
        bool sunk = false;
        Bytes buffer(4096);
        const DirectCopy direct = [&sunk](std::uint64_t, std::uint64_t) -> std::uint64_t {
            sunk = true;
            return 0;
        };
        EXPECT_FALSE(copyWithUnityNote(source, *plan, kRoot, [&sunk](std::span<const std::uint8_t>) { sunk = true; }, buffer, direct));
        EXPECT_FALSE(sunk) << "nothing of a copy that cannot be made is written";
    }
}

TEST(PlanUnityNote, FindsTheChunksAndThePeriod) {
    const Bytes twoSamplersWave = buildWave({formatChunk(), samplerChunk(1), dataChunk(pcmFrames(4)), samplerChunk(2)});
    MemoryWaveSource twoSamplers(twoSamplersWave);
    const std::optional<UnityNotePlan> patch = planUnityNote(twoSamplers);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->samplerChunks, 2U);

    // fmt at 12 (24 bytes), JUNK at 36 (7 bytes and a pad: 16), data at 52.
    const Bytes noSamplerWave = buildWave({formatChunk(96000), oddChunk(), dataChunk(pcmFrames(4))});
    MemoryWaveSource noSampler(noSamplerWave);
    const std::optional<UnityNotePlan> insert = planUnityNote(noSampler);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->samplerChunks, 0U);
    EXPECT_EQ(insert->dataChunkStart, 52U);
    EXPECT_EQ(insert->samplePeriod, 10416U);  // 1e9 / 96000
}

// A wave with holes, as a file system keeps it: pieces of bytes, and zeros between them that take
// no room. dataFrom answers in whole blocks, as SEEK_DATA does.
class HoleySource : public WaveSource {
public:
    struct Piece {
        std::uint64_t offset;
        Bytes bytes;
    };
    HoleySource(std::uint64_t length, std::vector<Piece> pieces) : length_(length), pieces_(std::move(pieces)) {}
    std::uint64_t length() const override { return length_; }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        if (offset > length_ || length_ - offset < into.size()) return false;
        bytesRead += into.size();
        std::fill(into.begin(), into.end(), std::uint8_t{0});
        for (const Piece& piece : pieces_) {
            for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
                if (piece.offset + i >= offset && piece.offset + i < offset + into.size()) into[piece.offset + i - offset] = piece.bytes[i];
            }
        }
        return true;
    }
    std::uint64_t dataFrom(std::uint64_t offset) override {
        constexpr std::uint64_t kBlock = 4096;
        std::uint64_t next = length_;
        for (const Piece& piece : pieces_) {
            const std::uint64_t first = piece.offset / kBlock * kBlock, end = piece.offset + piece.bytes.size();
            if (end > offset) next = std::min(next, std::max(first, offset));
        }
        return next;
    }
    std::uint64_t bytesRead = 0;

private:
    std::uint64_t length_;
    std::vector<Piece> pieces_;
};

// The head of a wave: RIFF header, fmt and a short data chunk, its RIFF size covering length.
Bytes waveHead(std::uint64_t length) { return buildWave({formatChunk(), dataChunk(pcmFrames(8))}, static_cast<std::uint32_t>(length - 8)); }

struct HolesCase {
    const char* name;
    std::uint64_t samplerNear;  // the sampler chunk follows the empty chunks from there on; 0: none
};

class ChunkWalkOverHoles : public ::testing::TestWithParam<HolesCase> {};

// A short data chunk, then a gibibyte of holes inside the RIFF size, and maybe a sampler chunk in
// the middle of a block after them: the walk finds what lies after the holes without reading them.
TEST_P(ChunkWalkOverHoles, FindsWhatFollowsWithoutReadingTheHoles) {
    constexpr std::uint64_t kLength = std::uint64_t{1} << 30;
    const HolesCase& c = GetParam();
    const Bytes head = waveHead(kLength);
    // Where the chunk after the empty ones starts: as far from the head's end as whole chunks go.
    const std::uint64_t samplerAt = c.samplerNear == 0 ? 0 : c.samplerNear + head.size() % 8;
    std::vector<HoleySource::Piece> pieces{{0, head}};
    if (samplerAt != 0) pieces.push_back({samplerAt, buildChunk(samplerChunk(kOldNote))});
    HoleySource source(kLength, pieces);
    const std::optional<UnityNotePlan> plan = planUnityNote(source);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->riffEnd, kLength);
    EXPECT_EQ(plan->samplerChunks, samplerAt != 0 ? 1U : 0U);
    if (samplerAt != 0) {
        EXPECT_EQ(plan->firstUnityNoteField, samplerAt + 8 + riff::kSamplerUnityNoteOffset);
    }
    EXPECT_LE(source.bytesRead, std::uint64_t{1} << 20) << "a walk through the holes reads the whole gibibyte";
}

INSTANTIATE_TEST_SUITE_P(Holes, ChunkWalkOverHoles,
                         ::testing::Values(HolesCase{"HolesToTheEnd", 0}, HolesCase{"SamplerInsideABlock", (std::uint64_t{512} << 20) + 4096 + 8 * 37},
                                           HolesCase{"SamplerAtABlock", std::uint64_t{768} << 20}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace tembrola
