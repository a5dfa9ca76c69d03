/*
 * Builds the message for dropped files that no job takes: a fixed sentence, then each path, passed
 * through shown, on an indented line.
 */
#include "app/desktop_words.h"

#include "files/messages.h"

namespace tembrola {

using namespace words;

std::string unusableDropText(const std::vector<std::string>& paths) {
    std::string text = "Nothing can be done with these files: a drop takes folders, .wav, .flac, .aif, .aiff and .ogg sounds, .txt Awave listings, .sf2 SoundFont banks, .sfz instruments and .s3p programs.";
    for (const std::string& path : paths) text += joined({"\n  ", shown(path)});
    return text;
}

}  // namespace tembrola
