#pragma once
// Inputs whose own output folder, beside them, the user may not make or write (a shared system
// folder of banks, kits or instruments): the desktop jobs ask for another folder before anything
// is written, where the batch tool names -o.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jobui/job_ui.h"

namespace tembrola {

// An input whose folder can neither be made nor written beside it, and why.
struct NotBeside {
    std::size_t input;
    std::string folder, reason;
};

std::vector<NotBeside> inputsNotConvertibleBeside(std::span<const std::string> inputs,
                                                  const std::function<std::string(const std::string& input)>& folderBeside);

// The folder every input goes into when one of them cannot be converted beside itself: "" when
// all can, nullopt when the user cancelled the chooser. noun names an input ("kit", "instrument").
std::optional<std::string> folderForAll(JobUi& ui, std::span<const std::string> inputs, std::string_view noun,
                                        const std::function<std::string(const std::string& input)>& folderBeside, std::string_view initialFolder);

}  // namespace tembrola
