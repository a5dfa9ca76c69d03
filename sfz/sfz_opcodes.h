#pragma once
// The opcodes the SFZ reader takes, with the kind and range of their values: one table that the
// reader checks every value against as it reads it, and that the regions are built from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tembrola::sfz {

enum class ValueKind : std::uint8_t {
    text,        // any text, blanks inside: a path
    whole,       // a whole number
    real,        // a number, fraction allowed
    key,         // a whole number or a note name
    keyCenter,   // a key, or "sample": the sound's own root
    loopMode,    // one of kLoopModes
    trigger,     // one of kTriggers
};

// unset is what a region plays with where no level sets the opcode; nullopt where that is no
// number (a text, the sound's own end or loop, no key switch, no controller that plays it).
struct OpcodeRule {
    std::string_view name;
    ValueKind kind;
    double low;
    double high;
    std::optional<double> unset;
};

inline constexpr double kMaxFrame = 4294967296.0;  // 2^32: a frame of the largest sound
inline constexpr std::int32_t kFirstChannel = 1;  // the MIDI channels lochan and hichan name
inline constexpr std::int32_t kLastChannel = 16;
inline constexpr std::int32_t kDefaultKeyCenter = 60;
inline constexpr double kDefaultKeyTracking = 100;  // cents per key

// "key" stands for lokey, hikey and pitch_keycenter together; the v1 spellings of the loop
// opcodes (loopmode ...) are read as the v2 ones.
inline constexpr OpcodeRule kOpcodes[] = {
    {"sample", ValueKind::text, 0, 0, {}},
    {"default_path", ValueKind::text, 0, 0, {}},
    {"key", ValueKind::key, 0, 127, {}},
    {"lokey", ValueKind::key, -1, 127, 0},  // -1: no key plays the region
    {"hikey", ValueKind::key, -1, 127, 127},
    {"pitch_keycenter", ValueKind::keyCenter, 0, 127, kDefaultKeyCenter},
    {"lovel", ValueKind::whole, 0, 127, 0},
    {"hivel", ValueKind::whole, 0, 127, 127},
    {"tune", ValueKind::real, -9600, 9600, 0},
    {"transpose", ValueKind::whole, -127, 127, 0},
    {"pitch_keytrack", ValueKind::real, -1200, 1200, kDefaultKeyTracking},
    {"note_offset", ValueKind::whole, -127, 127, 0},
    {"octave_offset", ValueKind::whole, -10, 10, 0},
    {"offset", ValueKind::whole, 0, kMaxFrame, 0},
    {"end", ValueKind::whole, -1, kMaxFrame, {}},  // -1: the region plays nothing
    {"loop_mode", ValueKind::loopMode, 0, 0, {}},
    {"loop_start", ValueKind::whole, 0, kMaxFrame, {}},
    {"loop_end", ValueKind::whole, 0, kMaxFrame, {}},
    // What decides whether a region sounds on a plain key press.
    {"trigger", ValueKind::trigger, 0, 0, 0},  // attack
    {"seq_position", ValueKind::whole, 1, 1000, 1},
    {"seq_length", ValueKind::whole, 1, 1000, 1},
    {"lorand", ValueKind::real, 0, 1, 0},
    {"hirand", ValueKind::real, 0, 1, 1},
    {"sw_default", ValueKind::key, 0, 127, {}},
    {"sw_last", ValueKind::key, 0, 127, {}},
    {"sw_lolast", ValueKind::key, 0, 127, 0},
    {"sw_hilast", ValueKind::key, 0, 127, 127},
    {"sw_down", ValueKind::key, 0, 127, {}},
    {"sw_up", ValueKind::key, 0, 127, {}},
    {"sw_previous", ValueKind::key, 0, 127, {}},
    {"sw_lokey", ValueKind::key, 0, 127, {}},
    {"sw_hikey", ValueKind::key, 0, 127, {}},
    {"lochan", ValueKind::whole, kFirstChannel, kLastChannel, kFirstChannel},
    {"hichan", ValueKind::whole, kFirstChannel, kLastChannel, kLastChannel},
    {"lobend", ValueKind::whole, -8192, 8192, -8192},
    {"hibend", ValueKind::whole, -8192, 8192, 8192},
    {"lochanaft", ValueKind::whole, 0, 127, 0},
    {"hichanaft", ValueKind::whole, 0, 127, 127},
    {"lopolyaft", ValueKind::whole, 0, 127, 0},
    {"hipolyaft", ValueKind::whole, 0, 127, 127},
};

// Opcodes that end in a controller's number, 0..127: locc64, set_cc7 ...
inline constexpr OpcodeRule kControllerOpcodes[] = {
    {"locc", ValueKind::whole, 0, 127, 0},
    {"hicc", ValueKind::whole, 0, 127, 127},
    {"set_cc", ValueKind::whole, 0, 127, 0},   // the value a controller starts at
    {"on_locc", ValueKind::whole, 0, 127, {}},  // a controller that plays the region
    {"on_hicc", ValueKind::whole, 0, 127, {}},
};
inline constexpr int kHighestController = 127;

inline constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"loopmode", "loop_mode"}, {"loopstart", "loop_start"}, {"loopend", "loop_end"}};

// Values of the listed kinds, in the order of SfzLoopMode after fromSound.
inline constexpr std::array<std::string_view, 4> kLoopModes = {"no_loop", "one_shot", "loop_continuous", "loop_sustain"};
inline constexpr std::string_view kLoopModeChoices = "no_loop, one_shot, loop_continuous, loop_sustain";
enum class Trigger : std::uint8_t { attack, release, first, legato, releaseKey };
inline constexpr std::array<std::string_view, 5> kTriggers = {"attack", "release", "first", "legato", "release_key"};
inline constexpr std::string_view kTriggerChoices = "attack, release, first, legato, release_key";

// Opcodes the program does not carry, at values that leave the sound as it is: set to them, they
// change nothing a listener hears and are not reported. A lowpass cutoff counts as open from
// 19912 Hz up, the top of a SoundFont filter (13500 cents above 8.176 Hz).
struct NeutralOpcode {
    std::string_view name;
    double value;
    bool orAbove = false;
};
inline constexpr NeutralOpcode kNeutralOpcodes[] = {
    {"pan", 0},          {"position", 0},       {"width", 100},       {"volume", 0},     {"amplitude", 100},
    {"effect1", 0},      {"effect2", 0},        {"group", 0},         {"off_by", 0},     {"pitch_keytrack", 100},
    {"delay", 0},        {"pitch_veltrack", 0}, {"pitch_random", 0},  {"amp_random", 0}, {"fil_veltrack", 0},
    {"cutoff", 19912, true}, {"resonance", 0},  {"ampeg_delay", 0},   {"ampeg_attack", 0}, {"ampeg_hold", 0},
    {"ampeg_sustain", 100},  {"amplfo_depth", 0}, {"pitchlfo_depth", 0}, {"fillfo_depth", 0}, {"pitcheg_depth", 0},
    {"fileg_depth", 0},
};

// The opcodes a choke group is made of: a note of a group stops the notes that its off_by names.
inline constexpr std::string_view kChokeGroupOpcodes[] = {"group", "off_by", "off_mode", "off_time"};
inline constexpr std::string_view kKeytrackOpcode = "pitch_keytrack";  // cents per key

inline constexpr std::string_view kKeyCenterFromSound = "sample";
inline constexpr char kGeneratorMark = '*';  // a sample named *sine, *noise ... is a built-in sound

// The headers that hold a region's opcodes, from the top; each inherits those above it.
inline constexpr std::array<std::string_view, 5> kLevels = {"control", "global", "master", "group", "region"};
inline constexpr std::size_t kRegionLevel = 4;

inline constexpr std::int32_t kSemitonesPerOctave = 12;

}  // namespace tembrola::sfz
