// The command line: arguments or a whole Windows command line become one text, and the text one
// folder. No arguments at all, and only that, runs the main window.

#include "app/command_line.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

struct ArgumentsCase {
    std::vector<const char*> arguments;
    std::optional<std::string> text;  // nullopt: the main window runs
};

const ArgumentsCase kArguments[] = {
    {{}, std::nullopt},
    {{""}, ""},  // an empty folder, as tembrola "$FOLDER" passes with FOLDER empty
    {{" \t"}, ""},
    {{"", ""}, ""},
    {{"Drums"}, "Drums"},
    {{"\x01 Drums"}, "Drums"},
    {{"My", "Drums"}, "My Drums"},
    {{"\"C:\\Kits\\Drums\""}, "\"C:\\Kits\\Drums\""},
    {{"\"Drums\"", "more"}, "\"Drums\" more"},
    {{"/kits/a b/"}, "/kits/a b/"},
};

TEST(CommandLine, ArgumentsBecomeOneText) {
    for (const ArgumentsCase& row : kArguments) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        EXPECT_EQ(commandLineText(row.arguments), row.text);
    }
}

struct LineCase {
    const char* line;
    std::optional<std::string> text;
};

const LineCase kLines[] = {
    {"tembrola.exe", std::nullopt},
    {"tembrola.exe  \t", std::nullopt},
    {"\"C:\\Program Files\\Tembrola\\tembrola.exe\"", std::nullopt},
    {"\"C:\\Program Files\\Tembrola\\tembrola.exe\" \"C:\\Kits\\My Drums\"", "\"C:\\Kits\\My Drums\""},
    {"tembrola.exe C:\\Kits\\My Drums", "C:\\Kits\\My Drums"},
    {"tembrola.exe \"\"", "\"\""},                 // an empty folder, quoted
    {"\"C:\\a b\\tembrola.exe\"Drums", "Drums"},  // the path ends at its closing quote
    {"\"C:\\unclosed tembrola.exe Drums", std::nullopt},
    {"tembrola.exe /Kits/Drums", "/Kits/Drums"},
};

TEST(CommandLine, AWindowsLineLosesTheProgramPath) {
    for (const LineCase& row : kLines) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(commandLineTextOfLine(row.line), row.text);
    }
}

struct FolderCase {
    const char* text;
    const char* folder;
};

// A leading quote takes the first and the last character away, whatever the last one is.
constexpr FolderCase kFolders[] = {
    {"", ""},
    {"Drums", "Drums"},
    {"My Drums", "My Drums"},
    {"\"C:\\Kits\\Drums\"", "C:\\Kits\\Drums"},
    {"Kits\\", "Kits\\"},
    {"\"", ""},
    {"\"\"", ""},
    {"\"Drums\" more", "Drums\" mor"},
    {"/kits/a b/", "/kits/a b/"},
};

TEST(CommandLine, TheTextNamesOneFolder) {
    for (const FolderCase& row : kFolders) EXPECT_EQ(commandLineFolder(row.text), row.folder) << row.text;
}

// The two words ask for the help and the version as they stand, and only while no folder of that
// name is in the current folder (as a relative folder name is read).
TEST(CommandLine, HelpAndVersionUnlessAFolderHasTheirName) {
    namespace fs = std::filesystem;
    const struct {
        const char* folder;
        CommandLineRequest request;
    } kRequests[] = {
        {"--help", CommandLineRequest::help}, {"--version", CommandLineRequest::version}, {"--HELP", CommandLineRequest::kit},
        {"-h", CommandLineRequest::kit},      {"--help ", CommandLineRequest::kit},       {"Drums", CommandLineRequest::kit},
    };
    testing::TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    for (const auto& row : kRequests) EXPECT_EQ(commandLineRequest(row.folder), row.request) << row.folder;
    fs::create_directory("--help");
    EXPECT_EQ(commandLineRequest("--help"), CommandLineRequest::kit);
    EXPECT_EQ(commandLineRequest("--version"), CommandLineRequest::version);
    fs::current_path(before);
    EXPECT_NE(commandLineAnswer(CommandLineRequest::help).find("--version"), std::string::npos);
    EXPECT_EQ(commandLineAnswer(CommandLineRequest::version).rfind("tembrola ", 0), 0U);
}

}  // namespace
}  // namespace tembrola
