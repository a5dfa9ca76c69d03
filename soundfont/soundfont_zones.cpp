// Presets out of checked records: each preset zone over each zone of its instrument, the way a
// note would find them. At each level a first zone without its index generator (instrument,
// sampleID) is the global zone, whose generators and modulators the level's other zones start
// from; a later zone without one is left out. The preset level then adds to the instrument level,
// but for the ranges, which both must let a note through, and for the generators it may not set.

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "files/messages.h"
#include "soundfont/preset_records.h"

namespace tembrola::sf2 {
namespace {

// The generators a zone carries in fields of its own; the rest go into otherGenerators.
constexpr std::array<std::uint16_t, 16> kCarried{
    gen::startOffset, gen::endOffset,    gen::loopStartOffset, gen::loopEndOffset,  gen::startCoarseOffset, gen::endCoarseOffset,
    gen::loopStartCoarseOffset, gen::loopEndCoarseOffset, gen::sampleModes, gen::overridingRootKey, gen::coarseTune, gen::fineTune,
    gen::scaleTuning, gen::pan,          gen::attenuation,     gen::exclusiveClass,
};
// A linear search through the table; resolve uses it so that no generator stands both in a zone
// field and in otherGenerators.
constexpr bool carried(std::size_t number) { return std::find(kCarried.begin(), kCarried.end(), number) != kCarried.end(); }

// One zone of one level, its level's global zone applied.
struct LevelZone {
    std::array<std::int16_t, kGeneratorCount> amount{};
    std::bitset<kGeneratorCount> set;
    SoundFontRange keys;
    SoundFontRange velocities;
    bool modulated = false;  // a modulator of its own or of the global zone applies
    std::optional<std::uint16_t> target;  // the instrument or the sample; none in a global zone
};

// The tables of one level, and the generator that ends its zones.
struct Level {
    Records owners, bags, generators, modulators;
    std::size_t bagField;
    std::uint16_t index;
    bool presetLevel;
};
constexpr Level kPresetLevel{Records::phdr, Records::pbag, Records::pgen, Records::pmod, kPresetBagOffset, gen::instrument, true};
constexpr Level kInstrumentLevel{Records::inst, Records::ibag, Records::igen, Records::imod, kInstrumentBagOffset, gen::sampleId, false};

// A bag's generators up to the index generator (those after it belong to no zone; the last of
// duplicates counts), and whether it has modulators.
LevelZone readBag(const PresetRecords& records, const Level& level, std::size_t bag) {
    const RecordTable& bags = records[level.bags];
    const RecordTable& generators = records[level.generators];
    LevelZone zone;
    for (std::size_t g = bags.u16(bag, kBagGeneratorOffset); g < bags.u16(bag + 1, kBagGeneratorOffset); ++g) {
        const std::uint16_t oper = generators.u16(g, kGeneratorOperOffset);
        if (oper == level.index) {
            zone.target = generators.u16(g, kGeneratorAmountOffset);
            break;
        }
        switch (generatorUse(oper)) {
            case GeneratorUse::unused:
            case GeneratorUse::index:  // the other level's index generator means nothing here
                break;
            case GeneratorUse::range: {
                const SoundFontRange range{generators.u8(g, kGeneratorAmountOffset), generators.u8(g, kGeneratorAmountOffset + 1)};
                (oper == gen::keyRange ? zone.keys : zone.velocities) = range;
                zone.set.set(oper);
                break;
            }
            default:
                zone.amount[oper] = generators.s16(g, kGeneratorAmountOffset);
                zone.set.set(oper);
        }
    }
    zone.modulated = bags.u16(bag + 1, kBagModulatorOffset) > bags.u16(bag, kBagModulatorOffset);
    return zone;
}

// A local zone over the global one: its generators replace the global ones. Its modulators
// replace global ones of the same source, destination and transform, so that it has modulators
// when either zone has them.
LevelZone overGlobal(const LevelZone& global, LevelZone local) {
    if (!local.set[gen::keyRange]) local.keys = global.keys;
    if (!local.set[gen::velocityRange]) local.velocities = global.velocities;
    for (std::size_t g = 0; g < kGeneratorCount; ++g) {
        if (local.set[g] || !global.set[g]) continue;
        local.amount[g] = global.amount[g];
        local.set.set(g);
    }
    local.modulated = local.modulated || global.modulated;
    return local;
}

// Gives the owner's zones in file order, each with a target, which the callers dereference without
// a test. With bags 5 to 7, where 5 and 7 have no index generator, 5 becomes the global zone, 6 is
// returned with it applied, and 7 is reported as number 2. The preset is only passed on to the
// reports and is empty at the instrument level.
std::vector<LevelZone> zonesOf(const PresetRecords& records, const Level& level, std::size_t owner, std::optional<std::size_t> preset,
                               std::vector<SoundFontReport>& reports) {
    const RecordTable& owners = records[level.owners];
    const std::size_t first = owners.u16(owner, level.bagField);
    const std::size_t last = owners.u16(owner + 1, level.bagField);
    std::optional<LevelZone> global;
    std::vector<LevelZone> zones;
    for (std::size_t bag = first; bag < last; ++bag) {
        LevelZone zone = readBag(records, level, bag);
        if (zone.target) {
            zones.push_back(global ? overGlobal(*global, std::move(zone)) : std::move(zone));
        } else if (bag == first) {
            // Only the first bag can get here, so the global zone is known before any zone that
            // needs it. An owner with nothing but a global zone yields no zones.
            global = std::move(zone);
        } else {
            reports.push_back({SoundFontIssue::zoneIgnored, preset, std::nullopt, zoneLeftOut(level.presetLevel, owners.name(owner), bag - first)});
        }
    }
    return zones;
}

// Both ends are inclusive: 36 to 60 with 48 to 72 gives 48 to 60, while 0 to 40 with 41 to 60
// gives nothing. The cap at kHighestKey holds for velocities as well as keys.
std::optional<SoundFontRange> intersect(SoundFontRange a, SoundFontRange b) {
    const SoundFontRange both{std::max(a.low, b.low), std::min({a.high, b.high, kHighestKey})};
    if (both.low > both.high) return std::nullopt;
    return both;
}

// Any other amount, 2 and negative ones included, plays without a loop.
SampleMode sampleModeOf(std::int32_t amount) {
    switch (amount) {
        case 1: return SampleMode::loop;
        case 3: return SampleMode::loopThenEnd;
        default: return SampleMode::noLoop;
    }
}

// Places the zone within its sample and keeps its loop where it can play; reports each finding
// once for the same sample and points, with the first preset it was found in.
class Placement {
public:
    // Keeps references only, so both vectors must outlive the object.
    Placement(const std::vector<SoundFontSample>& samples, std::vector<SoundFontReport>& reports) : samples_(samples), reports_(reports) {}

    // Expects the offsets and the sample mode as resolve left them, and writes the absolute points
    // into the zone.
    void place(SoundFontZone& zone, std::size_t preset) {
        const SoundFontSample& sample = samples_[zone.sample];
        // Summed in 64 bits with sign: a start of 100 with an offset of -200 must come out as -100
        // to be noticed, where unsigned 32-bit points would wrap to a huge position.
        std::int64_t start = std::int64_t{sample.start} + zone.startOffset;
        std::int64_t end = std::int64_t{sample.end} + zone.endOffset;
        const bool outside = start < sample.start || end > sample.end || end < start;
        start = std::clamp<std::int64_t>(start, sample.start, sample.end);
        // Clamped from the start already corrected, so the end never lies before it. In a sample
        // from 1000 to 5000, offsets of 3000 and -2000 give 4000 and 3000; the end moves up to
        // 4000 and the zone is empty.
        end = std::clamp<std::int64_t>(end, start, sample.end);
        zone.start = static_cast<std::uint32_t>(start);
        zone.end = static_cast<std::uint32_t>(end);
        // The loop offsets count from the sample's own loop points, so moving the zone's start
        // does not move its loop.
        const std::int64_t loopStart = std::int64_t{sample.loopStart} + zone.loopStartOffset;
        const std::int64_t loopEnd = std::int64_t{sample.loopEnd} + zone.loopEndOffset;
        const Finding finding{zone.sample, preset, start, end, loopStart, loopEnd};
        const std::string& name = samples_[zone.sample].name;
        if (outside) report(SoundFontIssue::offsetsOutside, finding, offsetsOutsideSample(name, start, end));
        // Loop points matter only to a zone that loops, so the others leave before the loop
        // checks, though after the report on their offsets.
        if (zone.sampleMode == SampleMode::noLoop) return;
        // The loop may touch either end of the zone but not cross it, and it needs at least one
        // point. A zone that fails keeps its place and plays unlooped.
        if (loopEnd <= loopStart || loopStart < start || loopEnd > end) {
            report(SoundFontIssue::loopDropped, finding, loopCannotPlay(name, loopStart, loopEnd, start, end));
            zone.sampleMode = SampleMode::noLoop;
            return;
        }
        zone.loopStart = static_cast<std::uint32_t>(loopStart);
        zone.loopEnd = static_cast<std::uint32_t>(loopEnd);
        // The differences cannot be negative after the check above. This finding and the next
        // leave the loop in place, and one zone can cause both.
        if (loopStart - start < kLoopGuardPoints || end - loopEnd < kLoopGuardPoints) {
            report(SoundFontIssue::fewGuardPoints, finding, loopFewGuardPoints(name, loopStart, loopEnd, start, end));
        }
        if (loopEnd - loopStart < kShortestLoop) report(SoundFontIssue::shortLoop, finding, loopShort(name, loopStart, loopEnd));
    }

private:
    struct Finding {
        std::size_t sample, preset;
        std::int64_t start, end, loopStart, loopEnd;
    };
    void report(SoundFontIssue issue, const Finding& at, std::string text) {
        // The preset is not part of the key, so a second preset reaching the same sample and
        // points adds nothing. The issue is, so different findings on the same points all get
        // through.
        if (!reported_.emplace(issue, at.sample, at.start, at.end, at.loopStart, at.loopEnd).second) return;
        reports_.push_back({issue, at.preset, at.sample, std::move(text)});
    }

    const std::vector<SoundFontSample>& samples_;
    std::vector<SoundFontReport>& reports_;
    std::set<std::tuple<SoundFontIssue, std::size_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>> reported_;
};

// Values of generators that leave the sound as it is, the default of each: a zone that sets one
// to them loses nothing in a program. The filter is open from 13500 cents up.
struct NeutralValue {
    std::uint16_t generator;
    std::int32_t value;
    bool orAbove = false;
};
constexpr NeutralValue kNeutralValues[] = {
    {gen::filterCutoff, 13500, true}, {gen::filterQ, 0},         {gen::chorusSend, 0},          {gen::reverbSend, 0},
    {gen::modLfoToPitch, 0},          {gen::vibLfoToPitch, 0},   {gen::modEnvToPitch, 0},       {gen::modEnvToFilterCutoff, 0},
    {gen::modLfoToFilterCutoff, 0},   {gen::modLfoToVolume, 0},
};

SoundFontZone resolve(const LevelZone& presetZone, const LevelZone& instrumentZone, SoundFontRange keys, SoundFontRange velocities,
                      const SoundFontSample& sample) {
    const auto own = [&instrumentZone](std::uint16_t number, std::int32_t unset = 0) -> std::int32_t {
        return instrumentZone.set[number] ? instrumentZone.amount[number] : unset;
    };
    const auto both = [&](std::uint16_t number, std::int32_t unset = 0) -> std::int32_t {
        return own(number, unset) + (presetZone.set[number] ? presetZone.amount[number] : 0);
    };
    SoundFontZone zone;
    zone.keys = keys;
    zone.velocities = velocities;
    zone.instrument = *presetZone.target;
    zone.sample = *instrumentZone.target;
    zone.startOffset = own(gen::startOffset) + kCoarseOffsetUnit * own(gen::startCoarseOffset);
    zone.endOffset = own(gen::endOffset) + kCoarseOffsetUnit * own(gen::endCoarseOffset);
    zone.loopStartOffset = own(gen::loopStartOffset) + kCoarseOffsetUnit * own(gen::loopStartCoarseOffset);
    zone.loopEndOffset = own(gen::loopEndOffset) + kCoarseOffsetUnit * own(gen::loopEndCoarseOffset);
    zone.sampleMode = sampleModeOf(own(gen::sampleModes));
    const std::int32_t overriding = own(gen::overridingRootKey, kNoOverridingRootKey);
    zone.overridingRootKey = overriding >= 0 && overriding <= kHighestKey ? overriding : kNoOverridingRootKey;
    zone.rootKey = zone.overridingRootKey != kNoOverridingRootKey ? static_cast<std::uint8_t>(zone.overridingRootKey)
                   : sample.originalPitch <= kHighestKey                   ? sample.originalPitch
                                                                            : kUnpitchedRootKey;
    zone.coarseTune = both(gen::coarseTune);
    zone.fineTune = both(gen::fineTune);
    // Both levels summed, then held within the generator's range: a preset level that takes more
    // than the instrument has leaves the keys no effect on the pitch, as readers of banks take it.
    zone.scaleTuning = std::clamp(both(gen::scaleTuning, kDefaultScaleTuning), 0, kHighestScaleTuning);
    zone.pan = both(gen::pan);
    zone.attenuation = both(gen::attenuation);
    zone.exclusiveClass = own(gen::exclusiveClass);
    for (std::size_t g = 0; g < kGeneratorCount; ++g) {
        const GeneratorUse use = generatorUse(static_cast<std::uint16_t>(g));
        if (carried(g) || (use != GeneratorUse::both && use != GeneratorUse::instrumentOnly)) continue;
        if (!instrumentZone.set[g] && !(use == GeneratorUse::both && presetZone.set[g])) continue;
        const auto neutral = std::find_if(std::begin(kNeutralValues), std::end(kNeutralValues), [g](const NeutralValue& n) { return n.generator == g; });
        if (neutral != std::end(kNeutralValues)) {
            const std::int32_t value = both(static_cast<std::uint16_t>(g), neutral->value);
            if (value == neutral->value || (neutral->orAbove && value > neutral->value)) continue;
        }
        zone.otherGenerators.set(g);
    }
    zone.modulated = instrumentZone.modulated || presetZone.modulated;  // the preset's add to the instrument's
    return zone;
}

}  // namespace

std::vector<SoundFontPreset> resolvePresets(const PresetRecords& records, const std::vector<SoundFontSample>& samples,
                                            std::vector<SoundFontReport>& reports) {
    const RecordTable& instruments = records[Records::inst];
    std::vector<std::vector<LevelZone>> instrumentZones;
    instrumentZones.reserve(instruments.terminal());
    for (std::size_t i = 0; i < instruments.terminal(); ++i) instrumentZones.push_back(zonesOf(records, kInstrumentLevel, i, std::nullopt, reports));

    const RecordTable& headers = records[Records::phdr];
    Placement placement(samples, reports);
    return namedRecords<SoundFontPreset>(headers, [&](SoundFontPreset& preset, std::size_t p) {
        preset.program = headers.u16(p, kPresetProgramOffset);
        preset.bank = headers.u16(p, kPresetBankOffset);
        const std::vector<LevelZone> presetZones = zonesOf(records, kPresetLevel, p, p, reports);
        std::size_t pairs = 0;  // reserved at once: growing by doubling would hold up to twice as many
        for (const LevelZone& presetZone : presetZones) pairs += instrumentZones[*presetZone.target].size();
        preset.zones.reserve(pairs);
        for (const LevelZone& presetZone : presetZones) {
            for (const LevelZone& instrumentZone : instrumentZones[*presetZone.target]) {
                const std::optional<SoundFontRange> keys = intersect(presetZone.keys, instrumentZone.keys);
                const std::optional<SoundFontRange> velocities = intersect(presetZone.velocities, instrumentZone.velocities);
                const SoundFontSample& sample = samples[*instrumentZone.target];
                if (!keys || !velocities || sample.inRom()) continue;
                SoundFontZone& zone = preset.zones.emplace_back(resolve(presetZone, instrumentZone, *keys, *velocities, sample));
                if (!sample.stream) placement.place(zone, p);
            }
        }
    });
}

void placeStreamZones(std::vector<SoundFontPreset>& presets, const std::vector<SoundFontSample>& samples, std::vector<SoundFontReport>& reports) {
    Placement placement(samples, reports);
    for (std::size_t p = 0; p < presets.size(); ++p) {
        for (SoundFontZone& zone : presets[p].zones) {
            const SoundFontSample& sample = samples[zone.sample];
            if (sample.stream && sample.stream->failure.empty() && sample.end > 0) placement.place(zone, p);
        }
    }
}

}  // namespace tembrola::sf2
