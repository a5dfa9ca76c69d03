// Every kind of thing that can stand where a job writes, for each writer of the batch tool (kit,
// model, awave): the dry run and the real run of the same command, side by side on the real tool.
// Both end with the same status and the same messages, the dry run lists what the real run
// writes and writes nothing itself, and where a look shows the real run must fail, both say so.
// The rows that need an ordinary user's limits run the tool through setpriv when the tests run as
// root (root writes read-only files and reads unreadable ones).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/fault_tools.h"
#include "soundfont/sf2_layout.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using testing::ToolResult;

const std::string kTool = TEMBROLA_CLI_PATH;
const std::string kFailingReaddir = TEMBROLA_FAILING_READDIR;
const std::string kSetpriv = "/usr/bin/setpriv";
using testing::kOrdinaryUser;

std::string reason(int error) { return testing::systemReason(error); }
const std::string kNotARegularFile = "Not a regular file";

// Why the tool cannot run as an ordinary user here; empty when it can (as root through setpriv,
// or directly when the tests are not root).
std::string ordinaryUserUnavailable() {
    if (::geteuid() != 0) return {};
    if (::access(kSetpriv.c_str(), X_OK) != 0) return "running as root, and setpriv (util-linux) is not installed to drop to an ordinary user";
    return {};
}

// Hands everything below root to the ordinary user, so that the tool run as that user may work there.
void handOver(const fs::path& root) {
    if (::geteuid() != 0) return;
    ASSERT_EQ(::lchown(root.c_str(), kOrdinaryUser, kOrdinaryUser), 0) << reason(errno);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0) << entry.path() << ": " << reason(errno);
    }
}

// Every entry below root by its kind, a regular file with its bytes: what a dry run, and a kit that
// is refused, leave as they were. Links and FIFOs are never followed or opened.
std::map<std::string, std::string> sceneOf(const fs::path& root) {
    std::map<std::string, std::string> scene;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
        const fs::file_status status = entry.symlink_status();
        std::string& shown = scene[entry.path().lexically_relative(root).string()];
        if (fs::is_symlink(status)) {
            shown = "-> " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(status)) {
            shown = testing::readText(entry.path());
        } else {
            shown = "<kind " + std::to_string(static_cast<int>(status.type())) + ">";
        }
        shown += " mode " + std::to_string(static_cast<unsigned>(status.permissions()));
    }
    return scene;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every folder below root open to its owner again, so that the test can remove what it planted.
void reopenFolders(const fs::path& root) {
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_symlink() && entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

// The dry run's lines that head an entry: the paths the real run prints.
std::vector<std::string> entryHeads(const std::string& out) {
    std::vector<std::string> heads;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ') heads.push_back(line);
    }
    return heads;
}

std::string replaced(std::string text, const std::map<std::string, std::string>& by) {
    for (const auto& [mark, value] : by) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) text.replace(at, mark.size(), value);
    }
    return text;
}

// One command as a dry run and as a real run, in a scene of files planted for the row.
struct RunPair {
    ToolResult dry, real;
    std::map<std::string, std::string> before, afterDry, afterReal;
};

RunPair runBoth(const std::vector<std::string>& command, const fs::path& scene, const fs::path& log, bool asOrdinaryUser) {
    std::vector<std::string> prefix = {kTool};
    if (asOrdinaryUser && ::geteuid() == 0) {
        prefix = {kSetpriv, "--reuid=" + std::to_string(kOrdinaryUser), "--regid=" + std::to_string(kOrdinaryUser), "--clear-groups", kTool};
    }
    std::vector<std::string> dry = prefix, real = prefix;
    dry.push_back(command.front());
    dry.push_back("--dry-run");
    dry.insert(dry.end(), command.begin() + 1, command.end());
    real.insert(real.end(), command.begin(), command.end());

    RunPair pair;
    pair.before = sceneOf(scene);
    pair.dry = testing::runTool(dry, log);
    pair.afterDry = sceneOf(scene);
    pair.real = testing::runTool(real, log);
    pair.afterReal = sceneOf(scene);
    reopenFolders(scene);
    return pair;
}

// What every row checks: the same status and messages in both runs, the ones expected; the dry
// run's entries are the files the real run wrote, and the dry run wrote nothing.
void expectTheSame(const RunPair& pair, int status, const std::string& err) {
    EXPECT_EQ(pair.dry.signal, 0);
    EXPECT_EQ(pair.real.signal, 0);
    EXPECT_EQ(pair.dry.exitCode, status) << "dry run: " << pair.dry.err;
    EXPECT_EQ(pair.real.exitCode, status) << "real run: " << pair.real.err;
    EXPECT_EQ(pair.dry.err, err) << "dry run";
    EXPECT_EQ(pair.real.err, err) << "real run";
    EXPECT_EQ(entryHeads(pair.dry.out), linesOf(pair.real.out)) << "the dry run lists what the real run writes";
    EXPECT_EQ(pair.afterDry, pair.before) << "the dry run wrote";
}

void makeFifo(const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0) << reason(errno); }
void makeDanglingLink(const fs::path& at) { fs::create_symlink("nowhere", at); }
void makeLoopingLink(const fs::path& at) { fs::create_symlink(at.filename(), at); }
void makeFile(const fs::path& at) { testing::writeText(at, "in the way"); }
void makeFolder(const fs::path& at) { fs::create_directories(at); }
void makeReadOnly(const fs::path& at) {
    if (!fs::exists(at)) testing::writeText(at, "an earlier file");
    fs::permissions(at, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
}

// --- kit ------------------------------------------------------------------------------------------

// In the err texts, {kit} stands for the kit's folder and {name} for its name.
struct KitTargetCase {
    std::string name;
    bool uniqueNames;
    std::string folderName;
    std::function<void(const fs::path& kit, const std::string& name)> plant;
    bool asOrdinaryUser;
    int status;
    std::string err;
};
void PrintTo(const KitTargetCase& c, std::ostream* out) { *out << c.name; }

const std::string kLongKitName(252, 'K');    // NAME.s3p has 256 bytes
const std::string kLongerKitName(250, 'K');  // NAME.s3p fits, NAME-unique has 257 bytes

std::vector<KitTargetCase> kitTargetCases() {
    const auto program = [](const fs::path& kit, const std::string& name) { return kit / (name + ".s3p"); };
    const auto copies = [](const fs::path& kit, const std::string& name) { return kit / (name + "-unique"); };
    const std::string cannotWriteProgram = "Cannot write {kit}/{name}.s3p: ";
    const std::string cannotMakeCopies = "Cannot make the folder {kit}/{name}-unique: ";
    const std::string cannotWriteKick = "Cannot write {kit}/{name}-unique/KICK.wav: ";
    return {
        {"ProgramIsAFolder", false, "Drums", [=](auto& k, auto& n) { makeFolder(program(k, n)); }, false, 1, cannotWriteProgram + reason(EISDIR) + "\n"},
        {"ProgramIsAFifo", false, "Drums", [=](auto& k, auto& n) { makeFifo(program(k, n)); }, false, 1, cannotWriteProgram + kNotARegularFile + "\n"},
        {"ProgramIsADanglingLink", false, "Drums", [=](auto& k, auto& n) { makeDanglingLink(program(k, n)); }, false, 0, ""},
        {"ProgramIsALoopingLink", false, "Drums", [=](auto& k, auto& n) { makeLoopingLink(program(k, n)); }, false, 0, ""},
        {"ProgramIsAnEarlierKit", false, "Drums", [=](auto& k, auto& n) { makeFile(program(k, n)); }, false, 0, ""},
        {"ProgramIsReadOnly", false, "Drums", [=](auto& k, auto& n) { makeReadOnly(program(k, n)); }, true, 1, cannotWriteProgram + reason(EACCES) + "\n"},
        {"KitFolderIsReadOnly", false, "Drums", [](auto& k, auto&) { fs::permissions(k, fs::perms::owner_write, fs::perm_options::remove); }, true, 1,
         cannotWriteProgram + reason(EACCES) + "\n"},
        {"ProgramNameTooLong", false, kLongKitName, [](auto&, auto&) {}, false, 1, cannotWriteProgram + reason(ENAMETOOLONG) + "\n"},
        {"UnreadableSoundWithoutCopies", false, "Drums", [](auto& k, auto&) { fs::permissions(k / "snare.wav", fs::perms::none); }, true, 0, ""},
        {"CopyFolderIsAFile", true, "Drums", [=](auto& k, auto& n) { makeFile(copies(k, n)); }, false, 1, cannotMakeCopies + reason(EEXIST) + "\n"},
        {"CopyFolderIsAFifo", true, "Drums", [=](auto& k, auto& n) { makeFifo(copies(k, n)); }, false, 1, cannotMakeCopies + reason(EEXIST) + "\n"},
        {"CopyFolderIsADanglingLink", true, "Drums", [=](auto& k, auto& n) { makeDanglingLink(copies(k, n)); }, false, 1,
         cannotMakeCopies + reason(EEXIST) + "\n"},
        {"CopyFolderIsALoopingLink", true, "Drums", [=](auto& k, auto& n) { makeLoopingLink(copies(k, n)); }, false, 1,
         cannotMakeCopies + reason(ELOOP) + "\n"},
        {"CopyFolderNameTooLong", true, kLongerKitName, [](auto&, auto&) {}, false, 1, cannotMakeCopies + reason(ENAMETOOLONG) + "\n"},
        {"CopyFolderIsThere", true, "Drums", [=](auto& k, auto& n) { makeFolder(copies(k, n)); }, false, 0, ""},
        {"CopyFolderIsReadOnly", true, "Drums", [=](auto& k, auto& n) {
             makeFolder(copies(k, n));
             fs::permissions(copies(k, n), fs::perms::owner_write, fs::perm_options::remove);
         }, true, 1, cannotWriteKick + reason(EACCES) + "\n"},
        {"CopyIsAFolder", true, "Drums", [=](auto& k, auto& n) { makeFolder(copies(k, n) / "KICK.wav"); }, false, 1, cannotWriteKick + reason(EISDIR) + "\n"},
        {"CopyIsAFifo", true, "Drums", [=](auto& k, auto& n) {
             makeFolder(copies(k, n));
             makeFifo(copies(k, n) / "KICK.wav");
         }, false, 1, cannotWriteKick + kNotARegularFile + "\n"},
        {"CopyIsADanglingLink", true, "Drums", [=](auto& k, auto& n) {
             makeFolder(copies(k, n));
             makeDanglingLink(copies(k, n) / "KICK.wav");
         }, false, 0, ""},
        {"CopyIsReadOnly", true, "Drums", [=](auto& k, auto& n) {
             makeFolder(copies(k, n));
             makeReadOnly(copies(k, n) / "KICK.wav");
         }, true, 1, cannotWriteKick + reason(EACCES) + "\n"},
        // The last copy's sound: nothing is written, not even the copies before it.
        {"UnreadableSound", true, "Drums", [](auto& k, auto&) { fs::permissions(k / "snare.wav", fs::perms::none); }, true, 1,
         "Cannot write {kit}/{name}-unique/SNARE.wav: cannot read {kit}/snare.wav: " + reason(EACCES) + "\n"},
        {"ProgramOfCopiesIsAFolder", true, "Drums", [=](auto& k, auto& n) { makeFolder(copies(k, n) / (n + ".s3p")); }, false, 1,
         "Cannot write {kit}/{name}-unique/{name}.s3p: " + reason(EISDIR) + "\n"},
    };
}

class KitTargets : public ::testing::TestWithParam<KitTargetCase> {};

// A kit that is refused writes nothing at all, and the next folder still gets its kit.
TEST_P(KitTargets, TheDryRunRefusesWhatTheRealRunRefuses) {
    const KitTargetCase& c = GetParam();
    if (c.asOrdinaryUser) {
        if (const std::string why = ordinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    }
    testing::TempDir temp;
    const fs::path scene = temp / "scene", log = temp / "log";
    fs::create_directories(log);
    const fs::path kit = scene / c.folderName, next = scene / "Next";
    fs::create_directories(kit);
    fs::create_directories(next);
    // Sounds that share a sample name only where the kit is to be made of copies.
    std::vector<std::string> sounds = {"kick.wav", "snare.wav"};
    if (c.uniqueNames) sounds.push_back("Kick_.WAV");
    for (const std::string& sound : sounds) testing::writeText(kit / sound, "the sound " + sound);
    testing::writeText(next / "clap.wav", "the sound clap.wav");
    if (c.asOrdinaryUser) handOver(temp.path());
    c.plant(kit, c.folderName);

    std::vector<std::string> command = {"kit"};
    if (c.uniqueNames) command.push_back("--unique-names");
    command.push_back(kit.string());
    command.push_back(next.string());
    const RunPair pair = runBoth(command, scene, log, c.asOrdinaryUser);
    expectTheSame(pair, c.status, replaced(c.err, {{"{kit}", kit.string()}, {"{name}", c.folderName}}));
    const std::string nextKit = (next / "Next.s3p").string();
    ASSERT_FALSE(linesOf(pair.real.out).empty());
    EXPECT_EQ(linesOf(pair.real.out).back(), nextKit) << "each folder is its own kit";
    if (c.status != 0) {
        std::map<std::string, std::string> refusedKitOnly = pair.afterReal;
        refusedKitOnly.erase("Next/Next.s3p");
        EXPECT_EQ(refusedKitOnly, pair.before) << "the refused kit wrote something";
        EXPECT_EQ(linesOf(pair.real.out), std::vector<std::string>{nextKit});
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, KitTargets, ::testing::ValuesIn(kitTargetCases()), [](const auto& paramInfo) { return paramInfo.param.name; });

// A folder that cannot be opened, or fails part way, gives no kit: its name and the system's
// reason, never a kit of the entries read before the failure nor "no sounds".
struct UnreadableFolderCase {
    const char* name;
    bool asOrdinaryUser;
    const char* readdirEntries;  // the failing readdir's entries before its failure; nullptr: the system's readdir
    int error;
};
constexpr UnreadableFolderCase kUnreadableFolders[] = {
    {"NoPermission", true, nullptr, EACCES},
    {"ReadFailsAfterFiveEntries", false, "5", EIO},
};
void PrintTo(const UnreadableFolderCase& c, std::ostream* out) { *out << c.name; }

class UnreadableKitFolder : public ::testing::TestWithParam<UnreadableFolderCase> {};

TEST_P(UnreadableKitFolder, IsAnErrorThatNamesIt) {
    const UnreadableFolderCase& c = GetParam();
    if (c.asOrdinaryUser) {
        if (const std::string why = ordinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    }
    testing::TempDir temp;
    const fs::path scene = temp / "scene", log = temp / "log", kit = scene / "Drums";
    fs::create_directories(log);
    fs::create_directories(kit);
    for (int i = 0; i < 8; ++i) testing::writeText(kit / ("s" + std::to_string(i) + ".wav"), "");
    if (c.asOrdinaryUser) {
        handOver(temp.path());
        fs::permissions(kit, fs::perms::none);
    }
    std::map<std::string, std::string> environment;
    if (c.readdirEntries != nullptr) {
        environment = {{"LD_PRELOAD", kFailingReaddir}, {"TEMBROLA_READDIR_ENTRIES", c.readdirEntries}};
        // A tool built with AddressSanitizer wants its runtime first; the failing readdir comes before it.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        environment["ASAN_OPTIONS"] = std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    }
    RunPair pair;
    {
        const testing::ToolEnvironment preload(environment);
        pair = runBoth({"kit", kit.string()}, scene, log, c.asOrdinaryUser);
    }
    expectTheSame(pair, 1, "Cannot read " + kit.string() + ": " + reason(c.error) + "\n");
    EXPECT_EQ(pair.real.out, "");
    EXPECT_EQ(pair.afterReal, pair.before) << "a kit was written";
}

INSTANTIATE_TEST_SUITE_P(Folders, UnreadableKitFolder, ::testing::ValuesIn(kUnreadableFolders), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The same folders where a listing's wave is looked for in another letter case: the listing fails
// with the folder's name and the system's reason, not as a wave that is not there, and writes nothing.
class UnreadableWaveFolder : public ::testing::TestWithParam<UnreadableFolderCase> {};

TEST_P(UnreadableWaveFolder, FailsTheListingNamingTheFolder) {
    const UnreadableFolderCase& c = GetParam();
    if (c.asOrdinaryUser) {
        if (const std::string why = ordinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    }
    testing::TempDir temp;
    const fs::path scene = temp / "scene", log = temp / "log", sounds = scene / "Sounds";
    fs::create_directories(log);
    fs::create_directories(sounds);
    testing::writeBytes(sounds / "PIANO C3.wav", testing::plainWave());  // the listing writes "Piano C3"
    for (int i = 0; i < 8; ++i) testing::writeText(sounds / ("s" + std::to_string(i) + ".txt"), "");
    testing::writeText(sounds / "piano.txt", testing::listingOf("Piano", "Piano C3"));
    if (c.asOrdinaryUser) {
        handOver(temp.path());
        fs::permissions(sounds, fs::perms::owner_write | fs::perms::owner_exec);  // names reach it, a listing does not
    }
    std::map<std::string, std::string> environment;
    if (c.readdirEntries != nullptr) {
        environment = {{"LD_PRELOAD", kFailingReaddir}, {"TEMBROLA_READDIR_ENTRIES", c.readdirEntries}};
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        environment["ASAN_OPTIONS"] = std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    }
    RunPair pair;
    {
        const testing::ToolEnvironment preload(environment);
        pair = runBoth({"awave", (sounds / "piano.txt").string()}, scene, log, c.asOrdinaryUser);
    }
    expectTheSame(pair, 1, (sounds / "piano.txt").string() + ": Cannot read " + sounds.string() + ": " + reason(c.error) + "\n");
    EXPECT_EQ(pair.real.out, "");
    EXPECT_EQ(pair.afterReal, pair.before) << "the listing wrote";
}

INSTANTIATE_TEST_SUITE_P(Folders, UnreadableWaveFolder, ::testing::ValuesIn(kUnreadableFolders), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- model ----------------------------------------------------------------------------------------

// In the err texts, {scene} stands for the folder of the sounds.
struct ModelTargetCase {
    std::string name;
    std::string sound;  // between Hat.wav and Snare.wav
    std::function<void(const fs::path& scene)> plant;
    bool asOrdinaryUser;
    int status;
    std::string err;
};
void PrintTo(const ModelTargetCase& c, std::ostream* out) { *out << c.name; }

const std::string kLongSoundName = std::string(300, 'S') + ".wav";

std::vector<ModelTargetCase> modelTargetCases() {
    const std::string cannotWriteKick = "Cannot write {scene}/Kick.s3p: ";
    const auto missing = [](const std::string& sound) { return "Note: {scene}/" + sound + " is not there; its program is written from the name alone\n"; };
    return {
        {"ProgramIsAFolder", "Kick.wav", [](auto& s) { makeFolder(s / "Kick.s3p"); }, false, 1, cannotWriteKick + reason(EISDIR) + "\n"},
        {"ProgramIsAFifo", "Kick.wav", [](auto& s) { makeFifo(s / "Kick.s3p"); }, false, 1, cannotWriteKick + kNotARegularFile + "\n"},
        {"ProgramIsADanglingLink", "Kick.wav", [](auto& s) { makeDanglingLink(s / "Kick.s3p"); }, false, 0, ""},
        {"ProgramIsALoopingLink", "Kick.wav", [](auto& s) { makeLoopingLink(s / "Kick.s3p"); }, false, 0, ""},
        {"ProgramIsAnEarlierOne", "Kick.wav", [](auto& s) { makeFile(s / "Kick.s3p"); }, false, 0, ""},
        {"ProgramIsReadOnly", "Kick.wav", [](auto& s) { makeReadOnly(s / "Kick.s3p"); }, true, 1, cannotWriteKick + reason(EACCES) + "\n"},
        {"FolderIsReadOnly", "Kick.wav", [](auto& s) { fs::permissions(s, fs::perms::owner_write, fs::perm_options::remove); }, true, 1,
         "Cannot write {scene}/Hat.s3p: " + reason(EACCES) + "\n"},
        {"FolderIsAFile", "plain/Kick.wav", [](auto& s) { makeFile(s / "plain"); }, false, 1,
         missing("plain/Kick.wav") + "Cannot write {scene}/plain/Kick.s3p: " + reason(ENOTDIR) + "\n"},
        {"FolderIsMissing", "gone/Kick.wav", [](auto&) {}, false, 1,
         missing("gone/Kick.wav") + "Cannot write {scene}/gone/Kick.s3p: " + reason(ENOENT) + "\n"},
        {"NameTooLong", kLongSoundName, [](auto&) {}, false, 1,
         missing(kLongSoundName) + "Cannot write {scene}/" + std::string(300, 'S') + ".s3p: " + reason(ENAMETOOLONG) + "\n"},
        // Refused alone: the batch goes on with the next sound.
        {"ProgramIsAnInput", "Kick.s3p", [](auto& s) { makeFile(s / "Kick.s3p"); }, false, 1,
         cannotWriteKick + "it is one of the files this command reads\n"},
    };
}

class ModelTargets : public ::testing::TestWithParam<ModelTargetCase> {};

// A program that cannot be written ends the batch: those before it are written, none after it.
TEST_P(ModelTargets, TheDryRunRefusesWhatTheRealRunRefuses) {
    const ModelTargetCase& c = GetParam();
    if (c.asOrdinaryUser) {
        if (const std::string why = ordinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    }
    testing::TempDir temp;
    const fs::path scene = temp / "scene", log = temp / "log";
    fs::create_directories(log);
    fs::create_directories(scene);
    for (const char* sound : {"Hat.wav", "Kick.wav", "Snare.wav"}) testing::writeText(scene / sound, "");
    if (c.asOrdinaryUser) handOver(temp.path());
    c.plant(scene);

    const RunPair pair = runBoth({"model", (scene / "Hat.wav").string(), (scene / c.sound).string(), (scene / "Snare.wav").string()}, scene, log,
                                 c.asOrdinaryUser);
    expectTheSame(pair, c.status, replaced(c.err, {{"{scene}", scene.string()}}));
}

INSTANTIATE_TEST_SUITE_P(Targets, ModelTargets, ::testing::ValuesIn(modelTargetCases()), [](const auto& paramInfo) { return paramInfo.param.name; });

// --- awave ----------------------------------------------------------------------------------------

// In the err texts, {out} stands for the listing's output folder.
struct AwaveTargetCase {
    std::string name;
    std::string listing;  // its file name; the output folder is its name without the extension
    std::size_t layers;
    std::function<void(const fs::path& outputFolder)> plant;
    bool asOrdinaryUser;
    int status;
    std::string err;
};
void PrintTo(const AwaveTargetCase& c, std::ostream* out) { *out << c.name; }

const std::string kLongListingStem(251, 'L');  // the folder fits, "STEM_0.s3p" has 257 bytes

std::vector<AwaveTargetCase> awaveTargetCases() {
    const std::string cannotMake = "Cannot make the folder {out}: ";
    const std::string cannotWriteCopy = "Cannot write {out}/GRAND PI0000.wav: ";
    const auto inFolder = [](const char* name, void (*plant)(const fs::path&)) {
        return [name, plant](const fs::path& out) {
            makeFolder(out);
            plant(out / name);
        };
    };
    return {
        {"FolderIsAFile", "piano.txt", 1, makeFile, false, 1, cannotMake + reason(EEXIST) + "\n"},
        {"FolderIsADanglingLink", "piano.txt", 1, makeDanglingLink, false, 1, cannotMake + reason(EEXIST) + "\n"},
        {"FolderIsALoopingLink", "piano.txt", 1, makeLoopingLink, false, 1, cannotMake + reason(ELOOP) + "\n"},
        {"FolderIsThere", "piano.txt", 1, makeFolder, false, 0, ""},
        {"FolderIsReadOnly", "piano.txt", 1, [](auto& out) {
             makeFolder(out);
             fs::permissions(out, fs::perms::owner_write, fs::perm_options::remove);
         }, true, 1, cannotWriteCopy + reason(EACCES) + "\n"},
        {"ListingFolderIsReadOnly", "piano.txt", 1, [](auto& out) { fs::permissions(out.parent_path(), fs::perms::owner_write, fs::perm_options::remove); },
         true, 1, cannotMake + reason(EACCES) + "\n"},
        {"FolderNameTooLong", std::string(252, 'L'), 1, [](auto&) {}, false, 1, cannotMake + reason(ENAMETOOLONG) + "\n"},
        {"CopyIsAFolder", "piano.txt", 1, inFolder("GRAND PI0000.wav", makeFolder), false, 1, cannotWriteCopy + reason(EISDIR) + "\n"},
        {"CopyIsAFifo", "piano.txt", 1, inFolder("GRAND PI0000.wav", makeFifo), false, 1, cannotWriteCopy + kNotARegularFile + "\n"},
        {"CopyIsADanglingLink", "piano.txt", 1, inFolder("GRAND PI0000.wav", makeDanglingLink), false, 0, ""},
        {"CopyIsReadOnly", "piano.txt", 1, inFolder("GRAND PI0000.wav", makeReadOnly), true, 1, cannotWriteCopy + reason(EACCES) + "\n"},
        {"ProgramIsAFolder", "piano.txt", 1, inFolder("piano.s3p", makeFolder), false, 1, "Cannot write {out}/piano.s3p: " + reason(EISDIR) + "\n"},
        {"ProgramNameTooLong", kLongListingStem + ".txt", 2, [](auto&) {}, false, 1,
         "Cannot write {out}/" + kLongListingStem + "_0.s3p: " + reason(ENAMETOOLONG) + "\n"},
    };
}

std::string awaveListing(std::size_t layers) {
    std::string text = "instrument 'Grand Piano'\r\n";
    for (std::size_t k = 0; k < layers; ++k) text += "Layer: " + std::to_string(k) + "\r\nkeyrange root waveform\r\nC0..B2 C2 'Piano C2'\r\nTotal\r\n";
    return text + "size: 1\r\n";
}

class AwaveTargets : public ::testing::TestWithParam<AwaveTargetCase> {};

// A file or folder that cannot be written ends the whole command, after the files before it.
TEST_P(AwaveTargets, TheDryRunRefusesWhatTheRealRunRefuses) {
    const AwaveTargetCase& c = GetParam();
    if (c.asOrdinaryUser) {
        if (const std::string why = ordinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    }
    testing::TempDir temp;
    const fs::path scene = temp / "scene", log = temp / "log";
    fs::create_directories(log);
    fs::create_directories(scene);
    testing::writeBytes(scene / "Piano C2.wav", testing::plainWave());
    testing::writeText(scene / c.listing, awaveListing(c.layers));
    testing::writeText(scene / "next.txt", awaveListing(1));
    const std::string stem = c.listing.substr(0, c.listing.rfind('.'));
    const fs::path out = scene / (c.listing.find('.') == std::string::npos ? c.listing + "_files" : stem);
    if (c.asOrdinaryUser) handOver(temp.path());
    c.plant(out);

    const RunPair pair = runBoth({"awave", (scene / c.listing).string(), (scene / "next.txt").string()}, scene, log, c.asOrdinaryUser);
    expectTheSame(pair, c.status, replaced(c.err, {{"{out}", out.string()}}));
    const bool nextConverted = fs::exists(scene / "next" / "next.s3p");
    EXPECT_EQ(nextConverted, c.status == 0) << "a file that cannot be written ends the command";
}

INSTANTIATE_TEST_SUITE_P(Targets, AwaveTargets, ::testing::ValuesIn(awaveTargetCases()), [](const auto& paramInfo) { return paramInfo.param.name; });

// A bank's folder the user may not write, where the bank lies (a shared sound folder): that bank is
// refused in words that name -o, in the dry run as in the real run, and the next bank goes on.
struct SoundFontFolderCase {
    std::string name;
    std::function<void(const fs::path& scene, const fs::path& out)> plant;
    std::string err;  // {bank} and {out} stand for the first bank and its folder
};
void PrintTo(const SoundFontFolderCase& c, std::ostream* out) { *out << c.name; }

class SoundFontFolders : public ::testing::TestWithParam<SoundFontFolderCase> {};

TEST_P(SoundFontFolders, AFolderTheUserMayNotWriteNamesTheOutputOption) {
    const SoundFontFolderCase& c = GetParam();
    if (const std::string why = ordinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
    testing::TempDir temp;
    const fs::path shared = temp / "shared", mine = temp / "mine", log = temp / "log";
    fs::create_directories(shared);
    fs::create_directories(mine);
    fs::create_directories(log);
    testing::TestBank bank;
    bank.samples = {{"Tone", 100, 300, 0, 0}};
    bank.instruments = {{"Tone", {{{testing::amount(sf2::gen::sampleId, 0)}}}}};
    bank.presets = {{"Lead", 0, 0, {{{testing::amount(sf2::gen::instrument, 0)}}}}};
    testing::writeBytes(shared / "Bank.sf2", testing::buildBank(bank).bytes);
    testing::writeBytes(mine / "Next.sf2", testing::buildBank(bank).bytes);
    handOver(temp.path());
    c.plant(shared, shared / "Bank");
    const std::string err = replaced(c.err, {{"{bank}", (shared / "Bank.sf2").string()}, {"{out}", (shared / "Bank").string()}});

    for (const bool dryRun : {true, false}) {
        std::vector<std::string> command = {kTool, "soundfont"};
        if (::geteuid() == 0) {
            command.insert(command.begin(), {kSetpriv, "--reuid=" + std::to_string(kOrdinaryUser), "--regid=" + std::to_string(kOrdinaryUser), "--clear-groups"});
        }
        if (dryRun) command.push_back("--dry-run");
        command.push_back((shared / "Bank.sf2").string());
        command.push_back((mine / "Next.sf2").string());
        const ToolResult run = testing::runTool(command, log);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), err) << (dryRun ? "dry run" : "real run");
    }
    EXPECT_TRUE(fs::exists(mine / "Next" / "000-000 Lead.s3p")) << "the next bank is converted";
    EXPECT_FALSE(fs::exists(shared / "Bank" / "000-000 Lead.s3p"));
}

const std::string kNamesTheOption = "); name a folder you may write with -o FOLDER\n";

INSTANTIATE_TEST_SUITE_P(
    Targets, SoundFontFolders,
    ::testing::Values(
        SoundFontFolderCase{"FolderBesideTheBankIsReadOnly",
                            [](const fs::path& scene, const fs::path&) { fs::permissions(scene, fs::perms::owner_write, fs::perm_options::remove); },
                            "Cannot convert {bank}: its folder {out} cannot be made (" + reason(EACCES) + kNamesTheOption},
        SoundFontFolderCase{"BankFolderIsThereReadOnly",
                            [](const fs::path&, const fs::path& out) {
                                makeFolder(out);
                                fs::permissions(out, fs::perms::owner_write, fs::perm_options::remove);
                            },
                            "Cannot convert {bank}: its folder {out} cannot be written (" + reason(EACCES) + kNamesTheOption}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

}  // namespace
}  // namespace tembrola
