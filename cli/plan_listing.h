#pragma once
// What a dry run prints: each file a job would write, in the order it would write it, in the
// layout of inspect (a path, then what the file holds), or as one JSON document per file.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "instrument/instrument_plan.h"
#include "programfile/output_plan.h"
#include "wave/sound_file.h"
#include "wave/wave_writer.h"

namespace tembrola {

// A new wave a job cuts from what it reads (a bank's samples, a sound): its file, its sample name,
// the names of what it is made of (two halves of a pair mixed, or kept as two channels), the
// description it is written with, and the format of a sound it is decoded from.
struct ListedWave {
    std::string_view path;
    std::string_view sampleName;
    std::span<const std::string> sources;
    bool mixed = false;
    std::uint64_t frames = 0;
    const WaveDescription& description;
    std::string_view decodedFormat = {};  // empty: its samples are copied
};

class PlanListing {
public:
    PlanListing(std::ostream& out, bool json) : out_(out), json_(json) {}

    void copy(const PlannedCopy& copy);
    void decode(const PlannedDecode& decode);
    // velocities: those of the source that a layer program stands for; none for other programs.
    void program(const PlannedProgram& program, std::span<const NoteRange> velocities = {});
    void wave(const ListedWave& wave);
    // A report file of lines lines, then each line of what the outputs leave out, with its kind
    // (in JSON only).
    void reportFile(std::string_view path, std::size_t lines);
    void report(std::string_view line, std::string_view kind = {});

private:
    std::ostream& out_;
    bool json_;
};

}  // namespace tembrola
