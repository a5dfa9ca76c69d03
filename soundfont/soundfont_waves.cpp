#include <filesystem>

#include "files/file_error.h"
#include "files/messages.h"
#include "files/path_text.h"
#include "soundfont/soundfont_conversion.h"
#include "wave/wave_writer.h"

namespace tembrola {

SoundFontFormat::WaveSource::WaveSource(const SoundFontBankPlan& plan) : bank_(WaveFile::open(toFsPath(plan.input))) {
    if (!bank_) throw FileError(toFsPath(plan.input), std::string(kSoundFontUnreadable), kCannotRead);
}

void SoundFontFormat::WaveSource::write(const PlannedWave& wave) {
    const std::filesystem::path target = toFsPath(wave.path);
    if (!wave.rightOffset) {
        writeWave(target, wave.description, *bank_, wave.offset, sf2::kPointSize * wave.frames);
    } else {
        writeWave(target, wave.description,
                  pairSamples(*bank_, wave.offset, *wave.rightOffset, wave.frames, wave.mixed ? PairLayout::mixed : PairLayout::interleaved));
    }
}

}  // namespace tembrola
