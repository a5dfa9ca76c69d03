/*
 * Finds the file behind each wave name of a listing. findListingWaves gathers the names of all
 * layers into one list and keeps found and unread beside it, index for index. findMissing then
 * fills the gaps in them pass by pass, handing findWaves only the names still without a file. On
 * Windows findWaves asks the file system for each path; elsewhere it splits the names into parts
 * and has them matched without regard to letter case. At the end the results are regrouped by
 * name.
 */
#include "awave/wave_lookup.h"

#include <map>
#include <system_error>
#include <string_view>
#include <utility>

#include "files/letter_case_lookup.h"
#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWaveExtension = ".wav";

// The file name a listing's wave name stands for; nullopt for a name no file can have.
std::optional<std::string> waveFileName(std::string_view waveName, std::string_view extension) {
    std::string name = std::string(waveName) + std::string(extension);
    // System calls take a path as ending at its first NUL, so a name with one inside would find
    // the file of a shorter name.
    if (name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

fs::path startFolder(const std::string& listingFolder) { return toFsPath(listingFolder.empty() ? "." : listingFolder); }

}  // namespace

#ifdef _WIN32
// Windows takes "\" and "/", drive letters and names in any letter case itself.
std::vector<std::optional<fs::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames, std::string_view extension,
                                               std::vector<std::string>* unread) {
    // The entries stay empty here: no folder is listed for a letter-case search, so none can fail
    // to be listed.
    if (unread) unread->assign(waveNames.size(), {});
    std::vector<std::optional<fs::path>> found;
    found.reserve(waveNames.size());
    for (const std::string& waveName : waveNames) {
        const std::optional<std::string> name = waveFileName(waveName, extension);
        // The / operator drops its left side when the right one is absolute, so D:\kit\a does not
        // start at the listing's folder.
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

// Empty parts are dropped, so "\kit\\a.wav" gives "kit" and "a.wav". That also loses a leading
// separator, which the caller has to look at itself.
std::vector<std::string> wavePathParts(std::string_view name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (!isWaveNameSeparator(c)) {
            part.push_back(c);
        } else if (!part.empty()) {
            parts.push_back(std::move(part));
            // A moved-from string has an unspecified value, so it is cleared before the next part
            // is gathered.
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

}  // namespace

std::vector<std::optional<fs::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames, std::string_view extension,
                                               std::vector<std::string>* unread) {
    std::vector<SoughtPath> sought;
    // Names no file can have are skipped, so sought may be shorter than waveNames: if the second
    // of three is skipped, this holds 0 and 2, and found[1] stays nullopt.
    std::vector<std::size_t> soughtName;  // the name each sought path is of
    for (std::size_t i = 0; i < waveNames.size(); ++i) {
        const std::optional<std::string> name = waveFileName(waveNames[i], extension);
        if (!name) continue;
        // front() needs a non-empty name; a non-empty extension ensures that even for an empty
        // wave name.
        fs::path start = isWaveNameSeparator(name->front()) ? fs::path(std::string(1, kPathSeparator)) : startFolder(listingFolder);
        sought.push_back({std::move(start), wavePathParts(*name)});
        soughtName.push_back(i);
    }
    std::vector<std::string> unreadSought;
    std::vector<std::optional<fs::path>> foundSought = findIgnoringLetterCase(std::move(sought), &unreadSought);
    if (unread) unread->assign(waveNames.size(), {});
    std::vector<std::optional<fs::path>> found(waveNames.size());
    for (std::size_t k = 0; k < soughtName.size(); ++k) {
        found[soughtName[k]] = std::move(foundSought[k]);
        if (unread) (*unread)[soughtName[k]] = std::move(unreadSought[k]);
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
        // A name missing in the second pass was missing in the first too, so an empty first pass
        // ends the search.
        if (missing.empty()) return;
        std::vector<std::string> unreadNow;
        std::vector<std::optional<fs::path>> foundNow = findWaves(listingFolder, missingNames, extension, &unreadNow);
        for (std::size_t k = 0; k < missing.size(); ++k) {
            found[missing[k]] = std::move(foundNow[k]);
            // The first failure met for a name is kept; later passes and extensions do not replace
            // it.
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
    // All extensions share found, so a ".wav" found under either reading of the name wins over a
    // ".flac" beside it.
    findMissing(listingFolder, names, found, kWaveExtension, unread);
    for (std::string_view extension : kDecodedWaveExtensions) findMissing(listingFolder, names, found, extension, unread);
    ListingWaves waves;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // This has to come before the next line, which moves names[i] and found[i] away. A name
        // listed twice keeps its first entry, as emplace does not overwrite.
        if (!found[i] && !unread[i].empty()) waves.unread.emplace(names[i], std::move(unread[i]));
        waves.paths.emplace(std::move(names[i]), std::move(found[i]));
    }
    return waves;
}

}  // namespace tembrola
