#pragma once
// A write that fails says why and leaves the program running: a pipe whose reader has gone gives
// EPIPE and a file past the size limit EFBIG, instead of signals that end the program without a
// word. Both programs call this first thing.

#ifndef _WIN32
#include <csignal>
#endif

namespace tembrola {

inline void reportFailedWritesAsErrors() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace tembrola
