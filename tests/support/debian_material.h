#pragma once
// Banks and kits from Debian's packages, as scripts/setup.sh installs them, each pinned by its
// path and size: a test reads exactly the file whose counts it was measured on, and never counts
// what else a system folder holds. A test whose package is not installed skips, saying which to
// install; with the package installed, a file missing or of another size fails (the package
// changed, and the measured counts with it). scripts/test.sh installs every package and runs the
// tests as CI does (CI=true), where such a test fails instead of skipping.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace tembrola::testing {

struct DebianFile {
    const char* name;     // the bank's file name, or the kit's folder
    const char* package;  // the Debian package that installs it
    std::uintmax_t size;  // of the bank, or of the kit's drumkit.xml
};

inline const std::filesystem::path kDebianBanks = "/usr/share/sounds/sf2";
inline const std::filesystem::path kDebianKits = "/usr/share/hydrogen/data/drumkits";

inline constexpr DebianFile kDebianBankFiles[] = {
    {"FluidR3_GS.sf2", "fluid-soundfont-gs", 3'201'926},
    {"FluidR3_GM.sf2", "fluid-soundfont-gm", 148'398'306},
    {"TimGM6mb.sf2", "timgm6mb-soundfont", 5'969'788},
};

inline constexpr DebianFile kDebianKitFiles[] = {
    {"Audiophob", "hydrogen-drumkits", 12'434},           {"BJA_Pacific", "hydrogen-drumkits", 39'463},
    {"ColomboAcousticDrumkit", "hydrogen-drumkits", 28'367}, {"ElectricEmpireKit", "hydrogen-drumkits", 25'847},
    {"ForzeeStereo", "hydrogen-drumkits", 34'470},        {"Gimme A Hand 1.0", "hydrogen-drumkits", 21'028},
    {"HardElectro1", "hydrogen-drumkits", 5'100},         {"Millo-Drums_v.1", "hydrogen-drumkits", 9'876},
    {"Millo_MultiLayered2", "hydrogen-drumkits", 23'548}, {"Millo_MultiLayered3", "hydrogen-drumkits", 29'731},
    {"The Black Pearl 1.0", "hydrogen-drumkits", 32'408}, {"VariBreaks", "hydrogen-drumkits", 14'491},
    {"circAfrique v4", "hydrogen-drumkits", 26'806},      {"rumpf_kit_z01_h2", "hydrogen-drumkits", 22'020},
};

template <std::size_t N>
const DebianFile& pinnedIn(const DebianFile (&files)[N], std::string_view name) {
    for (const DebianFile& file : files) {
        if (file.name == name) return file;
    }
    throw std::logic_error("not pinned: " + std::string(name));
}

// What a test reads of the pinned file: the bank itself, or the kit's drumkit.xml.
inline std::filesystem::path debianBank(std::string_view name) { return kDebianBanks / pinnedIn(kDebianBankFiles, name).name; }
inline std::filesystem::path debianKit(std::string_view name) { return kDebianKits / pinnedIn(kDebianKitFiles, name).name; }

// Whether dpkg has package installed.
inline bool packageInstalled(const std::string& package) {
    const std::string command = "dpkg-query -W -f='${db:Status-Status}' " + package + " 2>/dev/null";
    std::string status;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[64];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) status.append(buffer, got);
        ::pclose(pipe);
    }
    return status == "installed";
}

// Why a test of a pinned bank or kit cannot run (its package is not installed), or empty.
inline std::string debianPackageMissing(const DebianFile& file) {
    if (packageInstalled(file.package)) return {};
    return std::string(file.package) + " is not installed (scripts/setup.sh installs it), so " + file.name + " cannot be read";
}
inline std::string debianBankMissing(std::string_view name) { return debianPackageMissing(pinnedIn(kDebianBankFiles, name)); }
inline std::string debianKitMissing(std::string_view name) { return debianPackageMissing(pinnedIn(kDebianKitFiles, name)); }

// Whether the run is one where every package the tests read is installed: CI=true, as CI sets it.
inline bool everyPackageInstalled() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// Stops a test that cannot run for the reason given (a package or tool missing), if there is one:
// a skip that says why, or in CI, where nothing may be missing, a failure that says why.
#define TEMBROLA_SKIP_WHEN_MISSING(reason)                                                           \
    if (const std::string tembrolaMissing = (reason); tembrolaMissing.empty()) {                     \
    } else if (::tembrola::testing::everyPackageInstalled())                                         \
        GTEST_FAIL() << tembrolaMissing << " (under CI=true nothing the tests read may be missing)"; \
    else                                                                                             \
        GTEST_SKIP() << tembrolaMissing

// The file the counts were measured on is there.
inline ::testing::AssertionResult isPinnedFile(const std::filesystem::path& path, const DebianFile& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return ::testing::AssertionFailure() << path << " is missing though " << file.package << " is installed: " << error.message();
    if (size != file.size) {
        return ::testing::AssertionFailure() << path << " holds " << size << " bytes, not the " << file.size << " of the version of "
                                             << file.package << " whose counts this test holds: measure them again";
    }
    return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult isPinnedBank(std::string_view name) { return isPinnedFile(debianBank(name), pinnedIn(kDebianBankFiles, name)); }
inline ::testing::AssertionResult isPinnedKit(std::string_view name) {
    return isPinnedFile(debianKit(name) / "drumkit.xml", pinnedIn(kDebianKitFiles, name));
}

}  // namespace tembrola::testing
