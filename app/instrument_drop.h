#pragma once
// What a drop on the desktop program gives each instrument format of a list: a file whose name
// ends as the format's files do, or a folder that holds the format's file when the user says it
// is to be read so. Plain C++, so that any list of formats can be dropped in a test.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/path_text.h"
#include "files/text_encoding.h"

namespace tembrola {

// Whether the file name of path ends in extension, letter case aside.
bool hasExtension(std::string_view path, std::string_view extension);

// The ending of a program file's name: what a drop opens in the key-map window, and what of a
// conversion's files its report lists.
inline constexpr std::string_view kProgramFileExtension = ".s3p";

template <typename Formats>
class InstrumentDrop {
public:
    // Takes path for the first format of the list that takes it; ask puts a folder's question to
    // the user. false: no format takes it.
    bool take(const std::string& path, bool isFolder, const std::function<bool(std::string_view question)>& ask) {
        bool taken = false;
        std::size_t index = 0;
        Formats::forEach([&]<typename Format>() {
            const std::size_t at = index++;
            if (taken) return;
            if constexpr (requires { Format::kExtensions; }) {
                if (isFolder) return;
                for (std::string_view extension : Format::kExtensions) taken = taken || hasExtension(path, extension);
            } else {
                std::error_code error;
                if (!isFolder || !std::filesystem::exists(toFsPath(path) / toFsPath(Format::kFolderFile), error)) return;
                taken = ask(Format::folderQuestion(path));
            }
            if (taken) inputs_[at].push_back(path);
        });
        return taken;
    }

    // run.template operator()<Format>(inputs) for each format given some, in the list's order.
    template <typename Run>
    void run(Run&& run) const {
        std::size_t index = 0;
        Formats::forEach([&]<typename Format>() {
            const std::vector<std::string>& inputs = inputs_[index++];
            if (!inputs.empty()) run.template operator()<Format>(inputs);
        });
    }

private:
    std::array<std::vector<std::string>, Formats::size> inputs_;
};

}  // namespace tembrola
