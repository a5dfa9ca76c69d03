// The real batch tool under file-system faults: whatever fails, the file it was writing is as it
// was, no temporary file is left, the message names the file and the system's reason, the tool
// exits 1, and the rest of the batch goes as the command says (model stops, awave stops the whole
// command, kit goes on with the next folder).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <regex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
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
const std::string kStrace = TEMBROLA_STRACE_PATH;  // empty when strace was not found

enum class Job { model, kit, awave };
constexpr Job kJobs[] = {Job::model, Job::kit, Job::awave};
std::string jobName(Job job) {
    switch (job) {
        case Job::model: return "model";
        case Job::kit: return "kit";
        case Job::awave: return "awave";
    }
    return "?";
}
void PrintTo(Job job, std::ostream* out) { *out << jobName(job); }

// What stands where the failing output goes.
enum class TargetState {
    oldFile,         // an earlier output, which must survive byte for byte
    folderAtTarget,  // a folder with the output's name
    fileAtFolder,    // a regular file with the name of the output's folder
};

// A batch on two sides of the base folder: the one output that fails goes under base/fault;
// base/safe holds the parts of the batch before and after it, which can be written.
struct Batch {
    std::vector<std::string> args;     // the tool's path first
    fs::path target;                   // the output that fails
    std::string expectedOut;           // the paths printed: those written before it, and after it where the batch goes on
    std::vector<fs::path> notWritten;  // outputs the batch must not reach
};

void writeOldTarget(const fs::path& target, TargetState state) {
    switch (state) {
        case TargetState::oldFile:
            fs::create_directories(target.parent_path());
            testing::writeText(target, "the earlier " + target.filename().string() + ", which must survive\n");
            break;
        case TargetState::folderAtTarget:
            fs::create_directories(target);
            testing::writeText(target / "kept.txt", "inside the folder that stands at the output's name\n");
            break;
        case TargetState::fileAtFolder:
            fs::create_directories(target.parent_path().parent_path());
            testing::writeText(target.parent_path(), "a file where the output's folder should be\n");
            break;
    }
}

void writeWave(const fs::path& path) {
    const std::vector<std::uint8_t> wave = testing::plainWave(0x11);
    testing::writeBytes(path, wave);
}

Batch prepare(Job job, TargetState state, const fs::path& base) {
    const fs::path safe = base / "safe";
    const fs::path fault = base / "fault";
    fs::create_directories(safe);
    fs::create_directories(fault);
    Batch batch;
    switch (job) {
        case Job::model:
            // One program beside each sound; a write failure ends the batch.
            batch.target = fault / "sounds" / "Kick.s3p";
            batch.args = {kTool, "model", (safe / "One.wav").string(), (fault / "sounds" / "Kick.wav").string(), (safe / "Three.wav").string()};
            batch.expectedOut = (safe / "One.s3p").string() + "\n";
            batch.notWritten = {safe / "Three.s3p"};
            break;
        case Job::kit:
            // Each folder is its own job: the next kit is still built.
            fs::create_directories(fault / "Drums");
            testing::writeText(fault / "Drums" / "Kick.wav", "");
            fs::create_directories(safe / "Beta");
            testing::writeText(safe / "Beta" / "Snare.wav", "");
            batch.target = fault / "Drums" / "Drums.s3p";
            batch.args = {kTool, "kit", (fault / "Drums").string(), (safe / "Beta").string()};
            batch.expectedOut = (safe / "Beta" / "Beta.s3p").string() + "\n";
            break;
        case Job::awave:
            // A file that cannot be written ends the whole command.
            testing::writeText(safe / "first.txt", listingOf("First", "One"));
            testing::writeText(safe / "last.txt", listingOf("Last", "One"));
            writeWave(safe / "One.wav");
            testing::writeText(fault / "piano.txt", listingOf("Piano", "Piano C3"));
            writeWave(fault / "Piano C3.wav");
            batch.target = fault / "piano" / "PIANO0000.wav";
            batch.args = {kTool, "awave", (safe / "first.txt").string(), (fault / "piano.txt").string(), (safe / "last.txt").string()};
            batch.expectedOut = (safe / "first" / "FIRST0000.wav").string() + "\n" + (safe / "first" / "first.s3p").string() + "\n";
            batch.notWritten = {safe / "last", fault / "piano" / "piano.s3p"};
            break;
    }
    writeOldTarget(batch.target, state);
    return batch;
}

// The checks every fault shares, given what stood under base/fault before the run. The message
// names the target, or with namesTheFolder the output folder that could not be made.
void expectNothingLost(const Batch& batch, const ToolResult& result, const testing::TreeSnapshot& before, const fs::path& fault, int error,
                       bool namesTheFolder = false) {
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::string named = namesTheFolder ? "Cannot make the folder " + batch.target.parent_path().string() : "Cannot write " + batch.target.string();
    EXPECT_NE(result.err.find(named + ": " + testing::systemReason(error) + "\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, batch.expectedOut);
    EXPECT_EQ(testing::hiddenNames(batch.target.parent_path()), std::vector<std::string>{}) << "a temporary file was left";
    EXPECT_EQ(testing::snapshot(fault), before) << "what stood where the output goes changed";
    std::istringstream printed(result.out);
    for (std::string path; std::getline(printed, path);) EXPECT_TRUE(fs::is_regular_file(path)) << path << " was printed but not written";
    for (const fs::path& path : batch.notWritten) EXPECT_FALSE(fs::exists(path)) << path << " was written after the failure";
}

std::string targetStateName(TargetState state) {
    switch (state) {
        case TargetState::oldFile: return "OverAnEarlierFile";
        case TargetState::folderAtTarget: return "FolderAtTheOutputName";
        case TargetState::fileAtFolder: return "FileWhereTheFolderShouldBe";
    }
    return "?";
}

// --- A full file system -----------------------------------------------------------------------

enum class Exhausted { space, inodes };
constexpr Exhausted kExhausted[] = {Exhausted::space, Exhausted::inodes};
std::string exhaustedName(Exhausted exhausted) { return exhausted == Exhausted::space ? "NoSpace" : "NoInodes"; }
void PrintTo(Exhausted exhausted, std::ostream* out) { *out << exhaustedName(exhausted); }

class FullFileSystem : public ::testing::TestWithParam<std::tuple<Job, Exhausted>> {};

TEST_P(FullFileSystem, LeavesTheEarlierFileAndNoTemporaryFile) {
    const auto [job, exhausted] = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string failure = testing::enterPrivateMounts(); !failure.empty()) {
        GTEST_SKIP() << "mounting a small file system needs privileges: " << failure;
    }
    const fs::path fault = temp / "base" / "fault";
    // Room for the batch's own few files, and nothing for the new output.
    testing::SmallFileSystem small(fault, exhausted == Exhausted::space ? "size=64k" : "size=1m,nr_inodes=32");
    if (!small.failure().empty()) GTEST_SKIP() << "mounting a small file system needs privileges: " << small.failure();

    const Batch batch = prepare(job, TargetState::oldFile, temp / "base");
    if (exhausted == Exhausted::space) {
        testing::fillData(fault);
    } else {
        testing::fillInodes(fault);
    }
    const testing::TreeSnapshot before = testing::snapshot(fault);
    const ToolResult result = testing::runTool(batch.args, temp / "log");
    expectNothingLost(batch, result, before, fault, ENOSPC);
}

INSTANTIATE_TEST_SUITE_P(Faults, FullFileSystem, ::testing::Combine(::testing::ValuesIn(kJobs), ::testing::ValuesIn(kExhausted)),
                         [](const auto& paramInfo) {
                             return jobName(std::get<0>(paramInfo.param)) + exhaustedName(std::get<1>(paramInfo.param));
                         });

// --- A write, sync, close or rename that fails ------------------------------------------------

// A step of the writer, by the syscalls it can go through.
struct WriterStep {
    const char* name;
    const char* calls;
};
constexpr WriterStep kWriterSteps[] = {
    {"Write", "write,pwrite64,writev,pwritev,pwritev2"},
    {"Sync", "fsync,fdatasync"},
    {"Close", "close"},
    {"Rename", "rename,renameat,renameat2"},
};
void PrintTo(const WriterStep& step, std::ostream* out) { *out << step.name; }

class InjectedFailure : public ::testing::TestWithParam<std::tuple<Job, WriterStep>> {};

TEST_P(InjectedFailure, LeavesTheEarlierFileAndNoTemporaryFile) {
    const auto [job, step] = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;

    // A run without a fault finds which call of the step is the first on the failing output's
    // temporary file; the same batch, laid out afresh, then fails at exactly that call.
    const fs::path base = temp / "base";
    Batch batch = prepare(job, TargetState::oldFile, base);
    const fs::path trace = temp / "log" / "trace";
    std::vector<std::string> traced = {kStrace, "-f", "-y", "-o", trace.string(), "-e", std::string("trace=") + step.calls};
    traced.insert(traced.end(), batch.args.begin(), batch.args.end());
    ASSERT_EQ(testing::runTool(traced, temp / "log", true).exitCode, 0) << "the batch runs without the fault";
    const std::optional<testing::SyscallAt> at = testing::findCallOnHiddenFile(trace, batch.target.parent_path());
    ASSERT_TRUE(at) << "no " << step.calls << " on a temporary file beside " << batch.target << " in\n" << testing::readText(trace);

    fs::remove_all(base);
    batch = prepare(job, TargetState::oldFile, base);
    const testing::TreeSnapshot before = testing::snapshot(base / "fault");
    std::vector<std::string> injected = {kStrace, "-f", "-o", "/dev/null", "-e", "trace=" + at->syscall,
                                         "-e", "inject=" + at->syscall + ":error=EIO:when=" + std::to_string(at->when)};
    injected.insert(injected.end(), batch.args.begin(), batch.args.end());
    const ToolResult result = testing::runTool(injected, temp / "log", true);
    expectNothingLost(batch, result, before, base / "fault", EIO);
}

INSTANTIATE_TEST_SUITE_P(Faults, InjectedFailure, ::testing::Combine(::testing::ValuesIn(kJobs), ::testing::ValuesIn(kWriterSteps)),
                         [](const auto& paramInfo) { return jobName(std::get<0>(paramInfo.param)) + "Failed" + std::get<1>(paramInfo.param).name; });

// --- Something else where the output or its folder goes --------------------------------------

struct InTheWayCase {
    Job job;
    TargetState state;
    int error;
    bool namesTheFolder = false;  // an output folder that cannot be made is named itself
};
constexpr InTheWayCase kInTheWayCases[] = {
    {Job::model, TargetState::fileAtFolder, ENOTDIR},     {Job::model, TargetState::folderAtTarget, EISDIR},
    {Job::kit, TargetState::folderAtTarget, EISDIR},      {Job::awave, TargetState::fileAtFolder, EEXIST, true},
    {Job::awave, TargetState::folderAtTarget, EISDIR},
};
void PrintTo(const InTheWayCase& c, std::ostream* out) { *out << jobName(c.job) << targetStateName(c.state); }

class InTheWay : public ::testing::TestWithParam<InTheWayCase> {};

TEST_P(InTheWay, StaysAsItWas) {
    const InTheWayCase c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    const Batch batch = prepare(c.job, c.state, temp / "base");
    const testing::TreeSnapshot before = testing::snapshot(temp / "base" / "fault");
    const ToolResult result = testing::runTool(batch.args, temp / "log");
    expectNothingLost(batch, result, before, temp / "base" / "fault", c.error, c.namesTheFolder);
}

INSTANTIATE_TEST_SUITE_P(Faults, InTheWay, ::testing::ValuesIn(kInTheWayCases),
                         [](const auto& paramInfo) { return jobName(paramInfo.param.job) + targetStateName(paramInfo.param.state); });

// --- The kernel's copy refused ---------------------------------------------------------------

// The bulk of a wave copy moves with the kernel's copy; where that is refused, from the start or
// part way, the plain copy takes over and the copy is the same.
struct KernelCopyRefusal {
    const char* name;
    const char* error;
    const char* when;
};
constexpr KernelCopyRefusal kKernelCopyRefusals[] = {
    {"Unsupported", "ENOSYS", "1+"},
    {"FailingAfterTheFirstPiece", "EIO", "2+"},
};
void PrintTo(const KernelCopyRefusal& c, std::ostream* out) { *out << c.name; }

class KernelCopyRefused : public ::testing::TestWithParam<KernelCopyRefusal> {};

TEST_P(KernelCopyRefused, ThePlainCopyMakesTheSameCopy) {
    const KernelCopyRefusal c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    testing::writeText(temp / "piano.txt", listingOf("Piano", "Piano C3"));
    // A sampler chunk before and after many blocks of data, then more blocks: the kernel's copy
    // moves the unchanged blocks in two pieces, the buffer only the blocks of the unity notes.
    constexpr std::size_t kDataBytes = 32 * 1024;  // 16-bit mono frames
    constexpr std::size_t kDataChunkStart = 80, kChunkHeader = 8, kUnityNoteInChunk = 20;
    constexpr std::size_t kSecondUnityNoteOffset = kDataChunkStart + kChunkHeader + kDataBytes + kUnityNoteInChunk;
    const std::vector<std::uint8_t> wave =
        testing::buildWave({testing::formatChunk(), testing::samplerChunk(0x11), testing::dataChunk(testing::pcmFrames(kDataBytes / 2)),
                            testing::samplerChunk(0x11), {"JUNK", std::vector<std::uint8_t>(kDataBytes, 0x22)}});
    testing::writeBytes(temp / "Piano C3.wav", wave);

    const fs::path trace = temp / "log" / "trace";
    const ToolResult result = testing::runTool({kStrace, "-f", "-o", trace.string(), "-e", "trace=copy_file_range", "-e",
                                                std::string("inject=copy_file_range:error=") + c.error + ":when=" + c.when, kTool,
                                                "awave", (temp / "piano.txt").string()},
                                               temp / "log", true);
    if (testing::readText(trace).find("(INJECTED)") == std::string::npos) GTEST_SKIP() << "the conversion does not use the kernel's copy here";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The wave with the root C3 (60) in its unity-note field.
    std::vector<std::uint8_t> expected = wave;
    expected[testing::kPlainWaveUnityNoteOffset] = 60;
    expected[kSecondUnityNoteOffset] = 60;
    EXPECT_EQ(testing::readBytes(temp / "piano" / "PIANO0000.wav"), expected);
    EXPECT_EQ(testing::hiddenNames(temp / "piano"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, KernelCopyRefused, ::testing::ValuesIn(kKernelCopyRefusals),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- A source wave that changes between the walk and the copy ---------------------------------

enum class WaveChange { halved, emptied, removed };
struct WaveChangeCase {
    WaveChange change;
    const char* name;
    bool copied;  // a removed file stays readable through the open file: the copy is whole
};
constexpr WaveChangeCase kWaveChanges[] = {
    {WaveChange::halved, "Halved", false},
    {WaveChange::emptied, "Emptied", false},
    {WaveChange::removed, "Removed", true},
};
void PrintTo(const WaveChangeCase& c, std::ostream* out) { *out << c.name; }

class WaveChangesDuringTheCopy : public ::testing::TestWithParam<WaveChangeCase> {};

TEST_P(WaveChangesDuringTheCopy, NeverLeavesAPartCopy) {
    const WaveChangeCase c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;

    const fs::path fault = temp / "fault";
    const fs::path safe = temp / "safe";
    const auto layOut = [&] {
        fs::remove_all(fault);
        fs::remove_all(safe);
        fs::create_directories(fault);
        fs::create_directories(safe);
        testing::writeText(fault / "piano.txt", listingOf("Piano", "Piano C3"));
        writeWave(fault / "Piano C3.wav");
        testing::writeText(safe / "last.txt", listingOf("Last", "One"));
        writeWave(safe / "One.wav");
    };
    const fs::path copyFolder = fault / "piano";
    const std::vector<std::string> args = {kTool, "awave", (fault / "piano.txt").string(), (safe / "last.txt").string()};

    // The writer's temporary file is created after the walk and before the copy: the open that
    // creates it is held for a while, during which the wave changes.
    layOut();
    const fs::path trace = temp / "log" / "trace";
    std::vector<std::string> traced = {kStrace, "-f", "-y", "-o", trace.string(), "-e", "trace=openat"};
    traced.insert(traced.end(), args.begin(), args.end());
    ASSERT_EQ(testing::runTool(traced, temp / "log", true).exitCode, 0) << "the listings convert without the change";
    const std::optional<testing::SyscallAt> at = testing::findCallOnHiddenFile(trace, copyFolder);
    ASSERT_TRUE(at) << "no temporary file opened in " << copyFolder << " in\n" << testing::readText(trace);

    layOut();
    constexpr int kHoldMicroseconds = 1'000'000;
    std::vector<std::string> held = {kStrace, "-f", "-o", "/dev/null", "-e", "trace=openat", "-e",
                                     "inject=openat:delay_exit=" + std::to_string(kHoldMicroseconds) + ":when=" + std::to_string(at->when)};
    held.insert(held.end(), args.begin(), args.end());
    testing::ToolProcess process(held, temp / "log", true);
    ASSERT_TRUE(process.started());
    ASSERT_TRUE(testing::waitForTemporaryFile(copyFolder, process, std::chrono::milliseconds(kHoldMicroseconds / 1000)))
        << "the copy's temporary file did not appear while the open was held";
    const fs::path wave = fault / "Piano C3.wav";
    switch (c.change) {
        case WaveChange::halved: fs::resize_file(wave, fs::file_size(wave) / 2); break;
        case WaveChange::emptied: fs::resize_file(wave, 0); break;
        case WaveChange::removed: fs::remove(wave); break;
    }
    const ToolResult result = process.wait();

    // The next listing is converted either way.
    const std::string lastOut = (safe / "last" / "LAST0000.wav").string() + "\n" + (safe / "last" / "last.s3p").string() + "\n";
    EXPECT_EQ(testing::hiddenNames(copyFolder), std::vector<std::string>{}) << "a temporary file was left";
    if (c.copied) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string copy = (copyFolder / "PIANO0000.wav").string();
        EXPECT_EQ(result.out, copy + "\n" + (copyFolder / "piano.s3p").string() + "\n" + lastOut);
        // The wave as the walk saw it, with the root C3 (60) in its unity-note field.
        std::vector<std::uint8_t> expected = testing::plainWave(0x11);
        expected[testing::kPlainWaveUnityNoteOffset] = 60;
        EXPECT_EQ(testing::readBytes(copy), expected);
    } else {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, (fault / "piano.txt").string() + ": Corrupt wav file: Piano C3.wav\n");
        EXPECT_EQ(result.out, lastOut);
        EXPECT_FALSE(fs::exists(copyFolder)) << "the folder the failed listing made, or a copy in it, was left";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WaveChangesDuringTheCopy, ::testing::ValuesIn(kWaveChanges),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- Inputs that are not regular files ----------------------------------------------------------

// A FIFO blocks whoever opens it until a writer comes, a device reads without end: the tool
// refuses both at once with the job's usual message, and the rest of the command goes on.
struct NotARegularFileCase {
    const char* name;
    const char* command;
    const char* input;    // made a FIFO, or a link to /dev/zero
    bool fifo;
    const char* message;  // PATH stands for the input's path, LISTING for piano.txt's
};
constexpr NotARegularFileCase kNotARegularFileCases[] = {
    {"WaveFifo", "awave", "Piano C3.wav", true, "LISTING: Cannot read Piano C3.wav: Not a regular file"},
    {"WaveDevice", "awave", "Piano C3.wav", false, "LISTING: Cannot read Piano C3.wav: Not a regular file"},
    {"ListingFifo", "awave", "piano.txt", true, "Cannot read PATH: Not a regular file"},
    {"ListingDevice", "awave", "piano.txt", false, "Cannot read PATH: Not a regular file"},
    {"ProgramFifo", "inspect", "Piano.s3p", true, "inspect: cannot read PATH: Not a regular file"},
};
void PrintTo(const NotARegularFileCase& c, std::ostream* out) { *out << c.name; }

class NotARegularFile : public ::testing::TestWithParam<NotARegularFileCase> {};

TEST_P(NotARegularFile, IsRefusedAtOnce) {
    const NotARegularFileCase c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    testing::writeText(temp / "piano.txt", listingOf("Piano", "Piano C3"));
    writeWave(temp / "Piano C3.wav");
    testing::writeText(temp / "last.txt", listingOf("Last", "One"));
    writeWave(temp / "One.wav");
    fs::remove(temp / c.input);
    if (c.fifo) {
        ASSERT_EQ(::mkfifo((temp / c.input).c_str(), 0644), 0) << testing::systemReason(errno);
    } else {
        fs::create_symlink("/dev/zero", temp / c.input);
    }
    const std::string input = (temp / c.input).string();
    const std::vector<std::string> args = std::string(c.command) == "awave"
                                              ? std::vector<std::string>{kTool, "awave", (temp / "piano.txt").string(), (temp / "last.txt").string()}
                                              : std::vector<std::string>{kTool, "inspect", input};

    const std::optional<ToolResult> result = testing::runToolWithin(args, temp / "log", std::chrono::seconds(10));
    ASSERT_TRUE(result) << "the tool blocked on " << input;
    EXPECT_EQ(result->exitCode, 1);
    std::string message = c.message;
    if (const std::size_t at = message.find("PATH"); at != std::string::npos) message.replace(at, 4, input);
    if (const std::size_t at = message.find("LISTING"); at != std::string::npos) message.replace(at, 7, (temp / "piano.txt").string());
    EXPECT_EQ(result->err, message + "\n");
    if (std::string(c.command) == "awave") {
        // The next listing still runs, and the refused one leaves nothing.
        EXPECT_EQ(result->out, (temp / "last" / "LAST0000.wav").string() + "\n" + (temp / "last" / "last.s3p").string() + "\n");
        EXPECT_FALSE(fs::exists(temp / "piano"));
    }
    EXPECT_EQ(testing::hiddenNames(temp.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, NotARegularFile, ::testing::ValuesIn(kNotARegularFileCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// --- A standard output that cannot be written --------------------------------------------------

// The paths written are the tool's answer: when its standard output cannot take them, the job still
// writes every file, and the tool says why and exits 1. A reader that has gone (SIGPIPE) and the
// file-size limit (SIGXFSZ) end a write, never the tool.
struct UnwritableOutput {
    const char* name;
    const char* shell;  // runs the tool as "$0" "$@"
    testing::StandardOutputTo outputTo;
    int error;
};
constexpr UnwritableOutput kUnwritableOutputs[] = {
    {"FullDisk", "exec \"$0\" \"$@\" > /dev/full", testing::StandardOutputTo::logFile, ENOSPC},
    {"ClosedPipe", "exec \"$0\" \"$@\"", testing::StandardOutputTo::closedPipe, EPIPE},
};
void PrintTo(const UnwritableOutput& c, std::ostream* out) { *out << c.name; }

class StandardOutput : public ::testing::TestWithParam<UnwritableOutput> {};

TEST_P(StandardOutput, ThatCannotBeWrittenIsAFailure) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    testing::writeText(temp / "piano.txt", listingOf("Piano", "Piano C3"));
    writeWave(temp / "Piano C3.wav");
    // Sounds enough that their programs' paths pass the 512 bytes of the size limit.
    std::vector<std::string> model = {"model"};
    for (int i = 0; i < 20; ++i) {
        const fs::path sound = temp / ("Sound " + std::to_string(i) + " with a name long enough to fill the limit.wav");
        testing::writeText(sound, "");
        model.push_back(sound.string());
    }
    const std::vector<std::vector<std::string>> commands = {model, {"awave", (temp / "piano.txt").string()}};
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> args = {"/bin/sh", "-c", GetParam().shell, kTool};
        args.insert(args.end(), command.begin(), command.end());
        const ToolResult result = testing::runTool(args, temp / "log", false, GetParam().outputTo);
        EXPECT_EQ(result.signal, 0) << command[0] << " ended by a signal";
        EXPECT_EQ(result.exitCode, 1) << command[0];
        EXPECT_EQ(result.err, "Cannot write the standard output: " + testing::systemReason(GetParam().error) + "\n") << command[0];
    }
    EXPECT_TRUE(fs::is_regular_file(temp / "Sound 19 with a name long enough to fill the limit.s3p"));
    EXPECT_TRUE(fs::is_regular_file(temp / "piano" / "piano.s3p"));
}
INSTANTIATE_TEST_SUITE_P(Faults, StandardOutput, ::testing::ValuesIn(kUnwritableOutputs), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A report longer than the file-size limit allows, written to a file: the tool says so, never
// ends by SIGXFSZ with the report cut.
TEST(StandardOutput, PastTheFileSizeLimitIsAFailure) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    testing::writeText(temp / "Kick.wav", "");
    ASSERT_EQ(testing::runTool({kTool, "model", (temp / "Kick.wav").string()}, temp / "log").exitCode, 0);
    const std::string program = (temp / "Kick.s3p").string();
    for (const std::vector<std::string>& command : {std::vector<std::string>{"inspect", "--json", program}, {"keymap", program}}) {
        std::vector<std::string> args = {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"", kTool};  // 512 bytes
        args.insert(args.end(), command.begin(), command.end());
        const ToolResult result = testing::runTool(args, temp / "log");
        EXPECT_EQ(result.signal, 0) << command[0] << " ended by a signal";
        EXPECT_EQ(result.exitCode, 1) << command[0];
        EXPECT_EQ(result.err, "Cannot write the standard output: " + testing::systemReason(EFBIG) + "\n") << command[0];
        EXPECT_EQ(result.out.size(), 512U) << command[0];
    }
}

// On a terminal a name is text: ESC and BEL in a folder's name show as \xNN, so that printing the
// path cannot recolour or retitle the terminal; into a file the path stays as it is, for scripts.
TEST(StandardOutput, OnATerminalShowsControlCharactersAsText) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    const std::string name = "R\x1b[31mX\x07";
    fs::create_directory(temp / name);
    testing::writeText(temp / name / "kick.wav", "");
    const std::string folder = (temp / name).string();
    const std::string shown = temp.path().string() + "/R\\x1b[31mX\\x07";
    const ToolResult onTerminal = testing::runTool({kTool, "kit", folder}, temp / "log", false, testing::StandardOutputTo::terminal);
    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    EXPECT_EQ(onTerminal.out, shown + "/R\\x1b[31mX\\x07.s3p\n");
    const ToolResult inAFile = testing::runTool({kTool, "kit", folder}, temp / "log");
    EXPECT_EQ(inAFile.exitCode, 0) << inAFile.err;
    EXPECT_EQ(inAFile.out, folder + "/" + name + ".s3p\n");
}

// --- Interruption and limits ------------------------------------------------------------------

// A listing of one large wave, whose copy takes many writes.
struct LargeCopy {
    fs::path folder;      // of the copy
    fs::path copy;
    std::vector<std::string> args;
};
LargeCopy prepareLargeCopy(const fs::path& base) {
    fs::create_directories(base);
    testing::writeText(base / "piano.txt", listingOf("Piano", "Piano C3"));
    testing::writeBytes(base / "Piano C3.wav", testing::plainWave(60, 4'000'000));  // 16 MB
    return {base / "piano", base / "piano" / "PIANO0000.wav", {kTool, "awave", (base / "piano.txt").string()}};
}

// The file being copied into, and how far the copy got: the call of the trace on the copy's
// temporary file, in a trace of a run without a fault.
std::optional<testing::SyscallAt> callDuringTheCopy(const std::vector<std::string>& args, const fs::path& folder, const fs::path& log,
                                                    const std::string& calls, int occurrence) {
    const fs::path trace = log / "trace";
    std::vector<std::string> traced = {kStrace, "-f", "-y", "-o", trace.string(), "-e", "trace=" + calls};
    traced.insert(traced.end(), args.begin(), args.end());
    if (testing::runTool(traced, log, true).exitCode != 0) return std::nullopt;
    return testing::findCallOnHiddenFile(trace, folder, occurrence);
}

struct InterruptionCase {
    const char* name;
    int signal;
    bool namedTemporary;  // the system refuses unnamed files (EOPNOTSUPP), as some file systems do
};
constexpr InterruptionCase kInterruptions[] = {
    {"Kill", SIGKILL, false},          {"Term", SIGTERM, false},          {"Int", SIGINT, false},
    {"Hup", SIGHUP, false},            {"TermNamed", SIGTERM, true},      {"IntNamed", SIGINT, true},
    {"HupNamed", SIGHUP, true},
};
void PrintTo(const InterruptionCase& c, std::ostream* out) { *out << c.name; }

class Interrupted : public ::testing::TestWithParam<InterruptionCase> {};

// The tool is held in the middle of a copy (strace delays one of its writes) and gets the signal:
// it ends as that signal ends a program, and the copy's folder holds nothing, not even a hidden
// temporary file. (A kill -9 of a named temporary cannot be cleaned up: that is why the file has
// no name while it is written.)
TEST_P(Interrupted, LeavesNothingBehind) {
    const InterruptionCase c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    LargeCopy job = prepareLargeCopy(temp / "base");

    // Where the copy's file is made (the open of the unnamed file), and a call that moves its bytes
    // after the first block is in: the kernel's copy, or else the second write.
    const std::optional<testing::SyscallAt> made = callDuringTheCopy(job.args, job.folder, temp / "log", "openat", 1);
    ASSERT_TRUE(made) << "no unnamed file opened in " << job.folder;
    std::optional<testing::SyscallAt> during = callDuringTheCopy(job.args, job.folder, temp / "log", "copy_file_range", 1);
    if (!during) during = callDuringTheCopy(job.args, job.folder, temp / "log", "write", 2);
    ASSERT_TRUE(during) << "no write into the copy after its first";
    fs::remove_all(temp / "base");
    job = prepareLargeCopy(temp / "base");

    // Long enough for the test to see the tool held and send the signal; the signal ends it at once.
    constexpr int kHoldMicroseconds = 1'000'000;
    std::vector<std::string> held = {kStrace, "-f", "-o", "/dev/null", "-e", "trace=openat," + during->syscall, "-e",
                                     "inject=" + during->syscall + ":delay_exit=" + std::to_string(kHoldMicroseconds) + ":when=" + std::to_string(during->when)};
    if (c.namedTemporary) held.insert(held.end(), {"-e", "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(made->when)});
    held.insert(held.end(), job.args.begin(), job.args.end());
    testing::ToolProcess process(held, temp / "log", true);
    ASSERT_TRUE(process.started());
    ASSERT_TRUE(testing::waitForTemporaryFile(job.folder, process, std::chrono::milliseconds(kHoldMicroseconds / 1000)));
    const std::vector<pid_t> tree = testing::processTree(process.pid());
    ASSERT_EQ(tree.size(), 2U) << "strace and the tool";
    // The held call comes a few writes after the file appears.
    const long heldCall = during->syscall == "write" ? SYS_write : SYS_copy_file_range;
    ASSERT_TRUE(testing::waitForStopIn(tree[1], heldCall, process, std::chrono::milliseconds(kHoldMicroseconds / 1000)))
        << "the tool was not held in " << during->syscall;
    EXPECT_EQ(testing::hiddenNames(job.folder).size(), c.namedTemporary ? 1U : 0U) << "the copy's temporary file has a name only where it must";
    ::kill(tree[1], c.signal);
    const ToolResult result = process.wait();

    EXPECT_EQ(result.signal, c.signal) << "exit " << result.exitCode << ": " << result.err;
    EXPECT_EQ(testing::listFolder(job.folder), std::vector<std::string>{}) << "something of the copy was left";
}

INSTANTIATE_TEST_SUITE_P(Faults, Interrupted, ::testing::ValuesIn(kInterruptions), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(FileSizeLimit, IsAFailedWriteWithItsReason) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    const LargeCopy job = prepareLargeCopy(temp / "base");
    // 64 blocks of 512 bytes (sh counts in those) is far less than the wave.
    std::vector<std::string> args = {"/bin/sh", "-c", "ulimit -f 64 && exec \"$0\" \"$@\""};
    args.insert(args.end(), job.args.begin(), job.args.end());
    const ToolResult result = testing::runTool(args, temp / "log");
    EXPECT_EQ(result.signal, 0) << "ended by a signal";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Cannot write " + job.copy.string() + ": " + testing::systemReason(EFBIG) + "\n");
    EXPECT_FALSE(fs::exists(job.folder)) << "the folder the failed run made, or a temporary file in it, was left";
}

// An ordinary user writes through the unnamed file too: it is linked through /proc/self/fd, which
// needs no privilege (AT_EMPTY_PATH would, on many kernels).
TEST(UnnamedFile, IsLinkedForAnOrdinaryUser) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    const fs::path sounds = temp / "sounds";
    fs::create_directories(sounds);
    testing::writeText(sounds / "Kick.wav", "");
    testing::writeText(sounds / "Kick.s3p", "an earlier program\n");
    std::vector<std::string> tool = {kTool, "model", (sounds / "Kick.wav").string()};
    if (::geteuid() == 0) {
        // Root becomes nobody, with no capabilities left, the owner of the folder and its files.
        for (const fs::path& path : {sounds, sounds / "Kick.wav", sounds / "Kick.s3p"}) ASSERT_EQ(::chown(path.c_str(), testing::kOrdinaryUser, testing::kOrdinaryUser), 0);
        fs::permissions(temp.path(), fs::perms::others_exec, fs::perm_options::add);
        tool.insert(tool.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"});
    }
    const fs::path trace = temp / "log" / "trace";
    std::vector<std::string> traced = {kStrace, "-f", "-o", trace.string(), "-e", "trace=openat,linkat,rename,renameat,renameat2"};
    traced.insert(traced.end(), tool.begin(), tool.end());
    const ToolResult result = testing::runTool(traced, temp / "log", true);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string calls = testing::readText(trace);
    // The unnamed file in the folder (opened once, by its own descriptor), linked by its descriptor
    // under a hidden name, renamed over the program.
    const std::regex unnamedFileLinked("openat\\(([0-9]+), \"\\.\", O_WRONLY\\|O_CLOEXEC\\|O_TMPFILE, 0666\\) = ([0-9]+)\n"
                                       "[0-9]+ +linkat\\(AT_FDCWD, \"/proc/self/fd/\\2\", \\1, \"\\.Kick\\.s3p\\.tmp-[0-9-]+\", AT_SYMLINK_FOLLOW\\) = 0\n");
    EXPECT_TRUE(std::regex_search(calls, unnamedFileLinked)) << calls;
    EXPECT_EQ(testing::readBytes(sounds / "Kick.s3p").size(), 805U);
    struct stat owner {};
    ASSERT_EQ(::stat((sounds / "Kick.s3p").c_str(), &owner), 0);
    EXPECT_EQ(owner.st_uid, ::geteuid() == 0 ? testing::kOrdinaryUser : ::geteuid()) << "written by the ordinary user";
    EXPECT_EQ(testing::listFolder(sounds), (std::vector<std::string>{"Kick.s3p", "Kick.wav"}));
}

}  // namespace
}  // namespace tembrola
