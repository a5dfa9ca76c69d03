#pragma once
// The words of the kit builder: its messages, its question and the title of its folder chooser.

#include <string>
#include <string_view>
#include <vector>

namespace tembrola {

inline constexpr std::string_view kKitFolderTitle = "Indicate the Wav Folder\nOnly 61 wav will be treated...";
inline constexpr std::string_view kNoWavMessage = "No *.wav files in current directory!\n";
inline constexpr std::string_view kTooManyWavsMessage = "Too many Wavs in the folder !\nOnly the 61 first wavs will be treated...";
inline constexpr std::string_view kSharedSampleNamesWarning =
    "Some sounds of this kit share a sample name, and the sampler plays one sound on all their keys:";
inline constexpr std::string_view kUncopyableEntries =
    "The kit of copies with unique names is not made: these entries are not files that can be copied:";
// The two above, then on the next line the folder they are about, so that a batch of folders says
// which one it means.
std::string noWavFilesIn(std::string_view folder);
std::string tooManyWavsIn(std::string_view folder);
// The shared-names warning of a kit of a batch: the kit's program first, then the warning, then,
// for the batch tool, how to make the kit of unique copies.
std::string sharedNamesOfKit(std::string_view program, std::string_view warning, std::string_view hint);
// The question after the shared names: make the kit from unique copies in copyFolder?
std::string uniqueCopiesQuestion(std::string_view sharedNames, std::string_view copyFolder);
// The sounds of a kit's folder that are not .wav files, left out of it: the folder, the sounds one
// a line, then for the batch tool how to have them decoded.
std::string soundsLeftOutOfKit(std::string_view folder, const std::vector<std::string>& sounds, std::string_view hint);
// The desktop's question before a kit of sounds that are not all 16-bit PCM WAV files: those
// sounds, one a line, and the folder where their waves would be decoded.
std::string decodeKitSoundsQuestion(std::string_view folder, const std::vector<std::string>& sounds, std::string_view convertedFolder);

}  // namespace tembrola
