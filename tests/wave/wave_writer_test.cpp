#include "wave/wave_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "files/messages.h"
#include "files/path_text.h"
#include "tests/files/file_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/sndfile_reader.h"
#include "tests/wave/wave_builder.h"
#include "wave/wave_file.h"
#include "wave/wave_source.h"

namespace tembrola {
namespace {

using namespace testing;
using Bytes = std::vector<std::uint8_t>;

void putText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 16-bit little-endian samples.
Bytes pcm(const std::vector<std::int16_t>& samples) {
    Bytes bytes;
    for (const std::int16_t sample : samples) putU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

std::vector<std::int16_t> decode(const Bytes& bytes) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

// The numbers of one wave's header, as the RIFF and sampler chunk layouts give them.
struct HeaderNumbers {
    std::uint32_t riffSize;
    std::uint16_t channels;
    std::uint32_t rate, byteRate;
    std::uint16_t blockAlign;
    std::uint32_t samplerSize, period, unityNote, pitchFraction, loopCount, loopStart, loopEnd;
    std::uint32_t dataSize;
};

// "RIFF", size, "WAVE"; "fmt " of 16 bytes at 12: format tag 1 (PCM), channels, rate, bytes per
// second, bytes per frame, 16 bits; "smpl" at 36, its body from 44: manufacturer 0, product 0,
// period, unity note, pitch fraction, SMPTE format 0, SMPTE offset 0, loop count, sampler data 0,
// then a loop record from 80: cue id 0, type 0 (forward), start, end, fraction 0, play count 0;
// "data" and its size.
Bytes expectedHeader(const HeaderNumbers& n) {
    Bytes b;
    putText(b, "RIFF");
    putU32(b, n.riffSize);
    putText(b, "WAVEfmt ");
    putU32(b, 16);
    putU16(b, 1);
    putU16(b, n.channels);
    putU32(b, n.rate);
    putU32(b, n.byteRate);
    putU16(b, n.blockAlign);
    putU16(b, 16);
    putText(b, "smpl");
    putU32(b, n.samplerSize);
    for (const std::uint32_t field : {0U, 0U, n.period, n.unityNote, n.pitchFraction, 0U, 0U, n.loopCount, 0U}) putU32(b, field);
    if (n.loopCount == 1) {
        for (const std::uint32_t field : {0U, 0U, n.loopStart, n.loopEnd, 0U, 0U}) putU32(b, field);
    }
    putText(b, "data");
    putU32(b, n.dataSize);
    return b;
}

struct HeaderCase {
    const char* name;
    WaveDescription description;
    std::size_t length;  // bytes of samples
    HeaderNumbers numbers;
    std::size_t samplesAt;  // where the data chunk's body begins
    int detuneCents;        // of the pitch fraction, as libsndfile rounds it
};

// RIFF sizes: 4 ("WAVE") + 24 (fmt) + 44 or 68 (smpl) + 8 (data header) + the samples + a pad byte.
const HeaderCase kHeaderCases[] = {
    {"Mono44100", {44100, 1, 60, 0, std::nullopt}, 128, {208, 1, 44100, 88200, 2, 36, 22675, 60, 0, 0, 0, 0, 128}, 88, 0},
    {"StereoLooped48000", {48000, 2, 64, 0x80000000, WaveLoop{10, 50}}, 400, {504, 2, 48000, 192000, 4, 60, 20833, 64, 0x80000000, 1, 10, 50, 400}, 112,
     50},
    {"OddLengthIsPadded", {22050, 1, 0, 0x40000000, std::nullopt}, 3, {84, 1, 22050, 44100, 2, 36, 45351, 0, 0x40000000, 0, 0, 0, 3}, 88, 25},
    {"OneFrameLoop96000", {96000, 1, 127, 0, WaveLoop{0, 0}}, 2, {106, 1, 96000, 192000, 2, 60, 10416, 127, 0, 1, 0, 0, 2}, 112, 0},
    {"StereoLoopToTheLastFrame", {8000, 2, 36, 0, WaveLoop{3, 9}}, 40, {144, 2, 8000, 32000, 4, 60, 125000, 36, 0, 1, 3, 9, 40}, 112, 0},
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class WaveHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WaveHeader, HoldsTheNumbersOfTheLayoutAndReadsBack) {
    const HeaderCase& c = GetParam();
    const Bytes samples = pattern(c.length, 3);
    TempDir dir;
    writeWave(dir / "new.wav", c.description, samples);

    const Bytes header = expectedHeader(c.numbers);
    ASSERT_EQ(header.size(), c.samplesAt);
    Bytes expected = concat(header, samples);
    if (c.length % 2 == 1) expected.push_back(0);
    EXPECT_EQ(readBytes(dir / "new.wav"), expected);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"new.wav"});

    if (c.length % 2 == 1) return;  // a part of a frame is no sound
    const std::optional<SndfileView> view = readWithSndfile(dir / "new.wav");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->channels, c.description.channels);
    EXPECT_EQ(view->sampleRate, static_cast<int>(c.description.rate));
    EXPECT_EQ(view->frames, static_cast<std::int64_t>(c.length / (2 * c.description.channels)));
    EXPECT_EQ(view->samples, decode(samples));
    EXPECT_EQ(view->baseNote, c.description.unityNote);
    EXPECT_EQ(view->detune, c.detuneCents);
    std::vector<SndfileLoop> loops;
    constexpr int kSndfileForward = 801;  // SF_LOOP_FORWARD
    if (const auto& loop = c.description.loop) loops.push_back({kSndfileForward, loop->start, loop->end + 1});
    EXPECT_EQ(view->loops, loops);
}

INSTANTIATE_TEST_SUITE_P(Waves, WaveHeader, ::testing::ValuesIn(kHeaderCases), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- Samples from a range of a file ---------------------------------------------------------------

#ifdef _WIN32
void appendTo(int descriptor, const Bytes& bytes) { ASSERT_EQ(_write(descriptor, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size())); }
#else
void appendTo(int descriptor, const Bytes& bytes) { ASSERT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
#endif

#ifdef __linux__
constexpr bool kOwnDirectCopy = true;  // the kernel's
#else
constexpr bool kOwnDirectCopy = false;
#endif

// How the range's bytes may move without the buffer: the file's own way (the kernel's copy on
// Linux), none at all, a direct copy that takes nothing (as where the kernel refuses), or one that
// takes a few bytes and no more.
enum class Direct { file, none, takesNothing, takesFew };
constexpr std::uint64_t kFew = 5;

// The open file, counting the bytes read through the buffer and what the direct copy was offered
// and took.
class WatchedFile : public WaveSource {
public:
    WatchedFile(WaveFile& file, Direct direct) : file_(file), direct_(direct) {}
    std::uint64_t length() const override { return file_.length(); }
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        read += into.size();
        return file_.readAt(offset, into);
    }
    DirectCopy directCopyTo(int descriptor) override {
        if (direct_ == Direct::none) return {};
        DirectCopy own = file_.directCopyTo(descriptor);
        if (direct_ == Direct::file && !own) return {};
        return [this, own, descriptor](std::uint64_t offset, std::uint64_t length) -> std::uint64_t {
            offered.emplace_back(offset, length);
            std::uint64_t moved = 0;
            if (direct_ == Direct::file) {
                moved = own(offset, length);
            } else if (direct_ == Direct::takesFew) {
                Bytes few(static_cast<std::size_t>(std::min(length, kFew)));
                if (!file_.readAt(offset, few)) return 0;
                appendTo(descriptor, few);
                moved = few.size();
            }
            taken += moved;
            return moved;
        };
    }

    std::uint64_t read = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> offered;
    std::uint64_t taken = 0;

private:
    WaveFile& file_;
    Direct direct_;
};

struct RangeCase {
    const char* name;
    Direct direct;
};
const RangeCase kRangeCases[] = {
    {"TheFilesOwnDirectCopy", Direct::file},
    {"NoDirectCopy", Direct::none},
    {"ADirectCopyThatTakesNothing", Direct::takesNothing},
    {"ADirectCopyThatTakesAFewBytes", Direct::takesFew},
};
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class WaveFromRange : public ::testing::TestWithParam<RangeCase> {};

// Mono samples in the middle of a larger file, more of them than one piece of the buffer holds.
TEST_P(WaveFromRange, CopiesTheRangeWhicheverWayItsBytesGo) {
    const RangeCase& c = GetParam();
    constexpr std::size_t kBefore = 1001, kLength = (std::size_t{1} << 20) + 6, kAfter = 77;
    const Bytes container = pattern(kBefore + kLength + kAfter, 11);
    const Bytes samples(container.begin() + kBefore, container.begin() + kBefore + kLength);
    TempDir dir;
    writeBytes(dir / "bank.bin", container);
    std::optional<WaveFile> file = WaveFile::open(dir / "bank.bin");
    ASSERT_TRUE(file);
    WatchedFile source(*file, c.direct);
    const WaveDescription description{44100, 1, 60, 0, std::nullopt};
    writeWave(dir / "new.wav", description, source, kBefore, kLength);

    // RIFF size: 4 + 24 + 44 + 8 + the samples.
    const Bytes header = expectedHeader({80 + kLength, 1, 44100, 88200, 2, 36, 22675, 60, 0, 0, 0, 0, kLength});
    EXPECT_EQ(readBytes(dir / "new.wav"), concat(header, samples));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"bank.bin", "new.wav"}));
    const bool offersDirectly = c.direct == Direct::takesNothing || c.direct == Direct::takesFew || (c.direct == Direct::file && kOwnDirectCopy);
    using Offers = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    const Offers offers = offersDirectly ? Offers{{kBefore, kLength}} : Offers{};
    EXPECT_EQ(source.offered, offers);
    if (c.direct == Direct::takesFew) {
        EXPECT_EQ(source.taken, kFew);
    }
    EXPECT_EQ(source.read, kLength - source.taken);  // the rest, once, through the buffer
}

INSTANTIATE_TEST_SUITE_P(Waves, WaveFromRange, ::testing::ValuesIn(kRangeCases), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- A stereo pair of one file ---------------------------------------------------------------------

// Left and right, and what the wave holds: the frames interleaved, or the arithmetic shift of the
// sum (the mean rounded down, also below zero and at both ends of the range).
const std::vector<std::int16_t> kLeft{1000, -1000, 32767, -32768, -1, 3, 0, 1};
const std::vector<std::int16_t> kRight{3000, -3001, 32767, -32768, 0, -4, -1, 0};
const std::vector<std::int16_t> kMixed{2000, -2001, 32767, -32768, -1, -1, -1, 0};
const std::vector<std::int16_t> kInterleaved{1000, 3000, -1000, -3001, 32767, 32767, -32768, -32768, -1, 0, 3, -4, 0, -1, 1, 0};

struct PairCase {
    const char* name;
    PairLayout layout;
    std::uint16_t channels;
    std::vector<std::int16_t> expected;
};
const PairCase kPairCases[] = {
    {"Interleaved", PairLayout::interleaved, 2, kInterleaved},
    {"Mixed", PairLayout::mixed, 1, kMixed},
};
void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class PairWave : public ::testing::TestWithParam<PairCase> {};

// The right channel before the left, with bytes between and around them.
Bytes pairFile(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right, std::size_t& leftAt, std::size_t& rightAt) {
    Bytes file = concat(pattern(9, 1), pcm(right));
    file = concat(file, pattern(5, 2));
    rightAt = 9;
    leftAt = file.size();
    return concat(concat(file, pcm(left)), pattern(3, 4));
}

TEST_P(PairWave, HoldsThePairAsItsLayoutSays) {
    const PairCase& c = GetParam();
    std::size_t leftAt = 0, rightAt = 0;
    const Bytes bytes = pairFile(kLeft, kRight, leftAt, rightAt);
    MemoryWaveSource source(bytes);
    TempDir dir;
    writeWave(dir / "pair.wav", {44100, c.channels, 60, 0, std::nullopt}, pairSamples(source, leftAt, rightAt, kLeft.size(), c.layout));
    const Bytes written = readBytes(dir / "pair.wav");
    ASSERT_GT(written.size(), 88U);
    EXPECT_EQ(Bytes(written.begin() + 80, written.begin() + 88), concat(Bytes{'d', 'a', 't', 'a'}, Bytes{static_cast<std::uint8_t>(2 * c.expected.size()), 0, 0, 0}));
    EXPECT_EQ(decode(Bytes(written.begin() + 88, written.end())), c.expected);
    const std::optional<SndfileView> view = readWithSndfile(dir / "pair.wav");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->channels, c.channels);
    EXPECT_EQ(view->samples, c.expected);
}

// A long pair, read in many blocks, asked for in pieces of any size, gives the same samples.
TEST_P(PairWave, PieceSizeDoesNotMatter) {
    const PairCase& c = GetParam();
    constexpr std::size_t kFrames = 40'000;
    std::vector<std::int16_t> left, right, expected;
    for (std::size_t i = 0; i < kFrames; ++i) {
        left.push_back(static_cast<std::int16_t>(i * 37));
        right.push_back(static_cast<std::int16_t>(i * -53 + 11));
        if (c.layout == PairLayout::interleaved) {
            expected.insert(expected.end(), {left.back(), right.back()});
        } else {
            expected.push_back(static_cast<std::int16_t>((left.back() + right.back()) >> 1));
        }
    }
    std::size_t leftAt = 0, rightAt = 0;
    const Bytes bytes = pairFile(left, right, leftAt, rightAt);
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{70'001}, std::size_t{1} << 20}) {
        MemoryWaveSource source(bytes);
        const SampleStream stream = pairSamples(source, leftAt, rightAt, kFrames, c.layout);
        ASSERT_EQ(stream.length, 2 * expected.size());
        Bytes produced, piece;
        while (produced.size() < stream.length) {
            piece.resize(std::min<std::size_t>(pieceSize, stream.length - produced.size()));
            ASSERT_TRUE(stream.produce(piece)) << pieceSize;
            produced.insert(produced.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(decode(produced), expected) << pieceSize;
        piece.resize(1);
        EXPECT_FALSE(stream.produce(piece)) << "past the pair's end";
    }
}

INSTANTIATE_TEST_SUITE_P(Waves, PairWave, ::testing::ValuesIn(kPairCases), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- Refusals and failures -------------------------------------------------------------------------

std::optional<FileError> errorOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const FileError& error) {
        return error;
    }
    return std::nullopt;
}

// The RIFF size says at most 0xFFFFFFFF; before the samples come 88 bytes of header (112 with a
// loop), 80 (104) of them counted, and an odd length takes a pad byte.
TEST(WaveRiffSize, StopsWhereTheSizeFieldEnds) {
    const WaveDescription plain{44100, 1, 60, 0, std::nullopt};
    const WaveDescription looped{44100, 1, 60, 0, WaveLoop{0, 1}};
    const struct {
        const WaveDescription& description;
        std::uint64_t length;
        std::optional<std::uint32_t> size;
    } kCases[] = {
        {plain, 0, 80},
        {looped, 0, 104},
        {plain, 0xFFFFFFFF - 80 - 1, 0xFFFFFFFE},
        {plain, 0xFFFFFFFF - 80 - 2, 0xFFFFFFFE},  // odd, with its pad byte
        {plain, 0xFFFFFFFF - 80, std::nullopt},    // odd: its pad byte passes the limit
        {plain, 0xFFFFFFFF - 80 + 1, std::nullopt},
        {looped, 0xFFFFFFFF - 104 - 1, 0xFFFFFFFE},
        {looped, 0xFFFFFFFF - 104 + 1, std::nullopt},
        {plain, 0xFFFFFFFFFFFFFFFF, std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(waveRiffSize(c.description, c.length), c.size) << c.length;
}

// A wave past 4 GiB is refused before a byte is read or written, with its name.
TEST(WriteWave, RefusesAWavePastFourGibibytes) {
    constexpr std::uint64_t kTooLong = 0xFFFFFFFF - 80 + 1;
    TempDir dir;
    const auto target = dir / "huge.wav";
    const WaveDescription description{44100, 1, 60, 0, std::nullopt};
    const Bytes few = pattern(16, 0);
    MemoryWaveSource source(few, kTooLong + 100);  // says it holds more than it does
    bool produced = false;
    const std::function<void()> writes[] = {
        [&] { writeWave(target, description, source, 50, kTooLong); },
        [&] { writeWave(target, description, SampleStream{kTooLong, [&](std::span<std::uint8_t>) { return produced = true; }}); },
    };
    for (const auto& write : writes) {
        const std::optional<FileError> error = errorOf(write);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->path(), target);
        const std::string message = error->what();
        EXPECT_NE(message.find(fromFsPath(target)), std::string::npos) << message;
        EXPECT_NE(message.find("4 GiB"), std::string::npos) << message;
        EXPECT_TRUE(listFolder(dir.path()).empty());
    }
    EXPECT_FALSE(produced);
}

// A wave its description cannot make is refused before anything is made.
TEST(WriteWave, RefusesWhatAWaveCannotHold) {
    const Bytes samples = pattern(20, 0);  // 10 mono frames, 5 stereo
    const struct {
        const char* name;
        WaveDescription description;
        const char* reason;
    } kCases[] = {
        {"no channels", {44100, 0, 60, 0, std::nullopt}, "0 channels"},
        {"three channels", {44100, 3, 60, 0, std::nullopt}, "3 channels"},
        {"no rate", {0, 1, 60, 0, std::nullopt}, "sample rate of 0"},
        {"a rate whose bytes per second pass 32 bits", {0x80000000, 1, 60, 0, std::nullopt}, "sample rate of 2147483648"},
        {"a unity note past 127", {44100, 1, 128, 0, std::nullopt}, "unity note 128"},
        {"a loop past the last frame", {44100, 1, 60, 0, WaveLoop{0, 10}}, "(frames 0 to 10) does not lie within its 10 frames"},
        {"a loop past the last stereo frame", {44100, 2, 60, 0, WaveLoop{4, 5}}, "within its 5 frames"},
        {"a loop that ends before it starts", {44100, 1, 60, 0, WaveLoop{6, 5}}, "(frames 6 to 5)"},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        const std::optional<FileError> error = errorOf([&] { writeWave(dir / "new.wav", c.description, samples); });
        ASSERT_TRUE(error) << c.name;
        const std::string message = error->what();
        EXPECT_EQ(message.rfind("Cannot write " + fromFsPath(dir / "new.wav") + ": ", 0), 0U) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_TRUE(listFolder(dir.path()).empty()) << c.name;
    }
}

// How the samples reach the wave: from a file (with its direct copy), from a buffer, from a producer.
enum class Path { range, buffer, stream };
const char* pathName(Path path) { return path == Path::range ? "range" : path == Path::buffer ? "buffer" : "stream"; }

void writeBy(Path path, const std::filesystem::path& target, const std::filesystem::path& samplesFile) {
    const WaveDescription description{44100, 1, 60, 0, WaveLoop{1, 2}};
    const Bytes samples = readBytes(samplesFile);
    if (path == Path::range) {
        std::optional<WaveFile> file = WaveFile::open(samplesFile);
        ASSERT_TRUE(file);
        writeWave(target, description, *file, 0, file->length());
    } else if (path == Path::buffer) {
        writeWave(target, description, samples);
    } else {
        MemoryWaveSource source(samples);
        writeWave(target, description, SampleStream{samples.size(), [&source, done = std::uint64_t{0}](std::span<std::uint8_t> piece) mutable {
                                                        const bool read = source.readAt(done, piece);
                                                        done += piece.size();
                                                        return read;
                                                    }});
    }
}

// A failed write leaves the folder as it was: an old wave kept, no temporary file.
TEST(WriteWave, AFailedWriteLeavesNothing) {
    for (const Path path : {Path::range, Path::buffer, Path::stream}) {
        SCOPED_TRACE(pathName(path));
        TempDir dir;
        writeBytes(dir / "samples.raw", pattern(6000, 1));
        writeBytes(dir / "notafolder", pattern(3, 0));
        const std::optional<FileError> error = errorOf([&] { writeBy(path, dir / "notafolder" / "new.wav", dir / "samples.raw"); });
        ASSERT_TRUE(error);
        expectErrorNames(*error, dir / "notafolder" / "new.wav");
#ifndef _WIN32
        EXPECT_EQ(error->reason(), std::strerror(ENOTDIR));
        // The file size limit cuts the write short; the kernel's copy meets it too.
        writeBytes(dir / "old.wav", pattern(100, 9));
        {
            const FileSizeLimit limit(4096);
            const std::optional<FileError> cut = errorOf([&] { writeBy(path, dir / "old.wav", dir / "samples.raw"); });
            ASSERT_TRUE(cut);
            expectErrorNames(*cut, dir / "old.wav");
            EXPECT_EQ(cut->reason(), std::strerror(EFBIG));
        }
        EXPECT_EQ(readBytes(dir / "old.wav"), pattern(100, 9));
        EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"notafolder", "old.wav", "samples.raw"}));
#endif
    }
}

// Samples that cannot all be read (their file got shorter, a producer that fails part way) leave
// an existing wave as it was.
TEST(WriteWave, SamplesThatCannotBeReadLeaveTheOldWave) {
    const WaveDescription description{44100, 1, 60, 0, std::nullopt};
    const Bytes some = pattern(3000, 2);
    MemoryWaveSource shrunk(some, 9000);  // 9000 bytes when it was opened
    MemoryWaveSource pairSource(some);
    const std::function<void(const std::filesystem::path&)> writes[] = {
        [&](const auto& target) { writeWave(target, description, shrunk, 100, 8000); },
        [&](const auto& target) { writeWave(target, description, shrunk, 100, 9000); },  // a range past its end, refused at once
        [&](const auto& target) {
            writeWave(target, description, SampleStream{4 << 20, [pieces = 0](std::span<std::uint8_t>) mutable { return ++pieces < 3; }});
        },
        [&](const auto& target) { writeWave(target, description, pairSamples(pairSource, 0, 1500, 1000, PairLayout::mixed)); },  // right: past the end
    };
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        TempDir dir;
        writeBytes(dir / "old.wav", pattern(100, 9));
        const std::optional<FileError> error = errorOf([&] { writes[i](dir / "old.wav"); });
        ASSERT_TRUE(error) << i;
        EXPECT_EQ(error->reason(), kUnreadableSamples) << i;
        EXPECT_EQ(readBytes(dir / "old.wav"), pattern(100, 9)) << i;
        EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"old.wav"}) << i;
    }
}

}  // namespace
}  // namespace tembrola
