/*
 * Composes the texts of the kit builder from fixed words and the caller's values, and only returns
 * them: showing or asking is left to callers such as KitBatch::run. Paths and sound names pass
 * through shown, while warnings, hints and shared-name lists arrive already worded and are joined
 * unchanged.
 */
#include "automakit/kit_words.h"

#include "files/messages.h"

namespace tembrola {

using namespace words;

std::string uniqueCopiesQuestion(std::string_view sharedNames, std::string_view copyFolder) {
    return joined({sharedNames, "\n\nMake the kit from copies of the sounds with unique names, in the folder ", shown(copyFolder), "?"});
}
// kNoWavMessage ends in its own line break, so none is added here; kTooManyWavsMessage has none at
// its end.
std::string noWavFilesIn(std::string_view folder) { return joined({kNoWavMessage, shown(folder)}); }
std::string tooManyWavsIn(std::string_view folder) { return joined({kTooManyWavsMessage, "\n", shown(folder)}); }
std::string sharedNamesOfKit(std::string_view program, std::string_view warning, std::string_view hint) {
    // Without a hint its line break goes too, so the message does not end in an empty line.
    return hint.empty() ? joined({shown(program), ":\n", warning}) : joined({shown(program), ":\n", warning, "\n", hint});
}
std::string soundsLeftOutOfKit(std::string_view folder, const std::vector<std::string>& sounds, std::string_view hint) {
    std::string text = joined({"Left out of the kit of ", shown(folder), ", not being .wav files:"});
    // Each sound brings the line break before it, so the text never ends in one and whatever
    // follows must start with its own.
    for (const std::string& sound : sounds) text += joined({"\n  ", shown(sound)});
    if (!hint.empty()) text += joined({"\n", hint});
    return text;
}
std::string decodeKitSoundsQuestion(std::string_view folder, const std::vector<std::string>& sounds, std::string_view convertedFolder) {
    std::string text = joined({"Some sounds of the kit of ", shown(folder), " are not 16-bit PCM WAV files:"});
    for (const std::string& sound : sounds) text += joined({"\n  ", shown(sound)});
    return text + joined({"\nDecode them into 16-bit waves and make the kit in ", shown(convertedFolder),
                          "?\nNo makes the kit of the .wav files as they are and leaves the other sounds out."});
}

}  // namespace tembrola
