#pragma once
// What a dry run prints: each file a job would write, in the order it would write it, in the
// layout of inspect (a path, then what the file holds), or as one JSON document per file.

#include <iosfwd>
#include <string>

#include "programfile/output_plan.h"
#include "wave/sound_file.h"

namespace tembrola {

class PlanListing {
public:
    PlanListing(std::ostream& out, bool json) : out_(out), json_(json) {}

    void copy(const PlannedCopy& copy);
    void decode(const PlannedDecode& decode);
    void program(const PlannedProgram& program);
    // A line of what the outputs leave out, after the files.
    void report(const std::string& line);

private:
    std::ostream& out_;
    bool json_;
};

}  // namespace tembrola
