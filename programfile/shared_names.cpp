#include "programfile/shared_names.h"

#include <map>
#include <set>

#include "files/messages.h"
#include "files/text_encoding.h"
#include "programfile/program_file.h"

namespace tembrola {
namespace {

// A sound whose sample name is all blanks is named after this and a number.
constexpr std::string_view kBlankNameStem = "SOUND";
constexpr char kCopyExtension[] = ".wav";
constexpr std::string_view kAllBlanksName = "(a name of blanks)";  // in a list of shared names

std::string withoutPadding(std::string_view name) { return std::string(name.substr(0, name.find_last_not_of(' ') + 1)); }

// The stem, cut so that a blank and the number fit in the 12 characters, then the number.
std::string numberedName(std::string_view stem, std::size_t number) {
    const std::string suffix = " " + std::to_string(number);
    std::string name = withoutPadding(stem.substr(0, kSamplerNameLength - suffix.size()));
    name += suffix;
    name.resize(kSamplerNameLength, ' ');
    return name;
}

}  // namespace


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


std::vector<std::string> uniqueSampleNames(std::span<const std::string> sampleNames, LeadingDots dots) {
    const auto shownName = [dots](std::string_view name) {
        std::string shown = samplerShownName(name);
        if (dots == LeadingDots::drop) {
            shown.erase(0, shown.find_first_not_of('.'));
            shown.resize(kSamplerNameLength, ' ');
        }
        return shown;
    };
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& name : sampleNames) {
        names.push_back(shownName(name));
        if (withoutPadding(names.back()).empty() || !taken.insert(names.back()).second) names.back().clear();
    }
    // Numbered names come after every kept name is known, so that none of them is taken again.
    // Each stem goes on from the number after its last one: the numbers before it are taken and
    // stay taken, so that many sounds of one name cost no more than as many of different names.
    std::map<std::pair<std::string, std::size_t>, std::size_t> nextNumber;  // by stem and first number
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty()) continue;
        const std::string shownStem = withoutPadding(shownName(sampleNames[i]));
        const std::string stem = shownStem.empty() ? std::string(kBlankNameStem) : shownStem;
        std::size_t& number = nextNumber.try_emplace({stem, shownStem.empty() ? 1 : 2}, shownStem.empty() ? 1 : 2).first->second;
        while (!taken.insert(names[i] = numberedName(stem, number)).second) ++number;
        ++number;
    }
    return names;
}

std::string copyFileName(std::string_view sampleName) { return withoutPadding(sampleName) + kCopyExtension; }

}  // namespace tembrola
