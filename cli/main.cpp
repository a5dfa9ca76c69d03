#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    return tembrola::runCli(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
