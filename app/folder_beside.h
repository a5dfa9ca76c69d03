#pragma once
// Inputs whose own output folder, beside them, the user may not make or write (a shared system
// folder of banks, kits or instruments): the desktop jobs ask for another folder for them before
// anything is written, where the batch tool names -o.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/instrument_conversion.h"
#include "jobui/job_ui.h"

namespace tembrola {

// An input whose folder can neither be made nor written beside it, and why.
struct NotBeside {
    std::size_t input;
    std::string folder, reason;
};

// folderBeside: the folder of input i beside it.
std::vector<NotBeside> inputsNotConvertibleBeside(std::size_t inputs, const std::function<std::string(std::size_t input)>& folderBeside);

// The output folder of each input: "" (beside it), or the folder the user chooses for every input
// that cannot be converted beside itself; nullopt when the user cancelled the chooser. The
// chooser's title names the first of them, its folder and why, and how many more there are.
std::optional<std::vector<std::string>> outputFoldersFor(JobUi& ui, std::span<const std::string> inputs,
                                                         const std::function<std::string(std::size_t input)>& folderBeside,
                                                         const InstrumentWords& words, std::string_view initialFolder);

}  // namespace tembrola
