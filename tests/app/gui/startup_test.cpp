// The program itself, started as a user starts it: a folder on the command line builds its kit
// with or without a display and leaves the settings as they were; no display and no folder is an
// error that says why.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "files/path_text.h"
#include "tests/app/gui/settings_bytes.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using namespace tembrola::testing;
using Bytes = std::vector<std::uint8_t>;

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

// The runner's display, none at all, or one named that cannot be opened.
enum class DisplayKind { inherited, none, unreachable };

// Runs the program in folder; fails (and ends it) after 30 s, as a box nobody answers would hang.
// whileRunning, when given, is called every 100 ms until it returns true.
ProgramRun runProgram(const std::vector<std::string>& arguments, const fs::path& folder, DisplayKind display,
                      const std::function<bool()>& whileRunning = {}) {
    int pipeEnds[2], outEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    if (pipe(outEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        dup2(outEnds[1], STDOUT_FILENO);
        for (int end : {pipeEnds[0], pipeEnds[1], outEnds[0], outEnds[1]}) close(end);
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (display != DisplayKind::inherited) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        if (display == DisplayKind::unreachable) setenv("DISPLAY", ":9999", 1);
        std::vector<char*> argv{const_cast<char*>(TEMBROLA_PROGRAM)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(TEMBROLA_PROGRAM, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    close(outEnds[1]);
    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::array<char, 4096> buffer;
    bool actionDone = !whileRunning;
    for (;;) {
        if (!actionDone) actionDone = whileRunning();
        pollfd readable[] = {{pipeEnds[0], POLLIN, 0}, {outEnds[0], POLLIN, 0}};
        if (poll(readable, 2, 100) > 0) {
            if (readable[1].revents != 0) {
                const ssize_t got = read(outEnds[0], buffer.data(), buffer.size());
                if (got > 0) run.out.append(buffer.data(), static_cast<std::size_t>(got));
            }
            if (readable[0].revents != 0) {
                const ssize_t got = read(pipeEnds[0], buffer.data(), buffer.size());
                if (got <= 0) break;
                run.err.append(buffer.data(), static_cast<std::size_t>(got));
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            ADD_FAILURE() << "the program did not end";
            break;
        }
    }
    close(pipeEnds[0]);
    for (ssize_t got; (got = read(outEnds[0], buffer.data(), buffer.size())) > 0;) run.out.append(buffer.data(), static_cast<std::size_t>(got));
    close(outEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

constexpr std::uintmax_t kOneSoundKit = 408 + 397;

class StartUp : public ::testing::TestWithParam<DisplayKind> {
protected:
    void SetUp() override {
        fs::create_directories(dir / "Drums");
        writeText(dir / "Drums" / "kick.wav", "");
        fs::create_directories(dir / "My Drums");
        writeText(dir / "My Drums" / "tom.wav", "");
    }
    fs::path settingsFile() const { return dir / "Tembrola.ini"; }
    ProgramRun start(const std::vector<std::string>& arguments) { return runProgram(arguments, dir.path(), GetParam()); }

    TempDir dir;
};

TEST_P(StartUp, AFolderBuildsItsKitAndTheSettingsStayAsTheyWere) {
    writeBytes(settingsFile(), settingsBytes("/stored/place", "kept"));
    const ProgramRun result = start({"Drums"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), kOneSoundKit);
    EXPECT_EQ(readBytes(settingsFile()), settingsBytes("/stored/place", "kept"));
}

TEST_P(StartUp, WithoutASettingsFileTwoEmptyStringsAreWritten) {
    const ProgramRun result = start({'"' + fromFsPath(dir / "Drums") + '"'});  // quotes and all
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), kOneSoundKit);
    EXPECT_EQ(readBytes(settingsFile()), Bytes(8, 0));
}

TEST_P(StartUp, ALoneQuoteIsAnEmptyFolder) {
    const ProgramRun result = start({"\""});
    EXPECT_EQ(result.exitCode, 1) << "no kit was written";
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readBytes(settingsFile()), Bytes(8, 0));
}

// As a script's tembrola "$FOLDER" passes it with FOLDER empty: no window waits for a click.
TEST_P(StartUp, AnEmptyArgumentIsAnEmptyFolder) {
    writeBytes(settingsFile(), settingsBytes("/stored/place", "kept"));
    const ProgramRun result = start({""});
    EXPECT_EQ(result.exitCode, 1) << "no kit was written";
    EXPECT_EQ(readBytes(settingsFile()), settingsBytes("/stored/place", "kept"));
}

// --help and --version answer on the standard output without a window, where no folder has their
// name; a folder of that name builds its kit.
TEST_P(StartUp, HelpAndVersionUnlessAFolderHasTheirName) {
    const ProgramRun help = start({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: tembrola [FOLDER]\n", 0), 0U) << help.out;
    const ProgramRun version = start({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("tembrola 1.", 0), 0U) << version.out;
    EXPECT_EQ(readBytes(settingsFile()), Bytes{}) << "nothing was built, nothing saved";

    fs::create_directories(dir / "--help");
    writeText(dir / "--help" / "kick.wav", "");
    const ProgramRun kit = start({"--help"});
    EXPECT_EQ(kit.exitCode, 0) << kit.err;
    EXPECT_EQ(kit.out, "");
    EXPECT_EQ(fs::file_size(dir / "--help" / "--help.s3p"), kOneSoundKit);
}

TEST_P(StartUp, ArgumentsJoinIntoOneFolder) {
    const ProgramRun result = start({"My", "Drums"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fs::file_size(dir / "My Drums" / "My Drums.s3p"), kOneSoundKit);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDisplay, StartUp, ::testing::Values(DisplayKind::inherited, DisplayKind::none, DisplayKind::unreachable),
                         [](const auto& paramInfo) {
                             switch (paramInfo.param) {
                                 case DisplayKind::inherited: return "Display";
                                 case DisplayKind::none: return "NoDisplay";
                                 case DisplayKind::unreachable: break;
                             }
                             return "UnreachableDisplay";
                         });

// Without a display the messages go to stderr, as they stand; a folder that gives no kit (none
// there, a loop of links, no sounds) ends with 1.
TEST(StartUpWithoutDisplay, MessagesGoToStderrAndNoKitFails) {
    TempDir dir;
    fs::create_directories(dir / "Empty");
    fs::create_directory_symlink("Loop", dir / "Loop");
    const struct {
        const char* folder;
        const char* message;  // how the message begins
    } kFolders[] = {
        {"Empty", "No *.wav files in current directory!\nEmpty\n"},
        {"Loop", "Cannot read Loop: "},
        {"/nonexistent", "Cannot read /nonexistent: "},
    };
    for (const auto& [folder, message] : kFolders) {
        SCOPED_TRACE(folder);
        const ProgramRun result = runProgram({folder}, dir.path(), DisplayKind::none);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.starts_with(message)) << result.err;
        EXPECT_EQ(readBytes(dir / "Tembrola.ini"), Bytes(8, 0));
    }
}

TEST(StartUpWithoutDisplay, TheMainWindowSaysItNeedsADisplay) {
    for (DisplayKind display : {DisplayKind::none, DisplayKind::unreachable}) {
        TempDir dir;
        const ProgramRun result = runProgram({}, dir.path(), display);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("needs a display"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(dir / "Tembrola.ini"));
    }
}

TEST(StartUpWithoutDisplay, AKitThatCannotBeWrittenFails) {
    TempDir dir;
    fs::create_directories(dir / "Drums" / "Drums.s3p");  // a folder where the kit should go
    writeText(dir / "Drums" / "kick.wav", "");
    const ProgramRun result = runProgram({"Drums"}, dir.path(), DisplayKind::none);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Drums.s3p"), std::string::npos) << result.err;
}

// Asks the shown top-level window with this title to close, as a window manager's close box does
// (WM_DELETE_WINDOW). False while there is no such window.
bool closeWindowTitled(const char* title) {
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    bool sent = false;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && !sent; ++i) {
            XWindowAttributes attributes;
            char* name = nullptr;
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (std::string_view(name) == title) {
                    XEvent close{};
                    close.xclient.type = ClientMessage;
                    close.xclient.window = children[i];
                    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
                    close.xclient.format = 32;
                    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
                    close.xclient.data.l[1] = CurrentTime;
                    XSendEvent(display, children[i], False, NoEventMask, &close);
                    sent = true;
                }
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    XCloseDisplay(display);
    return sent;
}

// A folder named on the command line asks nothing about shared sample names: the kit is written
// as it is, and the one box that follows is the warning (a question would be a second box).
TEST(StartUpWithDisplay, SharedNamesOfACommandLineKitOnlyWarn) {
    TempDir dir;
    fs::create_directories(dir / "Drums");
    writeText(dir / "Drums" / "kick.wav", "");
    writeText(dir / "Drums" / "Kick.WAV", "");
    const ProgramRun shown = runProgram({"Drums"}, dir.path(), DisplayKind::inherited, [] { return closeWindowTitled("Tembrola"); });
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), 408U + 2 * 397U);
    EXPECT_FALSE(fs::exists(dir / "Drums" / "Drums-unique"));

    fs::remove(dir / "Drums" / "Drums.s3p");
    const ProgramRun console = runProgram({"Drums"}, dir.path(), DisplayKind::none);
    EXPECT_EQ(console.exitCode, 0);
    EXPECT_EQ(console.err,
              "Some sounds of this kit share a sample name, and the sampler plays one sound on all their keys:\n"
              "  \"KICK\": Kick.WAV, kick.wav\n");
    EXPECT_EQ(fs::file_size(dir / "Drums" / "Drums.s3p"), 408U + 2 * 397U);
}

// The main window runs until it is closed; the process then ends with 0 and the settings saved.
TEST(StartUpWithDisplay, AnEmptyCommandLineRunsTheMainWindowUntilItCloses) {
    TempDir dir;
    writeBytes(dir / "Tembrola.ini", settingsBytes("/stored/place", "kept"));
    const ProgramRun result = runProgram({}, dir.path(), DisplayKind::inherited, [] { return closeWindowTitled("Tembrola"); });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readBytes(dir / "Tembrola.ini"), settingsBytes("/stored/place", "kept"));
}

}  // namespace
}  // namespace tembrola
