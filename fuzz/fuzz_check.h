#pragma once
// A property a fuzz target holds on every input. A broken one aborts, which libFuzzer and the
// replay both report as a finding, with the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace tembrola::fuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}

}  // namespace tembrola::fuzz
