// A build without libsndfile: every sound that is to be opened is refused, with the reason.
#include "files/messages.h"
#include "wave/sound_file.h"
#include "wave/sound_words.h"

namespace tembrola {

// No State is ever made here, but unique_ptr needs the complete type to destroy one, so it stands
// before the special members below.
struct SoundFile::State {
    SoundFormat format;
};

// The path is not looked at, so a missing file gets the same reason as a present one.
std::optional<SoundFile> SoundFile::open(const std::filesystem::path&, std::string& whyNot) {
    whyNot = std::string(kNoSoundDecoding);
    return std::nullopt;
}

std::optional<SoundFile> SoundFile::open(WaveSource&, std::uint64_t, std::uint64_t, const std::filesystem::path&, std::string& whyNot) {
    whyNot = std::string(kNoSoundDecoding);
    return std::nullopt;
}

SoundFile::SoundFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
SoundFile::SoundFile(SoundFile&&) noexcept = default;
SoundFile& SoundFile::operator=(SoundFile&&) noexcept = default;
SoundFile::~SoundFile() = default;

const SoundFormat& SoundFile::format() const { return state_->format; }

SampleStream SoundFile::pcm16() { return {}; }
SampleStream SoundFile::pcm16(std::uint64_t, std::uint64_t) { return {}; }

std::optional<SoundFormat> readSoundFormat(const std::filesystem::path& path, std::string& whyNot) {
    // Called only for the reason it leaves in whyNot, which lookAtSound passes on; 16-bit PCM WAV
    // files never get this far.
    SoundFile::open(path, whyNot);
    return std::nullopt;
}

}  // namespace tembrola
