// The instrument conversions, whose files are written on several threads at once, interrupted over
// their own earlier output: a SIGTERM or SIGINT at any of their calls that make, name or move a
// file ends the tool as that signal does and leaves no hidden temporary file, and every output is
// whole, the earlier one or the new one. A SIGKILL leaves at most one hidden file a writer, which
// the next run over the folder removes, and files the folder's record lists as being written, which
// the next run replaces.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "soundfont/sf2_layout.h"
#include "tests/faults/fault_tools.h"
#include "tests/soundfont/bank_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/wave/wave_builder.h"

namespace tembrola {
namespace {

namespace fs = std::filesystem;
using testing::ToolResult;

const std::string kTool = TEMBROLA_CLI_PATH;
const std::string kStrace = TEMBROLA_STRACE_PATH;  // empty when strace was not found

constexpr int kSounds = 24;  // waves of each instrument, so that the writers run side by side
constexpr int kLanes = 4;    // tools run at once, each over a folder of its own

std::vector<std::uint8_t> soundOf(int i) {
    return testing::buildWave({testing::formatChunk(), testing::dataChunk(testing::pcmFrames(static_cast<std::size_t>(64 + i)))});
}

// Writes the instrument into folder and gives the command that converts it into folder/out.
using Instrument = std::function<std::vector<std::string>(const fs::path& folder)>;

std::vector<std::string> sfzInstrument(const fs::path& folder) {
    std::string text;
    for (int i = 0; i < kSounds; ++i) {
        testing::writeBytes(folder / ("s" + std::to_string(i) + ".wav"), soundOf(i));
        text += "<region> sample=s" + std::to_string(i) + ".wav key=" + std::to_string(36 + i) + "\n";
    }
    testing::writeText(folder / "Lead.sfz", text);
    return {kTool, "sfz", "-o", (folder / "out").string(), (folder / "Lead.sfz").string()};
}

std::vector<std::string> hydrogenKit(const fs::path& folder) {
    fs::create_directories(folder / "Kit");
    std::string instruments;
    for (int i = 0; i < kSounds; ++i) {
        const std::string sound = "k" + std::to_string(i) + ".wav";
        testing::writeBytes(folder / "Kit" / sound, soundOf(i));
        instruments += "  <instrument><id>" + std::to_string(i) + "</id><name>Drum " + std::to_string(i) + "</name><layer><filename>" + sound +
                       "</filename><min>0</min><max>1</max></layer></instrument>\n";
    }
    testing::writeText(folder / "Kit" / "drumkit.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info>\n <name>Kit</name>\n <instrumentList>\n" +
                                                           instruments + " </instrumentList>\n</drumkit_info>\n");
    return {kTool, "hydrogen", "-o", (folder / "out").string(), (folder / "Kit").string()};
}

std::vector<std::string> soundFontBank(const fs::path& folder) {
    testing::TestBank bank;
    bank.points = 40 * kSounds;
    for (int i = 0; i < kSounds; ++i) {
        const auto start = static_cast<std::uint32_t>(40 * i);
        const std::string name = "Tone " + std::to_string(i);
        bank.samples.push_back({name, start, start + 32, 0, 0});
        bank.instruments.push_back({name, {{{testing::amount(sf2::gen::sampleId, static_cast<std::int16_t>(i))}}}});
        bank.presets.push_back({"Lead " + std::to_string(i), 0, static_cast<std::uint16_t>(i),
                                {{{testing::amount(sf2::gen::instrument, static_cast<std::int16_t>(i))}}}});
    }
    testing::writeBytes(folder / "Bank.sf2", testing::buildBank(bank).bytes);
    return {kTool, "soundfont", "-o", (folder / "out").string(), (folder / "Bank.sf2").string()};
}

struct ConversionCase {
    const char* name;
    Instrument instrument;
    int signal;
};
void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

// The calls at which the tool is stopped: where a file is made, named, moved, written, synced or
// closed. Files that replace earlier outputs are held back and synced together once written.
constexpr const char* kStopCalls[] = {"linkat", "renameat", "openat", "write", "fchmod", "close", "sync_file_range", "fdatasync"};
constexpr int kLatestCall = 4;  // a writer thread makes a few files of the conversion
constexpr int kKills = 33 * static_cast<int>(std::size(kStopCalls));  // of each signal and conversion

// The tool, traced, gets signal at the when-th of call that each of its threads makes, from the
// tracer, at that very call: the writers are stopped side by side.
std::vector<std::string> stoppedAt(const std::vector<std::string>& command, const char* call, int when, int signal) {
    std::vector<std::string> traced = {kStrace, "-f", "-o", "/dev/null", "-e", std::string("trace=") + call, "-e",
                                       std::string("inject=") + call + ":signal=" + std::to_string(signal) + ":when=" + std::to_string(when)};
    traced.insert(traced.end(), command.begin(), command.end());
    return traced;
}

class InterruptedConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(InterruptedConversion, LeavesNoHiddenFileAndEveryOutputWhole) {
    const ConversionCase& c = GetParam();
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    std::vector<std::vector<std::string>> commands;
    std::vector<testing::TreeSnapshot> wholes;
    for (int lane = 0; lane < kLanes; ++lane) {
        const fs::path folder = temp / ("lane" + std::to_string(lane));
        fs::create_directories(folder / "log");
        commands.push_back(c.instrument(folder));
        const ToolResult first = testing::runTool(commands.back(), folder / "log");
        ASSERT_EQ(first.exitCode, 0) << first.err;
        wholes.push_back(testing::outputsUnder(folder / "out"));
        ASSERT_GE(wholes.back().size(), static_cast<std::size_t>(kSounds));
    }

    int signalled = 0;
    for (int kill = 0; kill < kKills; kill += kLanes) {
        std::vector<std::unique_ptr<testing::ToolProcess>> running;
        for (int lane = 0; lane < kLanes && kill + lane < kKills; ++lane) {
            const int point = kill + lane;
            const char* call = kStopCalls[point % std::size(kStopCalls)];
            const int when = 1 + point / static_cast<int>(std::size(kStopCalls)) % kLatestCall;
            running.push_back(std::make_unique<testing::ToolProcess>(stoppedAt(commands[lane], call, when, c.signal),
                                                                     temp / ("lane" + std::to_string(lane)) / "log", true));
        }
        for (std::size_t lane = 0; lane < running.size(); ++lane) {
            const int point = kill + static_cast<int>(lane);
            SCOPED_TRACE(std::string(kStopCalls[point % std::size(kStopCalls)]) + " " + std::to_string(point));
            const ToolResult result = running[lane]->wait();
            // The tracer itself may lose a thread that is ending (ptrace's EIO): that point says nothing.
            if (result.err.find("strace: ptrace(") != std::string::npos) continue;
            // A call past the conversion's last one stops nothing: the run completes.
            EXPECT_TRUE(result.signal == c.signal || result.exitCode == 0) << "exit " << result.exitCode << ", signal " << result.signal << ": " << result.err;
            signalled += result.signal == c.signal ? 1 : 0;
            const fs::path out = temp / ("lane" + std::to_string(lane)) / "out";
            EXPECT_EQ(testing::temporariesUnder(out), std::vector<std::string>{});
            EXPECT_EQ(testing::outputsUnder(out), wholes[lane]) << "an output is not whole";
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(signalled, kKills / 2) << "most stops come inside the conversion";
}

const ConversionCase kConversions[] = {
    {"SfzTerm", sfzInstrument, SIGTERM},          {"SfzInt", sfzInstrument, SIGINT},
    {"HydrogenTerm", hydrogenKit, SIGTERM},       {"HydrogenInt", hydrogenKit, SIGINT},
    {"SoundFontTerm", soundFontBank, SIGTERM},    {"SoundFontInt", soundFontBank, SIGINT},
};
INSTANTIATE_TEST_SUITE_P(Faults, InterruptedConversion, ::testing::ValuesIn(kConversions), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct KilledCase {
    const char* name;
    Instrument instrument;
};
void PrintTo(const KilledCase& c, std::ostream* out) { *out << c.name; }

class KilledConversion : public ::testing::TestWithParam<KilledCase> {};

// Killed between naming a replacement and moving it over its target, the tool leaves that hidden
// name (a kill cannot be cleaned up after); the next run over the folder removes it and writes the
// same files.
TEST_P(KilledConversion, ItsHiddenFileIsRemovedByTheNextRun) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    const std::vector<std::string> command = GetParam().instrument(temp.path());
    ASSERT_EQ(testing::runTool(command, temp / "log").exitCode, 0);
    const testing::TreeSnapshot whole = testing::outputsUnder(temp / "out");

    const ToolResult killed = testing::runTool(stoppedAt(command, "renameat", 1, SIGKILL), temp / "log", true);
    EXPECT_EQ(killed.signal, SIGKILL) << killed.err;
    const std::vector<std::string> left = testing::temporariesUnder(temp / "out");
    EXPECT_GE(left.size(), 1U) << "the kill came after a replacement was named";
    EXPECT_LE(left.size(), 8U) << "at most one hidden file a writer";

    ASSERT_EQ(testing::runTool(command, temp / "log").exitCode, 0);
    EXPECT_EQ(testing::temporariesUnder(temp / "out"), std::vector<std::string>{});
    EXPECT_EQ(testing::outputsUnder(temp / "out"), whole);
}

// Killed part way through its first run into a folder that held nothing, the tool leaves some of
// its files there; the folder's record lists them as being written, so the next run takes them as
// its own, replaces them and ends with the same files as a run that was never stopped.
TEST_P(KilledConversion, ItsFirstRunIsRunAgainOverWhatItLeft) {
    testing::TempDir temp;
    fs::create_directories(temp / "log");
    if (const std::string why = testing::straceUnavailable(kStrace, temp / "log"); !why.empty()) GTEST_SKIP() << why;
    fs::create_directories(temp / "whole");
    const std::vector<std::string> uninterrupted = GetParam().instrument(temp / "whole");
    ASSERT_EQ(testing::runTool(uninterrupted, temp / "log").exitCode, 0);
    const std::vector<std::string> command = GetParam().instrument(temp.path());

    // Each new file is named by a linkat once it is complete: a writer's second comes after its first file.
    const ToolResult killed = testing::runTool(stoppedAt(command, "linkat", 2, SIGKILL), temp / "log", true);
    EXPECT_EQ(killed.signal, SIGKILL) << killed.err;
    EXPECT_GE(testing::outputsUnder(temp / "out").size(), 1U) << "the kill came after a file was written";

    const ToolResult again = testing::runTool(command, temp / "log");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(testing::temporariesUnder(temp / "out"), std::vector<std::string>{});
    EXPECT_EQ(testing::outputsUnder(temp / "out"), testing::outputsUnder(temp / "whole" / "out"));
}

const KilledCase kKilled[] = {{"Sfz", sfzInstrument}, {"Hydrogen", hydrogenKit}, {"SoundFont", soundFontBank}};
INSTANTIATE_TEST_SUITE_P(Faults, KilledConversion, ::testing::ValuesIn(kKilled), [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace tembrola
