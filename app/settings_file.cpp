#include "app/settings_file.h"

#include <optional>
#include <string_view>

#include "files/atomic_file.h"
#include "files/byte_order.h"
#include "files/input_file.h"

namespace tembrola {
namespace {

constexpr std::size_t kLengthSize = 4;
constexpr std::size_t kLongestUsefulFile = 2 * (kLengthSize + kMaxStoredStringLength);

// Reads one length-prefixed string from the front of bytes and moves past it. nullopt: the
// string is incomplete, and so is everything after it.
std::optional<std::string> takeString(std::span<const std::uint8_t>& bytes) {
    if (bytes.size() < kLengthSize) return std::nullopt;
    const std::uint32_t length = readU32le(bytes, 0);
    bytes = bytes.subspan(kLengthSize);
    // Checked against what is left before anything is taken: no length over-reads or over-allocates.
    if (length > kMaxStoredStringLength || length > bytes.size()) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes.data()), length);
    bytes = bytes.subspan(length);
    return text;
}

void appendString(std::vector<std::uint8_t>& bytes, std::string_view text) {
    if (text.size() > kMaxStoredStringLength) text = {};
    const auto length = u32le(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
}

}  // namespace

SettingsFile parseSettings(std::span<const std::uint8_t> bytes) {
    SettingsFile settings;
    std::optional<std::string> kitFolder = takeString(bytes);
    if (!kitFolder) return settings;
    settings.kitFolder = std::move(*kitFolder);
    if (std::optional<std::string> reservedText = takeString(bytes)) settings.reservedText = std::move(*reservedText);
    return settings;
}

std::vector<std::uint8_t> serializeSettings(const SettingsFile& settings) {
    std::vector<std::uint8_t> bytes;
    appendString(bytes, settings.kitFolder);
    appendString(bytes, settings.reservedText);
    return bytes;
}

SettingsFile loadSettings(const std::filesystem::path& path) {
    // Anything but a regular file (a FIFO would wait for a writer) reads as nothing.
    return parseSettings(readRegularFile(path, kLongestUsefulFile).bytes);
}

void saveSettings(const std::filesystem::path& path, const SettingsFile& settings) {
    try {
        writeFileAtomically(path, serializeSettings(settings));
    } catch (const FileError&) {
        // Nothing to tell the user: the next run simply starts without a remembered folder.
    }
}

}  // namespace tembrola
