#pragma once
// Runs the batch tool in-process and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace tembrola::testing {

struct ToolRun {
    int status;
    std::string out, err;
};

// args without the program's name: {"inspect", "Drums.s3p"}.
inline ToolRun runTool(std::vector<std::string> args) {
    args.insert(args.begin(), "tembrola-cli");
    std::ostringstream out, err;
    const int status = runCli(args, out, err);
    return {status, out.str(), err.str()};
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "Cannot write PATH: REASON" on one line; the reason's wording is the system's.
inline bool namesFileAndReason(const std::string& err, const std::string& path) {
    const std::string start = "Cannot write " + path + ": ";
    return err.size() > start.size() + 1 && err.starts_with(start) && err.ends_with("\n") && err.find('\n') == err.size() - 1;
}

}  // namespace tembrola::testing
