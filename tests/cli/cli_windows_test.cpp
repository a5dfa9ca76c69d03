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
#include "files/windows_error.h"
#include "tests/app/lead_bank.h"
#include "tests/support/program_image.h"
#include "tests/support/read_only_view.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

struct Finished {
    DWORD exitCode = 0;
    std::string output;  // stdout and stderr together
};

// Runs tembrola-cli.exe with arguments (a command line's text after the program) and waits for it,
// in workFolder when one is named.
Finished runToolProgram(const std::wstring& arguments, const fs::path& outputFile, const fs::path& workFolder = {}) {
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
    const wchar_t* folder = workFolder.empty() ? nullptr : workFolder.c_str();
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder, &startup, &process)) {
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

// The size of a file by a path of any length, or -1 when it is not there.
long long sizeOfFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(longPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The key map's picture is the same bytes through a redirected standard output as through -o.
TEST(CliWindows, AKeyMapIsTheSameBytesThroughARedirectAndThroughOutput) {
    TempDir dir;
    testing::writeBytes(dir / "Drums.s3p", testing::programImage("DRUMS", {{"KICK", 36, 36}, {"SNARE", 38, 38}}));
    const std::wstring program = (dir / "Drums.s3p").wstring();
    const Finished redirected = runToolProgram(L"keymap \"" + program + L"\"", dir / "redirected.svg");
    ASSERT_EQ(redirected.exitCode, 0U) << redirected.output;
    const Finished named = runToolProgram(L"keymap \"" + program + L"\" -o \"" + (dir / "named.svg").wstring() + L"\"", dir / "output.txt");
    ASSERT_EQ(named.exitCode, 0U) << named.output;
    const std::vector<std::uint8_t> picture = testing::readBytes(dir / "named.svg");
    EXPECT_EQ(redirected.output, std::string(picture.begin(), picture.end()));
    EXPECT_EQ(std::count(picture.begin(), picture.end(), '\r'), 0) << "an SVG picture's lines end in LF";
}

// A folder the user may not write (under Wine the host's /sys, which stops root too) is found before
// anything is written: the dry run fails as the run does, with the same message.
TEST(CliWindows, AFolderThatCannotBeWrittenFailsTheDryRunToo) {
    const std::wstring folder = L"Z:\\sys";
    const HANDLE probe = CreateFileW((folder + L"\\tembrola-probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "Z:\\sys takes new files here";
    }
    TempDir dir;
    const Finished dryRun = runToolProgram(L"model --dry-run " + folder + L"\\kick.wav", dir / "dry.txt");
    const Finished run = runToolProgram(L"model " + folder + L"\\kick.wav", dir / "run.txt");
    EXPECT_EQ(dryRun.exitCode, 1U) << dryRun.output;
    EXPECT_EQ(run.exitCode, 1U) << run.output;
    const std::string refusal = "Cannot write Z:\\sys\\kick.s3p: " + windowsErrorText(ERROR_ACCESS_DENIED);
    EXPECT_NE(run.output.find(refusal), std::string::npos) << run.output;
    EXPECT_NE(dryRun.output.find(refusal), std::string::npos) << dryRun.output;
}

// A bank, and a Hydrogen kit as installed for every user, in a folder the user may not write (a
// read-only view, which stops root too): the folder each would make beside itself is found before
// anything is written, whether it is still to be made or is there and takes no files. The run and
// its dry run fail alike, naming -o; with -o the input converts.
TEST(CliWindows, AnInputBesideWhichNothingCanBeWrittenNamesTheOutputOption) {
    const testing::ReadOnlyView shared;
    if (!shared.missing().empty()) GTEST_SKIP() << shared.missing();
    testing::writeBytes(shared.writable("Bank.sf2"), testing::leadBank({{"Tone", 36, 59}}));
    fs::create_directories(shared.writable("LeadKit"));
    testing::writeBytes(shared.writable("LeadKit") / "kick.wav", testing::plainWave(60));
    testing::writeText(shared.writable("LeadKit") / "drumkit.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info><name>Lead</name><instrumentList>\n"
                       "<instrument><id>0</id><name>Kick</name><layer><filename>kick.wav</filename><min>0</min><max>1</max><pitch>0</pitch></layer></instrument>\n"
                       "</instrumentList></drumkit_info>\n");
    struct Case {
        const wchar_t* command;
        const char* input;
        const char* folder;  // made beside the input
    };
    const Case cases[] = {{L"soundfont", "Bank.sf2", "Bank"}, {L"hydrogen", "LeadKit", "Lead"}};
    TempDir dir;
    for (const Case& c : cases) {
        for (const bool folderThere : {false, true}) {
            if (folderThere) fs::create_directories(shared.writable(c.folder));
            const std::string input = fromFsPath(shared.view(c.input));
            const std::string refusal = "Cannot convert " + input + ": its folder " + fromFsPath(shared.view(c.folder)) +
                                        (folderThere ? " cannot be written (" : " cannot be made (");
            for (const wchar_t* dryRun : {L"", L"--dry-run "}) {
                SCOPED_TRACE(fromFsPath(fs::path(c.command)) + (folderThere ? ", its folder there" : ", no folder") + (*dryRun != 0 ? ", dry run" : ""));
                const Finished run = runToolProgram(std::wstring(c.command) + L" " + dryRun + L"\"" + toFsPath(input).wstring() + L"\"", dir / "output.txt");
                EXPECT_EQ(run.exitCode, 1U) << run.output;
                EXPECT_NE(run.output.find(refusal), std::string::npos) << run.output;
                EXPECT_NE(run.output.find("); name a folder you may write with -o FOLDER"), std::string::npos) << run.output;
            }
            const Finished elsewhere = runToolProgram(std::wstring(c.command) + L" -o \"" + dir.path().wstring() + L"\" \"" + toFsPath(input).wstring() + L"\"",
                                                      dir / "output.txt");
            EXPECT_EQ(elsewhere.exitCode, 0U) << elsewhere.output;
            EXPECT_TRUE(fs::is_directory(dir / c.folder)) << c.folder;
            fs::remove_all(dir / c.folder);
        }
    }
    EXPECT_EQ(testing::listFolder(shared.writable("")), (std::vector<std::string>{"Bank", "Bank.sf2", "Lead", "LeadKit"})) << "nothing more was made";
}

// Kit folders whose paths are just below, just past and well past the old limit of 260 characters
// are listed, and their kits written, as short ones are.
TEST(CliWindows, KitFoldersOfLongPaths) {
    TempDir dir;
    for (const std::size_t length : {259U, 261U, 300U}) {
        SCOPED_TRACE(length);
        // Folders of at most 100 characters each, down to a path of the length.
        std::wstring folder = (dir.path() / std::to_wstring(length)).wstring();
        ASSERT_TRUE(CreateDirectoryW(longPath(folder).c_str(), nullptr));
        while (folder.size() < length) {
            const std::size_t rest = length - folder.size() - 1;
            const std::size_t part = rest <= 100 ? rest : std::min<std::size_t>(100, rest - 2);  // a last folder of one character at least
            folder += L"\\" + std::wstring(part, L'k');
            ASSERT_TRUE(CreateDirectoryW(longPath(folder).c_str(), nullptr)) << GetLastError();
        }
        ASSERT_EQ(folder.size(), length);
        const HANDLE wave = CreateFileW(longPath(folder + L"\\kick.wav").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(wave, INVALID_HANDLE_VALUE);
        CloseHandle(wave);

        const Finished run = runToolProgram(L"kit \"" + folder + L"\"", dir / "output.txt");
        EXPECT_EQ(run.exitCode, 0U) << run.output;
        const std::wstring kit = folder + L"\\" + folder.substr(folder.rfind(L'\\') + 1) + L".s3p";
        EXPECT_EQ(run.output, fromFsPath(kit) + "\r\n");
        EXPECT_EQ(sizeOfFile(kit), 805) << "one keygroup: 408 + 397 bytes";
    }
}

// A drive-relative folder is the folder of that name in the drive's current folder: its kit is
// named after the folder alone, never after "Z:Drums".
TEST(CliWindows, ADriveRelativeFolderIsResolvedOnItsDrive) {
    TempDir dir;
    fs::create_directories(dir / "Drums");
    testing::writeText(dir / "Drums" / "kick.wav", "not read");
    const std::wstring drive = dir.path().wstring().substr(0, 2);  // "Z:" under Wine
    ASSERT_EQ(drive[1], L':');
    const Finished run = runToolProgram(L"kit " + drive + L"Drums", dir / "output.txt", dir.path());
    EXPECT_EQ(run.exitCode, 0U) << run.output;
    EXPECT_EQ(run.output, fromFsPath(dir.path() / "Drums" / "Drums.s3p") + "\r\n");
    EXPECT_EQ(testing::listFolder(dir / "Drums"), (std::vector<std::string>{"Drums.s3p", "kick.wav"}));
}

}  // namespace
}  // namespace tembrola
