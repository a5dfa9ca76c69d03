#pragma once
// Where the waves a listing names lie. Relative names start at the listing's folder, and "\"
// separates folders on every platform (listings come from Windows). Windows itself ignores letter
// case; elsewhere a part of a name that has no exact match may match the one entry of its folder
// that differs only in letter case (with several such entries the name is not found).

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "awave/awave_text.h"

namespace tembrola {

// The file of each name as the listing writes it (without ".wav"), in order; nullopt: not found. The names are looked up together: each is
// tried exactly first, and each folder is listed once for all the names still wanted in it, so
// that the time goes with the folders and the names, and the memory with the names alone. With
// extension, the files of the names with that extension instead of ".wav". With unread, a name not
// found because a folder on its way could not be listed for the letter-case search gets there
// "Cannot read FOLDER: REASON" (unread holds one entry per name, empty for the others).
std::vector<std::optional<std::filesystem::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames,
                                                            std::string_view extension = ".wav", std::vector<std::string>* unread = nullptr);

// Where a listed wave is missing, its sound may lie beside it in one of these formats (tried in
// this order), to be decoded into the copy.
inline constexpr std::string_view kDecodedWaveExtensions[] = {".flac", ".aif", ".aiff"};

// The same for every wave name of a listing, by name. A name that is not UTF-8 and is not found
// as written is looked for as text of the Windows code page 1252 (Windows itself reads it in its
// ANSI code page first). A wave found in neither way is looked for, both ways again, with each of
// kDecodedWaveExtensions. A name found in no way that met a folder that could not be listed has
// that folder's failure in unread.
struct ListingWaves {
    std::map<std::string, std::optional<std::filesystem::path>> paths;
    std::map<std::string, std::string> unread;
};
ListingWaves findListingWaves(const std::string& listingFolder, const AwaveInstrument& instrument);

// A wave name as messages show it, with ".wav": never raw bytes that are not UTF-8, but read as
// the code page the listing was written in.
std::string shownWaveName(std::string_view waveName);

}  // namespace tembrola
