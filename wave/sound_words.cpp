/*
 * Builds the reasons that carry a number, as lower-case clauses without a full stop, such as "it
 * ends before its 500 frames".
 */
#include "wave/sound_words.h"

#include "files/messages.h"

namespace tembrola {

using namespace words;

std::string soundChannelsRefused(unsigned channels) {
    return "it has " + std::to_string(channels) + " channels, and a wave of the program has one or two";
}
std::string soundEndsEarly(std::uint64_t frames) { return "it ends before its " + std::to_string(frames) + " frames"; }

}  // namespace tembrola
