/*
 * Plans how a drum kit becomes sample waves and programs, and picks the folder they go to. Each
 * layer of an instrument that has a key becomes a zone one key wide, and a parallel list of
 * origins leads from the zone back to its instrument and layer. For each velocity slice, the zones
 * are thinned to one per instrument component and laid as keygroups, and their sounds are matched
 * against a wave map shared by all slices. Names and paths are given at the end, because making
 * them distinct takes the full lists of waves and programs.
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

namespace tembrola {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderSuffix = "_programs";  // where the kit's name is its folder's
constexpr double kCentsPerSemitone = 100;
constexpr std::string_view kKitKind = "Kit";

// The settings a program cannot carry, by the words of their report line.
struct UncarriedSetting {
    HydrogenSetting setting;
    std::string_view what;
};
// A setting's position here is also its position in notCarried in planHydrogenKit, so the order of
// this table is the order of the report lines.
constexpr std::array<UncarriedSetting, kHydrogenSettingCount> kUncarried{{
    {HydrogenSetting::volume, kHydrogenVolume},
    {HydrogenSetting::pan, kHydrogenPan},
    {HydrogenSetting::gain, kHydrogenGain},
    {HydrogenSetting::muteGroup, kHydrogenMuteGroups},
    {HydrogenSetting::exclude, kHydrogenExcludes},
    {HydrogenSetting::filter, kHydrogenFilters},
    {HydrogenSetting::envelope, kHydrogenEnvelopes},
    {HydrogenSetting::randomPitch, kHydrogenRandomPitch},
    {HydrogenSetting::muted, kHydrogenMuted},
    {HydrogenSetting::stopNote, kHydrogenStopNotes},
    {HydrogenSetting::effects, kHydrogenEffects},
    {HydrogenSetting::components, kHydrogenComponents},
}};

// A layer as a zone of one key: the instrument's own, its root there, its pitch as the tuning.
InstrumentZone zoneOf(std::uint8_t key, const HydrogenLayer& layer) {
    InstrumentZone zone;
    zone.keys = {key, key};
    zone.velocities = {layer.velocities.low, layer.velocities.high};
    zone.root = key;
    // lround gives the nearest whole cent, halves away from zero: a pitch of -1.5 semitones
    // becomes -150, and 0.126 becomes 13.
    zone.tuning = static_cast<std::int32_t>(std::lround(layer.pitch * kCentsPerSemitone));
    return zone;
}

// Where each zone comes from.
struct ZoneOrigin {
    // Indexes into kit.instruments and that instrument's layers. origins[z] belongs to zones[z],
    // so the two lists must grow together.
    std::size_t instrument = 0, layer = 0;
};

// The layers that sound at velocity: of each instrument component, the first in the kit's order
// that holds it, as the drum machine picks one.
std::vector<ChosenZone> layersAt(const HydrogenKit& kit, std::span<const InstrumentZone> zones, std::span<const ZoneOrigin> origins,
                                 std::uint8_t velocity, ZoneFindings& findings) {
    std::vector<ChosenZone> chosen;
    std::set<std::pair<std::size_t, std::size_t>> sounding;  // (instrument, component)
    // zonesAt filters first, so a layer that does not sound at this velocity cannot take its
    // component's place from one that does.
    for (const ChosenZone& zone : zonesAt(zones, velocity, findings)) {
        const ZoneOrigin& origin = origins[zone.zone];
        const std::size_t component = kit.instruments[origin.instrument].layers[origin.layer].component;
        // The zones arrive in kit order and emplace succeeds once per pair, so the first layer
        // wins. With layers 0-80 and 60-127 in one component, velocity 70 takes the one listed
        // first.
        if (sounding.emplace(origin.instrument, component).second) chosen.push_back(zone);
    }
    return chosen;
}

}  // namespace

std::string hydrogenOutputFolder(const HydrogenKit& kit, const std::string& outputFolder) {
    // "Kit/" and "Kit" are one folder; "." and ".." name no folder to be beside.
    fs::path folder = kit.folder.lexically_normal();
    // A path that ends in a separator has an empty filename, and its parent_path is the same
    // folder without the separator.
    if (!folder.has_filename()) folder = folder.parent_path();
    if (folder.filename() == "." || folder.filename() == "..") folder = fs::absolute(folder).lexically_normal();
    const fs::path base = outputFolder.empty() ? folder.parent_path() : toFsPath(outputFolder);
    std::string name = fileSafeName(kit.name);
    // A kit "Rock" in kits/Rock with no output folder named would get kits/Rock, its own folder,
    // as the output; the suffix makes it kits/Rock_programs.
    if (name.empty() || (base / toFsPath(name)).lexically_normal() == folder) name += kFolderSuffix;
    return fromFsPath(base / toFsPath(name));
}

HydrogenKitPlan planHydrogenKit(const HydrogenKit& kit, const std::string& outputFolder, const HydrogenOptions& options) {
    HydrogenKitPlan plan;
    plan.kitFolder = fromFsPath(kit.folder);
    plan.outputFolder = outputFolder;
    for (const HydrogenReport& report : kit.reports) plan.reports.push_back(report.text);

    std::vector<InstrumentZone> zones;
    std::vector<ZoneOrigin> origins;
    std::vector<std::string> notCarried(kUncarried.size());
    for (std::size_t i = 0; i < kit.instruments.size(); ++i) {
        const HydrogenInstrument& instrument = kit.instruments[i];
        // Such an instrument gives no zone, and its settings are not reported either. The index i
        // still counts it, so origins stay valid indexes into kit.instruments.
        if (!instrument.key || instrument.layers.empty()) continue;
        for (std::size_t l = 0; l < instrument.layers.size(); ++l) {
            zones.push_back(zoneOf(*instrument.key, instrument.layers[l]));
            origins.push_back({i, l});
        }
        for (std::size_t k = 0; k < kUncarried.size(); ++k) {
            // Builds one list of names per setting, such as "Kick, Snare"; an empty string means
            // that no planned instrument uses the setting.
            if (instrument.sets(kUncarried[k].setting)) notCarried[k] += (notCarried[k].empty() ? "" : ", ") + escapedText(instrument.name);
        }
    }

    const LayerChoice choice{options.velocity, options.allLayers};
    ZoneFindings findings;
    SoundWaves waves;
    // The sounds of the kit, each one recording of the zones.
    std::map<fs::path, std::size_t> sounds;
    // sounds.size() is taken before the insertion, so new paths are numbered 0, 1, 2 and a path
    // seen before keeps its number.
    const auto soundIndex = [&sounds](const fs::path& sound) { return sounds.emplace(sound, sounds.size()).first->second; };
    std::vector<std::vector<PlannedKeygroup>> keygroupsOf;
    const std::vector<std::uint8_t> velocities = layerVelocities(zones, choice);
    // The slice number goes into the program as its layer, even when an earlier slice was dropped:
    // if slice 1 of 3 is refused, the programs left are layers 0 and 2 of 3.
    for (std::size_t slice = 0; slice < velocities.size(); ++slice) {
        const std::vector<ChosenZone> chosen = layersAt(kit, zones, origins, velocities[slice], findings);
        std::vector<LaidSound> laid;
        // c travels along as the tag, so that newWaveTags can lead back to the chosen zone behind
        // each new wave.
        for (std::size_t c = 0; c < chosen.size(); ++c) {
            const ZoneOrigin& origin = origins[chosen[c].zone];
            const std::size_t source = soundIndex(kit.instruments[origin.instrument].layers[origin.layer].sound);
            // A whole sound file, never cut: the file and the pitch tell two sounds apart, not points.
            laid.push_back({chosen[c].keys, ZoneSound{source, 0, 0, std::nullopt, chosen[c].pitch.note, chosen[c].pitch.fraction, std::nullopt}, c});
        }
        LaidProgram program = layKeygroups(laid, waves);
        // A slice with too many keygroups is reported and left out while the others go on.
        // layKeygroups has added nothing to waves in this case, so the numbering stays in step
        // with plan.waves.
        if (program.tooMany) {
            const std::string name = velocities.size() > 1 ? kit.name + " " + std::to_string(slice) : kit.name;
            plan.reports.push_back(tooManyKeygroups(kKitKind, name, program.keygroupsNeeded, kMaxProgramKeygroups));
            continue;
        }
        if (program.keygroups.empty()) continue;
        // Keygroups refer to waves by the number layKeygroups gave them. The tags come in that
        // numbering order, so appending one wave for each tag keeps plan.waves[n] equal to wave n;
        // skipping or reordering one would make keygroups play the wrong sound.
        for (std::size_t tag : program.newWaveTags) {
            const ChosenZone& zone = chosen[tag];
            const ZoneOrigin& origin = origins[zone.zone];
            HydrogenWave wave;
            wave.instrument = origin.instrument;
            wave.layer = origin.layer;
            wave.source.path = kit.instruments[origin.instrument].layers[origin.layer].sound;
            wave.description.unityNote = zone.pitch.note;
            wave.description.pitchFraction = zone.pitch.fraction;
            plan.waves.push_back(std::move(wave));
        }
        keygroupsOf.push_back(std::move(program.keygroups));
        // keygroupsOf and plan.programs grow together, which the naming loop relies on. The two
        // empty fields are filled there.
        plan.programs.push_back({slice, velocities.size(), {}, {}});
    }

    const auto add = [&plan](std::string_view line) { plan.reports.emplace_back(line); };
    for (std::size_t k = 0; k < kUncarried.size(); ++k) {
        if (!notCarried[k].empty()) add(hydrogenNotCarried(kUncarried[k].what, notCarried[k]));
    }
    findings.kindLines(add);
    findings.countLines(choice, ZoneWords{kHydrogenLayer, kHydrogenLayers}, add);

    // Names last, once every program and wave is known: each is distinct across the kit.
    std::vector<std::string> instrumentNames;
    // An instrument with three waves puts its name in three times; waveNames tells them apart and
    // answers in the same order.
    for (const HydrogenWave& wave : plan.waves) instrumentNames.push_back(kit.instruments[wave.instrument].name);
    const std::vector<WaveName> named = waveNames(instrumentNames, outputFolder);
    for (std::size_t w = 0; w < plan.waves.size(); ++w) {
        plan.waves[w].sampleName = named[w].sampleName;
        plan.waves[w].path = named[w].path;
    }
    std::vector<ProgramName> layeredNames;
    for (const HydrogenProgramPlan& program : plan.programs) layeredNames.push_back({kit.name, program.layer, program.layerCount});
    const std::vector<std::string> shownNames = programNames(layeredNames);
    // Kept across the loop, so that programPath sees the file names given to earlier programs.
    std::set<std::string> fileNames;
    for (std::size_t p = 0; p < plan.programs.size(); ++p) {
        HydrogenProgramPlan& program = plan.programs[p];
        std::vector<NamedKeygroup> keygroups;
        for (const PlannedKeygroup& keygroup : keygroupsOf[p]) {
            const HydrogenWave& wave = plan.waves[keygroup.wave];
            // Needs the final sample name, so the waves must have been named before this loop.
            keygroups.push_back({keygroup.keys, wave.sampleName, wave.description.unityNote});
            program.keygroupWaves.push_back(keygroup.wave);
        }
        program.program = plannedProgram(programPath(outputFolder, kit.name, program.layer, program.layerCount, fileNames), shownNames[p], keygroups);
    }
    return plan;
}

}  // namespace tembrola
