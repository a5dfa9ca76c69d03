#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace tembrola {

// The batch tool. args[0] is the program's name. Returns the exit status: 0 success, 1 a job
// reported a failure or the output could not be written, 2 a usage error.
int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

}  // namespace tembrola
