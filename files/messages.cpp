#include "files/messages.h"

#include "files/text_encoding.h"

namespace tembrola {
namespace {

// A name inside a message: whatever bytes it holds, it shows as text on one line.
std::string shown(std::string_view name) { return escapedText(name); }

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

}  // namespace

std::string uniqueCopiesQuestion(std::string_view sharedNames, std::string_view copyFolder) {
    return joined({sharedNames, "\n\nMake the kit from copies of the sounds with unique names, in the folder ", shown(copyFolder), "?"});
}

std::string cantFindWave(std::string_view name) { return joined({"Can't find ", shown(name)}); }
std::string corruptWave(std::string_view name) { return joined({"Corrupt wav file: ", shown(name)}); }
std::string listingWithoutStem(std::string_view listing) { return joined({"Cannot convert ", shown(listing), ": its name has no stem"}); }
std::string listingFolderTaken(std::string_view listing, std::string_view folder, std::string_view reason) {
    return joined({"Cannot convert ", shown(listing), ": its output folder ", shown(folder), " ", reason});
}
std::string folderAlreadyTakenBy(std::string_view listing) { return joined({"is already that of ", shown(listing)}); }

std::string failedOn(std::string_view action, std::string_view path, std::string_view reason) { return joined({action, " ", shown(path), ": ", reason}); }
std::string writtenEarlierFor(std::string_view source) { return joined({"this command has already written it for ", shown(source)}); }
std::string unreadableSource(std::string_view source, std::string_view reason) {
    return reason.empty() ? joined({"cannot read ", shown(source)}) : joined({"cannot read ", shown(source), ": ", reason});
}
std::string sourceShrank(std::string_view source) { return joined({shown(source), " became shorter while it was copied"}); }

}  // namespace tembrola
