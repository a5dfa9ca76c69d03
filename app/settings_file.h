#pragma once
// "Tembrola.ini": the one thing the program remembers between runs, the last AutomaKit folder,
// plus a second text that is kept as it was loaded. Two length-prefixed strings, nothing else:
//
//   offset      size  content
//   0           4     L1, length of kitFolder, unsigned 32-bit little-endian
//   4           L1    kitFolder, no terminating zero
//   4 + L1      4     L2, length of reservedText, same form
//   8 + L1      L2    reservedText

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tembrola {

inline constexpr char kSettingsFileName[] = "Tembrola.ini";

// A stored string longer than this counts as an incomplete file: the program never writes one
// (a folder path fits easily), so a longer length can only come from a damaged file.
inline constexpr std::size_t kMaxStoredStringLength = 4096;

struct SettingsFile {
    std::string kitFolder;
    std::string reservedText;

    bool operator==(const SettingsFile&) const = default;
};

// Total on any bytes. A zero length leaves its string empty and reading goes on; the first
// incomplete string (cut short, or longer than kMaxStoredStringLength) leaves itself and every
// later string empty. Bytes after the second string are ignored.
SettingsFile parseSettings(std::span<const std::uint8_t> bytes);

// The file's bytes for these settings. A string longer than kMaxStoredStringLength is stored as
// empty, so that the other one still loads.
std::vector<std::uint8_t> serializeSettings(const SettingsFile& settings);

// A file that is missing or unreadable gives two empty strings. Reads no more than the two
// longest acceptable strings need, whatever the file's size.
SettingsFile loadSettings(const std::filesystem::path& path);

// Replaces the file atomically; a file that cannot be written is left as it was, silently.
void saveSettings(const std::filesystem::path& path, const SettingsFile& settings);

}  // namespace tembrola
