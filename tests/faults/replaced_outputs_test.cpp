// A SoundFont conversion over its own earlier output that fails part way (a sync or a rename that
// fails, a file system that fills up) or is interrupted where every file has a hidden name. The
// conversion writes many files at once and puts those that replace earlier ones in place in
// batches; whatever happens, every output is whole, the earlier one or the new one, the one a
// message names is the earlier one, every path printed is the new one, and no hidden temporary
// file is left.

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "soundfont/sf2_layout.h"
#include "tests/faults/fault_tools.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/temp_dir.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using testing::ToolResult;
using testing::TreeSnapshot;

const std::string kTool = TEMBROLA_CLI_PATH;
const std::string kStrace = TEMBROLA_STRACE_PATH;  // empty when strace was not found
const std::string kNoUnnamedFiles = TEMBROLA_NO_UNNAMED_FILES;

// Presets of one sample each: 150 waves and 150 programs, more than two batches of files held
// back from their targets, and a batch part full at the end.
constexpr int kPresets = 150;

// Writes folder/Bank.sf2 and gives the command that converts it into folder/out. The samples of
// each generation are longer than those of the one before, so that every wave differs.
std::vector<std::string> writeBank(const fs::path& folder, int generation) {
    constexpr std::uint32_t kStride = 64;
    testing::TestBank bank;
    bank.points = kStride * kPresets;
    for (int i = 0; i < kPresets; ++i) {
        const auto start = static_cast<std::uint32_t>(kStride * i);
        const std::string name = "Tone " + std::to_string(i);
        bank.samples.push_back({name, start, start + 16 + 8 * static_cast<std::uint32_t>(generation), 0, 0});
        bank.instruments.push_back({name, {{{testing::amount(sf2::gen::sampleId, static_cast<std::int16_t>(i))}}}});
        bank.presets.push_back({"Lead " + std::to_string(i), static_cast<std::uint16_t>(i % 128), static_cast<std::uint16_t>(i / 128),
                                {{{testing::amount(sf2::gen::instrument, static_cast<std::int16_t>(i))}}}});
    }
    fs::create_directories(folder);
    testing::writeBytes(folder / "Bank.sf2", testing::buildBank(bank).bytes);
    return {kTool, "soundfont", "-o", (folder / "out").string(), (folder / "Bank.sf2").string()};
}

// The earlier outputs and those of a clean conversion of the new bank, which the failed run over
// the earlier ones is checked against.
struct Generations {
    std::vector<std::string> command;  // converts the new bank over the earlier output
    fs::path out;
    TreeSnapshot earlier, later;
};

Generations prepare(const fs::path& base) {
    Generations g;
    fs::create_directories(base / "log");
    const ToolResult clean = testing::runTool(writeBank(base / "clean", 1), base / "log");
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    g.later = testing::outputsUnder(base / "clean" / "out");
    const ToolResult first = testing::runTool(writeBank(base / "job", 0), base / "log");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    g.out = base / "job" / "out";
    g.earlier = testing::outputsUnder(g.out);
    g.command = writeBank(base / "job", 1);
    return g;
}

// What every failure part way must leave.
void expectEachOutputWhole(const Generations& g, const ToolResult& result, int error) {
    EXPECT_EQ(result.exitCode, 1) << result.err;
    std::smatch failed;
    const std::regex message("Cannot write (.*): " + testing::systemReason(error) + "\n");
    ASSERT_TRUE(std::regex_search(result.err, failed, message)) << result.err;
    const std::string failedName = fs::relative(failed[1].str(), g.out).string();
    EXPECT_EQ(testing::outputsUnder(g.out).at(failedName), g.earlier.at(failedName)) << "the file that failed replaced its earlier output";

    const TreeSnapshot now = testing::outputsUnder(g.out);
    ASSERT_EQ(now.size(), g.earlier.size()) << "an output went missing, or one more came";
    int replaced = 0, kept = 0;
    for (const auto& [name, summary] : now) {
        const bool isNew = summary == g.later.at(name);
        EXPECT_TRUE(isNew || summary == g.earlier.at(name)) << name << " is neither the earlier output nor the new one";
        if (summary != g.earlier.at(name)) replaced += isNew ? 1 : 0;
        if (summary != g.later.at(name)) kept += 1;
    }
    EXPECT_GT(replaced, 0) << "the conversion failed before it replaced anything";
    EXPECT_GT(kept, 0) << "every output was replaced";
    std::istringstream printed(result.out);
    for (std::string path; std::getline(printed, path);) {
        const std::string name = fs::relative(path, g.out).string();
        EXPECT_EQ(now.at(name), g.later.at(name)) << path << " was printed, but its earlier output is still there";
    }
    EXPECT_EQ(testing::temporariesUnder(g.out), std::vector<std::string>{}) << "a temporary file was left";
}

struct InjectedCase {
    const char* name;
    const char* call;
    int when;  // the call of each thread that fails
};
void PrintTo(const InjectedCase& c, std::ostream* out) { *out << c.name; }
constexpr InjectedCase kInjected[] = {
    {"FirstSync", "fdatasync", 1},
    {"LaterSync", "fdatasync", 12},
    {"FirstRename", "renameat", 1},
    {"LaterRename", "renameat", 12},
};

class ReplacedOutputs : public ::testing::TestWithParam<InjectedCase> {};

// A sync that fails is the disk refusing the new file's data: that file must never be renamed
// over its earlier output. A rename that fails leaves the earlier output too.
TEST_P(ReplacedOutputs, FailingPartWayLeavesEachOutputWhole) {
    const InjectedCase& c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    const Generations g = prepare(temp.path());
    std::vector<std::string> injected = {kStrace, "-f", "-o", (temp / "log" / "trace").string(), "-e", std::string("trace=") + c.call,
                                         "-e", std::string("inject=") + c.call + ":error=EIO:when=" + std::to_string(c.when)};
    injected.insert(injected.end(), g.command.begin(), g.command.end());
    const ToolResult result = testing::runTool(injected, temp / "log", true);
    ASSERT_NE(testing::readText(temp / "log" / "trace").find("(INJECTED)"), std::string::npos) << "the failure was not injected";
    expectEachOutputWhole(g, result, EIO);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReplacedOutputs, ::testing::ValuesIn(kInjected), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Where the system has no unnamed files, every file held back from its target has its hidden name
// from the start: the signal handler must know them all, a batch being filled and those being
// placed, and remove them before the tool ends. A kill, which no handler sees, shows that many were
// there at once; the next run removes them.
struct NamedCase {
    const char* name;
    int signal;
};
void PrintTo(const NamedCase& c, std::ostream* out) { *out << c.name; }
constexpr NamedCase kNamed[] = {{"Term", SIGTERM}, {"Int", SIGINT}, {"Hup", SIGHUP}, {"Kill", SIGKILL}};

class NamedTemporaries : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedTemporaries, AreAllRemovedWhenTheToolIsInterrupted) {
    const NamedCase& c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    const Generations g = prepare(temp.path());
    // Stopped at the first sync of each writer: a batch is complete and held, and its files are
    // about to be placed.
    std::vector<std::string> stopped = {kStrace, "-f", "-o", "/dev/null", "-e", "trace=fdatasync", "-e",
                                        "inject=fdatasync:signal=" + std::to_string(c.signal) + ":when=1"};
    stopped.insert(stopped.end(), g.command.begin(), g.command.end());
    ToolResult result;
    {
        // A tool built with AddressSanitizer wants its runtime first; the preloaded library comes before it.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const testing::ToolEnvironment preload({{"LD_PRELOAD", kNoUnnamedFiles},
                                                {"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0"}});
        result = testing::runTool(stopped, temp / "log", true);
    }
    EXPECT_EQ(result.signal, c.signal) << "exit " << result.exitCode << ": " << result.err;
    const TreeSnapshot now = testing::outputsUnder(g.out);
    ASSERT_EQ(now.size(), g.earlier.size());
    for (const auto& [name, summary] : now) EXPECT_TRUE(summary == g.earlier.at(name) || summary == g.later.at(name)) << name << " is not whole";
    const std::vector<std::string> left = testing::temporariesUnder(g.out);
    if (c.signal != SIGKILL) {
        EXPECT_EQ(left, std::vector<std::string>{});
        return;
    }
    EXPECT_GE(left.size(), kReplacementBatch) << "a batch of held files has its hidden names";
    ASSERT_EQ(testing::runTool(g.command, temp / "log").exitCode, 0);
    EXPECT_EQ(testing::temporariesUnder(g.out), std::vector<std::string>{});
    EXPECT_EQ(testing::outputsUnder(g.out), g.later);
}

INSTANTIATE_TEST_SUITE_P(Faults, NamedTemporaries, ::testing::ValuesIn(kNamed), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The new files take room beside the earlier ones until they replace them: a file system that has
// room for some of them fails the writes of the others.
TEST(ReplacedOutputs, AFileSystemThatFillsUpLeavesEachOutputWhole) {
    testing::TempDir temp;
    if (const std::string failure = testing::enterPrivateMounts(); !failure.empty()) {
        GTEST_SKIP() << "mounting a small file system needs privileges: " << failure;
    }
    fs::create_directories(temp / "log");
    testing::SmallFileSystem small(temp / "job", "size=4m");
    if (!small.failure().empty()) GTEST_SKIP() << "mounting a small file system needs privileges: " << small.failure();
    const Generations g = prepare(temp.path());
    // Room for fewer new files (each takes a page) than a batch holds back: the writes fail before
    // the first batch is placed, and the files written by then are placed after the failure.
    struct statvfs room {};
    ASSERT_EQ(::statvfs((temp / "job").c_str(), &room), 0);
    constexpr std::uintmax_t kPagesLeft = 40;
    const std::uintmax_t free = static_cast<std::uintmax_t>(room.f_bavail) * room.f_frsize;
    ASSERT_GT(free, kPagesLeft * 4096) << "the earlier output takes too much of the file system";
    testing::writeBytes(temp / "job" / "filler", std::vector<std::uint8_t>(free - kPagesLeft * 4096, 'f'));
    const ToolResult result = testing::runTool(g.command, temp / "log");
    expectEachOutputWhole(g, result, ENOSPC);
}

}  // namespace
}  // namespace tembrola
