/*
 * Builds the model batch's texts purely from its arguments, passing sound and folder names through
 * shown before they enter a message.
 */
#include "topmodel/model_words.h"

#include "files/messages.h"

namespace tembrola {

using namespace words;

std::string modelFileFilter(std::span<const std::string_view> soundExtensions) {
    std::string patterns;
    // The separator precedes every pattern but the first: .wav and .flac give *.wav;*.flac.
    // Nothing adds .wav here, so the caller must pass it.
    for (std::string_view extension : soundExtensions) patterns += joined({patterns.empty() ? "*" : ";*", extension});
    return joined({kWavFileFilter, "|Sound Files (", patterns, ")|", patterns});
}
std::string soundLeftOut(std::string_view sound, std::string_view hint) {
    // An empty hint drops its "; " too, so the message ends cleanly.
    return joined({"Skipped ", shown(sound), ": it is not a .wav file", hint.empty() ? "" : "; ", hint});
}
std::string decodeModelSoundsQuestion(const std::vector<std::string>& sounds, const std::vector<std::string>& folders) {
    std::string text = "Some of these sounds are not 16-bit PCM WAV files:";
    for (const std::string& sound : sounds) text += joined({"\n  ", shown(sound)});
    // Counts folders, not sounds; an empty list also takes the else branch, which then lists none.
    if (folders.size() == 1) {
        text += joined({"\nDecode them into 16-bit waves in ", shown(folders.front()), " and write their programs there?"});
    } else {
        text += "\nDecode each into a 16-bit wave, and write its program beside it, in the converted folder of its folder?";
        for (const std::string& folder : folders) text += joined({"\n  ", shown(folder)});
    }
    return text + "\nNo takes the .wav files as they are and skips the other sounds.";
}

}  // namespace tembrola
