/*
 * Builds the sentences the program reports about listings, output files, SoundFont banks, SFZ
 * instruments and Hydrogen kits. The functions keep no state and read no files: the caller has
 * already decided what happened, and passes in the names, counts and limits to print. Names mostly
 * go through shown, numbers through number, and joined strings the pieces together with nothing
 * between them. Many results are only the tail of a sentence, which another function here
 * (soundFontDamage, sfzAt, sfzBadValue, listingFolderTaken) takes as its last argument. Their
 * small first letters, leading spaces and missing full stops are therefore part of how they fit,
 * and changing one means checking its partners.
 */
#include "files/messages.h"

#include "files/text_encoding.h"

namespace tembrola {

namespace words {

// Makes a name fit to stand inside a sentence. Quotes appear only where the name's limits would
// otherwise be invisible: kick goes in without them, while a name that is empty or has a space at
// either end gets them.
std::string shown(std::string_view name) {
    // The test for empty must come first, since front() and back() of an empty view are undefined.
    // Only the space character counts as blank here.
    const bool blankEdge = name.empty() || name.front() == ' ' || name.back() == ' ';
    return blankEdge ? "\"" + escapedText(name) + "\"" : escapedText(name);
}

// Appends the parts in order and adds no separator, so each literal has to bring its own spaces
// and punctuation. The parts are views: a temporary string such as number(count) lives until the
// end of the full expression that calls joined, which is long enough here, but a list of parts
// kept in a variable would be left pointing at dead strings.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// Only exactly 1 takes the first form; 0 takes the plural, as in "0 regions". The result is a view
// of one of the two arguments and owns nothing, so it must be used while they live.
std::string_view ofCount(std::size_t count, std::string_view one, std::string_view many) { return count == 1 ? one : many; }

}  // namespace words

using namespace words;

namespace {

// Prints a stretch of a sample, as in "points 100..120". The callers below take differences such
// as loopEnd - loopStart as lengths, so that stretch counts as 20 points, the second number being
// the position just after the last one.
std::string points(std::int64_t from, std::int64_t to) { return joined({"points ", number(from), "..", number(to)}); }


}  // namespace

// The reason follows the folder's name with only a space between, so it has to begin with a verb.
// The words of folderAlreadyTakenBy fit: "Cannot convert A: its output folder F is already that of
// B".
std::string listingFolderTaken(std::string_view listing, std::string_view folder, std::string_view reason) {
    return joined({"Cannot convert ", shown(listing), ": its output folder ", shown(folder), " ", reason});
}
std::string folderAlreadyTakenBy(std::string_view listing) { return joined({"is already that of ", shown(listing)}); }

// Says why a file in the way is not simply replaced, then ends with the fix the caller words. The
// argument otherInput is read only for the case of the same name and is ignored in the other
// three.
std::string fileThereAlready(UnrecordedFile why, std::string_view otherInput, std::string_view fix) {
    std::string whose;
    // There is no default: a new value of UnrecordedFile without a case here leaves whose empty,
    // and the message then goes straight from "there already" to the fix. Each text opens with its
    // own comma for that reason.
    switch (why) {
        case UnrecordedFile::noRecord: whose = ", and nothing in its folder records that this program wrote it"; break;
        case UnrecordedFile::notListed: whose = ", and this program did not write it"; break;
        case UnrecordedFile::changed: whose = ", changed since this program wrote it"; break;
        case UnrecordedFile::otherInput: whose = joined({", written by this program from ", shown(otherInput)}); break;
    }
    return joined({"a file of that name is there already", whose, ": ", fix});
}

// The system's reason stands in brackets so that the advice on -o can follow it in the same
// sentence. folderCannotBeWritten differs in one word: there the folder exists or was made, but
// files cannot be put into it.
std::string folderCannotBeMade(std::string_view input, std::string_view folder, std::string_view reason) {
    return joined({"Cannot convert ", shown(input), ": its folder ", shown(folder), " cannot be made (", reason,
                   "); name a folder you may write with -o FOLDER"});
}
std::string folderCannotBeWritten(std::string_view input, std::string_view folder, std::string_view reason) {
    return joined({"Cannot convert ", shown(input), ": its folder ", shown(folder), " cannot be written (", reason,
                   "); name a folder you may write with -o FOLDER"});
}
std::string soundFontNoPresetMatches(std::string_view bank, std::string_view pattern) {
    return joined({"No preset of ", shown(bank), " matches ", shown(pattern)});
}
// Heads a note with the preset's bank and program, each filled with zeros to three digits: bank 0,
// program 5 gives "Preset 000-005".
std::string soundFontPresetNote(unsigned bank, unsigned program, std::string_view preset, std::string_view what) {
    std::string numbers = number(bank);
    // The size is compared before subtracting because it is unsigned: for a number of four digits,
    // 3 - 4 would wrap round to a huge count of zeros to insert. For bank 8 the size is 1, so two
    // zeros go in at the front.
    numbers.insert(0, numbers.size() < 3 ? 3 - numbers.size() : 0, '0');
    std::string programNumber = number(program);
    programNumber.insert(0, programNumber.size() < 3 ? 3 - programNumber.size() : 0, '0');
    return joined({"Preset ", numbers, "-", programNumber, " ", shown(preset), ": ", what});
}
// The noun and its verb are chosen together, so that they agree: "1 stereo pair is mixed", "2
// stereo pairs are mixed". Both forms start with the space that parts them from the number.
std::string soundFontPairsMixed(std::size_t count) {
    return joined({number(count), ofCount(count, " stereo pair is", " stereo pairs are"), " mixed to one channel, (left + right) / 2 (--stereo keeps both)"});
}
std::string soundFontHalvesDiffer(std::string_view pairs) {
    return joined({"stereo halves differ, so they stay two mono waves with a keygroup each: ", pairs});
}

std::string tooManyKeygroups(std::string_view kind, std::string_view name, std::size_t count, std::size_t limit) {
    return joined({kind, " ", shown(name), " is not converted: it needs ", number(count), " keygroups, and a program holds at most ", number(limit)});
}
// The text states 100 cents per key as what the wide keygroups fall back to, while values and
// limit come from the caller. It starts with "its", so it needs a heading that names its owner.
std::string keyTrackingNotCarried(std::string_view values, std::size_t limit) {
    return joined({"its scale tuning of ", values, " cents per key is not carried on every key: a keygroup for each key would pass the ", number(limit),
                   " a program holds, so keygroups of several keys play as at 100 away from their key nearest the root"});
}
std::string nothingSounds(std::string_view kind, std::string_view name, std::string_view zones, std::optional<unsigned> velocity, unsigned lowest,
                          unsigned highest) {
    // The optional is tested for holding a value, not for the value itself, so velocity 0 is still
    // named: "at velocity 0". Both branches are made std::string because the conditional needs one
    // type, and the result has to outlive this statement for the joined below.
    const std::string at = velocity ? joined({" at velocity ", number(*velocity)}) : std::string(" at any velocity");
    return joined({kind, " ", shown(name), " is not converted: none of its ", zones, " sounds", at, " on keys ", number(lowest), "..", number(highest)});
}
// Puts each reason on a line of its own under the heading. The newline goes before a reason, not
// after it, so the text never gains an empty last line, and with no reasons it is the heading
// alone.
std::string nothingConverted(std::string_view input, std::span<const std::string> reasons) {
    std::string text = joined({"Cannot convert ", shown(input), ": it would give no program, so nothing is written"});
    for (const std::string& reason : reasons) text += joined({"\n", reason});
    return text;
}
std::string layersLeftOut(unsigned velocity, std::string_view ranges) {
    return joined({"the velocity layers that do not hold velocity ", number(velocity), " are left out: ", ranges});
}
std::string layersAlike(std::string_view layers, std::string_view velocities) {
    return joined({"the velocity layers ", layers, " play the same samples on the same keys, what tells them apart (a filter, a level) not being carried: ",
                   "they are one program, for velocities ", velocities});
}
// The caller supplies the noun in both forms, and ofCount is asked three times so that noun, verb
// and ending agree: 1 with "zone" and "zones" gives "1 zone lies wholly outside keys 21..108 and
// is left out".
std::string zonesOutsideKeys(std::size_t count, std::string_view one, std::string_view many, unsigned lowest, unsigned highest) {
    return joined({number(count), " ", ofCount(count, one, many), ofCount(count, " lies", " lie"), " wholly outside keys ", number(lowest), "..", number(highest),
                   ofCount(count, " and is left out", " and are left out")});
}
std::string keyRangesCut(std::size_t count, unsigned lowest, unsigned highest) {
    return joined({number(count), ofCount(count, " key range is", " key ranges are"), " cut to keys ", number(lowest), "..", number(highest)});
}
std::string pitchClamped(std::size_t count) {
    return joined({number(count), ofCount(count, " wave plays at a pitch outside notes 0..127: its", " waves play at a pitch outside notes 0..127: their"),
                   " unity note is held at the nearest"});
}
std::string zonesWithoutPoints(std::size_t count, std::string_view one, std::string_view many) {
    return joined({number(count), " ", ofCount(count, one, many), ofCount(count, " plays no points and is", " play no points and are"), " left out"});
}

std::string sfzSoundMissing(std::string_view sound, std::string_view reason) {
    return joined({"the sound ", shown(sound), " cannot be opened: ", reason});
}
std::string sfzSoundUndecodable(std::string_view sound, std::string_view reason) {
    return joined({"the sound ", shown(sound), " cannot be decoded: ", reason});
}
std::string sfzInstrumentNote(std::string_view instrument, std::string_view what) { return joined({shown(instrument), ": ", what}); }
std::string sfzLoopsClamped(std::size_t count) {
    return joined({number(count), ofCount(count, " loop ends", " loops end"), " past the end of its sound and", ofCount(count, " is", " are"),
                   " held at its last frame"});
}
// The whole middle of the sentence changes between one and many, not just the noun, so it is kept
// as two complete texts. A change of wording has to be made in both.
std::string sfzRootsAssumed(std::size_t count, unsigned root) {
    return joined({number(count), ofCount(count, " region takes its root from its sound, which names none: it plays",
                                           " regions take their root from their sounds, which name none: they play"),
                   " as if the root were ", number(root)});
}
// Puts the file and line before a message that does not know its place, such as those of
// sfzBadValue or sfzIncludeUnread.
std::string sfzAt(std::string_view file, std::size_t line, std::string_view what) { return joined({shown(file), ", line ", number(line), ": ", what}); }
// The last argument completes "is not", as the results of sfzNotOneOf and sfzOutside do: "the
// value of pan is not inside -100..100".
std::string sfzBadValue(std::string_view opcode, std::string_view what) { return joined({"the value of ", shown(opcode), " is not ", what}); }
std::string sfzNoValue(std::string_view opcode) { return joined({shown(opcode), "= has no value"}); }
std::string sfzNotOneOf(std::string_view choices) { return joined({"one of ", choices}); }
std::string sfzOutside(double low, double high) {
    // std::to_string writes a double with six decimals, so 0.5 arrives as "0.500000" and 100 as
    // "100.000000"; the steps below bring them down to "0.5" and "100".
    const auto shownNumber = [](double value) {
        std::string text = std::to_string(value);
        // The search stops at the decimal point at the latest, so the zeros of 100 itself are not
        // touched: "100.000000" becomes "100." here.
        text.erase(text.find_last_not_of('0') + 1);
        // A whole number is left with a bare point at its end, which goes too.
        if (text.back() == '.') text.pop_back();
        return text;
    };
    return joined({"inside ", shownNumber(low), "..", shownNumber(high)});
}
std::string sfzIncludeUnread(std::string_view name, std::string_view reason) { return joined({"cannot include ", shown(name), ": ", reason}); }
std::string sfzIncludesItself(std::string_view name) {
    return joined({"cannot include ", shown(name), ": it is being read already, and a file that includes itself never ends"});
}
std::string sfzIncludesTooDeep(std::size_t limit) { return joined({"includes nest more than ", number(limit), " files deep"}); }
// The limit is given in bytes and the division drops any remainder: 67108864 prints as 64, but a
// limit that is no whole number of MiB would print too low, and one under 1 MiB as 0.
std::string sfzTooLarge(std::size_t limit) {
    return joined({"the instrument, with what it includes and defines, passes ", number(limit / (1024 * 1024)), " MiB"});
}
std::string sfzTooManyRegions(std::size_t limit) { return joined({"the instrument has more than ", number(limit), " regions"}); }
std::string sfzOpcodeSkipped(std::string_view opcode) { return joined({"opcode ", shown(opcode), " is not carried: skipped"}); }
std::string sfzHeaderSkipped(std::string_view header) { return joined({"header <", shown(header), "> is not carried: skipped with its opcodes"}); }
std::string sfzGeneratorSkipped(std::string_view sample) {
    return joined({"regions of built-in sounds such as ", shown(sample), " are left out: the program plays sound files"});
}

std::string sfzLoopsMoved(std::size_t count) {
    return joined({number(count), ofCount(count, " loop begins", " loops begin"), " before the region's offset and", ofCount(count, " begins", " begin"),
                   " at the offset instead"});
}
// Asks a question in three lines: what was found, what agreeing does, and what No does instead.
// The last two describe behaviour that lives with the caller, so they have to change along with
// it.
std::string hydrogenKitQuestion(std::string_view folder) {
    return joined({shown(folder), " holds a Hydrogen drum kit (drumkit.xml).\nConvert it as that kit, each instrument on its key, into a "
                   "folder named after the kit beside it?\nNo builds a kit of the folder's .wav files as AutomaKit does."});
}

// The general form for a failed action on a path; findIgnoringLetterCase uses it for a folder it
// could not list. The action comes without a space at its end, since one is added here.
std::string failedOn(std::string_view action, std::string_view path, std::string_view reason) { return joined({action, " ", shown(path), ": ", reason}); }
std::string namedBefore(std::string_view later, std::string_view earlier) {
    return joined({"Skipped ", shown(later), ": it is ", shown(earlier), ", named before"});
}
std::string untrustedLink(std::string_view link) {
    return joined({"the link ", shown(link), " belongs to neither you, root nor the owner of what it points to"});
}
std::string writtenEarlierFor(std::string_view source) { return joined({"this command has already written it for ", shown(source)}); }
std::string unreadableSource(std::string_view source, std::string_view reason) {
    // Without a reason the colon is dropped as well, so the sentence does not end in an empty
    // explanation.
    return reason.empty() ? joined({"cannot read ", shown(source)}) : joined({"cannot read ", shown(source), ": ", reason});
}
std::string sourceShrank(std::string_view source) { return joined({shown(source), " became shorter while it was copied"}); }

std::string soundFontVersionUnread(unsigned major, unsigned minor) {
    return joined({"SoundFont version ", number(major), ".", number(minor), " cannot be read: only version 2 and 3 banks can"});
}
std::string soundFontTooManyZones(std::uint64_t pairs, std::uint64_t limit) {
    return joined({"The bank's presets play up to ", number(pairs), " instrument zones together, more than the ", number(limit),
                   " this program reads"});
}
std::string inBank(std::string_view path, std::string_view message) { return joined({shown(path), ": ", message}); }
// The frame for the chunk messages below, whose "it" and "its" mean the chunk named here. With
// recordsNotWhole(40, 38) as the last argument it reads "Damaged SoundFont bank: phdr at byte 120:
// its size, 40 bytes, is no whole number of 38-byte records".
std::string soundFontDamage(std::string_view chunk, std::uint64_t offset, std::string_view what) {
    return joined({"Damaged SoundFont bank: ", chunk, " at byte ", number(offset), ": ", what});
}
// The size is a length while parentEnd is a position, so the two numbers do not compare directly:
// the chunk's own start, which soundFontDamage prints, has to be added to the size first.
std::string chunkRunsPast(std::uint64_t size, std::string_view parent, std::uint64_t parentEnd) {
    return joined({"its size, ", number(size), " bytes, runs past the end of ", parent, " at byte ", number(parentEnd)});
}
std::string chunkMissing(std::string_view chunk) { return joined({"it holds no ", chunk}); }
std::string listEndsBefore(std::string_view chunk) { return joined({"it ends before its ", chunk, " chunk"}); }
// Names the chunk that was expected; the one found in its place is the one soundFontDamage names
// in front.
std::string chunkOutOfPlace(std::string_view expected) { return joined({"found where ", expected, " belongs"}); }
std::string chunkTooShort(std::uint64_t size, std::uint64_t needed) {
    return joined({"its size, ", number(size), " bytes, is below ", number(needed)});
}
std::string recordsNotWhole(std::uint64_t size, std::uint64_t recordSize) {
    return joined({"its size, ", number(size), " bytes, is no whole number of ", number(recordSize), "-byte records"});
}
// The limit is the caller's and should agree with the fixed words after it: an unsigned 16-bit
// index runs from 0 to 65535, and so tells at most 65536 records apart.
std::string tooManyRecords(std::uint64_t count, std::uint64_t limit) {
    return joined({"it holds ", number(count), " records, more than the ", number(limit), " that 16-bit indices reach"});
}
// For a list whose indices may stay equal or rise but not fall: a record that gives 5 after one
// that gave 7 is reported with both numbers.
std::string indexGoesBack(std::uint64_t record, std::string_view what, unsigned index, unsigned before) {
    return joined({"record ", number(record), " gives ", what, " ", number(index), ", below the ", number(before), " of the record before"});
}
std::string indexPastTerminal(std::uint64_t record, std::string_view what, unsigned index, std::string_view target, std::uint64_t terminal) {
    return joined({"record ", number(record), " gives ", what, " ", number(index), ", past the terminal record of ", target, " (",
                   number(terminal), ")"});
}
// Here terminal is printed as a count, where indexPastTerminal prints it as an index. The same
// number serves for both, since records count from 0: a terminal record at index 12 has 12 records
// before it, and the last that can be named is 11.
std::string namesPastTerminal(std::uint64_t record, std::string_view what, unsigned index, std::string_view target, std::uint64_t terminal) {
    return joined({"record ", number(record), " names ", what, " ", number(index), ", but ", target, " holds ", number(terminal),
                   " before its terminal record"});
}
std::string sampleEndsBeforeStart(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t start) {
    return joined({"sample ", number(record), " (", shown(name), ") ends at point ", number(end), ", before its start at ", number(start)});
}
std::string sampleEndsPastPoints(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t points) {
    return joined({"sample ", number(record), " (", shown(name), ") ends at point ", number(end), ", past the ", number(points), " points of smpl"});
}
// Compressed samples are measured in bytes of their stream, not in points, so they have messages
// of their own beside sampleEndsBeforeStart and sampleEndsPastPoints. Passing the numbers of one
// kind to the other would print the wrong unit.
std::string streamEndsBeforeStart(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t start) {
    return joined({"sample ", number(record), " (", shown(name), ") is compressed and ends at byte ", number(end), ", before its start at ", number(start)});
}
std::string streamEndsPastBytes(std::uint64_t record, std::string_view name, std::uint64_t end, std::uint64_t bytes) {
    return joined({"sample ", number(record), " (", shown(name), ") is compressed and ends at byte ", number(end), ", past the ", number(bytes),
                   " bytes of smpl"});
}
std::string presetStreamRefused(std::string_view sample, std::string_view reason) {
    return joined({"it is not converted: its sample \"", escapedText(sample), "\" cannot be decoded: ", reason});
}
std::string inSamples(std::span<const std::string> samples, std::string_view reason) {
    std::string names;
    // An empty names marks the first sample, which only opens a quote; each later one first closes
    // the quote before it. Two samples kick and snare thus give "kick" / "snare" once the line
    // below has closed the last.
    for (const std::string& sample : samples) names += (names.empty() ? "\"" : "\" / \"") + shown(sample);
    names += "\"";
    return joined({samples.size() > 1 ? "samples " : "sample ", names, ": ", reason});
}
std::string streamNotMono(unsigned channels) { return joined({"its stream has ", number(channels), " channels, where a sample has one"}); }
std::string streamTooLong(std::uint64_t frames, std::uint64_t most) {
    return joined({"its stream holds ", number(frames), " frames, more than the ", number(most), " a sample can"});
}
// Compares a count of frames with the frame where the loop ends: a stream of 900 frames cannot
// serve a loop that ends at frame 1000.
std::string streamShorterThanLoop(std::uint64_t frames, std::uint64_t loopEnd) {
    return joined({"its stream holds ", number(frames), " frames, fewer than its loop needs (it ends at frame ", number(loopEnd), ")"});
}
std::string romSampleLeftOut(std::string_view sample) {
    return joined({"Sample ", shown(sample), " lies in a sound ROM that the bank does not hold: the zones that play it are left out"});
}
// Two causes share the message, and the flag picks between them; false means the size did not
// match, so the caller should use it for no third cause.
std::string lowBytesLeftOut(bool versionTooEarly) {
    return joined({"The bank's 24-bit low bytes (sm24) are left out: ",
                   versionTooEarly ? "they count only from version 2.04 on" : "their size does not match the sample points"});
}
// One flag chooses both words, keeping them in step: a preset's zone names an instrument, an
// instrument's zone names a sample.
std::string zoneLeftOut(bool presetLevel, std::string_view owner, std::uint64_t zone) {
    return joined({presetLevel ? "Preset " : "Instrument ", shown(owner), ": zone ", number(zone), " names no ", presetLevel ? "instrument" : "sample",
                   " and is not the first zone, so it is left out"});
}
std::string offsetsOutsideSample(std::string_view sample, std::int64_t start, std::int64_t end) {
    return joined({"Sample ", shown(sample), ": the offsets of a zone move its start or end out of the sample; it plays ", points(start, end)});
}
std::string loopCannotPlay(std::string_view sample, std::int64_t loopStart, std::int64_t loopEnd, std::int64_t start, std::int64_t end) {
    return joined({"Sample ", shown(sample), ": the loop at ", points(loopStart, loopEnd), " cannot play within ", points(start, end),
                   ", so the zone plays without it"});
}
// The counts are differences of signed positions and come out right only for a loop inside
// start..end. With start 0, a loop at 4..100 and end 103, it reports 4 points before and 3 after.
// The 8 is fixed in the text, so it has to match the caller's test.
std::string loopFewGuardPoints(std::string_view sample, std::int64_t loopStart, std::int64_t loopEnd, std::int64_t start, std::int64_t end) {
    return joined({"Sample ", shown(sample), ": the loop at ", points(loopStart, loopEnd), " has ", number(loopStart - start), " points before it and ",
                   number(end - loopEnd), " after it within ", points(start, end), ", where 8 are asked for on each side"});
}
// The length is loopEnd - loopStart, so a loop at 100..120 is said to hold 20 points. The 32 is
// fixed in the text like the 8 above and has to match the test that leads here.
std::string loopShort(std::string_view sample, std::int64_t loopStart, std::int64_t loopEnd) {
    return joined({"Sample ", shown(sample), ": the loop at ", points(loopStart, loopEnd), " holds ", number(loopEnd - loopStart),
                   " points, where 32 are asked for"});
}

std::string hydrogenMalformed(std::string_view file, std::size_t line, std::size_t byte, std::string_view reason) {
    return joined({shown(file), ", line ", number(line), " (byte ", number(byte), "): not well-formed XML: ", reason});
}
std::string hydrogenTooLarge(std::string_view file, std::size_t limit) {
    return joined({shown(file), ": not a drum kit: its text passes ", number(limit / (1024 * 1024)), " MiB"});
}
std::string hydrogenTooDeep(std::string_view file, std::size_t line, std::size_t limit) {
    return joined({shown(file), ", line ", number(line), ": not a drum kit: its elements nest more than ", number(limit), " deep"});
}
std::string hydrogenNotAKit(std::string_view file, std::string_view root) {
    return joined({shown(file), ": not a drum kit: its root element is <", shown(root), ">, where a kit has <drumkit_info>"});
}
std::string hydrogenElementMissing(std::string_view file, std::size_t line, std::string_view parent, std::string_view element) {
    return joined({shown(file), ", line ", number(line), ": <", parent, "> holds no <", element, ">"});
}
// Expected completes "which is not", so it needs its article, as in "a number". The text uses
// escapedText, not shown, because the quotes are already written here and shown would add a second
// pair around a value with a blank edge.
std::string hydrogenBadValue(std::string_view file, std::size_t line, std::string_view element, std::string_view text, std::string_view expected) {
    return joined({shown(file), ", line ", number(line), ": <", element, "> holds \"", escapedText(text), "\", which is not ", expected});
}
std::string hydrogenSoundOutsideKit(std::string_view file, std::size_t line, std::string_view instrument, std::string_view sound) {
    return joined({shown(file), ", line ", number(line), ": instrument ", shown(instrument), ": its sound ", shown(sound),
                   " lies outside the kit's folder, and a kit's sounds are read from its own folder only"});
}
std::string hydrogenPastLastKey(unsigned lastKey, std::string_view instruments) {
    return joined({"The instruments past key ", number(lastKey), " are left out: ", instruments});
}
// The bounds are taken as text, not as numbers, so they can be shown as the caller holds them,
// even where they are no whole velocity.
std::string hydrogenLayerNoVelocity(std::string_view instrument, std::string_view sound, std::string_view min, std::string_view max) {
    return joined({"Instrument ", shown(instrument), ": the layer of ", shown(sound), " (velocities ", shown(min), " to ", shown(max),
                   ") sounds at no velocity 0..127 and is left out"});
}

// The first argument opens the sentence, so it brings its own capital letter, and it should name
// the sounds in the plural, since "them" refers back to them.
std::string hydrogenLayersLeftOut(std::string_view why, std::string_view layers) {
    return joined({why, ", and the layers that play them are left out: ", layers});
}
std::string hydrogenMutedLeftOut(std::string_view instruments) { return joined({"Muted instruments sound nothing and are left out: ", instruments}); }
// The first argument has to end with its verb, because none follows: "filters are" gives "The
// instruments' filters are not carried: ".
std::string hydrogenNotCarried(std::string_view what, std::string_view instruments) {
    return joined({"The instruments' ", what, " not carried: ", instruments});
}

}  // namespace tembrola
