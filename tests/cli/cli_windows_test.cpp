// The batch tool started as Windows starts programs: its command line travels as UTF-16 text, so a
// folder whose name the ANSI code page cannot spell reaches the job intact.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/path_text.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

struct Finished {
    DWORD exitCode = 0;
    std::string output;  // stdout and stderr together
};

// Runs tembrola-cli.exe with arguments (a command line's text after the program) and waits for it.
Finished runToolProgram(const std::wstring& arguments, const fs::path& outputFile) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring commandLine = L"\"" + toFsPath(TEMBROLA_CLI_PROGRAM).wstring() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    Finished finished;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &finished.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << TEMBROLA_CLI_PROGRAM << ": error " << GetLastError();
    }
    CloseHandle(output);
    const std::vector<std::uint8_t> bytes = testing::readBytes(outputFile);
    finished.output.assign(bytes.begin(), bytes.end());
    return finished;
}

TEST(CliWindows, AKitFolderNamedOutsideTheAnsiCodePage) {
    TempDir dir;
    const std::wstring folderName = L"Kl\u00E4nge \u266A \u0411";  // "Klänge ♪ Б": no ANSI code page has all three
    const fs::path folder = dir / folderName;
    fs::create_directory(folder);
    testing::writeText(folder / L"Kick \u266A.wav", "not read");

    const Finished run = runToolProgram(L"kit \"" + folder.wstring() + L"\"", dir / "output.txt");

    EXPECT_EQ(run.exitCode, 0U) << run.output;
    const fs::path kit = folder / (folderName + L".s3p");
    // Printed as UTF-8, each line ended as Windows text ends it.
    EXPECT_EQ(run.output, fromFsPath(kit) + "\r\n");
    EXPECT_EQ(testing::readBytes(kit).size(), 805U);
}

// A folder given with "/" gives paths with one separator: the kit's path is the system's spelling.
TEST(CliWindows, PathsItPrintsUseOneSeparator) {
    TempDir dir;
    fs::create_directories(dir / "Many");
    testing::writeText(dir / "Many" / "kick.wav", "not read");
    std::string slashed = fromFsPath(dir.path() / "Many");
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const Finished run = runToolProgram(L"kit \"" + toFsPath(slashed).wstring() + L"\"", dir / "output.txt");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output, fromFsPath(dir.path() / "Many" / "Many.s3p") + "\r\n");
}

}  // namespace
}  // namespace tembrola
