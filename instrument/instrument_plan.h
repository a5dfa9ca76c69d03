#pragma once
// Sampled instruments becoming programs: zones (a key range and a velocity range over a sound, its
// root and tuning) chosen for one velocity or for each velocity layer, laid as keygroups within the
// program's keys and count, each distinct sound one wave, and the names of the waves and programs.
// What a format reads (a bank's presets, an instrument's regions) becomes these zones; the bytes of
// the waves stay the format's.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instrument/instrument_report.h"
#include "programfile/output_plan.h"

namespace tembrola {

inline constexpr std::uint8_t kDefaultVelocity = 100;
inline constexpr std::uint8_t kHighestNote = 127;
// The keys a keygroup may span: the bounds the Awave conversion applies.
inline constexpr std::uint8_t kLowestProgramKey = 24;
inline constexpr std::uint8_t kHighestProgramKey = 120;
inline constexpr std::size_t kMaxProgramKeygroups = 99;  // the conversions' limit, below the file's 128
inline constexpr std::int32_t kKeyTrackingCents = 100;  // cents per key of a sound that follows the keys

// Keys or velocities, both bounds inclusive.
struct NoteRange {
    std::uint8_t low = 0;
    std::uint8_t high = kHighestNote;
    bool operator==(const NoteRange&) const = default;
};

// The velocities a layer program plays: one range, or several where layers that lay the same
// keygroups are one program; in velocity order.
using VelocityRanges = std::vector<NoteRange>;
// As a layer program's file name carries them: "068-079", ranges joined by "+", a range of one
// velocity as that velocity ("062").
std::string velocityLabel(const VelocityRanges& ranges);
// As reports name them: "68-79", "1-20+64-80", "62".
std::string velocityText(const VelocityRanges& ranges);

// How the user's client takes another velocity, in the words of a hint ("--velocity 64"); empty
// where it offers none, and then no hint is given.
using VelocityOffer = std::function<std::string(unsigned velocity)>;

// Which zones become programs: those that hold velocity, or with allLayers one program per layer.
struct LayerChoice {
    std::uint8_t velocity = kDefaultVelocity;
    bool allLayers = false;
    VelocityOffer offer;
};

// The folder an instrument's outputs go to (a bank's, an instrument file's): its name without
// extension beside it, or inside outputFolder; one named without an extension gets "_files" after
// its name.
std::string instrumentOutputFolder(const std::string& path, const std::string& outputFolder);

// A name made safe for a file on Linux and Windows alike: <>:"/\|?* and control characters become
// "_", trailing dots and blanks go, and a name Windows keeps for a device (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, with any extension) gets "_" after that part.
std::string fileSafeName(std::string_view name);

// The pitch a wave's sampler chunk carries: the note at which the instrument plays the sound
// unshifted, and what lies above it in units of 2^-32 of a semitone.
struct UnityPitch {
    std::uint8_t note = 0;
    std::uint32_t fraction = 0;
    bool clamped = false;  // the pitch lay outside notes 0..127
    bool operator==(const UnityPitch&) const = default;
};
// root: the zone's root key; tuning: its total tuning in cents; scaleTuning in cents per key. The
// pitch is taken at the root, or at the key of keys nearest to it:
// u = k - ((k - root) x scaleTuning + tuning) / 100.
UnityPitch unityPitch(std::uint8_t root, std::int32_t tuning, std::int32_t scaleTuning, NoteRange keys);

// What the choice of zones needs to know of one.
struct InstrumentZone {
    NoteRange keys;
    NoteRange velocities;
    bool playsPoints = true;  // false: its end lies at or before its start
    std::uint8_t root = 0;
    std::int32_t tuning = 0;  // cents
    std::int32_t scaleTuning = kKeyTrackingCents;
};

// How a zone's pitch follows the keys, where it does not follow them at 100 cents a key as the
// sampler plays a keygroup: its root, its tuning and its cents per key.
struct KeyTracking {
    std::uint8_t root = 0;
    std::int32_t tuning = 0;
    std::int32_t scaleTuning = kKeyTrackingCents;
    auto operator<=>(const KeyTracking&) const = default;
};

// A zone that sounds at the chosen velocity, with the keys its keygroup spans and its pitch (at
// the root, or the key of keys nearest to it). A zone of several keys whose pitch does not follow
// them at 100 cents a key is tracked: it plays as its source does only as a keygroup per key.
struct ChosenZone {
    std::size_t zone = 0;  // into the zones chosen from
    NoteRange keys;
    UnityPitch pitch;
    std::optional<KeyTracking> tracked = std::nullopt;
};

// The words a report uses for the zones of a format ("zone", "region").
struct ZoneWords {
    std::string_view one;
    std::string_view many;
};
inline constexpr ZoneWords kZoneWords{"zone", "zones"};

// A finding of a fixed text: the words of its kind in the summary, and its line's after what it
// is about ("its envelopes are not carried").
struct ReportText {
    std::string_view kind;
    std::string_view text;
    auto operator<=>(const ReportText&) const = default;
};

// Adds a report line of a kind, its text after what it is about.
using AddReport = std::function<void(std::string_view kind, std::string_view text)>;

// A layer that a program of another velocity would play, and the lowest velocity that plays it.
struct LeftOutLayer {
    VelocityRanges velocities;
    std::uint8_t reachedAt = 0;
};

// What the choice found in one program's zones, counted so that each kind makes one report line.
struct ZoneFindings {
    std::set<ReportText> kinds;  // the format's own
    std::vector<LeftOutLayer> layersLeftOut;  // with one velocity: the other layers, in velocity order
    // Of each program made that plays layers of different zones: those layers, which differ only
    // in what a program cannot carry (a filter, a level, a sound laid twice).
    std::vector<std::vector<VelocityRanges>> layersAlike;
    std::size_t outside = 0, clamped = 0, empty = 0, pitchClamped = 0;
    // The cents per key of tracked zones laid as one keygroup of several keys, at their pitch
    // nearest the root, for want of room for a keygroup per key.
    std::set<std::int32_t> trackingNotCarried;

    // The line of each kind, then (kindLines first, so that a format may put its own between) the
    // counted ones and the layers'.
    void kindLines(const AddReport& add) const;
    void countLines(const LayerChoice& choice, ZoneWords words, const AddReport& add) const;
};

// The zones that sound at velocity, inside the program's keys (cut to them), in their order. The
// pitch findings of tracked zones are left to the laying, which knows the pitches it lays.
std::vector<ChosenZone> zonesAt(std::span<const InstrumentZone> zones, std::uint8_t velocity, ZoneFindings& findings);

// The velocity axis (1..127: 0 is a note off) cut at every zone's range bounds: over each piece the
// same zones hold the velocity.
std::vector<NoteRange> velocityPieces(std::span<const InstrumentZone> zones);

// A sound as a zone plays it: what makes two zones one wave.
struct ZoneSound {
    std::size_t source = 0;  // the recording it is cut from (a bank's sample, a sound file)
    std::uint64_t start = 0, end = 0;  // its points, end the first after
    std::optional<std::pair<std::uint64_t, std::uint64_t>> loop;
    std::uint8_t note = 0;
    std::uint32_t fraction = 0;
    std::optional<std::pair<std::size_t, std::uint64_t>> right;  // the other half of a stereo pair: its recording and start
    auto operator<=>(const ZoneSound&) const = default;
};

// A sound laid on keys; tag is the caller's, handed back with each wave it makes. zone is the
// zone it comes from: layers of different zones that lay the same sounds are told apart by it. A
// tracked sound (its zone's) is laid as a keygroup per key where the program has room for them.
struct LaidSound {
    NoteRange keys;
    ZoneSound sound;
    std::size_t tag = 0;
    std::size_t zone = 0;
    std::optional<KeyTracking> tracked = std::nullopt;
};

// A keygroup before the waves have names: its keys and its wave.
struct PlannedKeygroup {
    NoteRange keys;
    std::size_t wave = 0;
};

// The waves of one conversion so far, one per distinct sound.
using SoundWaves = std::map<ZoneSound, std::size_t>;

struct LaidProgram {
    std::size_t keygroupsNeeded = 0;  // the sounds laid, a sound laid twice on the same keys once
    bool tooMany = false;             // more than kMaxProgramKeygroups: the program is not made and adds no wave
    std::vector<PlannedKeygroup> keygroups;  // by their keys; empty when it is not made
    std::vector<LaidSound> newWaves;         // the sound of each wave it adds to waves, in their order, as laid
};
// One program's keygroups from its sounds; the waves it needs are added to waves. Each tracked
// sound becomes a keygroup per key, its pitch that of its zone there, while the whole program
// stays within kMaxProgramKeygroups: the sounds of fewest keys first, the others one keygroup
// at their pitch nearest the root (in findings). The pitches of tracked sounds as laid are
// told to findings (those held within notes 0..127, those not whole semitones).
LaidProgram layKeygroups(std::span<const LaidSound> sounds, SoundWaves& waves, ZoneFindings& findings);

// The sample name and file of each wave, from the name of what it is made of: upper case, every
// one distinct as the sampler shows them, the file named after it inside folder.
struct WaveName {
    std::string sampleName;
    std::string path;
};
std::vector<WaveName> waveNames(std::span<const std::string> names, const std::string& folder);

// A program's name before the names are made distinct: with several layers, the layer's number
// replaces the last characters, one digit for up to 9 layers and two beyond, as the Awave
// conversion numbers its layers.
struct ProgramName {
    std::string name;
    std::size_t layer = 0, layerCount = 1;
};
// A name as the sampler shows it (12 characters) with the number of layer in place of its last
// characters as ProgramName numbers them; a single layer's name as it is.
std::string withLayerNumber(std::string shownName, std::size_t layer, std::size_t layerCount);
// The program names as the sampler shows them, upper case, every one distinct.
std::vector<std::string> programNames(std::span<const ProgramName> names);

// What follows an Awave program file's name for layer k of several ("_k"); nothing for a single layer.
std::string layerFileSuffix(std::size_t layer, std::size_t layerCount);

// The program files of one conversion so far, letter case aside (as Windows compares names), and
// for each stem the number it goes on from, so that thousands of programs of one name are numbered
// in a single pass.
struct TakenFileNames {
    std::set<std::string> names;
    std::map<std::string, std::size_t> nextNumber;
};
// The file of a program named stem (made file-safe), inside folder: suffix after it (a layer's
// velocities), " 2", " 3" ... before that while taken holds it; the name is added to taken.
std::string programPath(const std::string& folder, std::string_view stem, std::string_view suffix, TakenFileNames& taken);
// The suffix of a layer program of several: " v068-079"; nothing for a single layer.
std::string velocityFileSuffix(const VelocityRanges& velocities, std::size_t layerCount);

// A keygroup of a program whose waves have names.
struct NamedKeygroup {
    NoteRange keys;
    std::string sampleName;
    std::uint8_t unityNote = 0;
};
// The program file of a program named name, its keygroups in their order.
PlannedProgram plannedProgram(std::string path, std::string_view name, std::span<const NamedKeygroup> keygroups);

// A program of a plan, with the waves its keygroups play.
struct InstrumentProgramPlan {
    std::size_t part = 0;  // what of the input it is made of (a bank's preset); 0 where there is one
    std::size_t layer = 0, layerCount = 1;  // with every layer: layer k of n
    VelocityRanges velocities;              // of the source that it stands for; empty: every velocity (1..127)
    std::string path;
    std::string name;                       // as the sampler shows it
    std::vector<NamedKeygroup> keygroups;   // in their order
    // Its file, built when it is written or listed: a plan of thousands of programs holds their
    // keygroups, not their images.
    PlannedProgram planned() const { return plannedProgram(path, name, keygroups); }
    std::vector<std::size_t> keygroupWaves;  // into the plan's waves
};

// How the programs of a part are named: the name the sampler shows (the layer's number put in
// with several) and the stem of their files.
struct ProgramTitle {
    std::string name;
    std::string stem;
};

// A wave once named, as its keygroups play it.
struct NamedWave {
    std::string_view sampleName;
    std::uint8_t unityNote = 0;
};

// The programs of one plan as they are laid, before their waves have names.
class LaidPrograms {
public:
    // What is laid, as reports name it: the kind ("Preset"), its name and what its zones are called.
    struct Part {
        std::size_t part = 0;  // what of the input it is made of (a bank's preset); 0 where there is one
        std::string_view kind, name;
        ZoneWords words = kZoneWords;
    };
    // What a format lays at a velocity: its sounds. noted: what it finds goes to its report; a
    // look at the velocity axis (not noted) reports nothing.
    using SoundsAt = std::function<std::vector<LaidSound>(std::uint8_t velocity, bool noted)>;

    // Lays the programs of a part from its zones. Its layers: the pieces of velocityPieces whose
    // sounds (soundsAt) lay the same keygroups are one layer, however far apart, and a piece that
    // lays nothing none. With allLayers each layer is a program, otherwise the one that holds
    // the chosen velocity, and findings is told the others. Its sounds become the program's
    // keygroups (layKeygroups, telling findings), and onNewWave is told each sound that needs a
    // wave of its own, as laid, in their order.
    // A program that would need more than kMaxProgramKeygroups is not made and adds a line to
    // reports (kind, then name with the layer's velocities after it when there are several). A
    // part of which no program is made and none refused for its size adds a line that names it.
    // The lines' subjects are subjects.
    void lay(const Part& part, std::span<const InstrumentZone> zones, const LayerChoice& choice, const SoundsAt& soundsAt,
             const std::function<void(const LaidSound& sound)>& onNewWave, ZoneFindings& findings, std::vector<ReportLine>& reports,
             const std::vector<std::string>& subjects = {});

    // The programs laid, in their order, inside folder: titleOf names each part's, and waves are
    // the plan's once named. Every program's name and file is distinct in the plan.
    std::vector<InstrumentProgramPlan> programs(const std::string& folder, std::span<const NamedWave> waves,
                                                const std::function<ProgramTitle(std::size_t part)>& titleOf) const;

private:
    struct Laid {
        std::size_t part = 0, layer = 0, layerCount = 1;
        VelocityRanges velocities;
        std::vector<PlannedKeygroup> keygroups;
    };
    SoundWaves waves_;
    std::vector<Laid> laid_;
};

}  // namespace tembrola
