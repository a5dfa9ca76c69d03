/*
 * Puts the conversion's messages together from fixed words, names, counts and reasons. The names
 * joined here go through shown() first, while a failure text handed over as what goes in as it
 * stands. The functions keep no state and only return text.
 */
#include "awave/awave_words.h"

#include "files/messages.h"

namespace tembrola {

using namespace words;

namespace {

void appendListings(std::string& text, std::string_view heading, const std::vector<std::string>& listings) {
    if (listings.empty()) return;
    // The blank line depends on what text already holds, not on which kind is being added, so an
    // empty kind leaves no gap: with nothing converted and one failed listing, the text starts
    // right at "Failed:".
    text += joined({text.empty() ? "" : "\n\n", heading});
    for (const std::string& listing : listings) text += joined({"\n  ", shown(listing)});
}

}  // namespace

std::string awaveListingsText(const std::vector<std::string>& converted, const std::vector<std::string>& failed,
                              const std::vector<std::string>& notConverted) {
    std::string text;
    appendListings(text, "Converted:", converted);
    appendListings(text, "Failed:", failed);
    appendListings(text, "Not converted:", notConverted);
    return text;
}
std::string awaveConvertedHeading(std::size_t converted, std::size_t listings) {
    return joined({number(converted), " of ", number(listings), " listings converted."});
}
std::string cantFindWave(std::string_view name) { return joined({"Can't find ", shown(name)}); }
std::string unopenedWave(std::string_view name, std::string_view reason) {
    return reason.empty() ? cantFindWave(name) : failedOn(kCannotRead, name, reason);
}
std::string corruptWave(std::string_view name) { return joined({"Corrupt wav file: ", shown(name)}); }
std::string waveTooLargeForCopy(std::string_view name) {
    return joined({"Cannot copy ", shown(name), ": with a sampler chunk added it would pass the 4 GiB a wav file can hold"});
}
std::string awaveListingSays(std::string_view listing, std::string_view what) { return joined({shown(listing), ": ", what}); }
std::string listingWithoutStem(std::string_view listing) { return joined({"Cannot convert ", shown(listing), ": its name has no stem"}); }

}  // namespace tembrola
