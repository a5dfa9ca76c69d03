#pragma once
// The inputs of a command, each once. A user who names one file or folder twice ("Drums Drums/",
// a file and a link to it) means it once: it is done once, and the later name is noted, not
// refused as a clash with what the first one wrote.

#include <span>
#include <string>
#include <vector>

namespace tembrola {

struct DistinctInputs {
    std::vector<std::string> inputs;  // in the order given, each file the first time it is named
    std::vector<std::string> notes;   // one for each name left out, saying which name came first
};

// The same file is found through another spelling, a link or, once it exists, its file identity;
// a name of nothing is the same only as the same path.
DistinctInputs distinctInputs(std::span<const std::string> inputs);

}  // namespace tembrola
