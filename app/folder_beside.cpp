/*
 * Checks the output folder of each input and, when at least one is refused, asks once for a single
 * folder to take them all. The list from inputsNotConvertibleBeside keeps the order of the inputs,
 * so the chooser's title reports the earliest refusal.
 */
#include "app/folder_beside.h"

#include <filesystem>
#include <utility>

#include "files/messages.h"
#include "files/path_text.h"
#include "files/target_check.h"

namespace tembrola {

std::vector<NotBeside> inputsNotConvertibleBeside(std::span<const std::string> inputs,
                                                  const std::function<std::string(const std::string& input)>& folderBeside) {
    std::vector<NotBeside> found;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string folder = folderBeside(inputs[i]);
        std::optional<std::string> reason = outputFolderRefusal(toFsPath(folder));
        // Writing is checked only in a folder that exists and was not refused above, so the first
        // reason stands.
        if (!reason && std::filesystem::is_directory(toFsPath(folder))) reason = folderWriteRefusal(toFsPath(folder));
        if (reason) found.push_back({i, folder, std::move(*reason)});
    }
    return found;
}

std::optional<std::string> folderForAll(JobUi& ui, std::span<const std::string> inputs, std::string_view noun,
                                        const std::function<std::string(const std::string& input)>& folderBeside, std::string_view initialFolder) {
    const std::vector<NotBeside> notBeside = inputsNotConvertibleBeside(inputs, folderBeside);
    if (notBeside.empty()) return std::string();
    const NotBeside& first = notBeside.front();
    std::optional<std::string> chosen = ui.chooseFolder(folderForAllTitle(inputs[first.input], first.folder, first.reason, inputs.size(), noun), initialFolder);
    // An empty choice counts as cancelled, because "" would tell the caller that every input can
    // go beside itself.
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen;
}

}  // namespace tembrola
