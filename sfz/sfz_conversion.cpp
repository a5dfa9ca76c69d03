#include "sfz/sfz_conversion.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "files/messages.h"
#include "files/path_text.h"
#include "sfz/sfz.h"
#include "wave/sound_file.h"
#include "wave/wave_layout.h"
#include "wave/wave_writer.h"

namespace tembrola {

// The words of its command and its desktop job.
const InstrumentWords SfzFormat::kWords{
    "sfz", "FILE", "instrument", "instruments", "SFZ conversion",
    "Convert SFZ instruments: NAME.sfz becomes the folder NAME holding its program and the waves its regions play",
    "SFZ instruments (.sfz)", "Make each instrument's folder inside FOLDER rather than beside it", "Convert the regions that hold this velocity (1-127)",
    "Write one program per velocity layer, its velocities in its file's name (Piano v068-079.s3p)",
};

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kCentsPerSemitone = 100;
constexpr std::uint8_t kDefaultRoot = 60;
constexpr double kFractionUnit = 4294967296.0;  // 2^32: a sampler chunk's pitch fraction of one semitone  // a sound without a sampler chunk, for pitch_keycenter=sample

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
    bool loopClamped = false;  // its loop ended past the last frame played
    bool loopMoved = false;    // its loop began before the first frame played
};

RegionSound regionSound(const SfzRegion& region, const WaveLayout& layout) {
    RegionSound sound;
    const std::uint64_t frames = layout.frames();
    sound.start = std::min(region.offset, frames);
    sound.end = region.end ? std::min(*region.end + 1, frames) : frames;
    if (sound.end <= sound.start) return sound;
    const bool loops = region.loopMode == SfzLoopMode::continuous || region.loopMode == SfzLoopMode::sustain ||
                       (region.loopMode == SfzLoopMode::fromSound && layout.loop);
    if (!loops) return sound;
    // Loop points the region does not give are the sound's own; where it has none, the loop runs
    // from the first frame played to the last, as players loop.
    const std::uint64_t lastPlayed = sound.end - 1;
    const std::optional<std::uint64_t> first = region.loopStart ? region.loopStart : layout.loop ? std::optional<std::uint64_t>(layout.loop->start) : std::nullopt;
    const std::uint64_t last = region.loopEnd.value_or(layout.loop ? layout.loop->end : lastPlayed);
    sound.loopClamped = last > lastPlayed;
    sound.loopMoved = first && *first < sound.start;
    const std::uint64_t loopStart = std::max(first.value_or(sound.start), sound.start);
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
    zone.scaleTuning = static_cast<std::int32_t>(std::lround(region.keyTracking));
    zone.tuning = static_cast<std::int32_t>(std::lround(region.tune)) + kCentsPerSemitone * region.transpose - kCentsPerSemitone * (root - zone.root);
    // The sound's own root lies its pitch fraction above the note: it plays that much lower at the key.
    if (!region.rootKey) zone.tuning -= static_cast<std::int32_t>(std::lround(layout.pitchFraction * (kCentsPerSemitone / kFractionUnit)));
    return zone;
}

std::string stemOf(const std::string& path) { return fromFsPath(toFsPath(path).stem()); }

// The summary's words for what an instrument's program leaves out.
constexpr std::string_view kOtherOpcodesKind = "other SFZ opcodes not carried";
constexpr std::string_view kLoopsClampedKind = "loops past their sound's end end at its last frame";
constexpr std::string_view kLoopsMovedKind = "loops before a region's offset begin at it";
constexpr std::string_view kRootsAssumedKind = "sounds that name no root play from C3 (60)";

// Opcodes not carried, by what the listener loses: the first entry whose text the opcode holds
// (numbers in its name made #) gives the kind.
constexpr std::pair<std::string_view, std::string_view> kOpcodeKinds[] = {
    {"cc#", report_kind::kModulation},     {"veltrack", report_kind::kModulation}, {"velcurve", report_kind::kModulation},
    {"bend", report_kind::kModulation},    {"aftertouch", report_kind::kModulation}, {"random", report_kind::kModulation},
    {"lfo", report_kind::kLfos},           {"ampeg_", report_kind::kEnvelopes},    {"pitcheg_", report_kind::kEnvelopes},
    {"fileg_", report_kind::kEnvelopes},   {"fil_", report_kind::kFilter},         {"fil#_", report_kind::kFilter},
    {"cutoff", report_kind::kFilter},      {"resonance", report_kind::kFilter},    {"eq#_", report_kind::kFilter},
    {"pan", report_kind::kPan},            {"position", report_kind::kPan},        {"width", report_kind::kPan},
    {"volume", report_kind::kLevels},      {"amplitude", report_kind::kLevels},    {"gain", report_kind::kLevels},
    {"effect#", report_kind::kEffects},    {"reverb", report_kind::kEffects},      {"chorus", report_kind::kEffects},
};

// The kind of a finding of the reader's; a region left out that sounds nothing (no sample, no key
// or velocity plays it) and opcodes before the first header, which belong to no region, change
// nothing the listener hears.
std::string_view readerFindingKind(const SfzReport& report) {
    switch (report.issue) {
        case SfzIssue::opcodeSkipped:
            for (const auto& [part, kind] : kOpcodeKinds) {
                if (report.name.find(part) != std::string::npos) return kind;
            }
            return kOtherOpcodesKind;
        case SfzIssue::chokeGroups: return report_kind::kChokeGroups;
        case SfzIssue::keytrack: return report_kind::kKeytrack;
        case SfzIssue::headerSkipped: return "sections of the file other than regions and their groups not carried (<effect>, <curve> ...)";
        case SfzIssue::generator: return "regions of built-in sounds (*sine ...) left out";
        case SfzIssue::releaseTrigger: return "sounds played on a key's release left out";
        case SfzIssue::legatoTrigger: return "sounds played only on legato notes left out";
        case SfzIssue::roundRobin: return "round robins left out: every note plays the first sound";
        case SfzIssue::randomRange: return "random alternatives left out: every note plays the same sound";
        case SfzIssue::keySwitch: return "articulations of other key switches left out: the default one plays";
        case SfzIssue::channelGateIgnored: return "sounds of one MIDI channel played on every channel";
        case SfzIssue::firstTrigger: return "sounds for a phrase's first note played on every note";
        case SfzIssue::controllerGate: return "sounds for other controller positions left out";
        case SfzIssue::controllerTrigger: return "sounds played by a controller left out";
        case SfzIssue::noSample:
        case SfzIssue::silent:
        case SfzIssue::opcodeOutsideHeader: return {};
    }
    return {};
}

}  // namespace

SfzPlan planSfzInstrument(const std::string& path, const SfzRead& read, const std::string& outputFolder, const LayerChoice& layers) {
    SfzPlan plan;
    plan.input = path;
    plan.outputFolder = outputFolder;
    if (!read.instrument) {
        plan.failure = read.failure;
        return plan;
    }
    const std::string name = stemOf(path);
    for (const SfzReport& report : read.instrument->reports) plan.reports.push_back({readerFindingKind(report), report.text});

    std::vector<SoundSource> sounds;
    std::map<fs::path, std::size_t> soundIndex;
    std::vector<std::size_t> regionSoundIndex;
    std::vector<RegionSound> played;
    std::vector<InstrumentZone> zones;
    std::size_t loopsClamped = 0, loopsMoved = 0, rootsAssumed = 0;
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
    std::vector<bool> counted(zones.size(), false);  // a loop clamped is told once however many layers play it
    const auto soundsAt = [&](std::uint8_t velocity, bool noted) {
        std::vector<LaidSound> laid;
        ZoneFindings unnoted;
        for (const ChosenZone& chosen : zonesAt(zones, velocity, noted ? findings : unnoted)) {
            const RegionSound& sound = played[chosen.zone];
            if (noted && !counted[chosen.zone]) {
                if (sound.loopClamped) ++loopsClamped;
                if (sound.loopMoved) ++loopsMoved;
                counted[chosen.zone] = true;
            }
            ZoneSound key{regionSoundIndex[chosen.zone], sound.start, sound.end, std::nullopt, chosen.pitch.note, chosen.pitch.fraction, std::nullopt};
            if (sound.loop) key.loop.emplace(sound.loop->start, sound.loop->end);
            laid.push_back({chosen.keys, key, chosen.zone, chosen.zone, chosen.tracked});
        }
        return laid;
    };
    const auto addWave = [&](const LaidSound& laid) {
        const RegionSound& sound = played[laid.tag];
        const SoundSource& source = sounds[regionSoundIndex[laid.tag]];
        SfzWave& wave = plan.waves.emplace_back();
        wave.source = source;
        wave.sources.push_back(fromFsPath(source.path));
        wave.decodedFormat = source.decodedFormat;
        wave.frames = sound.end - sound.start;
        wave.first = sound.start;
        wave.description.rate = source.layout.rate;
        wave.description.channels = source.layout.channels;
        wave.description.unityNote = laid.sound.note;
        wave.description.pitchFraction = laid.sound.fraction;
        wave.description.loop = sound.loop;
    };
    LaidPrograms laid;
    laid.lay({0, kSfzInstrumentKind, name, {kSfzRegionsOne, kSfzRegionsMany}}, zones, layers, soundsAt, addWave, findings, plan.reports);
    const auto add = [&](std::string_view kind, std::string_view what) { plan.reports.push_back({kind, sfzInstrumentNote(name, what)}); };
    findings.kindLines(add);
    findings.countLines(layers, {kSfzRegionsOne, kSfzRegionsMany}, add);
    if (loopsClamped > 0) add(kLoopsClampedKind, sfzLoopsClamped(loopsClamped));
    if (loopsMoved > 0) add(kLoopsMovedKind, sfzLoopsMoved(loopsMoved));
    if (rootsAssumed > 0) add(kRootsAssumedKind, sfzRootsAssumed(rootsAssumed, kDefaultRoot));
    if (sustainLoops) add(report_kind::kLoopThroughRelease, kSfzLoopSustain);

    // Names last, once every program and wave is known.
    std::vector<std::string> soundNames;
    for (const SfzWave& wave : plan.waves) soundNames.push_back(fromFsPath(wave.source.path.stem()));
    nameInstrumentFiles(plan, laid, soundNames, [&name](std::size_t) { return ProgramTitle{name, name}; });
    return plan;
}

SfzPlan planSfzInstrument(const std::string& path, const std::string& outputFolder, const LayerChoice& layers) {
    return planSfzInstrument(path, readSfzFile(toFsPath(path)), outputFolder, layers);
}

std::vector<fs::path> SfzFormat::namedInputs(const std::string&, const Read& read) {
    if (!read.instrument) return {};
    return {read.instrument->soundsNamed.begin(), read.instrument->soundsNamed.end()};
}

void SfzFormat::WaveSource::write(const SfzWave& wave) { writeSoundFrames(toFsPath(wave.path), wave.description, wave.source, wave.first, wave.frames); }

}  // namespace tembrola
