#pragma once
// The desktop program's SFZ conversion: dropped instruments become their folders as
// `tembrola-cli sfz` makes them, in the progress window, the converter's messages kept for one
// message at the end, as the SoundFont conversion does. Plain C++ over the job seam.

#include <span>
#include <string>
#include <string_view>

#include "jobui/job_ui.h"

namespace tembrola {

// Converts the instruments; shows the end message rather than throwing a file's FileError.
// An instrument that cannot be converted beside itself sends them all into a folder the user chooses.
void runSfzInstruments(JobUi& ui, std::span<const std::string> instrumentPaths, std::string_view initialFolder);

}  // namespace tembrola
