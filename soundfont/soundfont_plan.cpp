#include "soundfont/soundfont_conversion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/text_encoding.h"
#include "programfile/program_file.h"
#include "programfile/shared_names.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace sf2;

constexpr std::string_view kProgramExtension = ".s3p";
constexpr std::string_view kFolderSuffix = "_files";  // for a bank named without an extension
constexpr std::string_view kUnsafeCharacters = "<>:\"/\\|?*";
constexpr char kSafeCharacter = '_';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr std::array<std::string_view, 4> kReservedNames{"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> kNumberedReservedNames{"COM", "LPT"};  // with a digit 1-9
constexpr std::size_t kProgramNumberDigits = 3;

constexpr std::int32_t kCentsPerSemitone = 100;
constexpr std::uint8_t kHighestNote = 127;
constexpr unsigned kLowestVelocity = 1;
constexpr std::size_t kOneDigitLayers = 9;  // up to 9 layers a program name ends in one digit
constexpr std::uint64_t kFractionUnit = std::uint64_t{1} << 32;  // the pitch fraction of one semitone

// Generators a program cannot carry, by the kind its report names.
struct UncarriedKind {
    std::string_view text;
    std::vector<std::uint16_t> generators;
};
const std::array<UncarriedKind, 5> kUncarried{{
    {kSoundFontEnvelopes, {gen::modEnvDelay, gen::modEnvAttack, gen::modEnvHold, gen::modEnvDecay, gen::modEnvSustain, gen::modEnvRelease,
                           gen::keyToModEnvHold, gen::keyToModEnvDecay, gen::volEnvDelay, gen::volEnvAttack, gen::volEnvHold, gen::volEnvDecay,
                           gen::volEnvSustain, gen::volEnvRelease, gen::keyToVolEnvHold, gen::keyToVolEnvDecay, gen::modEnvToPitch,
                           gen::modEnvToFilterCutoff}},
    {kSoundFontFilter, {gen::filterCutoff, gen::filterQ}},
    {kSoundFontLfos, {gen::modLfoToPitch, gen::vibLfoToPitch, gen::modLfoToFilterCutoff, gen::modLfoToVolume, gen::modLfoDelay,
                      gen::modLfoFrequency, gen::vibLfoDelay, gen::vibLfoFrequency}},
    {kSoundFontEffectsSends, {gen::chorusSend, gen::reverbSend}},
    {kSoundFontFixedNotes, {gen::fixedKey, gen::fixedVelocity}},
}};

std::string threeDigits(unsigned value) {
    std::string text = std::to_string(value);
    if (text.size() < kProgramNumberDigits) text.insert(0, kProgramNumberDigits - text.size(), '0');
    return text;
}

bool reservedDeviceName(std::string_view base) {
    const std::string upper = asciiUpper(base);
    if (std::find(kReservedNames.begin(), kReservedNames.end(), upper) != kReservedNames.end()) return true;
    return upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9' &&
           std::find(kNumberedReservedNames.begin(), kNumberedReservedNames.end(), std::string_view(upper).substr(0, 3)) != kNumberedReservedNames.end();
}

bool globMatches(std::string_view pattern, std::string_view text) {
    // The usual two-pointer match: a "*" remembers where to resume when a later character fails.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    const auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); };
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++, resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1, t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<unsigned> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// A zone that sounds at the chosen velocity, with the keys its keygroup spans.
struct Candidate {
    const SoundFontZone* zone;
    SoundFontRange keys;
    UnityPitch pitch;
    std::optional<std::size_t> partner;  // the other half of its stereo pair, among the candidates
};

// A sound as the bank plays it: what makes two zones one wave.
using SoundKey = std::tuple<std::size_t, std::uint32_t, std::uint32_t, bool, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t,
                            std::optional<std::pair<std::size_t, std::uint32_t>>>;

bool loops(const SoundFontZone& zone) { return zone.sampleMode != SampleMode::noLoop; }

// Two halves can make one wave: the same length, rate, pitch and loop.
bool halvesMatch(const Candidate& a, const Candidate& b, const std::vector<SoundFontSample>& samples) {
    const SoundFontZone& x = *a.zone;
    const SoundFontZone& y = *b.zone;
    const bool sameLoop = loops(x) == loops(y) && (!loops(x) || (x.loopStart - x.start == y.loopStart - y.start && x.loopEnd - x.start == y.loopEnd - y.start));
    return x.end - x.start == y.end - y.start && samples[x.sample].sampleRate == samples[y.sample].sampleRate && a.pitch == b.pitch && sameLoop;
}

// What one preset's zones give rise to, counted so that each kind makes one report line.
struct PresetFindings {
    std::set<std::string_view> kinds;  // fixed texts
    std::set<std::int32_t> scaleTunings;
    std::set<std::pair<unsigned, unsigned>> layersLeftOut;
    std::size_t outside = 0, clamped = 0, empty = 0, pitchClamped = 0, mixed = 0, repaired = 0;
    std::vector<std::string> differingHalves;

    void lines(const SoundFontPreset& preset, std::uint8_t velocity, std::vector<std::string>& reports) const {
        const auto add = [&](std::string_view what) { reports.push_back(soundFontPresetNote(preset.bank, preset.program, preset.name, what)); };
        for (std::string_view kind : kinds) add(kind);
        if (!scaleTunings.empty()) {
            std::string values;
            for (std::int32_t value : scaleTunings) values += (values.empty() ? "" : ", ") + std::to_string(value);
            add(soundFontScaleTuning(values));
        }
        if (!layersLeftOut.empty()) {
            std::string ranges;
            for (const auto& [low, high] : layersLeftOut) {
                const unsigned takes = std::max(low, kLowestVelocity);  // velocity 0 is a note off
                ranges += (ranges.empty() ? "" : ", ") + std::to_string(low) + "-" + std::to_string(high) + " (--velocity " + std::to_string(takes) + ")";
            }
            add(soundFontLayersLeftOut(velocity, ranges));
        }
        if (outside > 0) add(soundFontZonesOutsideKeys(outside, kLowestProgramKey, kHighestProgramKey));
        if (clamped > 0) add(soundFontKeysClamped(clamped, kLowestProgramKey, kHighestProgramKey));
        if (empty > 0) add(soundFontEmptyZones(empty));
        if (pitchClamped > 0) add(soundFontPitchClamped(pitchClamped));
        if (mixed > 0) add(soundFontPairsMixed(mixed));
        if (repaired > 0) add(soundFontLinksRepaired(repaired));
        if (!differingHalves.empty()) {
            std::string pairs;
            for (const std::string& pair : differingHalves) pairs += (pairs.empty() ? "" : ", ") + pair;
            add(soundFontHalvesDiffer(pairs));
        }
    }
};

void noteUncarried(const SoundFontZone& zone, PresetFindings& findings) {
    for (const UncarriedKind& kind : kUncarried) {
        if (std::any_of(kind.generators.begin(), kind.generators.end(), [&zone](std::uint16_t g) { return zone.otherGenerators[g]; })) {
            findings.kinds.insert(kind.text);
        }
    }
    if (!zone.modulators.empty()) findings.kinds.insert(kSoundFontModulators);
    if (zone.attenuation != 0) findings.kinds.insert(kSoundFontAttenuation);
    if (zone.exclusiveClass != 0) findings.kinds.insert(kSoundFontExclusiveClass);
    if (zone.scaleTuning != kDefaultScaleTuning) findings.scaleTunings.insert(zone.scaleTuning);
    if (zone.sampleMode == SampleMode::loopThenEnd) findings.kinds.insert(kSoundFontLoopWhileHeld);
}

// The zones of a preset that sound at the velocity, inside the program's keys.
std::vector<Candidate> candidatesOf(const SoundFontPreset& preset, const SoundFontBank& bank, std::uint8_t velocity, PresetFindings& findings) {
    std::vector<Candidate> candidates;
    for (const SoundFontZone& zone : preset.zones) {
        if (velocity < zone.velocities.low || velocity > zone.velocities.high) {
            findings.layersLeftOut.emplace(zone.velocities.low, zone.velocities.high);
            continue;
        }
        if (zone.end <= zone.start) {
            ++findings.empty;
            continue;
        }
        if (zone.keys.high < kLowestProgramKey || zone.keys.low > kHighestProgramKey) {
            ++findings.outside;
            continue;
        }
        const SoundFontRange keys{std::max(zone.keys.low, kLowestProgramKey), std::min(zone.keys.high, kHighestProgramKey)};
        if (keys != zone.keys) ++findings.clamped;
        noteUncarried(zone, findings);
        const SoundFontSample& sample = bank.samples[zone.sample];
        const std::int32_t tuning = kCentsPerSemitone * zone.coarseTune + zone.fineTune + sample.pitchCorrection;
        const UnityPitch pitch = unityPitch(zone.rootKey, tuning, zone.scaleTuning, keys);
        if (pitch.clamped) ++findings.pitchClamped;
        if (tuning % kCentsPerSemitone != 0 || pitch.fraction != 0) findings.kinds.insert(kSoundFontNotWholeSemitones);
        candidates.push_back({&zone, keys, pitch, std::nullopt});
    }
    return candidates;
}

// Pairs each left half with a right half of the same keys: by their links where these name each
// other, else by the halves themselves.
void pairHalves(std::vector<Candidate>& candidates, const SoundFontBank& bank, PresetFindings& findings) {
    const auto channel = [&](const Candidate& c) { return bank.samples[c.zone->sample].channel(); };
    for (std::size_t l = 0; l < candidates.size(); ++l) {
        if (channel(candidates[l]) != SampleChannel::left || candidates[l].partner) continue;
        std::optional<std::size_t> differing;
        for (std::size_t r = 0; r < candidates.size(); ++r) {
            Candidate& right = candidates[r];
            if (channel(right) != SampleChannel::right || right.partner || right.keys != candidates[l].keys) continue;
            const std::size_t leftSample = candidates[l].zone->sample;
            const std::size_t rightSample = right.zone->sample;
            const bool linked = bank.samples[leftSample].link == rightSample && bank.samples[rightSample].link == leftSample;
            if (!halvesMatch(candidates[l], right, bank.samples)) {
                if (linked || !differing) differing = r;
                continue;
            }
            candidates[l].partner = r;
            right.partner = l;
            if (!linked) ++findings.repaired;
            break;
        }
        if (!candidates[l].partner && differing) {
            // Named once, however many key ranges lay the same two halves.
            std::string pair = escapedText(bank.samples[candidates[l].zone->sample].name) + " / " + escapedText(bank.samples[candidates[*differing].zone->sample].name);
            if (std::find(findings.differingHalves.begin(), findings.differingHalves.end(), pair) == findings.differingHalves.end()) {
                findings.differingHalves.push_back(std::move(pair));
            }
        }
    }
    for (const Candidate& c : candidates) {
        if (c.zone->pan != 0 && !c.partner) findings.kinds.insert(kSoundFontPan);
    }
}

// The velocities that stand for the preset's layers: the velocity axis cut at every zone's range
// bounds, one velocity for each piece that sounds other zones than the pieces before it.
std::vector<std::uint8_t> layerVelocities(const SoundFontPreset& preset) {
    std::set<unsigned> bounds{0};
    for (const SoundFontZone& zone : preset.zones) bounds.insert({zone.velocities.low, zone.velocities.high + 1u});
    std::set<std::vector<std::size_t>> seen;
    std::vector<std::uint8_t> velocities;
    for (unsigned velocity : bounds) {
        if (velocity > kHighestKey) break;
        std::vector<std::size_t> zones;
        for (std::size_t z = 0; z < preset.zones.size(); ++z) {
            if (velocity >= preset.zones[z].velocities.low && velocity <= preset.zones[z].velocities.high) zones.push_back(z);
        }
        if (!zones.empty() && seen.insert(zones).second) velocities.push_back(static_cast<std::uint8_t>(velocity));
    }
    return velocities;
}

// The program name of a layer: its number replaces the last characters, one digit for up to 9
// layers and two beyond, as the Awave conversion numbers its layers.
std::string layerName(const std::string& name, const SoundFontProgramPlan& program) {
    if (program.layerCount < 2) return name;
    std::string shown = samplerShownName(name);
    const std::string digits = program.layerCount <= kOneDigitLayers ? std::to_string(program.layer)
                                                                     : std::string(program.layer < 10 ? "0" : "") + std::to_string(program.layer);
    shown.replace(shown.size() - digits.size(), digits.size(), digits);
    return shown;
}

// A keygroup before the waves have names: its keys and its sound.
struct PlannedKeygroup {
    SoundFontRange keys;
    std::size_t wave;
};

}  // namespace

bool presetMatches(std::string_view pattern, const SoundFontPreset& preset) {
    if (pattern.empty()) return true;
    if (const std::size_t colon = pattern.find(':'); colon != std::string_view::npos) {
        const std::optional<unsigned> bankNumber = wholeNumber(pattern.substr(0, colon));
        const std::optional<unsigned> program = wholeNumber(pattern.substr(colon + 1));
        if (bankNumber && program) return preset.bank == *bankNumber && preset.program == *program;
    }
    return globMatches(pattern, preset.name);
}

std::string fileSafeName(std::string_view name) {
    std::string safe;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        safe += byte < kFirstPrintable || byte == kDelete || kUnsafeCharacters.find(c) != std::string_view::npos ? kSafeCharacter : c;
    }
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
    if (safe.empty()) return std::string(1, kSafeCharacter);
    const std::size_t dot = std::min(safe.find('.'), safe.size());
    if (reservedDeviceName(std::string_view(safe).substr(0, dot))) safe.insert(dot, 1, kSafeCharacter);
    return safe;
}

UnityPitch unityPitch(std::uint8_t root, std::int32_t tuning, std::int32_t scaleTuning, SoundFontRange keys) {
    const std::int64_t k = std::clamp(root, keys.low, keys.high);
    // u in cents: 100 k - ((k - root) x S + T), split into whole notes and what lies above.
    const std::int64_t cents = kCentsPerSemitone * k - ((k - root) * scaleTuning + tuning);
    if (cents < 0) return {0, 0, true};
    const std::int64_t note = cents / kCentsPerSemitone;
    // Whole cents: 99 of them round to less than 2^32, so the fraction never carries into the note.
    const std::int64_t rest = cents % kCentsPerSemitone;
    const std::uint64_t fraction = (static_cast<std::uint64_t>(rest) * kFractionUnit + kCentsPerSemitone / 2) / kCentsPerSemitone;
    if (note > kHighestNote) return {kHighestNote, 0, true};
    return {static_cast<std::uint8_t>(note), static_cast<std::uint32_t>(fraction), false};
}

std::string soundFontOutputFolder(const std::string& bankPath, const std::string& outputFolder) {
    const fs::path bank = toFsPath(bankPath);
    const fs::path name = bank.has_extension() ? bank.stem() : fs::path(bank.filename()) += toFsPath(kFolderSuffix);
    return fromFsPath((outputFolder.empty() ? bank.parent_path() : toFsPath(outputFolder)) / name);
}

SoundFontBankPlan planSoundFontBank(const SoundFontBank& bank, const std::string& outputFolder, const SoundFontOptions& options) {
    SoundFontBankPlan plan;
    plan.outputFolder = outputFolder;
    std::set<std::size_t> converted;
    for (std::size_t p = 0; p < bank.presets.size(); ++p) {
        if (presetMatches(options.presetPattern, bank.presets[p])) converted.insert(p);
    }
    for (const SoundFontReport& report : bank.reports) {
        if (!report.preset || converted.contains(*report.preset)) plan.reports.push_back(report.text);
    }
    if (bank.lowBytes) plan.reports.emplace_back(kSoundFontLowBytesUnused);

    std::map<SoundKey, std::size_t> waveOf;
    std::vector<std::vector<PlannedKeygroup>> keygroupsOf;  // of each program
    for (std::size_t p : converted) {
        const SoundFontPreset& preset = bank.presets[p];
        PresetFindings findings;
        const std::vector<std::uint8_t> layers = options.allLayers ? layerVelocities(preset) : std::vector<std::uint8_t>{options.velocity};
        for (std::size_t layer = 0; layer < layers.size(); ++layer) {
            std::vector<Candidate> candidates = candidatesOf(preset, bank, layers[layer], findings);
            pairHalves(candidates, bank, findings);

            // The sounds first, so that a preset refused for its size adds no wave.
            std::vector<std::pair<SoundFontRange, SoundKey>> sounds;
            std::vector<const Candidate*> soundOf;
            for (const Candidate& c : candidates) {
                const SoundFontZone& zone = *c.zone;
                if (c.partner && bank.samples[zone.sample].channel() == SampleChannel::right) continue;  // its left half makes the wave
                std::optional<std::pair<std::size_t, std::uint32_t>> right;
                if (c.partner) {
                    right.emplace(candidates[*c.partner].zone->sample, candidates[*c.partner].zone->start);
                    if (!options.stereo) ++findings.mixed;
                }
                SoundKey key{zone.sample, zone.start, zone.end, loops(zone), zone.loopStart, zone.loopEnd, c.pitch.note, c.pitch.fraction, right};
                if (std::find(sounds.begin(), sounds.end(), std::pair(c.keys, key)) != sounds.end()) continue;  // a sample laid twice on one range
                sounds.emplace_back(c.keys, key);
                soundOf.push_back(&c);
            }
            if (sounds.size() > kMaxSoundFontKeygroups) {
                plan.reports.push_back(soundFontTooManyKeygroups(layers.size() > 1 ? preset.name + " " + std::to_string(layer) : preset.name, sounds.size(), kMaxSoundFontKeygroups));
                continue;
            }
            if (sounds.empty()) continue;

            std::vector<PlannedKeygroup>& keygroups = keygroupsOf.emplace_back();
            for (std::size_t s = 0; s < sounds.size(); ++s) {
                const auto [at, isNew] = waveOf.try_emplace(sounds[s].second, plan.waves.size());
                if (isNew) {
                    const Candidate& c = *soundOf[s];
                    const SoundFontZone& zone = *c.zone;
                    PlannedWave& wave = plan.waves.emplace_back();
                    wave.frames = zone.end - zone.start;
                    wave.offset = bank.points.offset + kPointSize * zone.start;
                    wave.samples.push_back(zone.sample);
                    wave.description.rate = bank.samples[zone.sample].sampleRate;
                    wave.description.unityNote = c.pitch.note;
                    wave.description.pitchFraction = c.pitch.fraction;
                    if (loops(zone)) wave.description.loop = WaveLoop{zone.loopStart - zone.start, zone.loopEnd - zone.start - 1};
                    if (c.partner) {
                        const SoundFontZone& right = *candidates[*c.partner].zone;
                        wave.rightOffset = bank.points.offset + kPointSize * right.start;
                        wave.samples.push_back(right.sample);
                        wave.mixed = !options.stereo;
                        wave.description.channels = options.stereo ? 2 : 1;
                    }
                }
                keygroups.push_back({sounds[s].first, at->second});
            }
            std::stable_sort(keygroups.begin(), keygroups.end(),
                             [](const PlannedKeygroup& a, const PlannedKeygroup& b) { return std::pair(a.keys.low, a.keys.high) < std::pair(b.keys.low, b.keys.high); });
            plan.programs.push_back({p, layer, layers.size(), {}, {}});
        }
        if (options.allLayers) findings.layersLeftOut.clear();
        findings.lines(preset, options.velocity, plan.reports);
    }

    // Names last, once every program and wave is known: each is distinct across the bank.
    std::vector<std::string> waveNames;
    for (const PlannedWave& wave : plan.waves) waveNames.push_back(asciiUpper(bank.samples[wave.samples.front()].name));
    waveNames = uniqueSampleNames(waveNames);
    for (std::size_t w = 0; w < plan.waves.size(); ++w) {
        for (std::size_t sample : plan.waves[w].samples) plan.waves[w].sources.push_back(bank.samples[sample].name);
        plan.waves[w].sampleName = waveNames[w];
        plan.waves[w].path = fromFsPath(toFsPath(outputFolder) / toFsPath(fileSafeName(copyFileName(waveNames[w]))));
    }
    std::vector<std::string> programNames;
    for (const SoundFontProgramPlan& program : plan.programs) programNames.push_back(layerName(asciiUpper(bank.presets[program.preset].name), program));
    programNames = uniqueSampleNames(programNames);
    std::set<std::string> fileNames;  // letter case aside, as Windows compares them
    for (std::size_t i = 0; i < plan.programs.size(); ++i) {
        SoundFontProgramPlan& program = plan.programs[i];
        const SoundFontPreset& preset = bank.presets[program.preset];
        const std::string stem = fileSafeName(threeDigits(preset.bank) + "-" + threeDigits(preset.program) + " " + preset.name);
        const std::string layer = program.layerCount > 1 ? "_" + std::to_string(program.layer) : "";
        std::string fileName = stem + layer + std::string(kProgramExtension);
        for (std::size_t n = 2; !fileNames.insert(asciiUpper(fileName)).second; ++n) {
            fileName = stem + " " + std::to_string(n) + layer + std::string(kProgramExtension);
        }
        program.program.path = fromFsPath(toFsPath(outputFolder) / toFsPath(fileName));

        std::vector<KeygroupBlock> blocks;
        for (const PlannedKeygroup& keygroup : keygroupsOf[i]) {
            KeygroupBlock& block = blocks.emplace_back(prepareKeygroupBlock(plan.waves[keygroup.wave].sampleName));
            setParameter(block, keygroup_byte::keyLow, keygroup.keys.low);
            setParameter(block, keygroup_byte::keyHigh, keygroup.keys.high);
            program.keygroupWaves.push_back(keygroup.wave);
            program.program.rootKeys.push_back(plan.waves[keygroup.wave].description.unityNote);
        }
        ProgramBlock block{};
        encodeSamplerName(programNames[i], nameSlots(block, program_byte::programName));
        applyProgramDefaults(block);
        setParameter(block, program_byte::keygroupCount, static_cast<std::int64_t>(blocks.size()));
        program.program.image = assembleProgramFile(block, blocks);
    }
    return plan;
}

}  // namespace tembrola
