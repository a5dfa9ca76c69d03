#pragma once
// The words of the Awave conversion: its file chooser's filter, what it says of listings and their
// waves, and its end.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

inline constexpr std::string_view kAwaveFileFilter = "Awave Txt Files (*.txt)|*.txt";
inline constexpr std::string_view kAwaveTooManyLayers = "Too Many Layers";
inline constexpr std::string_view kAwaveBadFormat = "Error : Bad awave file format!\nAborting...";
inline constexpr std::string_view kAwaveBadFile = "Error...\nBad Awave file";
inline constexpr std::string_view kAwaveEndsEarly = "Error...\nThe Awave file ends before its end marker";
inline constexpr std::string_view kAwaveBadProgramName = "Error...\nBad name of program";
inline constexpr std::string_view kAwaveBadWaveformName = "Error...\nBad name of waveform";
std::string cantFindWave(std::string_view name);          // "Can't find NAME"
// A wave that the listing names and that is there but cannot be read (a folder, a FIFO, a link to
// nothing, a loop of links): "Cannot read NAME: REASON"; without a reason, "Can't find NAME".
std::string unopenedWave(std::string_view name, std::string_view reason);
std::string corruptWave(std::string_view name);           // "Corrupt wav file: NAME"
// "Cannot copy NAME: with a sampler chunk added it would pass the 4 GiB a wav file can hold"
std::string waveTooLargeForCopy(std::string_view name);
// A failure of a listing that does not name it already (the reader's, a wave's): "LISTING: WHAT".
std::string awaveListingSays(std::string_view listing, std::string_view what);
std::string listingWithoutStem(std::string_view listing);  // "Cannot convert L: its name has no stem"
// The end of a conversion stopped by the user (its heading kConversionStopped), and of one with
// failed listings ("1 of 2 listings converted."): the listings of each kind, one a line under its
// heading, a blank line between the kinds.
std::string awaveListingsText(const std::vector<std::string>& converted, const std::vector<std::string>& failed,
                              const std::vector<std::string>& notConverted);
std::string awaveConvertedHeading(std::size_t converted, std::size_t listings);

}  // namespace tembrola
