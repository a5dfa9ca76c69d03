#include "wave/sound_file.h"

#include "files/file_error.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "wave/riff.h"

namespace tembrola {
namespace {

constexpr std::string_view kWavExtension = ".WAV";
constexpr std::string_view kSoundExtensions[] = {kWavExtension, ".FLAC", ".AIF", ".AIFF", ".OGG"};
constexpr std::uint16_t kMostChannels = 2;  // a wave of the program is mono or stereo
constexpr std::uint64_t kBytesPerSample = 2;

bool endsWith(std::string_view name, std::string_view upperExtension) {
    return name.size() >= upperExtension.size() && asciiUpper(name.substr(name.size() - upperExtension.size())) == upperExtension;
}

}  // namespace

bool hasWavExtension(std::string_view name) { return endsWith(name, kWavExtension); }

bool isSoundName(std::string_view name) {
    for (std::string_view extension : kSoundExtensions) {
        if (endsWith(name, extension)) return true;
    }
    return false;
}

std::optional<std::string> decodeRefusal(const SoundFormat& format) {
    if (format.channels == 0 || format.channels > kMostChannels) return soundChannelsRefused(format.channels);
    if (format.frames > riff::kLargestRiffSize) return std::string(kSoundTooLongForWave);  // and its bytes cannot overflow
    WaveDescription description;
    description.rate = format.rate;
    description.channels = format.channels;
    if (!waveRiffSize(description, format.frames * format.channels * kBytesPerSample)) return std::string(kSoundTooLongForWave);
    return std::nullopt;
}

void writeDecodedWave(const std::filesystem::path& source, const std::filesystem::path& target, std::optional<std::uint8_t> unityNote) {
    std::string whyNot;
    std::optional<SoundFile> sound = SoundFile::open(source, whyNot);
    if (!sound) throw FileError(source, whyNot, kCannotRead);
    if (const std::optional<std::string> refusal = decodeRefusal(sound->format())) throw FileError(source, *refusal, kCannotDecode);
    WaveDescription description;
    description.rate = sound->format().rate;
    description.channels = sound->format().channels;
    if (unityNote) description.unityNote = *unityNote;
    writeWave(target, description, sound->pcm16());
}

}  // namespace tembrola
