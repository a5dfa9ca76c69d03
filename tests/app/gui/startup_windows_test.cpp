// The Windows program started as Windows starts it: a folder on the command line builds its kit
// without a window and leaves the settings in the current folder as they were; no arguments runs
// the main window until it is closed; and the program carries its icon, string 101, its version
// and one manifest.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/path_text.h"
#include "tests/app/gui/settings_bytes.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uintmax_t kOneSoundKit = 408 + 397;

// Resource types, by number (the system headers name them in the ANSI set only here).
const LPCWSTR kManifestType = MAKEINTRESOURCEW(24);   // RT_MANIFEST
const LPCWSTR kIconGroupType = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON

// The shown top-level window of the process with this title, or null.
HWND shownWindowOf(DWORD processId, const wchar_t* title) {
    struct Search {
        DWORD processId;
        const wchar_t* title;
        HWND found;
    } search{processId, title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[64] = {};
            GetWindowTextW(window, text, 64);
            if (owner == s.processId && IsWindowVisible(window) && std::wstring(text) == s.title) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ProgramRun {
    DWORD exitCode = 1;
    bool windowShown = false;
};

// Runs tembrola.exe with arguments (the command line's text after the program) in folder. Every
// 100 ms the main window is looked for, and whenShown, if given, is called with it. Fails (and
// ends the program) after 30 s, as a window nobody closes would hang.
ProgramRun runProgram(const std::wstring& arguments, const fs::path& folder, const std::function<void(HWND)>& whenShown = {}) {
    std::wstring commandLine = L"\"" + toFsPath(TEMBROLA_PROGRAM).wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ProgramRun run;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process)) {
        ADD_FAILURE() << "cannot start " << TEMBROLA_PROGRAM << ": error " << GetLastError();
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        if (HWND window = shownWindowOf(process.dwProcessId, L"Tembrola")) {
            run.windowShown = true;
            if (whenShown) whenShown(window);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(process.hProcess, 255);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

// A kit folder at a fixed place of drive C:, as a user names one, with one sound; gone afterwards.
class CommandLineKit : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(kits);
        fs::create_directories(kits / "My Drums");
        writeText(kits / "My Drums" / "tom.wav", "");
    }
    void TearDown() override { fs::remove_all(kits); }

    const fs::path kits = L"C:\\Kits";
    TempDir current;  // the program's current folder
};

TEST_F(CommandLineKit, AFolderBuildsItsKitWithoutAWindowAndTheSettingsStay) {
    for (const wchar_t* arguments : {L"\"C:\\Kits\\My Drums\"", L"C:\\Kits\\My Drums"}) {
        SCOPED_TRACE(fromFsPath(arguments));
        fs::remove(kits / "My Drums" / "My Drums.s3p");
        writeBytes(current / "Tembrola.ini", settingsBytes("C:\\stored\\place", "kept"));
        const ProgramRun run = runProgram(arguments, current.path());
        EXPECT_EQ(run.exitCode, 0U);
        EXPECT_FALSE(run.windowShown);
        EXPECT_EQ(fs::file_size(kits / "My Drums" / "My Drums.s3p"), kOneSoundKit);
        EXPECT_EQ(readBytes(current / "Tembrola.ini"), settingsBytes("C:\\stored\\place", "kept"));
    }
}

// "" on the command line is an empty folder: the job ends at once with no kit, and the settings
// file is made.
TEST_F(CommandLineKit, AnEmptyQuotedFolderEndsAtOnce) {
    const ProgramRun run = runProgram(L"\"\"", current.path());
    EXPECT_EQ(run.exitCode, 1U);
    EXPECT_FALSE(run.windowShown);
    EXPECT_EQ(readBytes(current / "Tembrola.ini"), Bytes(8, 0));
}

TEST(StartUpWindows, NoArgumentsRunsTheMainWindowUntilItCloses) {
    TempDir current;
    writeBytes(current / "Tembrola.ini", settingsBytes("C:\\stored\\place", "kept"));
    const ProgramRun run = runProgram(L"", current.path(), [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); });
    EXPECT_EQ(run.exitCode, 0U);
    EXPECT_TRUE(run.windowShown);
    EXPECT_EQ(readBytes(current / "Tembrola.ini"), settingsBytes("C:\\stored\\place", "kept"));
}

// The share of a window's pixels on the screen that are black.
double blackShare(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    HDC screen = GetDC(nullptr);
    std::size_t black = 0, all = 0;
    for (LONG y = rect.top + 2; y < rect.bottom - 2; ++y) {
        for (LONG x = rect.left + 2; x < rect.right - 2; ++x) {
            const COLORREF pixel = GetPixel(screen, x, y);
            ++all;
            if (GetRValue(pixel) < 32 && GetGValue(pixel) < 32 && GetBValue(pixel) < 32) ++black;
        }
    }
    ReleaseDC(nullptr, screen);
    return all == 0 ? 1.0 : static_cast<double>(black) / static_cast<double>(all);
}

// The model dialog's first opening in a run of the program draws its portamento list as a list,
// not as a black box.
TEST(StartUpWindows, TheFirstModelDialogDrawsItsPortamentoList) {
    TempDir current;
    double shareOfBlack = -1;
    int step = 0;
    DWORD processId = 0;
    const auto steps = [&](HWND window) {
        GetWindowThreadProcessId(window, &processId);
        if (step == 0) {
            constexpr int kTopModel = 1004;
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(kTopModel, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, kTopModel)));
            step = 1;
            return;
        }
        HWND dialog = shownWindowOf(processId, L"Generate simple program");
        if (dialog == nullptr) return;
        if (step++ < 5) return;  // half a second to paint
        constexpr int kPortamentoList = 1026;
        if (shareOfBlack < 0) shareOfBlack = blackShare(GetDlgItem(dialog, kPortamentoList));
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        PostMessageW(window, WM_CLOSE, 0, 0);
    };
    const ProgramRun run = runProgram(L"", current.path(), steps);
    EXPECT_TRUE(run.windowShown);
    EXPECT_GE(shareOfBlack, 0.0) << "the dialog was seen";
    EXPECT_LT(shareOfBlack, 0.2);
}

// The resources of the program file itself, read as Explorer and the system read them.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }

    // The names of the program's resources of one type, in the file's order.
    std::vector<std::wstring> names(LPCWSTR type) {
        std::vector<std::wstring> found;
        EnumResourceNamesW(
            module, type,
            [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
                reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(
                    IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name)) : std::wstring(name));
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&found));
        return found;
    }

    std::string resourceText(LPCWSTR type, LPCWSTR name) {
        HRSRC found = FindResourceW(module, name, type);
        if (found == nullptr) return {};
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(bytes, SizeofResource(module, found));
    }

    const fs::path program = toFsPath(TEMBROLA_PROGRAM);
    HMODULE module = nullptr;
};

// Common controls 6, per-monitor DPI awareness and long paths, in one manifest.
TEST_F(ProgramResources, OneManifestForCommonControls6AndTheMonitorsDpi) {
    const std::vector<std::wstring> manifests = names(kManifestType);
    ASSERT_EQ(manifests.size(), 1U);
    const std::string manifest = resourceText(kManifestType, MAKEINTRESOURCEW(1));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"), std::string::npos)
        << manifest;
}

// Explorer shows the first icon of the file: the program's own.
TEST_F(ProgramResources, TheProgramsIconComesFirst) {
    const std::vector<std::wstring> icons = names(kIconGroupType);
    ASSERT_FALSE(icons.empty());
    EXPECT_EQ(icons.front(), L"TEMBROLA");
    HICON large = static_cast<HICON>(LoadImageW(module, L"TEMBROLA", IMAGE_ICON, 32, 32, 0));
    HICON small = static_cast<HICON>(LoadImageW(module, L"TEMBROLA", IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(large, nullptr);
    EXPECT_NE(small, nullptr);
    if (large != nullptr) DestroyIcon(large);
    if (small != nullptr) DestroyIcon(small);
}

TEST_F(ProgramResources, String101IsTheAboutItem) {
    wchar_t text[64] = {};
    ASSERT_GT(LoadStringW(module, 101, text, 64), 0);
    EXPECT_EQ(std::wstring(text), L"&A propos de Tembrola...");
}

TEST_F(ProgramResources, VersionInformation) {
    const std::wstring path = program.wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0U);
    std::vector<std::uint8_t> information(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, information.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(information.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0U);              // .0.0
    for (const auto& [field, value] : {std::pair<const wchar_t*, const wchar_t*>{L"ProductName", L"Tembrola"},
                                       {L"FileVersion", L"1.0.0"},
                                       {L"OriginalFilename", L"tembrola.exe"}}) {
        wchar_t* text = nullptr;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + field;
        ASSERT_TRUE(VerQueryValueW(information.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << fromFsPath(field);
        EXPECT_EQ(std::wstring(text), value);
    }
}

}  // namespace
}  // namespace tembrola
