#pragma once
// The sentence builders that every folder's texts are made with, and the texts that the file
// services and the instrument conversions show; a job keeps its own words in its folder
// (automakit/kit_words.h, awave/awave_words.h ...), the desktop its own in app/. The program's
// messages stand word for word as users (and their scripts) know them; the sentences around a path
// and the system's reason are built here, so that each reads the same wherever it comes from.
// Window captions and a dialog's own labels stay with their windows. Names go into a message
// escaped (escapedText): a control character or a byte that is not UTF-8 shows as \xNN.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

// The sentence builders that every folder's texts are made with.
namespace words {
// A name inside a message: whatever bytes it holds, it shows as text on one line. One that is
// empty or has a blank at either end is quoted, so that its edges show and the message has no
// double blank where it stands.
std::string shown(std::string_view name);
std::string joined(std::initializer_list<std::string_view> parts);
template <typename Number>
std::string number(Number value) {
    return std::to_string(value);
}
// The words that follow a count: "1 stereo pair is", "2 stereo pairs are".
std::string_view ofCount(std::size_t count, std::string_view one, std::string_view many);
}  // namespace words

// "Cannot convert L: its output folder F is already that of EARLIER"
std::string listingFolderTaken(std::string_view listing, std::string_view folder, std::string_view reason);
std::string folderAlreadyTakenBy(std::string_view listing);  // the reason above: "is already that of L"

// The SoundFont reader: banks it refuses.
inline constexpr std::string_view kSoundFontNotABank = "Not a SoundFont bank: the file does not begin with a RIFF sfbk header";
inline constexpr std::string_view kSoundFontUnreadable = "The bank cannot be read to its end";
std::string soundFontVersionUnread(unsigned major, unsigned minor);  // "SoundFont version 4.0 cannot be read: ..."
std::string soundFontTooManyZones(std::uint64_t pairs, std::uint64_t limit);
std::string inBank(std::string_view path, std::string_view message);  // "PATH: MESSAGE", one of these about that bank
// "Damaged SoundFont bank: CHUNK at byte OFFSET: WHAT": the chunk, where in the file the field or
// record at fault lies, and one of the findings below.
std::string soundFontDamage(std::string_view chunk, std::uint64_t offset, std::string_view what);
std::string chunkRunsPast(std::uint64_t size, std::string_view parent, std::uint64_t parentEnd);
inline constexpr std::string_view kListWithoutType = "it is too short to hold its type";
std::string chunkMissing(std::string_view chunk);           // "it holds no CHUNK"
std::string listEndsBefore(std::string_view chunk);         // "it ends before its CHUNK chunk"
std::string chunkOutOfPlace(std::string_view expected);     // "found where EXPECTED belongs"
std::string chunkTooShort(std::uint64_t size, std::uint64_t needed);
std::string recordsNotWhole(std::uint64_t size, std::uint64_t recordSize);
inline constexpr std::string_view kNoTerminalRecord = "it holds no records, not even the terminal one";
std::string tooManyRecords(std::uint64_t count, std::uint64_t limit);
// Record RECORD of a chunk gives INDEX of WHAT (a bag, a generator ...): below the record before's,
// past the terminal record of TARGET, or naming an instrument or sample at or past it.
std::string indexGoesBack(std::uint64_t record, std::string_view what, unsigned index, unsigned before);
std::string indexPastTerminal(std::uint64_t record, std::string_view what, unsigned index, std::string_view target, std::uint64_t terminal);
std::string namesPastTerminal(std::uint64_t record, std::string_view what, unsigned index, std::string_view target, std::uint64_t terminal);
std::string sampleEndsBeforeStart(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t start);
std::string sampleEndsPastPoints(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t points);
std::string streamEndsBeforeStart(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t start);
std::string streamEndsPastBytes(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t bytes);
// Why a compressed sample's stream cannot be decoded into its sample.
// "sample "NAME": REASON", or "samples "LEFT" / "RIGHT": REASON" for a pair.
std::string inSamples(std::span<const std::string> samples, std::string_view reason);
std::string streamNotMono(unsigned channels);  // "its stream has 2 channels, where a sample has one"
std::string streamTooLong(std::uint64_t frames, std::uint64_t most);        // "its stream holds N frames, more than ..."
std::string streamShorterThanLoop(std::uint64_t frames, std::uint64_t loopEnd);
// The SoundFont reader: what it passes over or finds doubtful in a bank it reads.
std::string romSampleLeftOut(std::string_view sample);
std::string lowBytesLeftOut(bool versionTooEarly);
std::string zoneLeftOut(bool presetLevel, std::string_view owner, std::uint64_t zone);
// "Sample NAME: ..." about the points [start, end) that a zone plays and its loop [loopStart, loopEnd).
std::string offsetsOutsideSample(std::string_view sample, std::int64_t start, std::int64_t end);
std::string loopCannotPlay(std::string_view sample, std::int64_t loopStart, std::int64_t loopEnd, std::int64_t start, std::int64_t end);
std::string loopFewGuardPoints(std::string_view sample, std::int64_t loopStart, std::int64_t loopEnd, std::int64_t start, std::int64_t end);
std::string loopShort(std::string_view sample, std::int64_t loopStart, std::int64_t loopEnd);

// The SoundFont conversion: banks and presets it refuses.
// A job's own folder beside its input where the user may not write (a shared sound folder): names -o.
std::string folderCannotBeMade(std::string_view input, std::string_view folder, std::string_view reason);
std::string folderCannotBeWritten(std::string_view input, std::string_view folder, std::string_view reason);  // a folder that is there
std::string soundFontNoPresetMatches(std::string_view bank, std::string_view pattern);
// The SoundFont conversion: what a program cannot carry, one line per kind and preset.
// "Preset BBB-PPP NAME: WHAT"
std::string soundFontPresetNote(unsigned bank, unsigned program, std::string_view preset, std::string_view what);
inline constexpr std::string_view kSoundFontEnvelopes = "its envelopes are not carried";
inline constexpr std::string_view kSoundFontFilter = "its filter is not carried";
inline constexpr std::string_view kSoundFontLfos = "its LFOs are not carried";
inline constexpr std::string_view kSoundFontModulators = "its modulators are not carried";
inline constexpr std::string_view kSoundFontPan = "its pan is not carried";
inline constexpr std::string_view kSoundFontAttenuation = "its attenuation is not carried";
inline constexpr std::string_view kSoundFontExclusiveClass =
    "its choke groups are not carried: a note no longer stops the others of its group, as a closed hi-hat stops the open one";
inline constexpr std::string_view kSoundFontEffectsSends = "its chorus and reverb sends are not carried";
inline constexpr std::string_view kSoundFontFixedNotes = "its fixed key or fixed velocity is not carried";
inline constexpr std::string_view kSoundFontLoopWhileHeld =
    "it loops while the key is held and then plays to the end: its waves loop for as long as they sound";
// "it is not converted: its sample "NAME" cannot be decoded: REASON"
std::string presetStreamRefused(std::string_view sample, std::string_view reason);
std::string soundFontPairsMixed(std::size_t count);
std::string soundFontHalvesDiffer(std::string_view pairs);  // pairs: "LEFT / RIGHT, ..."
inline constexpr std::string_view kSoundFontLowBytesUnused =
    "The bank's 24-bit low bytes (sm24) are not used: the waves hold the 16-bit points";

// Sampled instruments becoming programs (instrument/): an instrument refused for its size, and
// what its programs leave out, one line per kind and instrument. one and many name the zones as
// the format does ("zone", "region").
std::string tooManyKeygroups(std::string_view kind, std::string_view name, std::size_t count, std::size_t limit);  // "KIND NAME is not converted: ..."
// Scale tuning (cents per key, "50, 10") left to play as at 100 on keygroups of several keys, for
// want of room for a keygroup per key within limit.
std::string keyTrackingNotCarried(std::string_view values, std::size_t limit);
// "KIND NAME is not converted: none of its ZONES sounds at velocity V on keys 24..120" (without a
// velocity: at any velocity)
std::string nothingSounds(std::string_view kind, std::string_view name, std::string_view zones, std::optional<unsigned> velocity, unsigned lowest,
                          unsigned highest);
// An input of which no program would be written: "Cannot convert INPUT: ...", then the reports
// that say what was left out and why, a line each.
std::string nothingConverted(std::string_view input, std::span<const std::string> reasons);
std::string layersLeftOut(unsigned velocity, std::string_view ranges);  // "... are left out: 1-63, 101-127"
// Velocity layers of different zones that lay the same keygroups: "1-63, 64-127" one program for "1-127".
std::string layersAlike(std::string_view layers, std::string_view velocities);
std::string zonesOutsideKeys(std::size_t count, std::string_view one, std::string_view many, unsigned lowest, unsigned highest);
std::string keyRangesCut(std::size_t count, unsigned lowest, unsigned highest);
std::string pitchClamped(std::size_t count);
std::string zonesWithoutPoints(std::size_t count, std::string_view one, std::string_view many);

// The SFZ reader: errors that stop an instrument, each "FILE, line N: WHAT" (sfzAt) with one of these.
std::string sfzAt(std::string_view file, std::size_t line, std::string_view what);
// pitch_keycenter=sample over a sound whose file names no root.
std::string sfzRootsAssumed(std::size_t count, unsigned root);
inline constexpr std::string_view kSfzLoopSustain = "loop_sustain plays as an endless loop: its release past the loop is not carried";
// No error quotes a line: an include may name any file the user may read, and its lines are not
// for the screen. At most a name shaped like an opcode's is shown.
inline constexpr std::string_view kSfzNotAnOpcode = "not an SFZ line: opcodes are written name=value";
inline constexpr std::string_view kSfzUnterminatedHeader = "the header has no closing >";
inline constexpr std::string_view kSfzUnterminatedComment = "the comment that begins here is not closed with */";
// "OPCODE=VALUE: VALUE is not WHAT" with WHAT one of the kinds below, or "outside LOW..HIGH".
std::string sfzBadValue(std::string_view opcode, std::string_view what);  // "the value of OPCODE is not WHAT"
inline constexpr std::string_view kSfzNotANumber = "a number";
inline constexpr std::string_view kSfzNotAWholeNumber = "a whole number";
inline constexpr std::string_view kSfzNotAKey = "a key (a number or a note name such as c4 or f#3)";
inline constexpr std::string_view kSfzNotAKeyCenter = "a key (a number or a note name such as c4 or f#3) or sample";
std::string sfzNoValue(std::string_view opcode);  // "OPCODE= has no value"
std::string sfzNotOneOf(std::string_view choices);  // "one of CHOICES"
std::string sfzOutside(double low, double high);   // "inside LOW..HIGH"
inline constexpr std::string_view kSfzBadDefine = "#define takes a $NAME (letters, digits, _; at most 64) and a value";
inline constexpr std::string_view kSfzBadInclude = "#include takes a file name in double quotes";
inline constexpr std::string_view kSfzUnknownDirective = "not an SFZ line: a line that begins with # is #define or #include";
std::string sfzIncludeUnread(std::string_view name, std::string_view reason);  // "cannot include NAME: REASON"
std::string sfzIncludesItself(std::string_view name);
std::string sfzIncludesTooDeep(std::size_t limit);
std::string sfzTooLarge(std::size_t limit);  // the text with its includes and definitions
std::string sfzTooManyRegions(std::size_t limit);
// The SFZ reader: what it passes over, one report per kind, "FILE, line N: WHAT" (sfzAt).
std::string sfzOpcodeSkipped(std::string_view opcode);
inline constexpr std::string_view kSfzOddOpcodeSkipped = "opcodes whose names are not SFZ names are not carried: skipped";
std::string sfzHeaderSkipped(std::string_view header);
inline constexpr std::string_view kSfzOddHeaderSkipped = "headers whose names are not SFZ names are not carried: skipped with their opcodes";
inline constexpr std::string_view kSfzOpcodesOutsideHeader = "opcodes before the first header belong to no region: skipped";
std::string sfzGeneratorSkipped(std::string_view sample);
inline constexpr std::string_view kSfzOddGeneratorSkipped = "regions of built-in sounds (a sample beginning with *) are left out: the program plays sound files";
inline constexpr std::string_view kSfzNoSample = "regions without a sample are left out";
inline constexpr std::string_view kSfzSilent = "regions that no key or velocity plays, or that play nothing (end=-1), are left out";
inline constexpr std::string_view kSfzReleaseTrigger = "regions played on the release of a key are left out";
inline constexpr std::string_view kSfzLegatoTrigger = "regions played only on legato notes are left out";
inline constexpr std::string_view kSfzRoundRobin = "regions of a round robin other than its first (seq_position 1) are left out";
inline constexpr std::string_view kSfzRandomRange = "regions whose random range (lorand..hirand) does not hold 0 are left out";
inline constexpr std::string_view kSfzKeySwitch = "regions of a key switch other than the default one (sw_default), or of a key held down, are left out";
inline constexpr std::string_view kSfzChannelGateIgnored =
    "regions are played on every MIDI channel: the program plays on whatever channel the sampler gives it (lochan, hichan ignored)";
inline constexpr std::string_view kSfzFirstTrigger = "regions played only on the first note of a phrase (trigger=first) play on every note";
inline constexpr std::string_view kSfzControllerGate =
    "regions whose controller, pitch bend or aftertouch range misses the value it starts at are left out";
inline constexpr std::string_view kSfzControllerTrigger = "regions played by a controller rather than a key are left out";

// Sounds that are not 16-bit PCM WAV files (FLAC, AIFF, Ogg ...), decoded into 16-bit waves.
// The SFZ conversion: sounds that stop an instrument ("FILE, line N: WHAT", sfzAt, the line of the
// region that asks for the sound), and what its program leaves out.
std::string sfzSoundMissing(std::string_view sound, std::string_view reason);  // "the sound SOUND cannot be opened: REASON"
std::string sfzSoundUndecodable(std::string_view sound, std::string_view reason);  // "the sound SOUND cannot be decoded: REASON"
std::string sfzInstrumentNote(std::string_view instrument, std::string_view what);  // "INSTRUMENT: WHAT"
inline constexpr std::string_view kSfzInstrumentKind = "Instrument";
inline constexpr std::string_view kSfzRegionsOne = "region";
inline constexpr std::string_view kSfzRegionsMany = "regions";
std::string sfzLoopsClamped(std::size_t count);  // loops that end past their sound's end, held at its last frame
std::string sfzLoopsMoved(std::size_t count);    // loops that begin before their region's offset, begun at it

inline constexpr std::string_view kCannotDecode = "Cannot decode";  // an action, as kCannotRead
// Why a conversion does not replace a file in its folder of outputs (files/output_record.h), and
// what the user may do about it (fix: one of the two below).
enum class UnrecordedFile {
    noRecord,    // the folder has no record of what the program wrote there
    notListed,   // its record does not list the file
    changed,     // the file has changed since the program wrote it
    otherInput,  // the program wrote it from another input
};
// "a file of that name is there already, ...: FIX"; otherInput names that input.
std::string fileThereAlready(UnrecordedFile why, std::string_view otherInput, std::string_view fix);
inline constexpr std::string_view kRemoveOrNameAnotherFolder = "remove it, or name another folder with -o";
inline constexpr std::string_view kRemoveOrMoveAway = "remove it, or move it away";
// Why a decoded wave or a program beside it may not go where a file already is.
inline constexpr std::string_view kNotWrittenByThisCommand =
    "a file of that name is there already, and the conversion replaces only what it has written itself";
// The question of a folder dropped on the desktop program that holds a Hydrogen kit's drumkit.xml.
std::string hydrogenKitQuestion(std::string_view folder);

// The Hydrogen kit reader: kits it refuses. Each names the kit's drumkit.xml and, for its text, the line.
// "FILE, line L (byte B): not well-formed XML: REASON", with pugixml's reason.
std::string hydrogenMalformed(std::string_view file, std::size_t line, std::size_t byte, std::string_view reason);
std::string hydrogenTooLarge(std::string_view file, std::size_t limit);  // "FILE: its text passes 16 MiB ..."
std::string hydrogenTooDeep(std::string_view file, std::size_t line, std::size_t limit);  // "FILE, line L: elements nest more than N deep ..."
std::string hydrogenNotAKit(std::string_view file, std::string_view root);  // "FILE: not a drum kit: its root is <ROOT> ..."
// "FILE, line L: <PARENT> holds no <ELEMENT>"
std::string hydrogenElementMissing(std::string_view file, std::size_t line, std::string_view parent, std::string_view element);
// "FILE, line L: <ELEMENT> holds "TEXT", which is not EXPECTED" (one of the four below)
std::string hydrogenBadValue(std::string_view file, std::size_t line, std::string_view element, std::string_view text, std::string_view expected);
inline constexpr std::string_view kHydrogenNumber = "a number";
inline constexpr std::string_view kHydrogenWholeNumber = "a whole number";
inline constexpr std::string_view kHydrogenTrueOrFalse = "true or false";
inline constexpr std::string_view kHydrogenSoundName = "the name of a sound";
// "FILE, line L: instrument NAME: its sound SOUND lies outside the kit's folder ..."
std::string hydrogenSoundOutsideKit(std::string_view file, std::size_t line, std::string_view instrument, std::string_view sound);
// The Hydrogen kit reader: what it leaves out of a kit it reads.
std::string hydrogenPastLastKey(unsigned lastKey, std::string_view instruments);  // instruments: "NAME (key 121), ..."
// "Instrument NAME: the layer of SOUND (velocities MIN to MAX) sounds at no velocity 0..127 and is left out"
std::string hydrogenLayerNoVelocity(std::string_view instrument, std::string_view sound, std::string_view min, std::string_view max);
// The Hydrogen kit conversion: a kit refused for a sound, and what its program cannot carry, one
// line per kind naming the instruments.
// The layers whose sound cannot be taken, left out: "WHY, and the layers that play them are left
// out: NAME (SOUND), ..." with WHY one of the two texts below.
std::string hydrogenLayersLeftOut(std::string_view why, std::string_view layers);
inline constexpr std::string_view kHydrogenSoundsMissing = "Sounds of the kit are missing";
inline constexpr std::string_view kHydrogenSoundsUndecodable = "Sounds of the kit cannot be decoded";
std::string hydrogenMutedLeftOut(std::string_view instruments);  // "Muted instruments sound nothing and are left out: NAME, ..."
// "The instruments' WHAT not carried: NAME, NAME ..." with what one of the texts below.
std::string hydrogenNotCarried(std::string_view what, std::string_view instruments);
inline constexpr std::string_view kHydrogenVolume = "volume is";
inline constexpr std::string_view kHydrogenPan = "pan is";
inline constexpr std::string_view kHydrogenGain = "gain (of instrument, component or layer) is";
inline constexpr std::string_view kHydrogenMuteGroups = "choke groups (mute groups: a hit stops the others of its group) are";
inline constexpr std::string_view kHydrogenExcludes = "exclusions of other instruments are";
inline constexpr std::string_view kHydrogenFilters = "filters are";
inline constexpr std::string_view kHydrogenEnvelopes = "envelopes are";
inline constexpr std::string_view kHydrogenRandomPitch = "random pitch is";
inline constexpr std::string_view kHydrogenStopNotes = "stops at note-off are";
inline constexpr std::string_view kHydrogenEffects = "effect sends are";
inline constexpr std::string_view kHydrogenComponents = "components sounding together (each its own keygroup on the key) are";
inline constexpr std::string_view kHydrogenLayer = "layer";  // what the counted lines call a kit's zones
inline constexpr std::string_view kHydrogenLayers = "layers";

// The first line of a conversion that the user stopped.
inline constexpr std::string_view kConversionStopped = "The conversion was stopped: nothing more was started, and the files written so far stay.";

// The file services: an action on a path and the system's reason.
inline constexpr std::string_view kCannotWrite = "Cannot write";
inline constexpr std::string_view kCannotRead = "Cannot read";
inline constexpr std::string_view kCannotMakeFolder = "Cannot make the folder";
inline constexpr std::string_view kNotARegularFile = "Not a regular file";  // a FIFO, a device or a socket
inline constexpr std::string_view kIsAnInput = "it is one of the files this command reads";
inline constexpr std::string_view kUnreadableSamples = "its samples could not be read";  // a read failed, or their file got shorter
inline constexpr std::string_view kJunctionInTheWay = "it is a junction or a link";  // Windows: where a folder is derived
inline constexpr std::string_view kNoReader = "nothing reads from it";  // a FIFO without a reader
std::string untrustedLink(std::string_view link);  // "the link LINK belongs to neither you, root nor ..."
std::string failedOn(std::string_view action, std::string_view path, std::string_view reason);  // "ACTION PATH: REASON"
std::string namedBefore(std::string_view later, std::string_view earlier);  // "Skipped LATER: it is EARLIER, named before"
std::string writtenEarlierFor(std::string_view source);  // "this command has already written it for SOURCE"
std::string unreadableSource(std::string_view source, std::string_view reason = {});  // "cannot read SOURCE: REASON"
std::string sourceShrank(std::string_view source);  // "SOURCE became shorter while it was copied"

}  // namespace tembrola
