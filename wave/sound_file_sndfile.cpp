// The decoding through libsndfile.
#ifdef _WIN32
// Windows paths are wide text: libsndfile opens them through sf_wchar_open, which needs LPCWSTR.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "files/byte_order.h"
#include "files/file_error.h"
#include "files/messages.h"
#include "wave/riff.h"
#include "wave/sound_file.h"
#include "wave/sound_words.h"

namespace tembrola {
namespace {

struct FormatName {
    int code;
    std::string_view name;
};
constexpr FormatName kContainerNames[] = {
    {SF_FORMAT_WAV, "WAV"},   {SF_FORMAT_WAVEX, "WAV"}, {SF_FORMAT_RF64, "RF64"}, {SF_FORMAT_W64, "Wave64"},
    {SF_FORMAT_AIFF, "AIFF"}, {SF_FORMAT_FLAC, "FLAC"}, {SF_FORMAT_OGG, "Ogg"},   {SF_FORMAT_CAF, "CAF"},
};
constexpr FormatName kSampleNames[] = {
    {SF_FORMAT_PCM_S8, "8-bit"}, {SF_FORMAT_PCM_U8, "8-bit"}, {SF_FORMAT_PCM_16, "16-bit"}, {SF_FORMAT_PCM_24, "24-bit"},
    {SF_FORMAT_PCM_32, "32-bit"}, {SF_FORMAT_FLOAT, "float"}, {SF_FORMAT_DOUBLE, "double"}, {SF_FORMAT_VORBIS, "Vorbis"},
    {SF_FORMAT_OPUS, "Opus"},
};
// Samples that libsndfile gives as floating point; all others it gives as integers.
constexpr int kFloatingSamples[] = {SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE, SF_FORMAT_VORBIS, SF_FORMAT_OPUS};

// libsndfile's own name of a container or sample format it has no entry for above.
std::string libraryName(int code) {
    SF_FORMAT_INFO info{};
    info.format = code;
    // The query concerns the library and not an open sound, hence the null handle. A code the
    // library does not know still gets a printable name, made from its number.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) return "format " + std::to_string(code);
    return info.name;
}

std::string nameOf(std::span<const FormatName> names, int code) {
    for (const FormatName& entry : names) {
        if (entry.code == code) return std::string(entry.name);
    }
    return libraryName(code);
}

// Integers come left-aligned in 32 bits: the 16-bit value is the top half, rounded by the half below
// to the nearest, halves to even, as the floating-point samples are rounded (and as other decoders
// round Ogg Vorbis).
constexpr int kIntegerShift = 16;
// The mask for the half that is cut off, 65535; kHalfStep, 32768, is exactly half of one 16-bit
// step.
constexpr std::int64_t kLowHalf = (std::int64_t{1} << kIntegerShift) - 1;
constexpr std::int64_t kHalfStep = std::int64_t{1} << (kIntegerShift - 1);
constexpr double kFloatFullScale = 32768.0;
constexpr std::int64_t kLowest16 = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kHighest16 = std::numeric_limits<std::int16_t>::max();

// The shift rounds down, for negative samples too, so the remainder is never negative and rounding
// can only add one. 0x00018000 is 1 and a half: 1 is odd, so it becomes 2. 0x00008000 is a half
// above 0, which is even, and stays 0.
std::int16_t fromInteger(int sample) {
    std::int64_t value = std::int64_t{sample} >> kIntegerShift;
    const std::int64_t rest = std::int64_t{sample} & kLowHalf;
    if (rest > kHalfStep || (rest == kHalfStep && (value & 1) != 0)) ++value;
    // Only the top needs a limit: 0x7FFFC000 rounds up to 32768 and is held at 32767, while the
    // lowest input gives exactly -32768.
    return static_cast<std::int16_t>(std::min(value, kHighest16));
}
std::int16_t fromFloat(float sample) {
    // NaN would pass through the clamp, and converting it to an integer is undefined; infinities
    // become silence here as well.
    if (!std::isfinite(sample)) return 0;
    const double rounded = std::nearbyint(static_cast<double>(sample) * kFloatFullScale);  // halves to even
    // Full scale itself needs the clamp: 1.0 becomes 32768 and is held at 32767, while -1.0 fits
    // as -32768.
    return static_cast<std::int16_t>(std::clamp(rounded, double(kLowest16), double(kHighest16)));
}

constexpr std::size_t kBytesPerSample = 2;
constexpr std::size_t kSkipPiece = 64 * 1024;  // decoded bytes before a wave's first frame, thrown away a piece at a time
constexpr std::size_t kDecodedSamplesAtOnce = 16 * 1024;  // of the decoder, before they are made 16-bit

// A stream inside a larger source, as libsndfile's virtual I/O sees a file: its own position, and
// positional reads of the source, so that nothing is shared with other readers of it.
struct ByteRange {
    WaveSource* source = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t position = 0;
};

sf_count_t rangeLength(void* range) { return static_cast<sf_count_t>(static_cast<ByteRange*>(range)->length); }
sf_count_t rangeTell(void* range) { return static_cast<sf_count_t>(static_cast<ByteRange*>(range)->position); }
sf_count_t rangeSeek(sf_count_t offset, int whence, void* opaque) {
    ByteRange& range = *static_cast<ByteRange*>(opaque);
    const sf_count_t from = whence == SEEK_CUR ? static_cast<sf_count_t>(range.position) : whence == SEEK_END ? static_cast<sf_count_t>(range.length) : 0;
    const sf_count_t to = from + offset;
    if (to < 0) return -1;
    range.position = static_cast<std::uint64_t>(to);  // past the end reads nothing, as with a file
    return to;
}
sf_count_t rangeRead(void* into, sf_count_t count, void* opaque) {
    ByteRange& range = *static_cast<ByteRange*>(opaque);
    if (count <= 0 || range.position >= range.length) return 0;
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), range.length - range.position));
    if (!range.source->readAt(range.offset + range.position, std::span(static_cast<std::uint8_t*>(into), size))) return 0;
    range.position += size;
    return static_cast<sf_count_t>(size);
}
sf_count_t rangeWrite(const void*, sf_count_t, void*) { return 0; }  // opened for reading only

// libsndfile's length of a stream whose header gives none (a FLAC file written to a pipe).
constexpr sf_count_t kUnknownLength = SF_COUNT_MAX;
constexpr sf_count_t kCountPiece = 64 * 1024;  // frames decoded at a time while counting them

// The frames of an open sound of unknown length, decoded to its end; the counting stops once there
// are more than a wave can hold (so that a stream without end ends here too). nullopt with whyNot
// when it cannot be decoded to its end.
std::optional<std::uint64_t> countFrames(SNDFILE* handle, int channels, std::string& whyNot) {
    const std::uint64_t most = riff::kLargestRiffSize / (kBytesPerSample * static_cast<std::uint64_t>(channels));
    std::vector<short> piece(static_cast<std::size_t>(kCountPiece) * static_cast<std::size_t>(channels));
    std::uint64_t frames = 0;
    while (frames <= most) {
        const sf_count_t read = sf_readf_short(handle, piece.data(), kCountPiece);
        if (read <= 0) break;
        frames += static_cast<std::uint64_t>(read);
    }
    if (const int error = sf_error(handle); error != SF_ERR_NO_ERROR) {
        whyNot = sf_error_number(error);
        return std::nullopt;
    }
    return frames;
}

}  // namespace

struct SoundFile::State {
    std::filesystem::path path;
    SNDFILE* handle = nullptr;
    ByteRange range;  // when the sound is a stream inside a source
    SF_VIRTUAL_IO io{rangeLength, rangeSeek, rangeRead, rangeWrite, rangeTell};
    SF_INFO info{};
    SoundFormat format;
    bool floating = false;
    std::vector<int> integers;
    std::vector<float> floats;
    ~State() {
        if (handle != nullptr) sf_close(handle);
    }

    // Opens the file, or the range of a source: the state stays where it is while the handle lives,
    // as libsndfile keeps a pointer to its range.
    bool openHandle(std::string& whyNot) {
        info = SF_INFO{};
        if (range.source != nullptr) {
            range.position = 0;
            handle = sf_open_virtual(&io, SFM_READ, &info, &range);
        } else {
#ifdef _WIN32
            handle = sf_wchar_open(path.c_str(), SFM_READ, &info);
#else
            handle = sf_open(path.c_str(), SFM_READ, &info);
#endif
        }
        if (handle == nullptr) whyNot = sf_strerror(nullptr);
        return handle != nullptr;
    }

    // Fills piece, a whole number of samples, with the next frames.
    bool produce(std::span<std::uint8_t> piece) {
        const std::size_t samples = piece.size() / kBytesPerSample;
        if (samples * kBytesPerSample != piece.size() || samples % format.channels != 0) return false;
        // A block of frames at a time, so that the decoder's samples take little room however
        // large the piece (several sounds may be decoded at once).
        const std::size_t blockFrames = std::max<std::size_t>(1, kDecodedSamplesAtOnce / format.channels);
        for (std::size_t done = 0; done < samples;) {
            const std::size_t count = std::min(samples - done, blockFrames * format.channels);
            const auto frames = static_cast<sf_count_t>(count / format.channels);
            sf_count_t read = 0;
            if (floating) {
                floats.resize(count);
                read = sf_readf_float(handle, floats.data(), frames);
            } else {
                integers.resize(count);
                read = sf_readf_int(handle, integers.data(), frames);
            }
            if (read != frames) {
                const int error = sf_error(handle);
                throw FileError(path, error != SF_ERR_NO_ERROR ? std::string(sf_error_number(error)) : soundEndsEarly(format.frames), kCannotDecode);
            }
            for (std::size_t i = 0; i < count; ++i) {
                const std::int16_t value = floating ? fromFloat(floats[i]) : fromInteger(integers[i]);
                const std::array<std::uint8_t, 2> bytes = u16le(static_cast<std::uint16_t>(value));
                piece[2 * (done + i)] = bytes[0];
                piece[2 * (done + i) + 1] = bytes[1];
            }
            done += count;
        }
        return true;
    }
};

// Opens the sound, counts its frames where its header gives none, and takes its format; nullopt
// with whyNot when it cannot be opened or counted.
std::optional<SoundFile> SoundFile::opened(std::unique_ptr<State> state, std::string& whyNot) {
    if (!state->openHandle(whyNot)) return std::nullopt;
    const SF_INFO& info = state->info;
    std::optional<std::uint64_t> counted;
    if (info.frames == kUnknownLength && info.channels > 0) {
        // Counted by decoding, then decoded again from the start for the wave.
        counted = countFrames(state->handle, info.channels, whyNot);
        if (!counted) return std::nullopt;
        if (sf_seek(state->handle, 0, SEEK_SET) != 0) {
            sf_close(std::exchange(state->handle, nullptr));
            if (!state->openHandle(whyNot)) return std::nullopt;
        }
    }
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const int samples = info.format & SF_FORMAT_SUBMASK;
    SoundFormat& format = state->format;
    format.name = nameOf(kContainerNames, container) + " " + nameOf(kSampleNames, samples);
    format.rate = static_cast<std::uint32_t>(std::max(info.samplerate, 0));
    format.channels = static_cast<std::uint16_t>(std::clamp(info.channels, 0, int{std::numeric_limits<std::uint16_t>::max()}));
    format.frames = counted.value_or(static_cast<std::uint64_t>(std::max<sf_count_t>(info.frames, 0)));
    format.pcm16Wave = container == SF_FORMAT_WAV && samples == SF_FORMAT_PCM_16;
    state->floating = std::find(std::begin(kFloatingSamples), std::end(kFloatingSamples), samples) != std::end(kFloatingSamples);
    return SoundFile(std::move(state));
}

std::optional<SoundFile> SoundFile::open(const std::filesystem::path& path, std::string& whyNot) {
    auto state = std::make_unique<State>();
    state->path = path;
    return opened(std::move(state), whyNot);
}

std::optional<SoundFile> SoundFile::open(WaveSource& source, std::uint64_t offset, std::uint64_t length, const std::filesystem::path& named,
                                         std::string& whyNot) {
    auto state = std::make_unique<State>();
    state->path = named;
    state->range = {&source, offset, length, 0};
    return opened(std::move(state), whyNot);
}

SoundFile::SoundFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
SoundFile::SoundFile(SoundFile&&) noexcept = default;
SoundFile& SoundFile::operator=(SoundFile&&) noexcept = default;
SoundFile::~SoundFile() = default;

const SoundFormat& SoundFile::format() const { return state_->format; }

// The producer holds the State's address and not the SoundFile's, so the stream survives a move of
// the SoundFile but not its destruction. The length is in bytes: 1000 stereo frames give 4000.
SampleStream SoundFile::pcm16() {
    State* state = state_.get();
    return {state->format.frames * state->format.channels * kBytesPerSample, [state](std::span<std::uint8_t> piece) { return state->produce(piece); }};
}

SampleStream SoundFile::pcm16(std::uint64_t first, std::uint64_t frames) {
    State* state = state_.get();
    const std::uint64_t frameSize = std::uint64_t{state->format.channels} * kBytesPerSample;
    std::uint64_t skip = first * frameSize;
    return {frames * frameSize, [state, skip](std::span<std::uint8_t> piece) mutable {
                std::vector<std::uint8_t> thrown;
                for (; skip > 0; skip -= thrown.size()) {
                    thrown.resize(static_cast<std::size_t>(std::min<std::uint64_t>(skip, kSkipPiece)));
                    if (!state->produce(thrown)) return false;
                }
                return state->produce(piece);
            }};
}

// The sound is open just for this call; the format is returned as a copy, since the original goes
// with the sound.
std::optional<SoundFormat> readSoundFormat(const std::filesystem::path& path, std::string& whyNot) {
    std::optional<SoundFile> sound = SoundFile::open(path, whyNot);
    if (!sound) return std::nullopt;
    return sound->format();
}

}  // namespace tembrola
