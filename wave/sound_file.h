#pragma once
// Sounds that are not 16-bit PCM WAV files (FLAC, AIFF, Ogg Vorbis, WAV files of 24 bits or of
// floating-point samples ...), read through libsndfile and decoded into the 16-bit PCM waves of the
// wave writer. A 16-bit PCM WAV file is never decoded: the jobs copy it as it is.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/refusal.h"
#include "wave/wave_layout.h"
#include "wave/wave_source.h"
#include "wave/wave_writer.h"

namespace tembrola {

// True for a file name ending in ".wav" in any letter case (".wav" itself included).
bool hasWavExtension(std::string_view name);

// The extensions of the sounds the jobs look for, .wav first; a name has one in any letter case.
inline constexpr std::string_view kSoundExtensions[] = {".wav", ".flac", ".aif", ".aiff", ".ogg"};

// True for a file name ending in one of kSoundExtensions, in any letter case.
bool isSoundName(std::string_view name);

struct SoundFormat {
    std::string name;  // as listings show it: "FLAC 24-bit", "AIFF 16-bit", "Ogg Vorbis", "WAV float"
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint64_t frames = 0;
    bool pcm16Wave = false;  // a 16-bit PCM WAV file, copied and not decoded
};

// A sound open for decoding, from its start.
class SoundFile {
public:
    // nullopt when the sound cannot be read; whyNot then holds the decoder's reason.
    static std::optional<SoundFile> open(const std::filesystem::path& path, std::string& whyNot);
    // The sound held in length bytes of source from offset (a stream inside a larger file, such as
    // a bank's), read only through the source's positional reads: several sounds of one source may
    // be decoded at once, and nothing is copied out first. Opening reads the sound's header (and
    // what the decoder needs to count its frames), not the sound. named is the file that failures
    // name; source must outlive the sound.
    static std::optional<SoundFile> open(WaveSource& source, std::uint64_t offset, std::uint64_t length, const std::filesystem::path& named,
                                         std::string& whyNot);
    SoundFile(SoundFile&&) noexcept;
    SoundFile& operator=(SoundFile&&) noexcept;
    ~SoundFile();

    const SoundFormat& format() const;

    // Every frame as 16-bit PCM, little-endian, channel after channel: integer samples rounded to the
    // nearest 16-bit value, floating-point samples (1.0 at full scale) times 32768 rounded, halves to
    // even in both, held within 16 bits; no dither. The stream reads this file and must not outlive it; it is used up
    // by one wave. A sound that ends early or cannot be decoded to its end throws FileError naming it.
    SampleStream pcm16();
    // The same for frames frames from frame first: the frames before it are decoded and thrown
    // away, so that they are rounded and counted as in the whole sound.
    SampleStream pcm16(std::uint64_t first, std::uint64_t frames);

private:
    struct State;
    explicit SoundFile(std::unique_ptr<State> state);
    static std::optional<SoundFile> opened(std::unique_ptr<State> state, std::string& whyNot);
    std::unique_ptr<State> state_;
};

// The format of the sound at path; nullopt with whyNot as SoundFile::open.
std::optional<SoundFormat> readSoundFormat(const std::filesystem::path& path, std::string& whyNot);

// Why the sound cannot become a wave of the program (more than two channels, too long for a wave;
// RefusalKind::undecodable); nullopt when it can.
std::optional<Refusal> decodeRefusal(const SoundFormat& format);

// A wave that a job decodes from a sound, as its plan holds it.
struct PlannedDecode {
    std::string source;
    std::string path;
    std::string format;  // the sound's, as SoundFormat names it
    std::optional<std::uint8_t> rootKey;  // the decoded wave's unity note, where the job sets one
};

// A sound that new waves are cut from, as a job's plan looked at it: a 16-bit PCM WAV file's samples
// are copied from its data chunk, any other sound is decoded. The layout holds the frames as 16-bit
// data (from the first byte of the decoded stream when decoded) and, for a WAV file of any kind,
// its sampler chunk's unity note and loop.
struct SoundSource {
    std::filesystem::path path;
    WaveLayout layout;
    std::string decodedFormat;  // SoundFormat's name when the sound is decoded; empty when it is copied
};

// The look at the sound at path. nullopt with whyNot when the file cannot be opened (unopened is
// then true), read or become a wave.
std::optional<SoundSource> lookAtSound(const std::filesystem::path& path, std::string& whyNot, bool& unopened);

// frames frames of the sound from frame first, as the wave target with description: copied through
// the kernel's copy, or decoded with the frames before first thrown away. Throws FileError as
// writeDecodedWave does, and on the sound when it can no longer be opened.
void writeSoundFrames(const std::filesystem::path& target, const WaveDescription& description, const SoundSource& sound, std::uint64_t first,
                      std::uint64_t frames);

// Decodes source into the 16-bit wave target (the unity note in its sampler chunk, the writer's own
// without one), through the atomic writer. Throws FileError: on the source when it cannot be read or decoded, on the target
// when it cannot be written; nothing is left at target then.
void writeDecodedWave(const std::filesystem::path& source, const std::filesystem::path& target, std::optional<std::uint8_t> unityNote = std::nullopt);

}  // namespace tembrola
