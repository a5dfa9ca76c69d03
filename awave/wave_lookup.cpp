#include "awave/wave_lookup.h"

#ifndef _WIN32
#include <dirent.h>
#endif

#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWaveExtension = ".wav";

// The file name a listing's wave name stands for; nullopt for a name no file can have.
std::optional<std::string> waveFileName(std::string_view waveName) {
    std::string name = std::string(waveName) + std::string(kWaveExtension);
    if (name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

fs::path startFolder(const std::string& listingFolder) { return toFsPath(listingFolder.empty() ? "." : listingFolder); }

}  // namespace

#ifdef _WIN32
// Windows takes "\" and "/", drive letters and names in any letter case itself.
std::vector<std::optional<fs::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames) {
    std::vector<std::optional<fs::path>> found;
    found.reserve(waveNames.size());
    for (const std::string& waveName : waveNames) {
        const std::optional<std::string> name = waveFileName(waveName);
        std::optional<fs::path> path = name ? std::optional(startFolder(listingFolder) / toFsPath(*name)) : std::nullopt;
        std::error_code error;
        if (path && !fs::exists(*path, error)) path.reset();
        found.push_back(std::move(path));
    }
    return found;
}
#else
namespace {

// Listings come from Windows: their wave names separate folders with "\" on every platform.
constexpr char kListingFolderSeparator = '\\';
constexpr bool isWaveNameSeparator(char c) { return c == kListingFolderSeparator || isPathSeparator(c); }

std::vector<std::string> wavePathParts(std::string_view name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (!isWaveNameSeparator(c)) {
            part.push_back(c);
        } else if (!part.empty()) {
            parts.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// A name on its way through its folders: `at` is where its parts before `next` led.
struct Search {
    std::size_t name;  // its place among the names looked up
    fs::path at;
    std::vector<std::string> parts;
    std::size_t next = 0;
};

// What a listing of one folder found for one name in upper case.
struct CaseMatch {
    std::size_t count = 0;
    fs::path entry;
};

// Whether each path looked at so far exists: the names of a listing mostly share their folders.
using KnownPaths = std::map<fs::path, bool>;

// Follows exact matches as far as they go; true when they reach the wave.
bool followExactParts(Search& search, KnownPaths& known) {
    for (; search.next < search.parts.size(); ++search.next) {
        fs::path candidate = search.at / toFsPath(search.parts[search.next]);
        const auto [entry, isNew] = known.try_emplace(candidate, false);
        if (isNew) {
            // A link counts as there even when it leads nowhere: opening the wave then says why.
            std::error_code error;
            entry->second = fs::exists(fs::symlink_status(candidate, error));
        }
        if (!entry->second) return false;
        search.at = std::move(candidate);
    }
    return true;
}

using WantedNames = std::unordered_map<std::string, CaseMatch>;  // by the name in upper case

// Lists folder once and counts, for each wanted name, the entries that equal it but for the letter
// case. Folders of sample libraries can hold a hundred thousand entries: each name is looked at in
// place, and only a match is made a path.
void matchLetterCase(const fs::path& folder, WantedNames& wanted) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing.get())) {
        const auto match = wanted.find(asciiUpper(entry->d_name));
        if (match == wanted.end()) continue;
        ++match->second.count;
        match->second.entry = folder / entry->d_name;
    }
}

}  // namespace

std::vector<std::optional<fs::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames) {
    std::vector<std::optional<fs::path>> found(waveNames.size());
    std::vector<Search> searches;
    for (std::size_t i = 0; i < waveNames.size(); ++i) {
        const std::optional<std::string> name = waveFileName(waveNames[i]);
        if (!name) continue;
        fs::path start = isWaveNameSeparator(name->front()) ? fs::path(std::string(1, kPathSeparator)) : startFolder(listingFolder);
        searches.push_back({i, std::move(start), wavePathParts(*name)});
    }
    // Each round takes every name as far as exact matches go, then lists each folder where names
    // are stuck once for all of them, and moves each name on by the one entry that matches it.
    KnownPaths known;
    while (!searches.empty()) {
        std::vector<Search> stuck;
        for (Search& search : searches) {
            if (followExactParts(search, known)) {
                found[search.name] = std::move(search.at);
            } else {
                stuck.push_back(std::move(search));
            }
        }
        std::map<fs::path, WantedNames> wanted;
        for (const Search& search : stuck) wanted[search.at][asciiUpper(search.parts[search.next])];
        for (auto& [folder, names] : wanted) matchLetterCase(folder, names);
        searches.clear();
        for (Search& search : stuck) {
            const CaseMatch& match = wanted[search.at][asciiUpper(search.parts[search.next])];
            if (match.count != 1) continue;  // none, or several that differ only in letter case
            search.at = match.entry;
            ++search.next;
            searches.push_back(std::move(search));
        }
    }
    return found;
}
#endif

std::string shownWaveName(std::string_view waveName) {
    return (isUtf8(waveName) ? std::string(waveName) : utf8FromCp1252(waveName)) + std::string(kWaveExtension);
}

ListingWaves findListingWaves(const std::string& listingFolder, const AwaveInstrument& instrument) {
    std::vector<std::string> names;
    for (const AwaveLayer& layer : instrument.layers) {
        for (const AwaveWaveform& waveform : layer.waveforms) names.push_back(waveform.waveName);
    }
    std::vector<std::optional<fs::path>> found = findWaves(listingFolder, names);
    // A listing written on Windows names its waves in the code page there: a name that is not
    // UTF-8 and not found as written is looked for once more as that page's text.
    std::vector<std::size_t> retried;
    std::vector<std::string> retriedNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (found[i] || isUtf8(names[i])) continue;
        retried.push_back(i);
        retriedNames.push_back(utf8FromCp1252(names[i]));
    }
    std::vector<std::optional<fs::path>> foundAgain = findWaves(listingFolder, retriedNames);
    for (std::size_t k = 0; k < retried.size(); ++k) found[retried[k]] = std::move(foundAgain[k]);
    ListingWaves waves;
    for (std::size_t i = 0; i < names.size(); ++i) waves.emplace(std::move(names[i]), std::move(found[i]));
    return waves;
}

}  // namespace tembrola
