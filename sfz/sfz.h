#pragma once
// The reader of SFZ instruments: a text of headers and opcodes over sound files. It gives the
// regions that sound when a key is pressed with nothing else going on (no controller moved, no key
// switch pressed, the first of a round robin), each with what the headers above it set, and
// reports once per kind what it leaves out. The sounds themselves are not opened here.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

namespace sfz {
inline constexpr std::size_t kMaxIncludeDepth = 16;  // files open inside each other, the main file not counted
// The main file, its includes and what #define adds to them, together: every byte is read once,
// so time and memory stay bounded on any input.
inline constexpr std::size_t kMaxTextBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxRegions = 65536;
inline constexpr std::size_t kMaxDefineName = 64;  // characters after the $
}  // namespace sfz

// A line of the instrument: the file as the reader names it (the main file as given, an included
// one as its #include writes it, "\" as "/") and its line, counted from 1.
struct SfzPlace {
    std::string file;
    std::size_t line = 0;
    bool operator==(const SfzPlace&) const = default;
};

// Without loop_mode the sound's own loop decides.
enum class SfzLoopMode : std::uint8_t { fromSound, noLoop, oneShot, continuous, sustain };

struct SfzRegion {
    SfzPlace place;  // its <region> header
    std::string sample;  // default_path and sample as written, "\" made "/"
    std::filesystem::path sound;  // the sound's file: sample from the main file's folder
    // Keys as they are played: note_offset + 12 x octave_offset (keyShift) added to what the
    // file writes, so they may lie outside 0..127.
    std::int32_t lowKey = 0;
    std::int32_t highKey = 127;
    // pitch_keycenter (60 when unset); nullopt for "sample", the root of the sound's own sampler
    // chunk, to which keyShift is still to be added.
    std::optional<std::int32_t> rootKey = 60;
    std::int32_t keyShift = 0;
    std::int32_t lowVelocity = 0;
    std::int32_t highVelocity = 127;
    double tune = 0;  // cents
    std::int32_t transpose = 0;  // semitones
    double keyTracking = 100;  // pitch_keytrack: cents per key away from the root
    // Sample frames of the sound: the first played, the last played (inclusive; nullopt: the
    // sound's end), and the loop's first and last (nullopt: the sound's own loop).
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> end;
    SfzLoopMode loopMode = SfzLoopMode::fromSound;
    std::optional<std::uint64_t> loopStart;
    std::optional<std::uint64_t> loopEnd;
};

// What the reader passed over, each kind reported once with the first place it was found.
enum class SfzIssue : std::uint8_t {
    opcodeSkipped,        // an opcode the program does not carry (one report per opcode, numbers in its name aside)
    chokeGroups,          // group, off_by ...: a note no longer stops the others of its group
    keytrack,             // pitch_keytrack other than 100: the keys play a semitone apart
    headerSkipped,        // a header other than control, global, master, group, region: it and its opcodes
    opcodeOutsideHeader,  // opcodes before the first header
    // Regions left out:
    generator,            // a built-in sound such as *sine
    noSample,
    silent,               // no key or velocity plays it, or end=-1
    releaseTrigger,
    legatoTrigger,
    roundRobin,           // seq_position other than 1
    randomRange,          // lorand..hirand does not hold 0
    keySwitch,            // a key switch other than the default one, or one held down
    channelGateIgnored,   // lochan..hichan other than 1..16: played on every channel, taken
    firstTrigger,         // trigger=first: played on every note, taken
    controllerGate,       // a controller, pitch bend or aftertouch range that misses its default value
    controllerTrigger,    // played by a controller, not by a key
};

struct SfzReport {
    SfzIssue issue;
    std::string name;  // the opcode (each run of digits as #), header or built-in sound; empty for the other regions left out
    SfzPlace place;
    std::string text;  // "FILE, line N: WHAT"
};

struct SfzInstrument {
    std::vector<SfzRegion> regions;  // in the order of the text
    std::vector<SfzReport> reports;  // in the order they were found
    // Every sound file a region names, taken or left out, once each: the files of the user's that
    // no output of the conversion may replace.
    std::set<std::filesystem::path> soundsNamed;
};

// An instrument, or the error that stopped it ("FILE, line N: WHAT", or why the main file cannot
// be read); nothing of an instrument with an error is given.
struct SfzRead {
    std::optional<SfzInstrument> instrument;
    std::string failure;
};

// The text of an included file, or the reason it cannot be had.
struct SfzText {
    std::optional<std::string> text;
    std::string failure;
};
// Gives an included file by its name from the main file's folder: as #include writes it, "\" made
// "/", with "." and "dir/.." steps taken out.
using SfzIncludes = std::function<SfzText(std::string_view name)>;

// The instrument of text, named mainName in messages; sounds are found from folder.
SfzRead readSfzText(std::string_view mainName, std::string_view text, const std::filesystem::path& folder, const SfzIncludes& includes);
// The same from the file at path, its includes and sounds found from its folder.
SfzRead readSfzFile(const std::filesystem::path& path);

// A key as SFZ writes it: a number, or a note name (c4 = 60, "#" sharp, "b" flat, octaves from -1).
std::optional<std::int32_t> sfzKey(std::string_view text);

}  // namespace tembrola
