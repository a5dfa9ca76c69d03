#include "wave/sound_file.h"

#include "files/file_error.h"
#include "files/messages.h"
#include "files/path_text.h"

namespace tembrola {
namespace {

constexpr std::string_view kSoundExtensions[] = {".WAV", ".FLAC", ".AIF", ".AIFF", ".OGG"};
constexpr std::uint16_t kMostChannels = 2;  // a wave of the program is mono or stereo
constexpr std::uint64_t kBytesPerSample = 2;

}  // namespace

bool isSoundName(std::string_view name) {
    for (std::string_view extension : kSoundExtensions) {
        if (name.size() >= extension.size() && asciiUpper(name.substr(name.size() - extension.size())) == extension) return true;
    }
    return false;
}

std::optional<std::string> decodeRefusal(const SoundFormat& format) {
    if (format.channels == 0 || format.channels > kMostChannels) return soundChannelsRefused(format.channels);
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
