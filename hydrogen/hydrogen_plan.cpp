/*
 * Decides what a kit becomes: the output folder, the waves, the programs and the report lines.
 * HydrogenFormat ties the steps together: a kit is read, its sounds are sorted by lookAtKitSounds,
 * and planHydrogenKit lays them out; the frames are copied only when a wave is written. The
 * planner flattens playable layers into zones and origins, two lists in which one index means one
 * layer, and passes callbacks to LaidPrograms that find the sounds at a velocity and add waves.
 * Names are given last, when all the waves are known.
 */
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/text_encoding.h"
#include "hydrogen/hydrogen_conversion.h"
#include "wave/sound_file.h"
#include "wave/wave_writer.h"

namespace tembrola {

// The words of its command and its desktop job.
const InstrumentWords HydrogenFormat::kWords{
    "hydrogen", "KIT_FOLDER", "kit", "kits", "Hydrogen kit conversion",
    "Convert Hydrogen drum kits: the kit in KIT_FOLDER becomes a folder named after it holding a kit program and its waves",
    "Folders that hold a drumkit.xml", "Make each kit's folder inside FOLDER rather than beside the kit",
    "Convert the layers that sound at this velocity (1-127)",
    "Write one program per velocity slice of the kit, its velocities in its file's name (Kit v001-063.s3p)",
    "instrument", "instruments",
};

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderSuffix = "_programs";  // where the kit's name is its folder's
// Layer pitch is in semitones and zone tuning in cents.
constexpr double kCentsPerSemitone = 100;
constexpr std::string_view kKitKind = "Kit";

// The kit's file, as messages name the kit.
std::string kitFileOf(const std::string& kitFolder) { return fromFsPath(toFsPath(kitFolder) / toFsPath(kHydrogenKitFile)); }

// The settings a program cannot carry, by the words of their report line and of their kind in the summary.
struct UncarriedSetting {
    HydrogenSetting setting;
    std::string_view what;
    std::string_view kind;
};
// Every setting but muted, which leaves the instrument out.
constexpr std::array<UncarriedSetting, kHydrogenSettingCount - 1> kUncarried{{
    {HydrogenSetting::volume, kHydrogenVolume, report_kind::kLevels},
    {HydrogenSetting::pan, kHydrogenPan, report_kind::kPan},
    {HydrogenSetting::gain, kHydrogenGain, report_kind::kLevels},
    {HydrogenSetting::muteGroup, kHydrogenMuteGroups, report_kind::kChokeGroups},
    {HydrogenSetting::exclude, kHydrogenExcludes, report_kind::kChokeGroups},
    {HydrogenSetting::filter, kHydrogenFilters, report_kind::kFilter},
    {HydrogenSetting::envelope, kHydrogenEnvelopes, report_kind::kEnvelopes},
    {HydrogenSetting::randomPitch, kHydrogenRandomPitch, "random pitch not carried: every hit plays at one pitch"},
    {HydrogenSetting::stopNote, kHydrogenStopNotes, "stops at a key's release not carried: every hit sounds to its end"},
    {HydrogenSetting::effects, kHydrogenEffects, report_kind::kEffects},
    {HydrogenSetting::components, kHydrogenComponents, "components sounding together played as keygroups of one key"},
}};
constexpr std::string_view kMissingKind = "instruments whose sounds are missing left out";
constexpr std::string_view kUndecodableKind = "instruments whose sounds cannot be decoded left out";
constexpr std::string_view kMutedKind = "muted instruments left out";

// The summary's kind of a finding of the reader's: a layer that no velocity plays changes nothing.
std::string_view readerFindingKind(HydrogenIssue issue) {
    switch (issue) {
        // The key is written out in words here, so it has to follow kHydrogenLastKey if that
        // changes.
        case HydrogenIssue::pastLastKey: return "instruments past key 120 left out";
        case HydrogenIssue::layerNoVelocity: return {};
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

// A layer as a zone of one key: the instrument's own, its root there, its pitch as the tuning.
InstrumentZone zoneOf(std::uint8_t key, const HydrogenLayer& layer) {
    // With the root on the zone's single key, the key itself shifts nothing and only the layer's
    // pitch does: -1.5 semitones become -150 cents. lround matters because 0.29 * 100 falls just
    // below 29 in floating point, and a plain cast would give 28.
    InstrumentZone zone;
    zone.keys = {key, key};
    zone.velocities = {layer.velocities.low, layer.velocities.high};
    zone.root = key;
    zone.tuning = static_cast<std::int32_t>(std::lround(layer.pitch * kCentsPerSemitone));
    return zone;
}

// Where each zone comes from.
struct ZoneOrigin {
    // Indexes into kit.instruments and that instrument's layers, kept because a zone itself does
    // not say where it came from.
    std::size_t instrument = 0, layer = 0;
};

// The layers that sound at velocity: of each instrument component, the first in the kit's order
// that holds it, as the drum machine picks one.
std::vector<ChosenZone> layersAt(const HydrogenKit& kit, std::span<const InstrumentZone> zones, std::span<const ZoneOrigin> origins,
                                 std::uint8_t velocity, ZoneFindings& findings) {
    std::vector<ChosenZone> chosen;
    std::set<std::pair<std::size_t, std::size_t>> sounding;  // (instrument, component)
    for (const ChosenZone& zone : zonesAt(zones, velocity, findings)) {
        const ZoneOrigin& origin = origins[zone.zone];
        const std::size_t component = kit.instruments[origin.instrument].layers[origin.layer].component;
        // The insertion succeeds only for the first zone of its instrument and component. If
        // layers A (0-127) and B (64-127) share a component, velocity 100 takes A alone, while a
        // layer of a second component is still added beside it.
        if (sounding.emplace(origin.instrument, component).second) chosen.push_back(zone);
    }
    return chosen;
}

}  // namespace

std::string hydrogenOutputFolder(const HydrogenKit& kit, const std::string& outputFolder) {
    // "Kit/" and "Kit" are one folder; "." and ".." name no folder to be beside.
    fs::path folder = kit.folder.lexically_normal();
    // A trailing separator leaves an empty filename; the parent path is then the same folder
    // without the separator.
    if (!folder.has_filename()) folder = folder.parent_path();
    if (folder.filename() == "." || folder.filename() == "..") folder = fs::absolute(folder).lexically_normal();
    // An empty outputFolder means beside the kit.
    const fs::path base = outputFolder.empty() ? folder.parent_path() : toFsPath(outputFolder);
    std::string name = fileSafeName(kit.name);
    // The suffix keeps the output out of the kit's own folder: a kit named Kit in the folder Kit
    // goes to Kit_programs. A name with nothing left in it becomes the suffix alone.
    if (name.empty() || (base / toFsPath(name)).lexically_normal() == folder) name += kFolderSuffix;
    return fromFsPath(base / toFsPath(name));
}

// Puts each distinct sound path into exactly one of taken, missing or undecodable, which
// planHydrogenKit relies on. Muted instruments and those without a key are looked at as well.
HydrogenSounds lookAtKitSounds(const HydrogenKit& kit) {
    HydrogenSounds sounds;
    for (const HydrogenInstrument& instrument : kit.instruments) {
        for (const HydrogenLayer& layer : instrument.layers) {
            // Layers often share a sound, and each file is opened once however many name it.
            if (sounds.taken.contains(layer.sound) || sounds.missing.contains(layer.sound) || sounds.undecodable.contains(layer.sound)) continue;
            std::string whyNot;
            bool unopened = false;
            std::optional<SoundSource> sound = lookAtSound(layer.sound, whyNot, unopened);
            // With an error code, exists returns false instead of throwing. A file that is there
            // but does not open counts as undecodable, with its reason, and not as missing.
            std::error_code error;
            if (sound) sounds.taken.emplace(layer.sound, std::move(*sound));
            else if (unopened && !fs::exists(layer.sound, error)) sounds.missing.insert(layer.sound);
            else sounds.undecodable.emplace(layer.sound, whyNot);
        }
    }
    return sounds;
}

// Expects sounds to come from lookAtKitSounds on this same kit. It gathers zones and left-out
// instruments first, then lays the programs, then adds the remaining reports and the names.
HydrogenKitPlan planHydrogenKit(const HydrogenKit& kit, const HydrogenSounds& sounds, const std::string& outputFolder, const HydrogenOptions& options) {
    HydrogenKitPlan plan;
    plan.input = fromFsPath(kit.folder);
    plan.outputFolder = outputFolder;
    for (const HydrogenReport& report : kit.reports) plan.reports.push_back({readerFindingKind(report.issue), report.text});

    std::vector<InstrumentZone> zones;
    std::vector<ZoneOrigin> origins;
    // Both lists run parallel to kUncarried: entry k holds the names, and the instruments, for
    // setting k.
    std::vector<std::string> notCarried(kUncarried.size());
    std::vector<std::vector<std::string>> notCarriedBy(kUncarried.size());
    std::string muted, missing, undecodable;
    std::vector<std::string> mutedBy, missingBy, undecodableBy;  // the instruments, as the summary counts them
    const auto list = [](std::string& names, const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
    // Looking at the last entry is enough because instruments are visited in rising order: two
    // missing layers of instrument 3 add "3" once. Positions are used rather than names, so two
    // instruments of one name count as two.
    const auto counted = [](std::vector<std::string>& instruments, std::size_t i) {
        if (instruments.empty() || instruments.back() != std::to_string(i)) instruments.push_back(std::to_string(i));
    };
    // Counts the instruments that have a key and at least one layer, including those left out
    // below for being muted or lacking sounds.
    plan.parts = 0;
    for (std::size_t i = 0; i < kit.instruments.size(); ++i) {
        const HydrogenInstrument& instrument = kit.instruments[i];
        // Neither case needs a report here, since the reader has reported instruments past the
        // last key and layers that no velocity plays.
        if (!instrument.key || instrument.layers.empty()) continue;
        ++plan.parts;
        // A muted instrument sounds nothing in the kit: it gets no keygroup and no wave.
        if (instrument.sets(HydrogenSetting::muted)) {
            list(muted, escapedText(instrument.name));
            counted(mutedBy, i);
            continue;
        }
        for (std::size_t l = 0; l < instrument.layers.size(); ++l) {
            const HydrogenLayer& layer = instrument.layers[l];
            // Only this layer is left out; the instrument's other layers still get zones.
            if (sounds.missing.contains(layer.sound)) {
                list(missing, escapedText(instrument.name) + " (" + escapedText(layer.filename) + ")");
                counted(missingBy, i);
                continue;
            }
            if (const auto why = sounds.undecodable.find(layer.sound); why != sounds.undecodable.end()) {
                list(undecodable, escapedText(instrument.name) + " (" + escapedText(layer.filename) + ": " + why->second + ")");
                counted(undecodableBy, i);
                continue;
            }
            // The two lists must grow together, as layersAt and the callbacks below look up
            // origins by a zone's index.
            zones.push_back(zoneOf(*instrument.key, layer));
            origins.push_back({i, l});
        }
        // Muted instruments never get here, so their other settings are not listed.
        for (std::size_t k = 0; k < kUncarried.size(); ++k) {
            if (!instrument.sets(kUncarried[k].setting)) continue;
            list(notCarried[k], escapedText(instrument.name));
            counted(notCarriedBy[k], i);
        }
    }
    if (!missing.empty()) plan.reports.push_back({kMissingKind, hydrogenLayersLeftOut(kHydrogenSoundsMissing, missing), missingBy});
    if (!undecodable.empty()) plan.reports.push_back({kUndecodableKind, hydrogenLayersLeftOut(kHydrogenSoundsUndecodable, undecodable), undecodableBy});
    if (!muted.empty()) plan.reports.push_back({kMutedKind, hydrogenMutedLeftOut(muted), mutedBy});

    const LayerChoice choice = options.layers();
    ZoneFindings findings;
    // The sounds of the kit, each one recording of the zones.
    std::map<fs::path, std::size_t> recordings;
    // Gives a sound its existing number or the next free one: paths a, b, a get 0, 1, 0. Layers
    // that share a file thus count as one recording.
    const auto soundIndex = [&recordings](const fs::path& sound) { return recordings.emplace(sound, recordings.size()).first->second; };
    std::vector<ChosenZone> chosen;  // of the slice being laid
    // Fills chosen as a side effect, and addWave reads it, so a laid sound can be turned into a
    // wave only until the next call. With noted false the findings go to a local that is dropped,
    // and the plan's findings stay as they were.
    const auto soundsAt = [&](std::uint8_t velocity, bool noted) {
        ZoneFindings unnoted;
        chosen = layersAt(kit, zones, origins, velocity, noted ? findings : unnoted);
        std::vector<LaidSound> laid;
        for (std::size_t c = 0; c < chosen.size(); ++c) {
            const ZoneOrigin& origin = origins[chosen[c].zone];
            // The number of the file, not of the layer, goes into ZoneSound; together with note
            // and fraction it tells sounds apart.
            const std::size_t source = soundIndex(kit.instruments[origin.instrument].layers[origin.layer].sound);
            // A whole sound file, never cut: the file and the pitch tell two sounds apart, not points.
            laid.push_back({chosen[c].keys, ZoneSound{source, 0, 0, std::nullopt, chosen[c].pitch.note, chosen[c].pitch.fraction, std::nullopt}, c,
                           chosen[c].zone, chosen[c].tracked});
        }
        return laid;
    };
    const auto addWave = [&](const LaidSound& sound) {
        // The tag is the index into chosen that soundsAt stored with the sound.
        const ChosenZone& zone = chosen[sound.tag];
        const ZoneOrigin& origin = origins[zone.zone];
        HydrogenWave wave;
        wave.instrument = origin.instrument;
        wave.layer = origin.layer;
        // The lookup cannot fail for sounds of this kit, because layers with missing or
        // undecodable sounds were given no zone.
        wave.source = sounds.taken.at(kit.instruments[origin.instrument].layers[origin.layer].sound);
        wave.sources.push_back(fromFsPath(wave.source.path));
        // Note and fraction come from the laid sound, while rate and channels below come from the
        // sound file.
        wave.description.unityNote = sound.sound.note;
        wave.description.pitchFraction = sound.sound.fraction;
        wave.description.rate = wave.source.layout.rate;
        wave.description.channels = wave.source.layout.channels;
        wave.frames = wave.source.layout.frames();
        wave.decodedFormat = wave.source.decodedFormat;
        plan.waves.push_back(std::move(wave));
    };
    LaidPrograms laid;
    laid.lay({0, kKitKind, kit.name, {kHydrogenLayer, kHydrogenLayers}}, zones, choice, soundsAt, addWave, findings, plan.reports);

    // Runs after the layout, so these lines follow whatever lay adds to the reports.
    for (std::size_t k = 0; k < kUncarried.size(); ++k) {
        if (!notCarried[k].empty()) plan.reports.push_back({kUncarried[k].kind, hydrogenNotCarried(kUncarried[k].what, notCarried[k]), notCarriedBy[k]});
    }
    const auto add = [&plan](std::string_view kind, std::string_view line) { plan.reports.push_back({kind, std::string(line)}); };
    findings.kindLines(add);
    findings.countLines(choice, ZoneWords{kHydrogenLayer, kHydrogenLayers}, add);

    // Names last, once every program and wave is known: each is distinct across the kit.
    std::vector<std::string> instrumentNames;
    // One name per wave in the order of plan.waves, so an instrument with several waves appears
    // several times.
    for (const HydrogenWave& wave : plan.waves) instrumentNames.push_back(kit.instruments[wave.instrument].name);
    // Every program gets the kit's name as its title, whatever its index.
    nameInstrumentFiles(plan, laid, instrumentNames, [&kit](std::size_t) { return ProgramTitle{kit.name, kit.name}; });
    return plan;
}

HydrogenKitRead HydrogenFormat::read(const std::string& kitFolder) { return readHydrogenKit(toFsPath(kitFolder)); }

// After a failed read the kit file alone is named. Otherwise each layer's sound is added, whether
// or not it exists, and a shared sound appears more than once.
std::vector<fs::path> HydrogenFormat::namedInputs(const std::string& kitFolder, const Read& read) {
    std::vector<fs::path> named{toFsPath(kitFileOf(kitFolder))};
    if (!read.kit) return named;
    for (const HydrogenInstrument& instrument : read.kit->instruments) {
        for (const HydrogenLayer& layer : instrument.layers) named.push_back(layer.sound);
    }
    return named;
}

// Without a kit there is no name to build a folder from, so the input folder is given back.
std::string HydrogenFormat::outputFolder(const std::string& kitFolder, const Read& read, const std::string& outer) {
    return read.kit ? hydrogenOutputFolder(*read.kit, outer) : kitFolder;
}

// Needs a successful read: read.kit is dereferenced without a test.
HydrogenKitPlan HydrogenFormat::plan(const std::string&, const Read& read, const std::string& folder, const Options& options) {
    const HydrogenKit& kit = *read.kit;
    const HydrogenSounds sounds = lookAtKitSounds(kit);
    return planHydrogenKit(kit, sounds, folder, options);
}

void HydrogenFormat::WaveSource::write(const HydrogenWave& wave) {
    // Copies the whole sound, from frame 0 to its full length. addWave does not set wave.path, so
    // it has to be filled in before this runs.
    writeSoundFrames(toFsPath(wave.path), wave.description, wave.source, 0, wave.source.layout.frames());
}

}  // namespace tembrola
