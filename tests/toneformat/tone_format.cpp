/*
 * Turns a one-line text file into a plan that lays one sound on a key range, then writes the
 * planned wave. read parses and checks the line, plan looks at the sound and lays its single zone
 * into programs and waves, and WaveSource::write puts out a wave's frames. Errors travel as text
 * in a failure field. plan doesn't look at read.failure, so it needs a record that was read
 * without one.
 */
#include "tests/toneformat/tone_format.h"

#include <fstream>
#include <sstream>

#include "files/path_text.h"
#include "wave/wave_writer.h"

namespace tembrola::testing {

// The words of its command and its desktop job.
const InstrumentWords ToneFormat::kWords{
    "tone", "FILE", "tone file", "tone files", "Tone conversion",
    "Convert tone files: NAME.tone becomes the folder NAME holding its program and its wave", "Tone files (.tone)",
    "Make each file's folder inside FOLDER rather than beside it", "Convert the zone if it holds this velocity (1-127)",
    "Write one program per velocity layer",
};

ToneRead ToneFormat::read(const std::string& path) {
    ToneRead read;
    std::ifstream file(toFsPath(path));
    std::string sound;
    unsigned low = 0, high = 0, root = 0;
    // Checked while still unsigned, because narrowing first would let 300 pass as key 44. low
    // needs no upper check of its own, being at most high. root may lie outside the range, as in
    // "kick.wav 36 48 60".
    if (!(file >> sound >> low >> high >> root) || low > high || high > kHighestNote || root > kHighestNote) {
        read.failure = path + ": not a tone file";
        return read;
    }
    read.sound = toFsPath(path).parent_path() / toFsPath(sound);
    read.low = static_cast<std::uint8_t>(low);
    read.high = static_cast<std::uint8_t>(high);
    read.root = static_cast<std::uint8_t>(root);
    return read;
}

InstrumentPlan<ToneWave> ToneFormat::plan(const std::string& path, const Read& read, const std::string& folder, const Options& options) {
    InstrumentPlan<ToneWave> plan;
    plan.outputFolder = folder;
    std::string whyNot;
    bool unopened = false;
    const std::optional<SoundSource> sound = lookAtSound(read.sound, whyNot, unopened);
    if (!sound) {
        plan.failure = path + ": " + whyNot;
        return plan;
    }
    // The zone spans the velocities from 0 to kHighestNote, so no choice among them leaves it out.
    const InstrumentZone zone{{read.low, read.high}, {0, kHighestNote}, true, read.root, 0, kKeyTrackingCents};
    ZoneFindings findings;
    // When noted is false the findings go to a local that is dropped, so such a call leaves the
    // counts unchanged.
    const auto soundsAt = [&](std::uint8_t velocity, bool noted) {
        std::vector<LaidSound> laid;
        ZoneFindings unnoted;
        for (const ChosenZone& chosen : zonesAt(std::span(&zone, 1), velocity, noted ? findings : unnoted)) {
            laid.push_back({chosen.keys, ZoneSound{0, 0, 0, std::nullopt, chosen.pitch.note, chosen.pitch.fraction, std::nullopt}, 0});
        }
        return laid;
    };
    // The unity note comes from the laid sound, so a file with root 40 gives a wave whose unity
    // note is 40.
    const auto addWave = [&](const LaidSound& laid) {
        ToneWave& wave = plan.waves.emplace_back();
        wave.source = *sound;
        wave.sources.push_back(fromFsPath(read.sound));
        wave.frames = sound->layout.frames();
        wave.decodedFormat = sound->decodedFormat;
        wave.description.rate = sound->layout.rate;
        wave.description.channels = sound->layout.channels;
        wave.description.unityNote = laid.sound.note;
    };
    const std::string name = fromFsPath(toFsPath(path).stem());
    LaidPrograms laid;
    laid.lay({0, "Tone file", name}, std::span(&zone, 1), options.layers(), soundsAt, addWave, findings, plan.reports);
    // Has to follow lay, which fills findings through soundsAt.
    findings.countLines(options.layers(), kZoneWords, [&plan](std::string_view kind, std::string_view line) { plan.reports.push_back({kind, std::string(line)}); });
    const std::string waveName = fromFsPath(read.sound.stem());
    // Naming also waits for lay, since the number of waves is known only then; each wave is
    // offered the sound's stem as its name.
    nameInstrumentFiles(plan, laid, std::vector<std::string>(plan.waves.size(), waveName), [&name](std::size_t) { return ProgramTitle{name, name}; });
    return plan;
}

void ToneFormat::WaveSource::write(const ToneWave& wave) {
    writeSoundFrames(toFsPath(wave.path), wave.description, wave.source, 0, wave.frames);
}

}  // namespace tembrola::testing
