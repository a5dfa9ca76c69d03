#pragma once
// The desktop program's SoundFont conversion: the banks chosen or dropped become their folders as
// `tembrola-cli soundfont` makes them, in the progress window. A bank whose folder cannot be made
// beside it (a shared folder the user may not write) goes into a folder the user chooses. The
// converter's messages are kept rather than shown one by one, and the job ends with one message
// that says what became of each bank, with what it reported. Plain C++ over the job seam.

#include <span>
#include <string>
#include <string_view>

#include "jobui/job_ui.h"

namespace tembrola {

// Converts the banks; initialFolder is where the output folder chooser opens. A cancelled chooser
// converts nothing. Shows the end message rather than throwing a file's FileError.
void runSoundFontBanks(JobUi& ui, std::span<const std::string> bankPaths, std::string_view initialFolder);

// The button: asks for banks, then converts them as runSoundFontBanks does.
void runSoundFontConversion(JobUi& ui, std::string_view initialFolder);

}  // namespace tembrola
