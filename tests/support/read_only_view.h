#pragma once
// A folder seen twice: as itself, where a test writes what it needs, and through a read-only view,
// which refuses new files to every user, root too, as a shared system folder refuses them to an
// ordinary user. Under Wine nothing else stops root: no attribute, no access list. The Windows
// test script makes the view (a read-only bind mount in a mount namespace of the run's own) and
// names the folder and its view in TEMBROLA_READ_ONLY_FOLDER and TEMBROLA_READ_ONLY_VIEW.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "files/path_text.h"

namespace tembrola::testing {

class ReadOnlyView {
public:
    // A fresh subfolder of the folder, seen through the view; missing() says why there is none.
    ReadOnlyView() {
        const char* folder = std::getenv("TEMBROLA_READ_ONLY_FOLDER");
        const char* view = std::getenv("TEMBROLA_READ_ONLY_VIEW");
        if (folder == nullptr || view == nullptr) {
            missing_ = "no read-only view of a folder: scripts/windows-test.sh makes one where the kernel lets it make a mount namespace";
            return;
        }
        std::random_device random;
        const std::string name = "view-" + std::to_string(random()) + std::to_string(random());
        writable_ = toFsPath(folder) / name;
        view_ = toFsPath(view) / name;
        std::filesystem::create_directories(writable_);
        if (!std::filesystem::is_directory(view_)) {
            missing_ = fromFsPath(toFsPath(view)) + " does not show " + fromFsPath(toFsPath(folder));
        } else if (std::ofstream(view_ / "probe.tmp")) {
            missing_ = fromFsPath(view_) + " takes new files";
        }
    }
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;
    ~ReadOnlyView() {
        std::error_code ignored;
        if (!writable_.empty()) std::filesystem::remove_all(writable_, ignored);
    }

    const std::string& missing() const { return missing_; }
    // Where the test writes name, and where the program under test sees it, read-only.
    std::filesystem::path writable(const std::filesystem::path& name) const { return writable_ / name; }
    std::filesystem::path view(const std::filesystem::path& name) const { return view_ / name; }

private:
    std::filesystem::path writable_, view_;
    std::string missing_;
};

}  // namespace tembrola::testing
