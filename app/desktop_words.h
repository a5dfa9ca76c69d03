#pragma once
// The desktop program's own words: its command line's help, what it says of a drop, and its
// SoundFont file chooser's filter.

#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

inline constexpr std::string_view kHelpOption = "--help";
inline constexpr std::string_view kVersionOption = "--version";
inline constexpr std::string_view kDesktopHelp =
    "Usage: tembrola [FOLDER]\n"
    "Without arguments, opens the main window. With a folder, builds the kit of its .wav files\n"
    "without a window, and ends with status 0 when the kit was written, 1 when it was not.\n"
    "The whole command line is the folder's name; --help and --version give this help and the\n"
    "version when no folder has that name. For the same jobs with options, see tembrola-cli.\n";
// Files dropped on the main window that no job takes, one a line after the reason.
std::string unusableDropText(const std::vector<std::string>& paths);
// The SoundFont button's file chooser.
inline constexpr std::string_view kSoundFontFileFilter = "SoundFont Banks (*.sf2;*.sf3)|*.sf2;*.sf3";

}  // namespace tembrola
