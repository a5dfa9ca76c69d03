#include "soundfont/soundfont_conversion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {

// The words of its command and its desktop job.
const InstrumentWords SoundFontFormat::kWords{
    "soundfont", "BANK", "bank", "banks", "SoundFont conversion",
    "Convert SoundFont banks: BANK.sf2 (or the compressed BANK.sf3) becomes the folder BANK holding one program per preset and the waves they play",
    "SoundFont banks (.sf2, .sf3)", "Make each bank's folder inside FOLDER rather than beside the bank",
    "Convert the zones that hold this velocity (1-127)",
    "Write one program per velocity layer, its velocities in its file's name (BBB-PPP Preset v068-079.s3p)",
    "preset", "presets",
};

namespace {

using namespace sf2;

constexpr std::size_t kProgramNumberDigits = 3;
constexpr std::int32_t kCentsPerSemitone = 100;
constexpr std::string_view kPresetKind = "Preset";

// The summary's words for what a preset's programs cannot carry, and its report's line.
constexpr ReportText kEnvelopes{report_kind::kEnvelopes, kSoundFontEnvelopes};
constexpr ReportText kFilter{report_kind::kFilter, kSoundFontFilter};
constexpr ReportText kLfos{report_kind::kLfos, kSoundFontLfos};
constexpr ReportText kModulators{report_kind::kModulation, kSoundFontModulators};
constexpr ReportText kPan{report_kind::kPan, kSoundFontPan};
constexpr ReportText kAttenuation{report_kind::kLevels, kSoundFontAttenuation};
constexpr ReportText kChokeGroups{report_kind::kChokeGroups, kSoundFontExclusiveClass};
constexpr ReportText kEffectsSends{report_kind::kEffects, kSoundFontEffectsSends};
constexpr ReportText kFixedNotes{"fixed key or velocity not carried", kSoundFontFixedNotes};
constexpr ReportText kLoopWhileHeld{report_kind::kLoopThroughRelease, kSoundFontLoopWhileHeld};
constexpr std::string_view kPairsMixedKind = "stereo mixed to mono";
constexpr std::string_view kHalvesDifferKind = "stereo halves that differ played as two mono waves";
constexpr std::string_view kStreamRefusedKind = "not converted: a compressed sample cannot be decoded";
constexpr std::string_view kLowBytesKind = "24-bit samples played at 16 bits";

// The words of the bank's own findings; a finding that changes nothing the listener hears (a loop
// with few guard points or of few points, which plays as it is; a stray global zone, or low bytes
// that do not count, which players pass over as well) has none and is not reported.
std::optional<std::string_view> bankFindingKind(SoundFontIssue issue) {
    switch (issue) {
        case SoundFontIssue::romSample: return "samples in a sound ROM left out";
        case SoundFontIssue::loopDropped: return "loops that cannot play left out (the sounds play once)";
        case SoundFontIssue::offsetsOutside: return "zones reaching outside their sample held at its edges";
        case SoundFontIssue::lowBytesIgnored:  // low bytes that do not count, as no player counts them
        case SoundFontIssue::fewGuardPoints:
        case SoundFontIssue::shortLoop:
        case SoundFontIssue::zoneIgnored: return std::nullopt;
    }
    return std::nullopt;
}

// Generators a program cannot carry, by the kind its report names.
struct UncarriedKind {
    ReportText text;
    // Generator numbers, used as indices into a zone's otherGenerators.
    std::vector<std::uint16_t> generators;
};
const std::array<UncarriedKind, 5> kUncarried{{
    {kEnvelopes, {gen::modEnvDelay, gen::modEnvAttack, gen::modEnvHold, gen::modEnvDecay, gen::modEnvSustain, gen::modEnvRelease,
                           gen::keyToModEnvHold, gen::keyToModEnvDecay, gen::volEnvDelay, gen::volEnvAttack, gen::volEnvHold, gen::volEnvDecay,
                           gen::volEnvSustain, gen::volEnvRelease, gen::keyToVolEnvHold, gen::keyToVolEnvDecay, gen::modEnvToPitch,
                           gen::modEnvToFilterCutoff}},
    {kFilter, {gen::filterCutoff, gen::filterQ}},
    {kLfos, {gen::modLfoToPitch, gen::vibLfoToPitch, gen::modLfoToFilterCutoff, gen::modLfoToVolume, gen::modLfoDelay,
                      gen::modLfoFrequency, gen::vibLfoDelay, gen::vibLfoFrequency}},
    {kEffectsSends, {gen::chorusSend, gen::reverbSend}},
    {kFixedNotes, {gen::fixedKey, gen::fixedVelocity}},
}};

// Pads with zeros on the left, so 7 gives "007"; a longer number keeps all its digits.
std::string threeDigits(unsigned value) {
    std::string text = std::to_string(value);
    if (text.size() < kProgramNumberDigits) text.insert(0, kProgramNumberDigits - text.size(), '0');
    return text;
}

// The pattern must cover the whole text, and letter case is ignored. With "pi*o" and "Piano", the
// star first stands for nothing, then takes "a" and "n" until "o" fits.
bool globMatches(std::string_view pattern, std::string_view text) {
    // The usual two-pointer match: a "*" remembers where to resume when a later character fails.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F may
    // be, hence the casts.
    const auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); };
    while (t < text.size()) {
        // A "*" is kept out of the literal comparison; otherwise a "*" in the text would use up
        // the pattern's star as an ordinary character.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star stands for nothing at first: only the pattern moves on, and t stays where
            // it is.
            star = p++, resume = t;
        } else if (star != std::string_view::npos) {
            // The last star takes one character more and the rest of the pattern starts again
            // behind it. resume grows each time, so the loop ends.
            p = star + 1, t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern characters left over once the text is used up mean no match; trailing stars were
    // skipped, as they may stand for nothing.
    return p == pattern.size();
}

// Accepts decimal digits alone: a sign, a space or an empty text gives nullopt.
std::optional<unsigned> wholeNumber(std::string_view text) {
    // Five digits reach at most 99999, so the sum below cannot overflow a 32-bit unsigned.
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// A zone that sounds at the chosen velocity, with the other half of its stereo pair among the
// candidates.
struct Candidate {
    const SoundFontZone* zone;
    std::size_t index;  // of the zone in its preset
    NoteRange keys;
    UnityPitch pitch;
    std::optional<KeyTracking> tracked;
    // An index into the same candidate vector, set on both halves of a pair.
    std::optional<std::size_t> partner;
};

// A zone that loops only while the key is held counts as looping too; noteUncarried reports the
// difference.
bool loops(const SoundFontZone& zone) { return zone.sampleMode != SampleMode::noLoop; }

// Two halves can make one wave: the same length, rate, pitch and loop, both copied or both decoded.
bool halvesMatch(const Candidate& a, const Candidate& b, const std::vector<SoundFontSample>& samples) {
    const SoundFontZone& x = *a.zone;
    const SoundFontZone& y = *b.zone;
    if (samples[x.sample].stream.has_value() != samples[y.sample].stream.has_value()) return false;
    const bool sameLoop = loops(x) == loops(y) && (!loops(x) || (x.loopStart - x.start == y.loopStart - y.start && x.loopEnd - x.start == y.loopEnd - y.start));
    return x.end - x.start == y.end - y.start && samples[x.sample].sampleRate == samples[y.sample].sampleRate && a.pitch == b.pitch &&
           a.tracked == b.tracked && sameLoop;
}

// What one preset's zones give rise to, counted so that each kind makes one report line.
struct PresetFindings {
    ZoneFindings zones;  // the kinds of the bank's own among them
    std::size_t mixed = 0;
    // Kept in the order found; pairHalves keeps duplicates out.
    std::vector<std::string> differingHalves;

    // A pair found by its zones where the samples' links do not name each other plays as the
    // bank means: nothing to report.
    void lines(const SoundFontPreset& preset, const std::vector<std::string>& subjects, const LayerChoice& choice, std::vector<ReportLine>& reports) const {
        const auto add = [&](std::string_view kind, std::string_view what) {
            reports.push_back({kind, soundFontPresetNote(preset.bank, preset.program, preset.name, what), subjects});
        };
        zones.kindLines(add);
        zones.countLines(choice, kZoneWords, add);
        if (mixed > 0) add(kPairsMixedKind, soundFontPairsMixed(mixed));
        if (!differingHalves.empty()) {
            std::string pairs;
            for (const std::string& pair : differingHalves) pairs += (pairs.empty() ? "" : ", ") + pair;
            add(kHalvesDifferKind, soundFontHalvesDiffer(pairs));
        }
    }
};

void noteUncarried(const SoundFontZone& zone, PresetFindings& findings) {
    std::set<ReportText>& kinds = findings.zones.kinds;
    for (const UncarriedKind& kind : kUncarried) {
        if (std::any_of(kind.generators.begin(), kind.generators.end(), [&zone](std::uint16_t g) { return zone.otherGenerators[g]; })) {
            kinds.insert(kind.text);
        }
    }
    if (zone.modulated) kinds.insert(kModulators);
    if (zone.attenuation != 0) kinds.insert(kAttenuation);
    if (zone.exclusiveClass != 0) kinds.insert(kChokeGroups);
    if (zone.sampleMode == SampleMode::loopThenEnd) kinds.insert(kLoopWhileHeld);
}

// The preset's zones as an instrument's: the tuning of both levels and the sample's correction.
std::vector<InstrumentZone> instrumentZones(const SoundFontPreset& preset, const SoundFontBank& bank) {
    std::vector<InstrumentZone> zones;
    // Each zone gets an entry, even one without sample points: candidatesOf uses an index into
    // this list to look up preset.zones, so leaving one out would shift all that follow.
    for (const SoundFontZone& zone : preset.zones) {
        const std::int32_t tuning = kCentsPerSemitone * zone.coarseTune + zone.fineTune + bank.samples[zone.sample].pitchCorrection;
        // The tuning is in cents: a coarse tune of 2, a fine tune of -30 and a correction of 5
        // give 175. The third field tells whether the zone has any points at all.
        zones.push_back({zone.keys, zone.velocities, zone.end > zone.start, zone.rootKey, tuning, zone.scaleTuning});
    }
    return zones;
}

// The zones of a preset that sound at the velocity, inside the program's keys.
std::vector<Candidate> candidatesOf(const SoundFontPreset& preset, std::span<const InstrumentZone> zones, std::uint8_t velocity, PresetFindings& findings) {
    std::vector<Candidate> candidates;
    for (const ChosenZone& chosen : zonesAt(zones, velocity, findings.zones)) {
        const SoundFontZone& zone = preset.zones[chosen.zone];
        noteUncarried(zone, findings);
        candidates.push_back({&zone, chosen.zone, chosen.keys, chosen.pitch, chosen.tracked, std::nullopt});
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
        if (c.zone->pan != 0 && !c.partner) findings.zones.kinds.insert(kPan);
    }
}

// The sounds of the candidates, a pair as its left half; the tag is the candidate's index.
std::vector<LaidSound> soundsOf(const std::vector<Candidate>& candidates, const SoundFontBank& bank, bool stereo, PresetFindings& findings) {
    std::vector<LaidSound> sounds;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        const SoundFontZone& zone = *c.zone;
        if (c.partner && bank.samples[zone.sample].channel() == SampleChannel::right) continue;  // its left half makes the wave
        ZoneSound sound{zone.sample, zone.start, zone.end, std::nullopt, c.pitch.note, c.pitch.fraction, std::nullopt};
        if (loops(zone)) sound.loop.emplace(zone.loopStart, zone.loopEnd);
        if (c.partner) {
            sound.right.emplace(candidates[*c.partner].zone->sample, candidates[*c.partner].zone->start);
            if (!stereo) ++findings.mixed;
        }
        sounds.push_back({c.keys, sound, i, c.index, c.tracked});
    }
    return sounds;
}

// Where a wave's half begins: at a point of smpl in the file, or at a frame of its stream.
std::uint64_t halfOffset(const SoundFontBank& bank, const SoundFontZone& zone) {
    return bank.samples[zone.sample].stream ? zone.start : bank.points.offset + kPointSize * zone.start;
}

// The wave of a candidate's sound as it is laid (a tracked zone's, at one of its keys).
PlannedWave plannedWave(const LaidSound& laid, const std::vector<Candidate>& candidates, const SoundFontBank& bank, bool stereo) {
    const Candidate& c = candidates[laid.tag];
    const SoundFontZone& zone = *c.zone;
    PlannedWave wave;
    wave.frames = zone.end - zone.start;
    wave.offset = halfOffset(bank, zone);
    if (const std::optional<SoundFontStream>& stream = bank.samples[zone.sample].stream) {
        wave.stream = stream->bytes;
        wave.decodedFormat = stream->format;
    }
    wave.samples.push_back(zone.sample);
    wave.description.rate = bank.samples[zone.sample].sampleRate;
    wave.description.unityNote = laid.sound.note;
    wave.description.pitchFraction = laid.sound.fraction;
    if (loops(zone)) wave.description.loop = WaveLoop{zone.loopStart - zone.start, zone.loopEnd - zone.start - 1};
    if (c.partner) {
        const SoundFontZone& right = *candidates[*c.partner].zone;
        wave.rightOffset = halfOffset(bank, right);
        if (const std::optional<SoundFontStream>& stream = bank.samples[right.sample].stream) wave.rightStream = stream->bytes;
        wave.samples.push_back(right.sample);
        wave.mixed = !stereo;
        wave.description.channels = stereo ? 2 : 1;
    }
    return wave;
}

// The first sample of the preset's zones whose stream cannot be decoded.
const SoundFontSample* undecodableSample(const SoundFontPreset& preset, const SoundFontBank& bank) {
    for (const SoundFontZone& zone : preset.zones) {
        const SoundFontSample& sample = bank.samples[zone.sample];
        if (sample.stream && !sample.stream->failure.empty()) return &sample;
    }
    return nullptr;
}

}  // namespace

std::vector<std::size_t> inPresetOrder(std::span<const SoundFontPreset> presets, const std::set<std::size_t>& chosen) {
    std::vector<std::size_t> order(chosen.begin(), chosen.end());
    std::stable_sort(order.begin(), order.end(), [&presets](std::size_t a, std::size_t b) {
        return std::pair(presets[a].bank, presets[a].program) < std::pair(presets[b].bank, presets[b].program);
    });
    return order;
}

// An empty pattern takes every preset. Two numbers around a colon are compared by value, so
// "000:005" and "0:5" pick the same preset.
bool presetMatches(std::string_view pattern, const SoundFontPreset& preset) {
    if (pattern.empty()) return true;
    if (const std::size_t colon = pattern.find(':'); colon != std::string_view::npos) {
        const std::optional<unsigned> bankNumber = wholeNumber(pattern.substr(0, colon));
        const std::optional<unsigned> program = wholeNumber(pattern.substr(colon + 1));
        if (bankNumber && program) return preset.bank == *bankNumber && preset.program == *program;
    }
    // Also reached when a side of the colon is no number, so a preset name containing a colon can
    // still be matched.
    return globMatches(pattern, preset.name);
}

SoundFontBankPlan planSoundFontBank(const SoundFontBank& bank, const std::string& outputFolder, const SoundFontOptions& options) {
    SoundFontBankPlan plan;
    plan.outputFolder = outputFolder;
    std::set<std::size_t> converted;
    for (std::size_t p = 0; p < bank.presets.size(); ++p) {
        if (presetMatches(options.presetPattern, bank.presets[p])) converted.insert(p);
    }
    plan.parts = converted.size();
    const auto subjectOf = [](std::size_t preset) { return std::vector<std::string>{std::to_string(preset)}; };
    for (const SoundFontReport& report : bank.reports) {
        const std::optional<std::string_view> kind = bankFindingKind(report.issue);
        if (kind && (!report.preset || converted.contains(*report.preset))) plan.reports.push_back({*kind, report.text, report.preset ? subjectOf(*report.preset) : std::vector<std::string>{}});
    }
    if (bank.lowBytes) plan.reports.push_back({kLowBytesKind, std::string(kSoundFontLowBytesUnused)});

    const LayerChoice choice = options.layers();
    LaidPrograms laid;
    for (std::size_t p : inPresetOrder(bank.presets, converted)) {
        const SoundFontPreset& preset = bank.presets[p];
        if (const SoundFontSample* sample = undecodableSample(preset, bank)) {
            plan.reports.push_back({kStreamRefusedKind, soundFontPresetNote(preset.bank, preset.program, preset.name, presetStreamRefused(sample->name, sample->stream->failure)),
                                    subjectOf(p)});
            continue;
        }
        const std::vector<InstrumentZone> zones = instrumentZones(preset, bank);
        PresetFindings findings;
        std::vector<Candidate> candidates;  // of the layer being laid
        const auto soundsAt = [&](std::uint8_t velocity, bool noted) {
            PresetFindings unnoted;
            PresetFindings& into = noted ? findings : unnoted;
            candidates = candidatesOf(preset, zones, velocity, into);
            pairHalves(candidates, bank, into);
            return soundsOf(candidates, bank, options.stereo, into);
        };
        const auto addWave = [&](const LaidSound& sound) { plan.waves.push_back(plannedWave(sound, candidates, bank, options.stereo)); };
        laid.lay({p, kPresetKind, preset.name}, zones, choice, soundsAt, addWave, findings.zones, plan.reports, subjectOf(p));
        findings.lines(preset, subjectOf(p), choice, plan.reports);
    }

    // Names last, once every program and wave is known: each is distinct across the bank.
    std::vector<std::string> sourceNames;
    for (PlannedWave& wave : plan.waves) {
        sourceNames.push_back(bank.samples[wave.samples.front()].name);
        for (std::size_t sample : wave.samples) wave.sources.push_back(bank.samples[sample].name);
    }
    nameInstrumentFiles(plan, laid, sourceNames, [&bank](std::size_t p) {
        const SoundFontPreset& preset = bank.presets[p];
        return ProgramTitle{preset.name, threeDigits(preset.bank) + "-" + threeDigits(preset.program) + " " + preset.name};
    });
    return plan;
}

SoundFontRead SoundFontFormat::read(const std::string& bankPath) { return readSoundFontFile(toFsPath(bankPath)); }

SoundFontBankPlan SoundFontFormat::plan(const std::string& bankPath, const Read& read, const std::string& folder, const Options& options) {
    SoundFontBankPlan plan = planSoundFontBank(*read.bank, folder, options);
    if (plan.programs.empty() && !options.presetPattern.empty() &&
        std::none_of(read.bank->presets.begin(), read.bank->presets.end(), [&options](const SoundFontPreset& p) { return presetMatches(options.presetPattern, p); })) {
        plan.failure = soundFontNoPresetMatches(bankPath, options.presetPattern);
    }
    return plan;
}

}  // namespace tembrola
