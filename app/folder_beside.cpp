/*
 * Finds the inputs whose own output folder is refused and asks once for a single folder to replace
 * them all. outputFoldersFor gets the refused inputs from inputsNotConvertibleBeside, and their
 * indexes lead back to the places in its result.
 */
#include "app/folder_beside.h"

#include <filesystem>
#include <utility>

#include "files/path_text.h"
#include "files/target_check.h"
#include "files/text_encoding.h"

namespace tembrola {
namespace {

// others leaves out the input already named: with three refused inputs it is 2, and the title goes
// on with "; 2 more" and the plural word.
std::string folderTitle(std::string_view input, std::string_view folder, std::string_view reason, std::size_t others, const InstrumentWords& words) {
    const std::string first = "Cannot convert " + escapedText(input) + " into " + escapedText(folder) + " (" + std::string(reason) + ")";
    if (others == 0) return first + ".\nChoose another folder to make its folder in";
    const std::string more = others == 1 ? " more " + std::string(words.one) + " cannot be converted where it lies"
                                         : " more " + std::string(words.many) + " cannot be converted where they lie";
    return first + "; " + std::to_string(others) + more + " either.\nChoose another folder to make their folders in";
}

}  // namespace

std::vector<NotBeside> inputsNotConvertibleBeside(std::size_t inputs, const std::function<std::string(std::size_t input)>& folderBeside) {
    std::vector<NotBeside> found;
    for (std::size_t i = 0; i < inputs; ++i) {
        const std::string folder = folderBeside(i);
        std::optional<Refusal> refusal = outputFolderRefusal(toFsPath(folder));
        // Writing is tested only in a folder that exists already; for one still to be made, the
        // first check alone decides.
        if (!refusal && std::filesystem::is_directory(toFsPath(folder))) refusal = folderWriteRefusal(toFsPath(folder));
        if (refusal) found.push_back({i, folder, std::move(refusal->text)});
    }
    return found;
}

std::optional<std::vector<std::string>> outputFoldersFor(JobUi& ui, std::span<const std::string> inputs,
                                                         const std::function<std::string(std::size_t input)>& folderBeside,
                                                         const InstrumentWords& words, std::string_view initialFolder) {
    std::vector<std::string> folders(inputs.size());
    const std::vector<NotBeside> notBeside = inputsNotConvertibleBeside(inputs.size(), folderBeside);
    // With nothing refused the chooser stays closed, and each entry is left empty, meaning beside
    // the input.
    if (notBeside.empty()) return folders;
    const NotBeside& first = notBeside.front();
    const std::optional<std::string> chosen = ui.chooseFolder(folderTitle(inputs[first.input], first.folder, first.reason, notBeside.size() - 1, words), initialFolder);
    // An empty choice counts as a cancel: stored in folders, it would mean the refused place
    // beside the input.
    if (!chosen || chosen->empty()) return std::nullopt;
    for (const NotBeside& input : notBeside) folders[input.input] = *chosen;
    return folders;
}

}  // namespace tembrola
