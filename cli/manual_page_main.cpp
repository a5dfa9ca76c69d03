// Writes the batch tool's manual page: its text (TEMPLATE) with the instrument commands' synopsis
// and entries, made from the formats' registration, in place of the two lines that mark them.
//   tembrola-manual-page TEMPLATE PAGE

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/commands.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tembrola-manual-page TEMPLATE PAGE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "tembrola-manual-page: cannot read " << argv[1] << '\n';
        return 1;
    }
    const tembrola::InstrumentManual manual = tembrola::instrumentFormatsManual();
    std::ostringstream page;
    for (std::string line; std::getline(in, line);) {
        if (line == ".\\\" @INSTRUMENT_SYNOPSIS@") {
            page << manual.synopsis;
        } else if (line == ".\\\" @INSTRUMENT_COMMANDS@") {
            page << manual.commands;
        } else {
            page << line << '\n';
        }
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << page.str();
    out.close();
    if (!out) {
        std::cerr << "tembrola-manual-page: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
