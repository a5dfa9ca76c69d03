#include "files/messages.h"

namespace tembrola {
namespace {

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

}  // namespace

std::string uniqueCopiesQuestion(std::string_view sharedNames, std::string_view copyFolder) {
    return joined({sharedNames, "\n\nMake the kit from copies of the sounds with unique names, in the folder ", copyFolder, "?"});
}

std::string cantFindWave(std::string_view name) { return joined({"Can't find ", name}); }
std::string corruptWave(std::string_view name) { return joined({"Corrupt wav file: ", name}); }
std::string listingWithoutStem(std::string_view listing) { return joined({"Cannot convert ", listing, ": its name has no stem"}); }
std::string listingFolderTaken(std::string_view listing, std::string_view folder, std::string_view reason) {
    return joined({"Cannot convert ", listing, ": its output folder ", folder, " ", reason});
}
std::string folderAlreadyTakenBy(std::string_view listing) { return joined({"is already that of ", listing}); }

std::string failedOn(std::string_view action, std::string_view path, std::string_view reason) { return joined({action, " ", path, ": ", reason}); }
std::string writtenEarlierFor(std::string_view source) { return joined({"this command has already written it for ", source}); }
std::string unreadableSource(std::string_view source, std::string_view reason) {
    return reason.empty() ? joined({"cannot read ", source}) : joined({"cannot read ", source, ": ", reason});
}
std::string sourceShrank(std::string_view source) { return joined({source, " became shorter while it was copied"}); }

}  // namespace tembrola
