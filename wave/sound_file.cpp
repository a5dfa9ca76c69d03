/*
 * Decides whether a sound can become a 16-bit wave, and writes that wave whole or cut. lookAtSound
 * records its choice in decodedFormat: empty means the sample bytes are copied, and
 * writeSoundFrames branches on that alone. Sounds to be decoded pass decodeRefusal in lookAtSound
 * and in writeDecodedWave; writeSoundFrames does not repeat the check, so its source should come
 * from lookAtSound. A SoundSource holds a path and no open file, so writing opens the sound again
 * and can still fail after a good look.
 */
#include "wave/sound_file.h"

#include <algorithm>
#include <span>
#include <vector>

#include "files/file_error.h"
#include "files/input_file.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "wave/riff.h"
#include "wave/sound_words.h"
#include "wave/wave_file.h"

namespace tembrola {
namespace {

constexpr std::string_view kWavExtension = kSoundExtensions[0];
constexpr std::uint16_t kMostChannels = 2;  // a wave of the program is mono or stereo
constexpr std::uint16_t kDecodedBits = 16;

bool endsWith(std::string_view name, std::string_view extension) {
    // The size test must come first: sizes are unsigned, so for "a" against ".wav" 1 - 4 would
    // wrap round and substr would throw.
    return name.size() >= extension.size() && asciiUpper(name.substr(name.size() - extension.size())) == asciiUpper(extension);
}

}  // namespace

bool hasWavExtension(std::string_view name) { return endsWith(name, kWavExtension); }

bool isSoundName(std::string_view name) {
    for (std::string_view extension : kSoundExtensions) {
        if (endsWith(name, extension)) return true;
    }
    return false;
}

std::optional<Refusal> decodeRefusal(const SoundFormat& format) {
    const Refusal tooLong{RefusalKind::undecodable, std::string(kSoundTooLongForWave)};
    if (format.channels == 0 || format.channels > kMostChannels) return Refusal{RefusalKind::undecodable, soundChannelsRefused(format.channels)};
    if (format.frames > riff::kLargestRiffSize) return tooLong;  // and its bytes cannot overflow
    WaveDescription description;
    description.rate = format.rate;
    description.channels = format.channels;
    const std::uint64_t length = waveSampleBytes(description, format.frames);
    // The frame test above is only a coarse bound: 1.5 billion stereo frames pass it, but at 4
    // bytes each they make 6 billion bytes and are refused here.
    if (!waveRiffSize(description, length)) return tooLong;
    // And whatever else the writer would refuse (a rate of 0).
    if (std::optional<std::string> fault = waveFault(description, length)) return Refusal{RefusalKind::undecodable, std::move(*fault)};
    return std::nullopt;
}

std::optional<SoundSource> lookAtSound(const std::filesystem::path& path, std::string& whyNot, bool& unopened) {
    // Cleared first, so that only a failed open reports true; a sound that opens but cannot be
    // decoded leaves it false.
    unopened = false;
    std::optional<WaveFile> file = WaveFile::open(path, &whyNot);
    if (!file) {
        unopened = true;
        return std::nullopt;
    }
    SoundSource sound{path, {}, {}};
    const std::optional<WaveLayout> layout = readWaveLayout(*file);
    // The layout is taken whole, data offset included, and decodedFormat stays empty, which
    // selects the copy.
    if (layout && layout->pcm16()) {
        sound.layout = *layout;
        return sound;
    }
    const std::optional<SoundFormat> format = readSoundFormat(path, whyNot);
    if (!format) return std::nullopt;
    if (const std::optional<Refusal> refusal = decodeRefusal(*format)) {
        whyNot = refusal->text;
        return std::nullopt;
    }
    sound.decodedFormat = format->name;
    sound.layout.formatTag = riff::kPcmFormatTag;
    sound.layout.bitsPerSample = kDecodedBits;
    sound.layout.channels = format->channels;
    sound.layout.rate = format->rate;
    // Needs the channels and sample width set above: 1000 stereo frames take 4000 bytes.
    sound.layout.dataSize = format->frames * sound.layout.frameSize();
    // A WAV file of another sample format still has a layout, so its note and loop survive the
    // decoding; other sounds keep the defaults.
    if (layout) {
        sound.layout.unityNote = layout->unityNote;
        sound.layout.pitchFraction = layout->pitchFraction;
        sound.layout.loop = layout->loop;
    }
    return sound;
}

void writeSoundFrames(const std::filesystem::path& target, const WaveDescription& description, const SoundSource& sound, std::uint64_t first,
                      std::uint64_t frames) {
    // Frames become bytes for the copy: frame 100 of a 16-bit stereo sound lies 400 bytes into the
    // data. The decoder below takes frame numbers instead.
    const std::uint64_t offset = sound.layout.dataOffset + sound.layout.frameSize() * first;
    const std::uint64_t length = sound.layout.frameSize() * frames;
    std::string whyNot;
    const WriteOptions options = WriteOptions::copyOf(permissionsOf(sound.path));  // no more readable than its sound
    if (sound.decodedFormat.empty()) {
        std::optional<WaveFile> file = WaveFile::open(sound.path, &whyNot);
        if (!file) throw FileError(sound.path, whyNot, kCannotRead);
        writeWave(target, description, *file, offset, length, options);
        return;
    }
    std::optional<SoundFile> decoder = SoundFile::open(sound.path, whyNot);
    if (!decoder) throw FileError(sound.path, whyNot, kCannotDecode);
    // The stream reads through decoder, which must therefore live until writeWave returns.
    writeWave(target, description, decoder->pcm16(first, frames), options);
}

void writeDecodedWave(const std::filesystem::path& source, const std::filesystem::path& target, std::optional<std::uint8_t> unityNote) {
    std::string whyNot;
    std::optional<SoundFile> sound = SoundFile::open(source, whyNot);
    if (!sound) throw FileError(source, whyNot, kCannotRead);
    // Refused before writeWave is called, so a sound that cannot become a wave leaves the target
    // untouched.
    if (std::optional<Refusal> refusal = decodeRefusal(sound->format())) throw FileError(source, std::move(*refusal), kCannotDecode);
    WaveDescription description;
    description.rate = sound->format().rate;
    description.channels = sound->format().channels;
    if (unityNote) description.unityNote = *unityNote;
    writeWave(target, description, sound->pcm16(), WriteOptions::copyOf(permissionsOf(source)));
}

}  // namespace tembrola
