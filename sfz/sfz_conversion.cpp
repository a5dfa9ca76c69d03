#include "sfz/sfz_conversion.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "files/messages.h"
#include "files/path_text.h"
#include "instrument/instrument_outputs.h"
#include "sfz/sfz.h"
#include "wave/sound_file.h"
#include "wave/wave_layout.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kCentsPerSemitone = 100;
constexpr std::uint8_t kDefaultRoot = 60;  // a sound without a sampler chunk, for pitch_keycenter=sample

// The sound of a region, or the reason it cannot be had ("FILE, line N: ..."). The root and loop of
// a WAV file's sampler chunk count whether it is copied or decoded.
std::optional<SoundSource> soundOf(const SfzRegion& region, std::string& failure) {
    std::string whyNot;
    bool unopened = false;
    std::optional<SoundSource> sound = lookAtSound(region.sound, whyNot, unopened);
    if (!sound) {
        const std::string path = fromFsPath(region.sound);
        failure = sfzAt(region.place.file, region.place.line, unopened ? sfzSoundMissing(path, whyNot) : sfzSoundUndecodable(path, whyNot));
    }
    return sound;
}

std::uint8_t noteIn(std::int32_t key) { return static_cast<std::uint8_t>(std::clamp<std::int32_t>(key, 0, kHighestNote)); }

// A region as a zone of the instrument, over its sound: the frames it plays [start, end), and the
// loop (first and last frame) it plays them with.
struct RegionSound {
    std::uint64_t start = 0, end = 0;
    std::optional<WaveLoop> loop;
    bool loopClamped = false;
};

RegionSound regionSound(const SfzRegion& region, const WaveLayout& layout) {
    RegionSound sound;
    const std::uint64_t frames = layout.frames();
    sound.start = std::min(region.offset, frames);
    sound.end = region.end ? std::min(*region.end + 1, frames) : frames;
    if (sound.end <= sound.start) return sound;
    const bool loops = region.loopMode == SfzLoopMode::continuous || region.loopMode == SfzLoopMode::sustain ||
                       (region.loopMode == SfzLoopMode::fromSound && layout.loop);
    // Loop points the region does not give are the sound's own.
    if (!loops || (!layout.loop && !(region.loopStart && region.loopEnd))) return sound;
    const std::uint64_t first = region.loopStart.value_or(layout.loop ? layout.loop->start : 0);
    const std::uint64_t last = region.loopEnd.value_or(layout.loop ? layout.loop->end : 0);
    const std::uint64_t lastPlayed = sound.end - 1;
    sound.loopClamped = last > lastPlayed;
    const std::uint64_t loopStart = std::max(first, sound.start);
    const std::uint64_t loopEnd = std::min(last, lastPlayed);
    if (loopStart <= loopEnd) sound.loop = WaveLoop{static_cast<std::uint32_t>(loopStart - sound.start), static_cast<std::uint32_t>(loopEnd - sound.start)};
    return sound;
}

// The zone of a region: its keys and velocities within 0..127 (keys outside them are outside the
// program's keys too), and its root held within notes 0..127 with what lies beyond carried as tuning.
InstrumentZone zoneOf(const SfzRegion& region, const WaveLayout& layout, const RegionSound& sound) {
    InstrumentZone zone;
    zone.keys = region.highKey < 0 ? NoteRange{0, 0} : NoteRange{noteIn(region.lowKey), noteIn(region.highKey)};
    zone.velocities = {noteIn(region.lowVelocity), noteIn(region.highVelocity)};
    zone.playsPoints = sound.end > sound.start;
    const std::int32_t root = region.rootKey ? *region.rootKey : layout.unityNote.value_or(kDefaultRoot) + region.keyShift;
    zone.root = noteIn(root);
    zone.tuning = static_cast<std::int32_t>(std::lround(region.tune)) + kCentsPerSemitone * region.transpose - kCentsPerSemitone * (root - zone.root);
    return zone;
}

std::string stemOf(const std::string& path) { return fromFsPath(toFsPath(path).stem()); }

}  // namespace

SfzPlan planSfzInstrument(const std::string& path, const SfzRead& read, const std::string& outputFolder, const LayerChoice& layers) {
    SfzPlan plan;
    plan.instrumentPath = path;
    plan.outputFolder = outputFolder;
    if (!read.instrument) {
        plan.failure = read.failure;
        return plan;
    }
    const std::string name = stemOf(path);
    for (const SfzReport& report : read.instrument->reports) plan.reports.push_back(report.text);

    std::vector<SoundSource> sounds;
    std::map<fs::path, std::size_t> soundIndex;
    std::vector<std::size_t> regionSoundIndex;
    std::vector<RegionSound> played;
    std::vector<InstrumentZone> zones;
    std::size_t loopsClamped = 0, rootsAssumed = 0;
    bool sustainLoops = false;
    for (const SfzRegion& region : read.instrument->regions) {
        auto [at, isNew] = soundIndex.try_emplace(region.sound, sounds.size());
        if (isNew) {
            std::optional<SoundSource> sound = soundOf(region, plan.failure);
            if (!sound) return plan;
            sounds.push_back(std::move(*sound));
        }
        const SoundSource& sound = sounds[at->second];
        if (!region.rootKey && !sound.layout.unityNote) ++rootsAssumed;
        sustainLoops = sustainLoops || region.loopMode == SfzLoopMode::sustain;
        regionSoundIndex.push_back(at->second);
        played.push_back(regionSound(region, sound.layout));
        zones.push_back(zoneOf(region, sound.layout, played.back()));
    }

    ZoneFindings findings;
    SoundWaves waves;
    std::vector<std::vector<PlannedKeygroup>> keygroupsOf;
    std::vector<std::size_t> layerOf;
    const std::vector<std::uint8_t> velocities = layerVelocities(zones, layers);
    std::vector<bool> counted(zones.size(), false);  // a loop clamped is told once however many layers play it
    for (std::size_t layer = 0; layer < velocities.size(); ++layer) {
        std::vector<LaidSound> laid;
        for (const ChosenZone& chosen : zonesAt(zones, velocities[layer], findings)) {
            const RegionSound& sound = played[chosen.zone];
            if (sound.loopClamped && !counted[chosen.zone]) ++loopsClamped;
            counted[chosen.zone] = true;
            ZoneSound key{regionSoundIndex[chosen.zone], sound.start, sound.end, std::nullopt, chosen.pitch.note, chosen.pitch.fraction, std::nullopt};
            if (sound.loop) key.loop.emplace(sound.loop->start, sound.loop->end);
            laid.push_back({chosen.keys, key, chosen.zone});
        }
        LaidProgram program = layKeygroups(laid, waves);
        if (program.tooMany) {
            const std::string shown = velocities.size() > 1 ? name + " " + std::to_string(layer) : name;
            plan.reports.push_back(tooManyKeygroups(kSfzInstrumentKind, shown, program.keygroupsNeeded, kMaxProgramKeygroups));
            continue;
        }
        if (program.keygroups.empty()) continue;
        for (std::size_t tag : program.newWaveTags) {
            const RegionSound& sound = played[tag];
            const SoundSource& source = sounds[regionSoundIndex[tag]];
            SfzWave& wave = plan.waves.emplace_back();
            wave.source = source;
            wave.frames = sound.end - sound.start;
            wave.first = sound.start;
            wave.description.rate = source.layout.rate;
            wave.description.channels = source.layout.channels;
            const ZoneSound& key = std::find_if(laid.begin(), laid.end(), [tag](const LaidSound& l) { return l.tag == tag; })->sound;
            wave.description.unityNote = key.note;
            wave.description.pitchFraction = key.fraction;
            wave.description.loop = sound.loop;
        }
        keygroupsOf.push_back(std::move(program.keygroups));
        layerOf.push_back(layer);
    }
    const auto add = [&](std::string_view what) { plan.reports.push_back(sfzInstrumentNote(name, what)); };
    findings.kindLines(add);
    findings.countLines(layers, {kSfzRegionsOne, kSfzRegionsMany}, add);
    if (loopsClamped > 0) add(sfzLoopsClamped(loopsClamped));
    if (rootsAssumed > 0) add(sfzRootsAssumed(rootsAssumed, kDefaultRoot));
    if (sustainLoops) add(kSfzLoopSustain);

    // Names last, once every program and wave is known.
    std::vector<std::string> soundNames;
    for (const SfzWave& wave : plan.waves) soundNames.push_back(fromFsPath(wave.source.path.stem()));
    const std::vector<WaveName> named = waveNames(soundNames, outputFolder);
    for (std::size_t w = 0; w < plan.waves.size(); ++w) {
        plan.waves[w].sampleName = named[w].sampleName;
        plan.waves[w].path = named[w].path;
    }
    const std::size_t programCount = keygroupsOf.size();
    std::vector<ProgramName> layeredNames;
    for (std::size_t layer : layerOf) layeredNames.push_back({name, layer, velocities.size()});
    const std::vector<std::string> shownNames = programNames(layeredNames);
    std::set<std::string> fileNames;
    for (std::size_t i = 0; i < programCount; ++i) {
        SfzProgramPlan& program = plan.programs.emplace_back();
        std::vector<NamedKeygroup> keygroups;
        for (const PlannedKeygroup& keygroup : keygroupsOf[i]) {
            const SfzWave& wave = plan.waves[keygroup.wave];
            keygroups.push_back({keygroup.keys, wave.sampleName, wave.description.unityNote});
            program.keygroupWaves.push_back(keygroup.wave);
        }
        program.program = plannedProgram(programPath(outputFolder, name, layerOf[i], velocities.size(), fileNames), shownNames[i], keygroups);
    }
    return plan;
}

SfzPlan planSfzInstrument(const std::string& path, const std::string& outputFolder, const LayerChoice& layers) {
    return planSfzInstrument(path, readSfzFile(toFsPath(path)), outputFolder, layers);
}

namespace {

// One command's instruments: no instrument's output replaces an input (an instrument file, a sound
// any of them names) or a file written for another.
class SfzCommand {
public:
    SfzCommand(JobUi& ui, const SfzOptions& options, std::span<const std::string> paths) : ui_(ui), options_(options) {
        for (const std::string& path : paths) {
            outputs_.addInput(toFsPath(path));
            // An instrument that cannot be read is refused when its turn comes; its sounds are unknown till then.
            const SfzRead& read = reads_.try_emplace(path, readSfzFile(toFsPath(path))).first->second;
            if (!read.instrument) continue;
            for (const fs::path& sound : read.instrument->soundsNamed) outputs_.addInput(sound);
        }
    }

    // The plan with every output claimed and its places looked at; nullopt after the message that
    // refuses it.
    std::optional<SfzPlan> plan(const std::string& path) {
        const auto refuse = [this](const std::string& message) -> std::optional<SfzPlan> {
            ui_.showMessage(message);
            return std::nullopt;
        };
        const std::string folder = instrumentOutputFolder(path, options_.outputFolder);
        if (const std::optional<std::string> taken = outputs_.takeFolder(path, folder)) return refuse(*taken);
        SfzPlan plan = planSfzInstrument(path, reads_.at(path), folder, options_.layers);
        if (!plan.failure.empty()) return refuse(plan.failure);
        const std::vector<std::string> outputs = plannedPaths(plan.waves, plan.programs);
        if (const std::optional<std::string> refusal = outputs_.claimAndLook(path, options_.outputFolder, folder, outputs)) return refuse(*refusal);
        return plan;
    }

private:
    JobUi& ui_;
    const SfzOptions& options_;
    InstrumentOutputs outputs_;
    std::map<std::string, SfzRead> reads_;  // each instrument as the command read it, by its path
};

// Writes the plan, telling the progress of each file: progress names the instrument of the command.
// false: the instrument's folder cannot be made where the user may not write, after the message.
bool writePlan(const SfzPlan& plan, const SfzOptions& options, JobUi& ui, ConversionProgress progress, const FileWrittenHandler& onFileWritten) {
    if (!makeInstrumentFolder(ui, plan.instrumentPath, options.outputFolder, plan.outputFolder)) return false;
    const auto writeRegionWave = [](const SfzWave& wave) { writeSoundFrames(toFsPath(wave.path), wave.description, wave.source, wave.first, wave.frames); };
    writePlannedFiles(ui, progress, plan.waves, plan.programs, writeRegionWave, onFileWritten);
    showReports(ui, plan.reports);
    return true;
}

}  // namespace

std::size_t convertSfzInstruments(JobUi& ui, std::span<const std::string> paths, const SfzOptions& options, const FileWrittenHandler& onFileWritten) {
    SfzCommand command(ui, options, paths);
    std::size_t refused = 0;
    ConversionProgress progress;
    progress.listingCount = paths.size();
    for (const std::string& path : paths) {
        ++progress.listing;
        ui.showProgress(progress);
        const std::optional<SfzPlan> plan = command.plan(path);
        if (!plan) {
            ++refused;
            continue;
        }
        if (!writePlan(*plan, options, ui, progress, onFileWritten)) ++refused;
    }
    return refused;
}

std::size_t planSfzInstruments(JobUi& ui, std::span<const std::string> paths, const SfzOptions& options, const SfzPlanHandler& onPlan) {
    SfzCommand command(ui, options, paths);
    std::size_t refused = 0;
    for (const std::string& path : paths) {
        const std::optional<SfzPlan> plan = command.plan(path);
        if (!plan) {
            ++refused;
            continue;
        }
        onPlan(*plan);
    }
    return refused;
}

}  // namespace tembrola
