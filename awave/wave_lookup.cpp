#include "awave/wave_lookup.h"

#ifndef _WIN32
#include <dirent.h>
#endif

#include <cerrno>
#include <map>
#include <memory>
#include <system_error>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWaveExtension = ".wav";

// The file name a listing's wave name stands for; nullopt for a name no file can have.
std::optional<std::string> waveFileName(std::string_view waveName, std::string_view extension) {
    std::string name = std::string(waveName) + std::string(extension);
    if (name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

fs::path startFolder(const std::string& listingFolder) { return toFsPath(listingFolder.empty() ? "." : listingFolder); }

}  // namespace

#ifdef _WIN32
// Windows takes "\" and "/", drive letters and names in any letter case itself.
std::vector<std::optional<fs::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames, std::string_view extension,
                                               std::vector<std::string>* unread) {
    if (unread) unread->assign(waveNames.size(), {});
    std::vector<std::optional<fs::path>> found;
    found.reserve(waveNames.size());
    for (const std::string& waveName : waveNames) {
        const std::optional<std::string> name = waveFileName(waveName, extension);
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
// place, and only a match is made a path. The system's reason when the folder cannot be listed to
// its end (then nothing counts as matched).
std::optional<std::string> matchLetterCase(const fs::path& folder, WantedNames& wanted) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return std::generic_category().message(errno);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr) break;
        const auto match = wanted.find(asciiUpper(entry->d_name));
        if (match == wanted.end()) continue;
        ++match->second.count;
        match->second.entry = folder / entry->d_name;
    }
    if (errno == 0) return std::nullopt;
    const int error = errno;
    for (auto& [name, match] : wanted) match = {};
    return std::generic_category().message(error);
}

}  // namespace

std::vector<std::optional<fs::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames, std::string_view extension,
                                               std::vector<std::string>* unread) {
    if (unread) unread->assign(waveNames.size(), {});
    std::vector<std::optional<fs::path>> found(waveNames.size());
    std::vector<Search> searches;
    for (std::size_t i = 0; i < waveNames.size(); ++i) {
        const std::optional<std::string> name = waveFileName(waveNames[i], extension);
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
        std::map<fs::path, std::string> unlisted;
        for (auto& [folder, names] : wanted) {
            if (const std::optional<std::string> reason = matchLetterCase(folder, names)) unlisted.emplace(folder, failedOn(kCannotRead, fromFsPath(folder), *reason));
        }
        searches.clear();
        for (Search& search : stuck) {
            if (const auto failure = unlisted.find(search.at); failure != unlisted.end() && unread) (*unread)[search.name] = failure->second;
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

namespace {

// Looks for the names of wanted that are still missing in found, with extension: as written, then,
// for a name that is not UTF-8, as text of the code page 1252.
void findMissing(const std::string& listingFolder, const std::vector<std::string>& names, std::vector<std::optional<fs::path>>& found,
                 std::string_view extension, std::vector<std::string>& unread) {
    for (const bool asCp1252 : {false, true}) {
        std::vector<std::size_t> missing;
        std::vector<std::string> missingNames;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (found[i] || (asCp1252 && isUtf8(names[i]))) continue;
            missing.push_back(i);
            missingNames.push_back(asCp1252 ? utf8FromCp1252(names[i]) : names[i]);
        }
        if (missing.empty()) return;
        std::vector<std::string> unreadNow;
        std::vector<std::optional<fs::path>> foundNow = findWaves(listingFolder, missingNames, extension, &unreadNow);
        for (std::size_t k = 0; k < missing.size(); ++k) {
            found[missing[k]] = std::move(foundNow[k]);
            if (unread[missing[k]].empty()) unread[missing[k]] = std::move(unreadNow[k]);
        }
    }
}

}  // namespace

ListingWaves findListingWaves(const std::string& listingFolder, const AwaveInstrument& instrument) {
    std::vector<std::string> names;
    for (const AwaveLayer& layer : instrument.layers) {
        for (const AwaveWaveform& waveform : layer.waveforms) names.push_back(waveform.waveName);
    }
    std::vector<std::optional<fs::path>> found(names.size());
    std::vector<std::string> unread(names.size());
    findMissing(listingFolder, names, found, kWaveExtension, unread);
    for (std::string_view extension : kDecodedWaveExtensions) findMissing(listingFolder, names, found, extension, unread);
    ListingWaves waves;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!found[i] && !unread[i].empty()) waves.unread.emplace(names[i], std::move(unread[i]));
        waves.paths.emplace(std::move(names[i]), std::move(found[i]));
    }
    return waves;
}

}  // namespace tembrola
