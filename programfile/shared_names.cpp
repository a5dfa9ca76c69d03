#include "programfile/shared_names.h"

#include <map>

#include "files/messages.h"
#include "files/text_encoding.h"
#include "programfile/program_file.h"

namespace tembrola {

std::string samplerShownName(std::string_view text) {
    std::string shown;
    for (std::size_t i = 0; i < kSamplerNameLength; ++i) {
        const NibblePair code = encodeSamplerChar(i < text.size() ? text[i] : ' ');
        shown += decodeSamplerChar(static_cast<std::uint8_t>(code.low | code.high << 4));
    }
    return shown;
}

std::vector<SharedName> findSharedNames(std::span<const NamedItem> names) {
    std::vector<SharedName> groups;
    std::map<std::string, std::size_t> groupOf;
    for (const NamedItem& named : names) {
        const std::string shown = samplerShownName(named.name);
        const auto [at, isNew] = groupOf.try_emplace(shown, groups.size());
        if (isNew) groups.push_back({shown, {}});
        groups[at->second].items.push_back(named.item);
    }
    std::erase_if(groups, [](const SharedName& group) { return group.items.size() < 2; });
    return groups;
}

std::string sharedNamesText(std::string_view heading, std::span<const SharedName> shared) {
    if (shared.empty()) return {};
    std::string text(heading);
    for (const SharedName& group : shared) {
        // Quoted without the padding blanks; a name of blanks alone is said to be one, as quotes
        // around nothing would not show it.
        const std::size_t lastLetter = group.name.find_last_not_of(' ');
        text += lastLetter == std::string::npos ? std::string("\n  ") + std::string(kAllBlanksName) + ":" : "\n  \"" + group.name.substr(0, lastLetter + 1) + "\":";
        for (std::size_t i = 0; i < group.items.size(); ++i) text += (i == 0 ? " " : ", ") + escapedText(group.items[i]);
    }
    return text;
}

}  // namespace tembrola
