/*
 * Runs the command line tool inside the test and checks its exit status and the exact text of its
 * two outputs. Most tests hand their arguments to runTool, which gives back status, out and err.
 * Those that need a terminal mark or a failing output build their own streams and call runCli,
 * whose arguments start with the program's name. The statuses form one scheme across the tests: 0
 * for success, 1 for a job that failed, 2 for a command line that could not be understood.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "cli/program_listing.h"
#include "files/path_text.h"
#include "tests/cli/run_tool.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

using testing::runTool;

TEST(Cli, HelpAndVersionSucceedOnStdout) {
    const testing::ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("inspect"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const testing::ToolRun version = runTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find(TEMBROLA_VERSION), std::string::npos) << version.out;

    // Asking for help lifts the need for a file: "inspect" alone is a usage error with status 2,
    // but with --help it succeeds.
    const testing::ToolRun commandHelp = runTool({"inspect", "--help"});
    EXPECT_EQ(commandHelp.status, 0);
    EXPECT_NE(commandHelp.out.find("--json"), std::string::npos) << commandHelp.out;
}

TEST(Cli, UsageErrorsExitTwoWithAOneLineHint) {
    const std::vector<std::vector<std::string>> kUsageErrors = {
        {"--no-such-option"},
        {},                                 // no command
        {"no-such-command"},
        {"inspect"},                        // no file
        {"inspect", "--no-such-option", "x.s3p"},
    };
    for (const auto& args : kUsageErrors) {
        // The empty argument list needs its own label, since front() on an empty vector is
        // undefined.
        SCOPED_TRACE(args.empty() ? "(nothing)" : args.front() + (args.size() > 1 ? " " + args[1] : ""));
        const testing::ToolRun result = runTool(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // This guard must come first: with an empty text, size() - 1 wraps round to npos, which is
        // also what find returns, so the next check would pass.
        ASSERT_FALSE(result.err.empty());
        // The first line break must be the last character, which proves both that the message is
        // one line and that its line is ended.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    }
}

TEST(Cli, AWordThatIsNoSubcommandIsNamedWithTheSubcommands) {
#ifdef TEMBROLA_HAVE_PREVIEW
    // The whole message is compared, so a subcommand added, renamed or moved must be changed in
    // both branches; render is listed only where TEMBROLA_HAVE_PREVIEW is defined.
    const std::string kList = "the subcommands are kit, model, awave, inspect, keymap, soundfont, hydrogen, sfz, render (see tembrola-cli --help)\n";
#else
    const std::string kList = "the subcommands are kit, model, awave, inspect, keymap, soundfont, hydrogen, sfz (see tembrola-cli --help)\n";
#endif
    // "kits" shows that a near miss of "kit" is not accepted, and that only the first word is
    // named, not "Drums" after it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> kCases = {
        {{"frob"}, "tembrola-cli: \"frob\" is not a subcommand; " + kList},
        {{"kits", "Drums"}, "tembrola-cli: \"kits\" is not a subcommand; " + kList},
        {{}, "tembrola-cli: A subcommand is required (see tembrola-cli --help)\n"},  // no word at all
    };
    for (const auto& [args, message] : kCases) {
        const testing::ToolRun result = runTool(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, message);
    }
}

#ifndef _WIN32  // Windows names cannot hold control characters
// A name is only text in a message: ESC, BEL, line breaks and bytes that are not UTF-8 show as
// \xNN, so that no name can retitle the terminal, ring it or forge a line of its own.
TEST(Cli, MessagesShowNamesWithoutTheirControlCharacters) {
    testing::TempDir dir;
    const std::string folder = fromFsPath(dir.path());
    std::filesystem::create_directory(dir / "Kit");
    // The two names differ only in their control character and share the sample name SNARE, which
    // brings up the message that lists both.
    for (const char* sound : {"Snare\x1b.wav", "Snare\x07.wav"}) testing::writeText(dir / "Kit" / sound, "not read");
    // ESC ]0; up to BEL is the sequence by which a terminal takes a new window title, here hidden
    // in a wave name that will not be found.
    testing::writeText(dir / "piano.txt", "instrument 'Piano'\r\nLayer: 0\r\nkeyrange root waveform\r\nC0..B2 C2 'gone\x1b]0;x\x07'\r\nTotal\r\nsize: 1\r\n");

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case kCases[] = {
        {{"kit", folder + "/Kit"},
         folder + "/Kit/Kit.s3p:\nSome sounds of this kit share a sample name, and the sampler plays one sound on all their keys:\n"
         "  \"SNARE\": Snare\\x07.wav, Snare\\x1b.wav\nRun the kit command again with --unique-names to make the kit from copies with unique names.\n"},
        {{"awave", folder + "/piano.txt"}, folder + "/piano.txt: Can't find gone\\x1b]0;x\\x07.wav\n"},
        {{"inspect", folder + "/gone\n\xE9.s3p"},
         "inspect: cannot read " + folder + "/gone\\x0a\\xe9.s3p: " + std::make_error_code(std::errc::no_such_file_or_directory).message() + "\n"},
    };
    for (const Case& c : kCases) {
        const testing::ToolRun result = runTool(c.args);
        EXPECT_EQ(result.err, c.err) << c.args.front();
    }
}
#endif

#ifndef _WIN32
// The paths printed are one to a line: on a terminal a line break in a name shows as \x0a, as its
// other control characters do there; a pipe or a file gets the name exactly.
TEST(Cli, OnATerminalAPathWithALineBreakStaysOnItsLine) {
    testing::TempDir dir;
    const std::filesystem::path kit = dir / "Dr\nums";
    std::filesystem::create_directory(kit);
    testing::writeText(kit / "Kick.wav", "not read");
    const std::string folder = fromFsPath(dir.path());
    for (const bool dryRun : {true, false}) {
        std::vector<std::string> args = {"tembrola-cli", "kit", fromFsPath(kit)};
        if (dryRun) args.push_back("--dry-run");
        std::ostringstream terminal, err;
        // Without this mark the string stream is treated like a pipe, as the second run below
        // shows.
        markAsTerminal(terminal);
        ASSERT_EQ(runCli(args, terminal, err), 0) << err.str();
        EXPECT_TRUE(terminal.str().starts_with(folder + "/Dr\\x0aums/Dr\\x0aums.s3p\n")) << terminal.str();
        // Clears the program a real run wrote, so that the next run starts from the same folder.
        // After a dry run there may be nothing to delete, and remove then just returns false.
        std::filesystem::remove(kit / "Dr\nums.s3p");
        std::ostringstream pipe;
        ASSERT_EQ(runCli(args, pipe, err), 0) << err.str();
        EXPECT_TRUE(pipe.str().starts_with(folder + "/Dr\nums/Dr\nums.s3p\n")) << pipe.str();
        std::filesystem::remove(kit / "Dr\nums.s3p");
    }
}
#endif

// An output that takes nothing, as a full disk behind the standard output does.
class RefusingBuffer : public std::streambuf {
protected:
    // Returning eof makes the ostream set its badbit, the only trace the failed write leaves for
    // runCli to find.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Cli, AnOutputThatCannotBeWrittenIsAFailure) {
    testing::TempDir dir;
    testing::writeText(dir / "Kick.wav", "");
    // One command prints a result and the other only the help text, which would otherwise end with
    // status 0.
    const std::vector<std::vector<std::string>> kCommands = {
        {"tembrola-cli", "model", (dir / "Kick.wav").string()},
        {"tembrola-cli", "--help"},
    };
    for (const auto& args : kCommands) {
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        EXPECT_EQ(runCli(args, out, err), 1) << args[1];
        EXPECT_TRUE(err.str().starts_with("Cannot write the standard output")) << err.str();
    }
}

// Options begin with "-" on every platform: a word that begins with "/" is a path, even where
// Windows programs take "/" for options.
TEST(Cli, AWordBeginningWithASlashIsAPath) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"kit", "/no/such/Drums"}, {"inspect", "/no/such/kit.s3p"}, {"model", "/no/such/kick.wav"}, {"awave", "/no/such/piano.txt"}}) {
        SCOPED_TRACE(args[0]);
        const testing::ToolRun result = runTool(args);
        // Read as an option, the word would give status 2 and the hint naming --help, as in the
        // usage errors above.
        EXPECT_EQ(result.status, 1) << "a job that found nothing, not a usage error: " << result.err;
        EXPECT_EQ(result.err.find("--help"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace tembrola
