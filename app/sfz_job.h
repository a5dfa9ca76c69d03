#pragma once
// The desktop program's SFZ conversion: dropped instruments become their folders as
// `tembrola-cli sfz` makes them, in the progress window, the converter's messages kept for one
// message at the end, as the SoundFont conversion does. Plain C++ over the job seam.

#include <span>
#include <string>

#include "jobui/job_ui.h"

namespace tembrola {

// Converts the instruments; shows the end message rather than throwing a file's FileError.
void runSfzInstruments(JobUi& ui, std::span<const std::string> instrumentPaths);

}  // namespace tembrola
