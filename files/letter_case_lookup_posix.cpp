#include "files/letter_case_lookup.h"

#include <dirent.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "files/messages.h"
#include "files/path_text.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

// A path on its way through its folders: `at` is where its parts before `next` led.
struct Search {
    std::size_t path;  // its place among the paths sought
    fs::path at;
    std::vector<std::string> parts;
    std::size_t next = 0;
};

// What a listing of one folder found for one name in upper case.
struct CaseMatch {
    std::size_t count = 0;
    fs::path entry;
};

// Whether each path looked at so far exists: the paths sought mostly share their folders.
using KnownPaths = std::map<fs::path, bool>;

// Follows exact matches as far as they go; true when they reach the end of the path.
bool followExactParts(Search& search, KnownPaths& known) {
    for (; search.next < search.parts.size(); ++search.next) {
        fs::path candidate = search.at / toFsPath(search.parts[search.next]);
        const auto [entry, isNew] = known.try_emplace(candidate, false);
        if (isNew) {
            // A link counts as there even when it leads nowhere: opening the file then says why.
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

std::vector<std::optional<fs::path>> findIgnoringLetterCase(std::vector<SoughtPath> sought, std::vector<std::string>* unread) {
    if (unread) unread->assign(sought.size(), {});
    std::vector<std::optional<fs::path>> found(sought.size());
    std::vector<Search> searches;
    for (std::size_t i = 0; i < sought.size(); ++i) searches.push_back({i, std::move(sought[i].start), std::move(sought[i].parts)});
    // Each round takes every path as far as exact matches go, then lists each folder where paths
    // are stuck once for all of them, and moves each path on by the one entry that matches it.
    KnownPaths known;
    while (!searches.empty()) {
        std::vector<Search> stuck;
        for (Search& search : searches) {
            if (followExactParts(search, known)) {
                found[search.path] = std::move(search.at);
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
            if (const auto failure = unlisted.find(search.at); failure != unlisted.end() && unread) (*unread)[search.path] = failure->second;
            const CaseMatch& match = wanted[search.at][asciiUpper(search.parts[search.next])];
            if (match.count != 1) continue;  // none, or several that differ only in letter case
            search.at = match.entry;
            ++search.next;
            searches.push_back(std::move(search));
        }
    }
    return found;
}

}  // namespace tembrola
