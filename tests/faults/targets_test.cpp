// What stands where the batch tool writes: for each writer of the tool, one table over the kinds of
// thing a target can be, each run as a dry run and as a real run. A regular file or a link at the
// target is replaced by a new file (a link never written through); a name the user gave may be a
// stream, which takes the bytes as they are; everything else is refused with the target's name and
// the reason, and stays as it was.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using testing::ToolResult;
using testing::listingOf;

const std::string kTool = TEMBROLA_CLI_PATH;
const std::string kStrace = TEMBROLA_STRACE_PATH;
using testing::kOrdinaryUser;
constexpr std::size_t kNameLimit = 255;  // bytes of one name, on the file systems under test

// A program for the key map, made by the tool itself (as a model of a sound's name): the program
// path of sound.
fs::path programFor(const fs::path& sound, const fs::path& log) {
    testing::writeText(sound, "");
    testing::runTool({kTool, "model", sound.string()}, log);
    fs::remove(sound);
    return fs::path(sound).replace_extension(".s3p");
}

// Every entry below root with what it is, never opening anything but regular files (a FIFO would
// wait for a writer).
void lookInto(const fs::path& folder, const std::string& prefix, std::map<std::string, std::string>& tree) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = prefix + entry.path().filename().string();
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            tree[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            tree[name] = "<folder>";
            lookInto(entry.path(), name + "/", tree);
        } else if (fs::is_regular_file(status)) {
            tree[name] = testing::fileSummary(entry.path());
        } else {
            tree[name] = "kind " + std::to_string(static_cast<int>(status.type()));
        }
    }
}
std::map<std::string, std::string> lookAt(const fs::path& root) {
    std::map<std::string, std::string> tree;
    lookInto(root, "", tree);
    return tree;
}

// One writer of the tool: its command, with target the output that the table's row puts
// something at. longName: the command's names are made so long that the target's name passes the
// folder's limit.
struct Command {
    std::vector<std::string> args;  // after the tool's path
    fs::path target;
    fs::path input;                 // a file the command reads
    bool hasDryRun = true;
    bool namesTheFolder = false;    // with longName: the target's folder is what cannot be made
};
struct Writer {
    const char* name;
    std::function<Command(const fs::path& folder, bool longName)> prepare;
};

const Writer kWriters[] = {
    {"keymap", [](const fs::path& folder, bool longName) {
         programFor(folder / "Drums.wav", folder.parent_path() / "log");
         const fs::path target = folder / (longName ? std::string(kNameLimit - 3, 'm') + ".svg" : std::string("map.svg"));
         return Command{{"keymap", (folder / "Drums.s3p").string(), "-o", target.string()}, target, folder / "Drums.s3p", false};
     }},
    {"model", [](const fs::path& folder, bool longName) {
         // Only the sound's name is read; a name without an extension gets ".s3p" after it.
         const fs::path sound = folder / (longName ? std::string(kNameLimit - 2, 's') : std::string("Kick.wav"));
         testing::writeText(sound, "");
         return Command{{"model", sound.string()}, longName ? fs::path(sound.string() + ".s3p") : folder / "Kick.s3p", sound};
     }},
    {"kit", [](const fs::path& folder, bool longName) {
         const std::string name = longName ? std::string(kNameLimit - 2, 'd') : std::string("Drums");
         fs::create_directories(folder / name);
         testing::writeText(folder / name / "Kick.wav", "");
         return Command{{"kit", (folder / name).string()}, folder / name / (name + ".s3p"), folder / name / "Kick.wav"};
     }},
    {"awave", [](const fs::path& folder, bool longName) {
         // A listing named without an extension gets "_files" after its folder's name.
         const std::string listing = longName ? std::string(kNameLimit - 2, 'p') : std::string("piano.txt");
         testing::writeText(folder / listing, listingOf("Piano", "Piano C3"));
         testing::writeBytes(folder / "Piano C3.wav", testing::plainWave(0x11));
         const fs::path outputFolder = folder / (longName ? listing + "_files" : std::string("piano"));
         fs::create_directories(folder / "piano");
         return Command{{"awave", (folder / listing).string()}, outputFolder / "PIANO0000.wav", folder / "Piano C3.wav", true, longName};
     }},
};

enum class Outcome { written, stream, refused };
struct Expected {
    Outcome outcome = Outcome::written;
    int error = 0;               // the system's reason of a refusal, or
    const char* text = nullptr;  // the program's own
};
constexpr Expected kWritten{};
constexpr Expected kStream{Outcome::stream};
constexpr Expected refusedBy(int error) { return {Outcome::refused, error, nullptr}; }
constexpr Expected refusedFor(const char* text) { return {Outcome::refused, 0, text}; }
constexpr const char* kNotRegular = "Not a regular file";
constexpr const char* kNoReader = "nothing reads from it";
constexpr const char* kIsAnInput = "it is one of the files this command reads";

enum class Kind { regularFile, readOnlyFile, link, danglingLink, loopingLink, fifo, device, folder, input, nameTooLong };
struct Row {
    const char* name;
    Kind kind;
    Expected expected[4];  // keymap, model, kit, awave
};
const Row kRows[] = {
    {"RegularFile", Kind::regularFile, {kWritten, kWritten, kWritten, kWritten}},
    {"ReadOnlyFile", Kind::readOnlyFile, {refusedBy(EACCES), refusedBy(EACCES), refusedBy(EACCES), refusedBy(EACCES)}},
    {"Link", Kind::link, {kWritten, kWritten, kWritten, kWritten}},
    {"DanglingLink", Kind::danglingLink, {kWritten, kWritten, kWritten, kWritten}},
    {"LoopingLink", Kind::loopingLink, {kWritten, kWritten, kWritten, kWritten}},
    {"Fifo", Kind::fifo, {refusedFor(kNoReader), refusedFor(kNotRegular), refusedFor(kNotRegular), refusedFor(kNotRegular)}},
    {"Device", Kind::device, {kStream, refusedFor(kNotRegular), refusedFor(kNotRegular), refusedFor(kNotRegular)}},
    {"Folder", Kind::folder, {refusedBy(EISDIR), refusedBy(EISDIR), refusedBy(EISDIR), refusedBy(EISDIR)}},
    // A link to a file the command reads. The kit reads only its sounds' names: the link is replaced.
    {"OwnInput", Kind::input, {refusedFor(kIsAnInput), refusedFor(kIsAnInput), kWritten, refusedFor(kIsAnInput)}},
    {"NameTooLong", Kind::nameTooLong, {refusedBy(ENAMETOOLONG), refusedBy(ENAMETOOLONG), refusedBy(ENAMETOOLONG), refusedBy(ENAMETOOLONG)}},
};

// Puts the row's kind at the target. Empty, or why it cannot here.
std::string place(Kind kind, const Command& command, const fs::path& folder) {
    const fs::path& target = command.target;
    switch (kind) {
        case Kind::regularFile:
        case Kind::readOnlyFile:
            testing::writeText(target, "the earlier file\n");
            if (kind == Kind::readOnlyFile) fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case Kind::link:
            testing::writeText(folder / "elsewhere", "a file the link points to, which stays as it is\n");
            fs::create_symlink(folder / "elsewhere", target);
            break;
        case Kind::danglingLink: fs::create_symlink(folder / "nothing", target); break;
        case Kind::loopingLink: fs::create_symlink(target.filename(), target); break;
        case Kind::fifo:
            if (::mkfifo(target.c_str(), 0644) != 0) return "mkfifo: " + testing::systemReason(errno);
            break;
        case Kind::device:
            // /dev/null's numbers; a file system mounted nodev refuses it, or the test is not root.
            if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return "mknod: " + testing::systemReason(errno);
            break;
        case Kind::folder:
            fs::create_directories(target);
            testing::writeText(target / "kept.txt", "inside the folder at the target\n");
            break;
        case Kind::input: fs::create_symlink(command.input, target); break;
        case Kind::nameTooLong: break;
    }
    return {};
}

// An ordinary user's run: root, who may write any file, becomes nobody, who owns the case's files.
std::vector<std::string> asOrdinaryUser(std::vector<std::string> args, const fs::path& temp, const fs::path& folder) {
    if (::geteuid() != 0) return args;
    fs::permissions(temp, fs::perms::others_exec, fs::perm_options::add);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        EXPECT_EQ(::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0) << entry.path();
    }
    EXPECT_EQ(::lchown(folder.c_str(), kOrdinaryUser, kOrdinaryUser), 0) << folder;
    args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"});
    return args;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class Targets : public ::testing::TestWithParam<Row> {};

TEST_P(Targets, EachWriterDoesWhatItsDryRunSays) {
    const Row& row = GetParam();
    for (std::size_t w = 0; w < std::size(kWriters); ++w) {
        const Writer& writer = kWriters[w];
        const Expected& expected = row.expected[w];
        SCOPED_TRACE(writer.name);
        testing::TempDir temp;
        fs::create_directories(temp / "log");
        const fs::path folder = temp / "case";
        fs::create_directories(folder);
        const Command command = writer.prepare(folder, row.kind == Kind::nameTooLong);
        if (const std::string why = place(row.kind, command, folder); !why.empty()) GTEST_SKIP() << why;
        std::vector<std::string> args = command.args;
        args.insert(args.begin(), kTool);
        if (row.kind == Kind::readOnlyFile) args = asOrdinaryUser(args, temp.path(), folder);
        const auto before = lookAt(folder);

        const std::string reason = expected.text ? std::string(expected.text) : testing::systemReason(expected.error);
        const std::string named = command.namesTheFolder ? "Cannot make the folder " + command.target.parent_path().string()
                                                         : "Cannot write " + command.target.string();
        if (command.hasDryRun) {
            std::vector<std::string> dry = args;
            dry.push_back("--dry-run");
            const std::optional<ToolResult> result = testing::runToolWithin(dry, temp / "log", std::chrono::seconds(10));
            ASSERT_TRUE(result) << "the dry run blocked";
            EXPECT_EQ(lookAt(folder), before) << "the dry run changed something";
            if (expected.outcome != Outcome::refused) {
                EXPECT_EQ(result->exitCode, 0) << result->err;
            }
            if (expected.outcome == Outcome::refused) {  // in the same words
                EXPECT_EQ(result->exitCode, 1);
                EXPECT_NE(result->err.find(named + ": " + reason + "\n"), std::string::npos) << result->err;
            }
        }

        const std::optional<ToolResult> result = testing::runToolWithin(args, temp / "log", std::chrono::seconds(10));
        ASSERT_TRUE(result) << "the run blocked";
        if (!command.namesTheFolder) {
            EXPECT_EQ(testing::hiddenNames(command.target.parent_path()), std::vector<std::string>{}) << "a temporary file was left";
        }
        switch (expected.outcome) {
            case Outcome::refused: {
                EXPECT_EQ(result->exitCode, 1);
                EXPECT_NE(result->err.find(named + ": " + reason + "\n"), std::string::npos) << result->err;
                EXPECT_EQ(lookAt(folder), before) << "what stood at the target changed";
                break;
            }
            case Outcome::stream: {
                EXPECT_EQ(result->exitCode, 0) << result->err;
                EXPECT_EQ(result->out, "") << "a stream is no file whose path is the answer";
                struct stat status {};
                ASSERT_EQ(::lstat(command.target.c_str(), &status), 0);
                EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
                break;
            }
            case Outcome::written: {
                EXPECT_EQ(result->exitCode, 0) << result->err;
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(command.target))) << "no new file at the target";
                EXPECT_GT(fs::file_size(command.target), 0U);
                if (row.kind == Kind::link) {
                    EXPECT_EQ(testing::readText(folder / "elsewhere"), "a file the link points to, which stays as it is\n") << "written through the link";
                }
                if (row.kind == Kind::input) {
                    EXPECT_EQ(testing::readText(command.input), "") << "written through the link";
                }
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, Targets, ::testing::ValuesIn(kRows), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A stream the user names takes the picture as it is drawn, through the links and descriptors
// that lead to it; a FIFO with a reader, /dev/full's "disk full", a descriptor of the tool's own.
TEST(NamedStream, TakesThePictureWhereverItLeads) {
    testing::TempDir temp;
    fs::create_directories(temp / "log" / "reader");
    const std::string program = programFor(temp / "Drums.wav", temp / "log").string();

    // /dev/stdout is a link (to /proc/self/fd/1): the picture goes where the standard output goes.
    const ToolResult toStdout = testing::runTool({kTool, "keymap", program, "-o", "/dev/stdout"}, temp / "log");
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_TRUE(toStdout.out.starts_with("<?xml")) << toStdout.out.substr(0, 80);
    EXPECT_TRUE(toStdout.out.ends_with("</svg>\n")) << "nothing after the picture";
    const ToolResult toDescriptor = testing::runTool({kTool, "keymap", program, "-o", "/dev/fd/1"}, temp / "log");
    EXPECT_EQ(toDescriptor.out, toStdout.out);

    // The user's own link to a device is followed to it; /dev/full is a disk that is full.
    fs::create_symlink("/dev/full", temp / "full.svg");
    const ToolResult full = testing::runTool({kTool, "keymap", program, "-o", (temp / "full.svg").string()}, temp / "log");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "Cannot write " + (temp / "full.svg").string() + ": " + testing::systemReason(ENOSPC) + "\n");
    EXPECT_TRUE(fs::is_symlink(temp / "full.svg"));
    struct stat device {};
    ASSERT_EQ(::stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode)) << "/dev/full was replaced";

    // A FIFO with a reader: the reader gets the picture.
    const fs::path fifo = temp / "map.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    testing::ToolProcess reader({"/bin/sh", "-c", "exec cat \"$0\"", fifo.string()}, temp / "log" / "reader", false);
    // The reader is there once a writer can open the FIFO without waiting; that writer stays open
    // until the tool has written, so that the reader sees its end only after the picture.
    int held = -1;
    for (int tries = 0; held < 0 && tries < 5000; ++tries) {
        held = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (held < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(held, 0) << "the reader did not open the FIFO";
    const std::optional<ToolResult> written = testing::runToolWithin({kTool, "keymap", program, "-o", fifo.string()}, temp / "log", std::chrono::seconds(10));
    ::close(held);
    ASSERT_TRUE(written) << "the tool blocked";
    EXPECT_EQ(written->exitCode, 0) << written->err;
    EXPECT_EQ(reader.wait().out, toStdout.out);
}

// --- Links planted by someone else ------------------------------------------------------------

// Root converts what an ordinary user (nobody) owns. A link of that user's that leads into root's
// own folder is refused by name, and root's folder gets nothing; a link of the user's to the user's
// own folder is followed.
struct PlantedLinkCase {
    const char* name;
    const char* command;
    bool intoRootsFolder;
};
constexpr PlantedLinkCase kPlantedLinks[] = {
    {"KitCopiesIntoRootsFolder", "kit", true},   {"AwaveFolderIntoRootsFolder", "awave", true},
    {"ModelFolderIntoRootsFolder", "model", true}, {"KeymapFolderIntoRootsFolder", "keymap", true},
    {"KitCopiesIntoTheUsersFolder", "kit", false}, {"AwaveFolderIntoTheUsersFolder", "awave", false},
};
void PrintTo(const PlantedLinkCase& c, std::ostream* out) { *out << c.name; }

class PlantedLink : public ::testing::TestWithParam<PlantedLinkCase> {};

TEST_P(PlantedLink, IsFollowedOnlyWhenItsOwnerMayLeadThere) {
    const PlantedLinkCase c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "the links of another user need root to make";
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    const fs::path user = temp / "user";     // nobody's
    const fs::path roots = temp / "roots";  // root's
    fs::create_directories(user);
    fs::create_directories(roots);
    const fs::path users = temp / "users-other";  // nobody's too
    fs::create_directories(users);
    const fs::path destination = c.intoRootsFolder ? roots : users;

    fs::path link;
    std::vector<std::string> args = {kTool, c.command};
    const std::string command = c.command;
    if (command == "kit") {
        fs::create_directories(user / "Drums");
        testing::writeText(user / "Drums" / "kick.wav", "");
        testing::writeText(user / "Drums" / "Kick_.WAV", "");  // the same sample name: copies
        link = user / "Drums" / "Drums-unique";
        args.insert(args.end(), {"--unique-names", (user / "Drums").string()});
    } else if (command == "awave") {
        testing::writeText(user / "piano.txt", listingOf("Piano", "Piano C3"));
        testing::writeBytes(user / "Piano C3.wav", testing::plainWave(0x11));
        link = user / "piano";
        args.push_back((user / "piano.txt").string());
    } else if (command == "model") {
        testing::writeText(destination / "Kick.wav", "");
        link = user / "sounds";
        args.push_back((link / "Kick.wav").string());
    } else {
        programFor(user / "Drums.wav", temp / "log");
        link = user / "pictures";
        args.insert(args.end(), {(user / "Drums.s3p").string(), "-o", (link / "map.svg").string()});
    }
    fs::create_symlink(destination, link);
    for (const fs::path& path : {user, users, link}) ASSERT_EQ(::lchown(path.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(user)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0) << entry.path();
    }
    const auto before = lookAt(roots);

    // The dry run (keymap has none) says what the real run says, and the real run does it.
    std::vector<std::vector<std::string>> runs = {args};
    if (command != "keymap") {
        runs.insert(runs.begin(), args);
        runs.front().push_back("--dry-run");
    }
    for (const std::vector<std::string>& run : runs) {
        const bool dryRun = run.back() == "--dry-run";
        SCOPED_TRACE(dryRun ? "the dry run" : "the real run");
        const ToolResult result = testing::runTool(run, temp / "log");
        if (c.intoRootsFolder) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_NE(result.err.find(": the link " + link.string() + " belongs to neither you, root nor the owner of what it points to\n"),
                      std::string::npos)
                << result.err;
            EXPECT_EQ(lookAt(roots), before) << "written into root's folder";
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(testing::listFolder(users).empty(), dryRun) << "the user's own link was not followed, or the dry run wrote";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedLink, ::testing::ValuesIn(kPlantedLinks), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The folder a batch writes into is opened once: swapped for a link in the middle of the batch,
// it still gets every program, and where the link leads gets none.
TEST(OutputFolder, SwappedForALinkDuringTheBatchKeepsItsPrograms) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    const fs::path sounds = temp / "sounds";
    fs::create_directories(sounds);
    fs::create_directories(temp / "elsewhere");
    std::vector<std::string> args = {kStrace, "-f", "-o", "/dev/null", "-e", "trace=write", "-e", "inject=write:delay_exit=1000000:when=2", kTool, "model"};
    for (const char* name : {"One.wav", "Two.wav", "Three.wav"}) {
        testing::writeText(sounds / name, "");
        args.push_back((sounds / name).string());
    }
    // The second write is the second program's bytes (the paths go out at the end): the swap
    // comes while it is held.
    testing::ToolProcess process(args, temp / "log", true);
    ASSERT_TRUE(process.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(sounds / "One.s3p") && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(sounds / "One.s3p")) << "the first program was not written";
    fs::rename(sounds, temp / "sounds-before");
    fs::create_directory_symlink(temp / "elsewhere", sounds);
    const ToolResult result = process.wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(testing::listFolder(temp / "sounds-before"),
              (std::vector<std::string>{"One.s3p", "One.wav", "Three.s3p", "Three.wav", "Two.s3p", "Two.wav"}));
    EXPECT_EQ(testing::listFolder(temp / "elsewhere"), std::vector<std::string>{});
}

// --- Copies and their sources' permissions ----------------------------------------------------

// A copy is no more readable than its source: a new copy is made with the source's permission
// bits (less the umask), and one that replaces an earlier copy keeps only the bits both have.
TEST(CopyPermissions, AreNeverWiderThanTheSources) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    testing::writeText(temp / "piano.txt", listingOf("Piano", "Piano C3"));
    testing::writeBytes(temp / "Piano C3.wav", testing::plainWave(0x11));
    const fs::path copy = temp / "piano" / "PIANO0000.wav";
    const auto modeOf = [](const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    };
    const std::vector<std::string> args = {"/bin/sh", "-c", "umask 022 && exec \"$0\" \"$@\"", kTool, "awave", (temp / "piano.txt").string()};

    struct Step {
        mode_t source;
        bool replaces;  // an earlier copy is there
        mode_t expected;
    };
    // 0600: private; 04771: the set-user-id bit is never copied and the umask takes the others'
    // write; then over the earlier copy (0640 from 0640), a 0604 source leaves 0600.
    for (const Step& step : {Step{0600, false, 0600}, Step{04771, false, 0751}, Step{0640, false, 0640}, Step{0604, true, 0600}}) {
        ASSERT_EQ(::chmod((temp / "Piano C3.wav").c_str(), step.source), 0);
        if (!step.replaces) fs::remove(copy);
        const ToolResult result = testing::runTool(args, temp / "log");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(modeOf(copy), step.expected) << "from a source of " << std::oct << step.source;
    }
}

// A file system without Unix modes refuses the change of them (vfat, exfat): the copy keeps what
// the mount gives, and the write succeeds.
TEST(CopyPermissions, RefusedByTheFileSystemStillWrite) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    testing::writeText(temp / "piano.txt", listingOf("Piano", "Piano C3"));
    testing::writeBytes(temp / "Piano C3.wav", testing::plainWave(0x11));
    fs::create_directories(temp / "piano");
    testing::writeText(temp / "piano" / "PIANO0000.wav", "an earlier copy\n");
    const ToolResult result = testing::runTool({kStrace, "-f", "-o", "/dev/null", "-e", "inject=fchmod:error=EPERM", kTool, "awave", (temp / "piano.txt").string()},
                                               temp / "log", true);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(testing::readBytes(temp / "piano" / "PIANO0000.wav").size(), testing::plainWave(0x11).size());
}

// --- The hidden temporary's name -----------------------------------------------------------------

// Of a long name, the hidden temporary beside it keeps only the front, cut between two characters:
// a name that is not UTF-8 is one that a kill -9 might leave (where files cannot be unnamed).
TEST(TemporaryName, OfALongNameIsCutBetweenCharacters) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    // One byte, then two-byte characters: the 200th byte is the second of a character.
    std::string name = "a";
    for (int i = 0; i < 124; ++i) name += "\xC3\xA9";  // é
    const fs::path sound = temp / (name + ".wav");
    testing::writeText(sound, "");
    ASSERT_EQ(testing::runTool({kTool, "model", sound.string()}, temp / "log").exitCode, 0);  // an earlier program to replace

    const fs::path trace = temp / "log" / "trace";
    const ToolResult result =
        testing::runTool({kStrace, "-f", "-xx", "-s", "512", "-o", trace.string(), "-e", "trace=linkat,openat", kTool, "model", sound.string()}, temp / "log", true);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The hidden name is the second name of the linkat, as strace shows it in hexadecimal.
    const std::string calls = testing::readText(trace);
    const std::size_t call = calls.find("linkat(");
    ASSERT_NE(call, std::string::npos) << calls;
    std::size_t quote = calls.find('"', call);
    quote = calls.find('"', calls.find('"', quote + 1) + 1);
    const std::string shown = calls.substr(quote + 1, calls.find('"', quote + 1) - quote - 1);
    std::string hidden;
    for (std::size_t i = 0; i + 3 < shown.size() + 1; i += 4) hidden += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
    ASSERT_TRUE(hidden.starts_with(".a")) << hidden;
    const std::string kept = hidden.substr(1, hidden.find(".tmp-") - 1);
    const std::string program = name + ".s3p";
    EXPECT_TRUE(program.starts_with(kept));
    EXPECT_GE(kept.size(), 199U);
    EXPECT_LE(kept.size(), 200U);
    EXPECT_NE(static_cast<unsigned char>(program[kept.size()]) & 0xC0, 0x80) << "cut inside a character";
}

}  // namespace
}  // namespace tembrola
