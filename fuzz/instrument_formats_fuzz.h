#pragma once
// Every registered instrument format on arbitrary bytes, from its reader through its plan: the
// first byte picks the format (modulo their count), the rest is its input, written where the
// format reads it (a file ending in its first extension, or the file a folder of the format
// holds) in a folder of the fuzzer's own. An input is read or refused with a message; one read
// is planned, or refused with a message; a plan's waves have distinct sample names and files and
// its programs 1 to 99 keygroups, each playing a wave of the plan.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>

#include "files/path_text.h"
#include "fuzz/fuzz_check.h"
#include "instrument/instrument_conversion.h"

namespace tembrola::fuzz {

template <typename Format>
void fuzzFormat(std::span<const std::uint8_t> bytes, const std::filesystem::path& folder) {
    std::filesystem::path input = folder / "input";
    std::filesystem::path file = input;
    if constexpr (requires { Format::kExtensions; }) {
        input += toFsPath(Format::kExtensions[0]);
        file = input;
    } else {
        std::filesystem::create_directories(input);
        file = input / toFsPath(Format::kFolderFile);
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const typename Format::Read read = Format::read(fromFsPath(input));
    if (!read.failure.empty()) return;
    const auto plan = Format::plan(fromFsPath(input), read, "out", typename Format::Options{});
    if (!plan.failure.empty()) return;
    std::set<std::string> names, paths;
    for (const auto& wave : plan.waves) {
        require(names.insert(wave.sampleName).second, "no two waves share a sample name");
        require(paths.insert(wave.path).second, "no two waves share a file");
    }
    for (const InstrumentProgramPlan& program : plan.programs) {
        require(!program.keygroupWaves.empty() && program.keygroupWaves.size() <= kMaxProgramKeygroups, "a program has 1 to 99 keygroups");
        for (std::size_t wave : program.keygroupWaves) require(wave < plan.waves.size(), "a keygroup plays a planned wave");
        require(paths.insert(program.path).second, "no program shares a file with another file of the plan");
    }
    for (const ReportLine& line : plan.reports) require(!line.text.empty(), "every report has its text");
}

template <typename Formats>
void fuzzInstrumentFormats(std::span<const std::uint8_t> data, const std::filesystem::path& folder) {
    if (data.empty()) return;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::size_t index = 0;
    Formats::forEach([&]<typename Format>() {
        if (index++ == data[0] % Formats::size) fuzzFormat<Format>(data.subspan(1), folder);
    });
}

}  // namespace tembrola::fuzz
