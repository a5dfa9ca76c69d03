// A bank's waves out of its file: the compressed samples' streams looked at (each opened over its
// bytes of the file, which reads its header and what counting its frames takes, never the sound),
// and each planned wave copied from the points or decoded from its streams.

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/input_file.h"
#include "files/messages.h"
#include "files/parallel_writes.h"
#include "files/path_text.h"
#include "soundfont/soundfont_conversion.h"
#include "wave/sound_file.h"
#include "wave/wave_writer.h"

namespace tembrola {
namespace {

SoundFile openStream(WaveSource& bank, const std::filesystem::path& bankPath, const FileSpan& stream) {
    std::string whyNot;
    std::optional<SoundFile> sound = SoundFile::open(bank, stream.offset, stream.length, bankPath, whyNot);
    if (!sound) throw FileError(bankPath, whyNot, kCannotDecode);
    return std::move(*sound);
}

void writeDecoded(WaveSource& bank, const std::filesystem::path& bankPath, const PlannedWave& wave, const WriteOptions& options) {
    const std::filesystem::path target = toFsPath(wave.path);
    SoundFile left = openStream(bank, bankPath, *wave.stream);
    if (!wave.rightStream) {
        writeWave(target, wave.description, left.pcm16(wave.offset, wave.frames), options);
        return;
    }
    SoundFile right = openStream(bank, bankPath, *wave.rightStream);
    writeWave(target, wave.description,
              pairSamples(left.pcm16(wave.offset, wave.frames), right.pcm16(*wave.rightOffset, wave.frames), wave.frames,
                          wave.mixed ? PairLayout::mixed : PairLayout::interleaved),
              options);
}

}  // namespace

std::vector<StreamLook> lookAtStreams(const SoundFontBank& bank, WaveSource& file, const std::filesystem::path& path) {
    std::vector<bool> played(bank.samples.size());
    for (const SoundFontPreset& preset : bank.presets) {
        for (const SoundFontZone& zone : preset.zones) played[zone.sample] = true;
    }
    std::vector<std::size_t> looked;
    for (std::size_t i = 0; i < bank.samples.size(); ++i) {
        if (bank.samples[i].stream && played[i]) looked.push_back(i);
    }
    std::vector<StreamLook> looks(bank.samples.size());
    const auto look = [&](std::size_t k) {
        const std::size_t i = looked[k];
        const FileSpan& bytes = bank.samples[i].stream->bytes;
        std::string whyNot;
        const std::optional<SoundFile> sound = SoundFile::open(file, bytes.offset, bytes.length, path, whyNot);
        if (!sound) {
            looks[i].failure = whyNot;
            return;
        }
        const SoundFormat& format = sound->format();
        looks[i] = {format.name, format.frames, format.rate, format.channels, {}};
    };
    // Opening a stream sets up its decoder, which takes most of the look: several open at once, as
    // the waves are written, each reading the file at its own offsets.
    writeInParallel(looked.size(), {[](std::size_t) { return true; }, look, [](std::size_t) {}});
    return looks;
}

// The bank's waves are no more readable than the bank.
SoundFontFormat::WaveSource::WaveSource(const SoundFontBankPlan& plan)
    : path_(toFsPath(plan.input)), bank_(WaveFile::open(path_)), options_(WriteOptions::copyOf(permissionsOf(path_))) {
    if (!bank_) throw FileError(path_, std::string(kSoundFontUnreadable), kCannotRead);
}

void SoundFontFormat::WaveSource::write(const PlannedWave& wave) {
    const std::filesystem::path target = toFsPath(wave.path);
    if (!wave.stream) {
        if (!wave.rightOffset) {
            writeWave(target, wave.description, *bank_, wave.offset, sf2::kPointSize * wave.frames, options_);
        } else {
            writeWave(target, wave.description,
                      pairSamples(*bank_, wave.offset, *wave.rightOffset, wave.frames, wave.mixed ? PairLayout::mixed : PairLayout::interleaved), options_);
        }
        return;
    }
    try {
        writeDecoded(*bank_, path_, wave, options_);
    } catch (const FileError& error) {
        // The decoder names the bank alone: the message says which of its samples failed.
        if (error.path() != path_) throw;
        throw FileError(path_, inSamples(wave.sources, error.reason()), kCannotDecode);
    }
}

}  // namespace tembrola
