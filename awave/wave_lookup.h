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
#include <vector>

#include "awave/awave_text.h"

namespace tembrola {

// The file of each name as the listing writes it (without ".wav"), in order; nullopt: not found. The names are looked up together: each is
// tried exactly first, and each folder is listed once for all the names still wanted in it, so
// that the time goes with the folders and the names, and the memory with the names alone.
std::vector<std::optional<std::filesystem::path>> findWaves(const std::string& listingFolder, std::span<const std::string> waveNames);

// The same for every wave name of a listing, by name.
using ListingWaves = std::map<std::string, std::optional<std::filesystem::path>>;
ListingWaves findListingWaves(const std::string& listingFolder, const AwaveInstrument& instrument);

}  // namespace tembrola
