/*
 * Turns the zones of a sampled instrument into planned programs: the velocity axis is cut into
 * layers, each layer's sounds become keygroups, and equal sounds share one wave. LaidPrograms::lay
 * comes first, for each part; it asks the caller's soundsAt what sounds at a velocity and hands
 * the answer to layKeygroups. Keygroups refer to waves by number, and the map that gives the
 * numbers belongs to the LaidPrograms object, so its parts share waves. LaidPrograms::programs
 * runs after the laying, once the waves have names, and resolves those numbers into names and file
 * paths. What is lost or altered on the way gathers in ZoneFindings, which kindLines and
 * countLines turn into report lines.
 */
#include "instrument/instrument_plan.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "files/messages.h"
#include "instrument/fitted_names.h"
#include "files/path_text.h"
#include "files/text_encoding.h"
#include "programfile/program_builder.h"
#include "programfile/program_file.h"
#include "programfile/shared_names.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// The summary's words for the kinds of findings every format shares.
constexpr std::string_view kLayersLeftOutKind = "louder or softer layers left out";
constexpr std::string_view kLayersAlikeKind = "velocity layers the program cannot tell apart played as one";
constexpr std::string_view kOutsideKeysKind = "sounds only outside keys 24..120 left out";
constexpr std::string_view kKeyRangesCutKind = "keys below 24 or above 120 silent";
constexpr std::string_view kNoPointsKind = "empty sounds left out";
constexpr std::string_view kPitchClampedKind = "pitch held within notes 0..127";
constexpr std::string_view kTooManyKeygroupsKind = "not converted: more than 99 keygroups";
constexpr std::string_view kNothingSoundsKind = "not converted: nothing sounds at the velocity";

constexpr std::string_view kProgramExtension = ".s3p";
constexpr std::string_view kFolderSuffix = "_files";  // for an instrument named without an extension
constexpr std::string_view kUnsafeCharacters = "<>:\"/\\|?*";
constexpr char kSafeCharacter = '_';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr std::array<std::string_view, 4> kReservedNames{"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> kNumberedReservedNames{"COM", "LPT"};  // with a digit 1-9

constexpr std::int32_t kCentsPerSemitone = 100;
constexpr std::uint8_t kLowestVelocity = 1;  // velocity 0 is a note off
constexpr std::size_t kOneDigitLayers = 9;  // up to 9 layers a program name ends in one digit
constexpr std::uint64_t kFractionUnit = std::uint64_t{1} << 32;  // the pitch fraction of one semitone

// Expects the part of a file name before its first dot. Letter case does not matter, and the
// numbered names match only at exactly four characters: "com1" is reserved, "COM10" and "COM0" are
// not.
bool reservedDeviceName(std::string_view base) {
    const std::string upper = asciiUpper(base);
    if (std::find(kReservedNames.begin(), kReservedNames.end(), upper) != kReservedNames.end()) return true;
    return upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9' &&
           std::find(kNumberedReservedNames.begin(), kNumberedReservedNames.end(), std::string_view(upper).substr(0, 3)) != kNumberedReservedNames.end();
}

bool holds(NoteRange range, unsigned value) { return value >= range.low && value <= range.high; }

// A tuning between semitones is carried by the wave's pitch fraction: only a pitch held at the
// keyboard's edge is reported.
void notePitch(const UnityPitch& pitch, ZoneFindings& findings) {
    if (pitch.clamped) ++findings.pitchClamped;
}

std::size_t keyCount(NoteRange keys) { return std::size_t{keys.high} - keys.low + 1u; }

// Tag, zone and tracking are left out of the comparison, so of two equal sounds the one met first
// decides all three.
bool sameKeygroup(const LaidSound& a, const LaidSound& b) { return a.keys == b.keys && a.sound == b.sound; }

// The name is fitted before it is numbered because withLayerNumber overwrites the last characters
// of what it gets: numbering the raw name would lose the digits again when a long name is
// shortened.
std::string layerName(const ProgramName& program) {
    if (program.layerCount < 2) return program.name;
    const std::string one[] = {program.name};
    return withLayerNumber(fittedNames(one, LeadingDots::keep).front(), program.layer, program.layerCount);
}

constexpr std::size_t kVelocityDigits = 3;

std::string threeDigitVelocity(unsigned velocity) {
    std::string text = std::to_string(velocity);
    // The min keeps the unsigned subtraction from wrapping for a number of more than three digits,
    // which then gets no zeros.
    return std::string(kVelocityDigits - std::min(text.size(), kVelocityDigits), '0') + text;
}

bool holdsVelocity(const VelocityRanges& ranges, unsigned velocity) {
    return std::any_of(ranges.begin(), ranges.end(), [velocity](NoteRange range) { return holds(range, velocity); });
}

// Ranges in velocity order, those that touch made one.
VelocityRanges joinedRanges(std::vector<NoteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](NoteRange a, NoteRange b) { return a.low < b.low; });
    VelocityRanges joined;
    for (NoteRange range : ranges) {
        // Adding 1 joins neighbours as well as overlaps: 1-20 and 21-40 become 1-40. The max
        // matters for a range inside another: 20-30 after 1-100 must not shorten it to 1-30.
        if (!joined.empty() && range.low <= joined.back().high + 1u) joined.back().high = std::max(joined.back().high, range.high);
        else joined.push_back(range);
    }
    return joined;
}
VelocityRanges joinedRanges(std::span<const VelocityRanges> layers) {
    std::vector<NoteRange> all;
    for (const VelocityRanges& layer : layers) all.insert(all.end(), layer.begin(), layer.end());
    return joinedRanges(std::move(all));
}

// What a piece of the velocity axis lays, in an order of its own: two pieces that lay the same are
// one layer.
using LaidKeygroups = std::vector<std::pair<std::pair<std::uint8_t, std::uint8_t>, ZoneSound>>;

// A layer of a part: the velocities that lay the same keygroups and, where it is several, the
// velocities of each set of zones that lays them.
struct Layer {
    VelocityRanges velocities;
    std::vector<VelocityRanges> alike;
};

// Groups the velocity pieces by what they lay. The three lists run in parallel, one entry per
// layer found so far, and layers need not be contiguous: if 1-20 and 64-80 lay the same keygroups
// and 21-63 others, the result is two layers, the first with both ranges.
std::vector<Layer> layersOf(std::span<const InstrumentZone> zones, const LaidPrograms::SoundsAt& soundsAt) {
    std::vector<LaidKeygroups> laid;  // of each layer
    std::vector<std::vector<NoteRange>> pieces;  // of each layer
    std::vector<std::map<std::vector<std::size_t>, std::vector<NoteRange>>> byZones;  // of each layer
    for (NoteRange piece : velocityPieces(zones)) {
        LaidKeygroups keygroups;
        std::vector<std::size_t> from;
        // One velocity stands for the whole piece, since the same zones hold throughout it. The
        // false asks soundsAt to report nothing, as this is only a look; lay asks again for the
        // layers it takes.
        for (const LaidSound& sound : soundsAt(piece.low, false)) {
            keygroups.push_back({{sound.keys.low, sound.keys.high}, sound.sound});
            from.push_back(sound.zone);
        }
        // A silent piece joins no layer, so a velocity inside it is held by none and lay finds
        // nothing chosen for it.
        if (keygroups.empty()) continue;
        // Sorting and dropping repeats makes the comparison blind to the order of the zones and to
        // a sound laid twice, neither of which changes the keygroups.
        std::sort(keygroups.begin(), keygroups.end());
        keygroups.erase(std::unique(keygroups.begin(), keygroups.end()), keygroups.end());
        std::sort(from.begin(), from.end());
        from.erase(std::unique(from.begin(), from.end()), from.end());
        const auto at = std::find(laid.begin(), laid.end(), keygroups);
        // For a new layer this equals the old size, which is the index the entries pushed below
        // receive. It is taken before push_back, which may invalidate the iterator.
        const std::size_t k = static_cast<std::size_t>(at - laid.begin());
        if (at == laid.end()) {
            laid.push_back(std::move(keygroups));
            pieces.emplace_back();
            byZones.emplace_back();
        }
        pieces[k].push_back(piece);
        // Keyed by the set of zones, so pieces with equal keygroups from different zones stay
        // distinguishable for the report.
        byZones[k][from].push_back(piece);
    }
    std::vector<Layer> layers;
    for (std::size_t k = 0; k < laid.size(); ++k) {
        Layer& layer = layers.emplace_back();
        layer.velocities = joinedRanges(pieces[k]);
        // With a single set of zones alike stays empty; otherwise it has at least two entries,
        // which is what lay tests before it reports them.
        if (byZones[k].size() > 1) {
            for (const auto& [from, ranges] : byZones[k]) layer.alike.push_back(joinedRanges(ranges));
            // The map yields its entries by zone index, so they are put back in velocity order.
            // Each entry was made from at least one piece, so front exists.
            std::sort(layer.alike.begin(), layer.alike.end(), [](const VelocityRanges& a, const VelocityRanges& b) { return a.front().low < b.front().low; });
        }
    }
    return layers;  // in the order of their lowest velocities, as the pieces come
}

}  // namespace

std::string velocityLabel(const VelocityRanges& ranges) {
    std::string label;
    for (NoteRange range : ranges) {
        label += (label.empty() ? "" : "+") + threeDigitVelocity(range.low) + (range.high == range.low ? "" : "-" + threeDigitVelocity(range.high));
    }
    return label;
}

std::string velocityText(const VelocityRanges& ranges) {
    std::string text;
    for (NoteRange range : ranges) {
        text += (text.empty() ? "" : "+") + std::to_string(range.low) + (range.high == range.low ? "" : "-" + std::to_string(range.high));
    }
    return text;
}

std::string instrumentOutputFolder(const std::string& path, const std::string& outputFolder) {
    const fs::path file = toFsPath(path);
    // The suffix applies only to the name without an extension: "bank.xyz" gives "bank", while
    // "bank" gives "bank_files", since a folder beside the file could not bear the file's own
    // name.
    const fs::path name = file.has_extension() ? file.stem() : fs::path(file.filename()) += toFsPath(kFolderSuffix);
    return fromFsPath((outputFolder.empty() ? file.parent_path() : toFsPath(outputFolder)) / name);
}

std::string fileSafeName(std::string_view name) {
    std::string safe;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // The comparison uses the unsigned byte: where char is signed, bytes from 0x80 up would be
        // negative, fall below 0x20 and be replaced, breaking multi-byte characters.
        safe += byte < kFirstPrintable || byte == kDelete || kUnsafeCharacters.find(c) != std::string_view::npos ? kSafeCharacter : c;
    }
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
    // Reached by an empty name and by one of nothing but dots and blanks, so the result always has
    // at least one character.
    if (safe.empty()) return std::string(1, kSafeCharacter);
    // Without a dot the whole name is the base. The underscore goes in front of the dot, so
    // "con.txt" becomes "con_.txt"; at the end of the name it would leave the base reserved.
    const std::size_t dot = std::min(safe.find('.'), safe.size());
    if (reservedDeviceName(std::string_view(safe).substr(0, dot))) safe.insert(dot, 1, kSafeCharacter);
    return safe;
}

// With root 60, tuning 50 and 100 cents a key, on keys that include 60, the cents are 6000 - 50 =
// 5950: note 59 and a fraction of 2^31, half a semitone. With root 60, no tuning, 50 cents a key
// and keys 72..84, k is 72 and the cents are 7200 - 12 x 50 = 6600: note 66.
UnityPitch unityPitch(std::uint8_t root, std::int32_t tuning, std::int32_t scaleTuning, NoteRange keys) {
    // The range must not be inverted, as std::clamp requires low to be no greater than high. The
    // 64-bit type keeps the products below from overflowing.
    const std::int64_t k = std::clamp(root, keys.low, keys.high);
    // u in cents: 100 k - ((k - root) x S + T), split into whole notes and what lies above.
    const std::int64_t cents = kCentsPerSemitone * k - ((k - root) * scaleTuning + tuning);
    // Tested before the division, which rounds toward zero: -50 cents would otherwise come out as
    // note 0 with a negative rest.
    if (cents < 0) return {0, 0, true};
    const std::int64_t note = cents / kCentsPerSemitone;
    // Whole cents: 99 of them round to less than 2^32, so the fraction never carries into the note.
    const std::int64_t rest = cents % kCentsPerSemitone;
    // Adding half the divisor rounds to the nearest unit: one cent becomes 42949673, from
    // 42949672.96.
    const std::uint64_t fraction = (static_cast<std::uint64_t>(rest) * kFractionUnit + kCentsPerSemitone / 2) / kCentsPerSemitone;
    // A pitch between 127 and 128 still fits as note 127 with a fraction; only from 12800 cents on
    // is it held, and then the fraction is dropped.
    if (note > kHighestNote) return {kHighestNote, 0, true};
    return {static_cast<std::uint8_t>(note), static_cast<std::uint32_t>(fraction), false};
}

// The set holds each pair of kind and text once, so a finding made for many zones gives one line,
// and the lines come sorted by kind, then text.
void ZoneFindings::kindLines(const AddReport& add) const {
    for (const ReportText& kind : kinds) add(kind.kind, kind.text);
}

void ZoneFindings::countLines(const LayerChoice& choice, ZoneWords words, const AddReport& add) const {
    if (!layersLeftOut.empty() && !choice.allLayers) {
        std::string ranges;
        for (const LeftOutLayer& layer : layersLeftOut) {
            ranges += (ranges.empty() ? "" : ", ") + velocityText(layer.velocities);
            // An offer that was never set tests false, and the ranges then stand without a hint.
            // The hint names the lowest velocity of the layer.
            if (choice.offer) ranges += " (" + choice.offer(layer.reachedAt) + ")";
        }
        add(kLayersLeftOutKind, tembrola::layersLeftOut(choice.velocity, ranges));
    }
    for (const std::vector<VelocityRanges>& alike : layersAlike) {
        std::string layers;
        for (const VelocityRanges& layer : alike) layers += (layers.empty() ? "" : ", ") + velocityText(layer);
        // The text names the layers apart and then joined: 1-63 and 64-127 are listed as two and
        // summed up as 1-127.
        add(kLayersAlikeKind, tembrola::layersAlike(layers, velocityText(joinedRanges(alike))));
    }
    if (outside > 0) add(kOutsideKeysKind, zonesOutsideKeys(outside, words.one, words.many, kLowestProgramKey, kHighestProgramKey));
    if (clamped > 0) add(kKeyRangesCutKind, keyRangesCut(clamped, kLowestProgramKey, kHighestProgramKey));
    if (empty > 0) add(kNoPointsKind, zonesWithoutPoints(empty, words.one, words.many));
    if (pitchClamped > 0) add(kPitchClampedKind, tembrola::pitchClamped(pitchClamped));
    if (!trackingNotCarried.empty()) {
        std::string values;
        for (std::int32_t value : trackingNotCarried) values += (values.empty() ? "" : ", ") + std::to_string(value);
        add(report_kind::kKeytrack, keyTrackingNotCarried(values, kMaxProgramKeygroups));
    }
}

// A zone that is skipped is counted under one finding only, the first that applies: one without
// points that also lies outside the keys counts as empty. Zones that do not hold the velocity
// leave no trace in the findings.
std::vector<ChosenZone> zonesAt(std::span<const InstrumentZone> zones, std::uint8_t velocity, ZoneFindings& findings) {
    std::vector<ChosenZone> chosen;
    for (std::size_t z = 0; z < zones.size(); ++z) {
        const InstrumentZone& zone = zones[z];
        if (!holds(zone.velocities, velocity)) continue;
        if (!zone.playsPoints) {
            ++findings.empty;
            continue;
        }
        if (zone.keys.high < kLowestProgramKey || zone.keys.low > kHighestProgramKey) {
            ++findings.outside;
            continue;
        }
        // The test above ensures that the zone overlaps the program's keys, so the cut range is
        // not empty: 0..30 becomes 24..30.
        const NoteRange keys{std::max(zone.keys.low, kLowestProgramKey), std::min(zone.keys.high, kHighestProgramKey)};
        if (keys != zone.keys) ++findings.clamped;
        // The pitch is taken on the cut keys, not the zone's own: with root 12 and keys 0..30 it
        // is worked out at key 24, the nearest that remains.
        ChosenZone& c = chosen.emplace_back(ChosenZone{z, keys, unityPitch(zone.root, zone.tuning, zone.scaleTuning, keys), std::nullopt});
        // A zone of one key has a single pitch whatever its cents per key, so it needs no tracking
        // and its pitch is final here.
        if (zone.scaleTuning != kKeyTrackingCents && keys.low != keys.high) {
            c.tracked = KeyTracking{zone.root, zone.tuning, zone.scaleTuning};
        } else {
            notePitch(c.pitch, findings);
        }
    }
    return chosen;
}

std::vector<NoteRange> velocityPieces(std::span<const InstrumentZone> zones) {
    // The two ends are always present, so there is at least one piece, 1-127 when there are no
    // zones. A bound is the first velocity of a piece: a zone on 64-100 adds 64 and 101 and gives
    // 1-63, 64-100 and 101-127.
    std::set<unsigned> bounds{unsigned{kLowestVelocity}, kHighestNote + 1u};
    for (const InstrumentZone& zone : zones) {
        for (const unsigned bound : {unsigned{zone.velocities.low}, zone.velocities.high + 1u}) {
            // Bounds outside the axis are dropped, such as the 0 of a zone that starts there or
            // the 128 after one that ends at 127; otherwise a piece would begin at velocity 0.
            if (bound > kLowestVelocity && bound <= kHighestNote) bounds.insert(bound);
        }
    }
    std::vector<NoteRange> pieces;
    for (auto next = std::next(bounds.begin()); next != bounds.end(); ++next) {
        pieces.push_back({static_cast<std::uint8_t>(*std::prev(next)), static_cast<std::uint8_t>(*next - 1)});
    }
    return pieces;
}

// Works in passes: drop repeats, refuse what is too large, choose which tracked sounds get a
// keygroup per key, lay them, then number the waves. The pointers kept meanwhile point into
// sounds, which must stay unchanged during the call.
LaidProgram layKeygroups(std::span<const LaidSound> sounds, SoundWaves& waves, ZoneFindings& findings) {
    // The distinct sounds first, so that a program refused for its size adds no wave. A sound laid
    // twice on the same keys is one keygroup, following the keys as the first does.
    std::vector<const LaidSound*> distinct;
    for (const LaidSound& laid : sounds) {
        const bool twice = std::any_of(distinct.begin(), distinct.end(), [&laid](const LaidSound* d) { return sameKeygroup(*d, laid); });
        if (!twice) distinct.push_back(&laid);
    }
    LaidProgram program;
    program.keygroupsNeeded = distinct.size();
    // Counted before tracked sounds are spread over their keys: spreading is optional and can
    // never be the cause of a refusal.
    program.tooMany = distinct.size() > kMaxProgramKeygroups;
    if (program.tooMany) return program;

    // A keygroup per key for as many tracked sounds as the program has room for, fewest keys first.
    std::vector<const LaidSound*> tracked;
    for (const LaidSound* laid : distinct) {
        if (laid->tracked) tracked.push_back(laid);
    }
    std::stable_sort(tracked.begin(), tracked.end(), [](const LaidSound* a, const LaidSound* b) { return keyCount(a->keys) < keyCount(b->keys); });
    std::set<const LaidSound*> perKey;
    std::size_t count = distinct.size();
    for (const LaidSound* laid : tracked) {
        // Spreading replaces one keygroup by one per key, hence the minus 1. With 90 sounds, of
        // which two are tracked over 5 and 8 keys, the first brings the count to 94 and the second
        // would make 101, so it stays whole. The loop can stop there because the sounds that
        // follow span at least as many keys.
        if (count + keyCount(laid->keys) - 1 > kMaxProgramKeygroups) break;
        count += keyCount(laid->keys) - 1;
        perKey.insert(laid);
    }

    std::vector<LaidSound> laidOut;
    const auto layOne = [&laidOut](const LaidSound& laid) {
        // Checked again because a tracked sound, once spread, may yield a key and pitch that
        // another sound already lays. The count above is therefore an upper bound.
        if (std::none_of(laidOut.begin(), laidOut.end(), [&laid](const LaidSound& l) { return sameKeygroup(l, laid); })) laidOut.push_back(laid);
    };
    for (const LaidSound* laid : distinct) {
        if (!laid->tracked) {
            layOne(*laid);
            continue;
        }
        const KeyTracking& tracking = *laid->tracked;
        if (!perKey.contains(laid)) {
            findings.trackingNotCarried.insert(tracking.scaleTuning);
            // This pitch is worked out only for the finding; the sound is laid with the note and
            // fraction it came with.
            notePitch(unityPitch(tracking.root, tracking.tuning, tracking.scaleTuning, laid->keys), findings);
            layOne(*laid);
            continue;
        }
        for (unsigned key = laid->keys.low; key <= laid->keys.high; ++key) {
            LaidSound one = *laid;
            one.keys = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key)};
            // On a range of one key unityPitch works at that key. With root 60, no tuning and 50
            // cents a key, key 64 gives 6400 - 4 x 50 = 6200, note 62: the sampler then plays the
            // wave two semitones up, as the zone does.
            const UnityPitch pitch = unityPitch(tracking.root, tracking.tuning, tracking.scaleTuning, one.keys);
            notePitch(pitch, findings);
            one.sound.note = pitch.note;
            one.sound.fraction = pitch.fraction;
            layOne(one);
        }
    }
    for (const LaidSound& laid : laidOut) {
        // The size is read before the insertion, so a new sound gets the next free number and a
        // known one keeps its own. Numbers thus run from 0 without gaps as long as nothing is
        // removed from the map.
        const auto [at, isNew] = waves.try_emplace(laid.sound, waves.size());
        if (isNew) program.newWaves.push_back(laid);
        program.keygroups.push_back({laid.keys, at->second});
    }
    // Comes after the numbering, so that waves are numbered in the order the sounds were laid.
    // Being stable, it leaves keygroups on the same keys in that order too.
    std::stable_sort(program.keygroups.begin(), program.keygroups.end(),
                     [](const PlannedKeygroup& a, const PlannedKeygroup& b) { return std::pair(a.keys.low, a.keys.high) < std::pair(b.keys.low, b.keys.high); });
    return program;
}

std::vector<WaveName> waveNames(std::span<const std::string> names, const std::string& folder) {
    std::vector<WaveName> named;
    for (std::string& sampleName : fittedNames(names)) {
        // The path is built first because the next line moves the name away.
        std::string path = fromFsPath(toFsPath(folder) / toFsPath(fileSafeName(copyFileName(sampleName))));
        named.push_back({std::move(sampleName), std::move(path)});
    }
    return named;
}

std::string withLayerNumber(std::string shownName, std::size_t layer, std::size_t layerCount) {
    if (layerCount < 2) return shownName;
    // The width depends on the number of layers, not on the layer, so all names of a part line up:
    // layer 3 is "3" of 9 layers and "03" of 12.
    const std::string digits = layerCount <= kOneDigitLayers ? std::to_string(layer) : std::string(layer < 10 ? "0" : "") + std::to_string(layer);
    // The name must be at least as long as the digits, or the start position wraps around and
    // replace throws.
    shownName.replace(shownName.size() - digits.size(), digits.size(), digits);
    return shownName;
}

std::vector<std::string> programNames(std::span<const ProgramName> names) {
    std::vector<std::string> layered;
    for (const ProgramName& name : names) layered.push_back(layerName(name));
    // Fitted over the whole list after numbering, since overwriting the last characters can make
    // different names equal.
    return fittedNames(layered, LeadingDots::keep);
}

std::string programPath(const std::string& folder, std::string_view stem, std::string_view suffix, TakenFileNames& taken) {
    // A slash in the stem becomes an underscore here, so the slash that joins stem and suffix in
    // the counter's key cannot be mistaken for part of the stem.
    const std::string safeStem = fileSafeName(stem);
    std::string fileName = safeStem + std::string(suffix) + std::string(kProgramExtension);
    // The insertion is test and claim in one: when it succeeds, the name is free and now belongs
    // to this program.
    if (!taken.names.insert(asciiUpper(fileName)).second) {
        // The numbers before the stem's next one are taken, and taken names stay taken.
        std::size_t& number = taken.nextNumber.try_emplace(asciiUpper(safeStem) + "/" + std::string(suffix), 2).first->second;
        // The counter is a reference into taken, so the next program of the same stem and suffix
        // goes on where this one stops. The loop is still needed: a program whose own stem is
        // "Piano 2" may already hold that name.
        do {
            fileName = safeStem + " " + std::to_string(number++) + std::string(suffix) + std::string(kProgramExtension);
        } while (!taken.names.insert(asciiUpper(fileName)).second);
    }
    return fromFsPath(toFsPath(folder) / toFsPath(fileName));
}

std::string layerFileSuffix(std::size_t layer, std::size_t layerCount) { return layerCount > 1 ? "_" + std::to_string(layer) : ""; }

std::string velocityFileSuffix(const VelocityRanges& velocities, std::size_t layerCount) {
    return layerCount > 1 ? " v" + velocityLabel(velocities) : "";
}

PlannedProgram plannedProgram(std::string path, std::string_view name, std::span<const NamedKeygroup> keygroups) {
    PlannedProgram program;
    program.path = std::move(path);
    ProgramBuilder builder(name);
    for (const NamedKeygroup& keygroup : keygroups) {
        builder.addKeygroup(keygroup.sampleName, keygroup.keys.low, keygroup.keys.high);
        // Root keys are kept beside the image, one per keygroup and in the same order, as the
        // builder is not given them.
        program.rootKeys.push_back(keygroup.unityNote);
    }
    program.image = builder.assemble();
    return program;
}

void LaidPrograms::lay(const Part& part, std::span<const InstrumentZone> zones, const LayerChoice& choice, const SoundsAt& soundsAt,
                       const std::function<void(const LaidSound& sound)>& onNewWave, ZoneFindings& findings, std::vector<ReportLine>& reports,
                       const std::vector<std::string>& subjects) {
    const std::vector<Layer> layers = layersOf(zones, soundsAt);
    // When no layer holds the velocity this is the end, whose index equals the number of layers.
    // No k matches it, so all layers are then told to findings as left out.
    const auto chosen = std::find_if(layers.begin(), layers.end(), [&choice](const Layer& layer) { return holdsVelocity(layer.velocities, choice.velocity); });
    bool made = false, refused = false;
    for (std::size_t k = 0; k < layers.size(); ++k) {
        const Layer& layer = layers[k];
        const bool taken = choice.allLayers || k == static_cast<std::size_t>(chosen - layers.begin());
        if (!taken) {
            findings.layersLeftOut.push_back({layer.velocities, layer.velocities.front().low});
            continue;
        }
        // A single chosen velocity counts as one layer even if the part has more, so its program
        // gets neither a layer number nor a velocity suffix.
        const std::size_t layerCount = choice.allLayers ? layers.size() : 1;
        // The second look, now noted, so that findings come only from layers that are taken. It is
        // made at the layer's lowest velocity, not the chosen one; both lay the same keygroups.
        const std::vector<LaidSound> sounds = soundsAt(layer.velocities.front().low, true);
        LaidProgram program = layKeygroups(sounds, waves_, findings);
        if (program.tooMany) {
            const std::string shown = std::string(part.name) + velocityFileSuffix(layer.velocities, layerCount);
            reports.push_back({kTooManyKeygroupsKind, tooManyKeygroups(part.kind, shown, program.keygroupsNeeded, kMaxProgramKeygroups), subjects});
            refused = true;
            // The refused layer still counts in layerCount and keeps its number, so the other
            // layers are numbered with a gap.
            continue;
        }
        // Called in the order in which the waves were numbered, across all lay calls on this
        // object: a caller that appends each sound to a list finds wave n at index n.
        for (const LaidSound& sound : program.newWaves) onNewWave(sound);
        if (layer.alike.size() > 1) findings.layersAlike.push_back(layer.alike);
        const std::size_t number = choice.allLayers ? k : 0;
        laid_.push_back({part.part, number, layerCount, layer.velocities, std::move(program.keygroups)});
        made = true;
    }
    // A part refused for its size already has its line, so only one that laid nothing is reported
    // here.
    if (!made && !refused) {
        // With all layers there is no single velocity to name, so the line gets none.
        const std::optional<unsigned> velocity = choice.allLayers ? std::nullopt : std::optional<unsigned>(choice.velocity);
        reports.push_back({kNothingSoundsKind, nothingSounds(part.kind, part.name, part.words.many, velocity, kLowestProgramKey, kHighestProgramKey), subjects});
    }
}

std::vector<InstrumentProgramPlan> LaidPrograms::programs(const std::string& folder, std::span<const NamedWave> waves,
                                                          const std::function<ProgramTitle(std::size_t part)>& titleOf) const {
    std::vector<ProgramTitle> titles;
    std::vector<ProgramName> layeredNames;
    for (const Laid& laid : laid_) {
        titles.push_back(titleOf(laid.part));
        layeredNames.push_back({titles.back().name, laid.layer, laid.layerCount});
    }
    // Done for all programs at once, because a name can be made distinct only against the full
    // list; the results stay in step with laid_ by index.
    const std::vector<std::string> shownNames = programNames(layeredNames);
    TakenFileNames fileNames;
    std::vector<InstrumentProgramPlan> programs;
    for (std::size_t i = 0; i < laid_.size(); ++i) {
        const Laid& laid = laid_[i];
        InstrumentProgramPlan& program = programs.emplace_back();
        program.part = laid.part;
        program.layer = laid.layer;
        program.layerCount = laid.layerCount;
        // The full range is left out, since empty velocities already mean all of them.
        if (laid.velocities != VelocityRanges{{kLowestVelocity, kHighestNote}}) program.velocities = laid.velocities;
        for (const PlannedKeygroup& keygroup : laid.keygroups) {
            // The waves must have an entry for each number given out while laying, in the same
            // order, as the number is used directly as an index.
            program.keygroups.push_back({keygroup.keys, std::string(waves[keygroup.wave].sampleName), waves[keygroup.wave].unityNote});
            program.keygroupWaves.push_back(keygroup.wave);
        }
        // The set of taken names lives for this call only: files are distinct within the plan, not
        // against an earlier call or what is already in the folder.
        program.path = programPath(folder, titles[i].stem, velocityFileSuffix(laid.velocities, laid.layerCount), fileNames);
        program.name = shownNames[i];
    }
    return programs;
}

}  // namespace tembrola
