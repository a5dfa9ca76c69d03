// Loaded into the tool with LD_PRELOAD: readdir hands out the number of entries that
// TEMBROLA_READDIR_ENTRIES names, then fails with EIO, as a disk that breaks in the middle of a
// folder does. Without the variable it is the system's own.
#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Entries left before the failure; negative: no failure.
long entriesLeft = [] {
    const char* count = std::getenv("TEMBROLA_READDIR_ENTRIES");
    return count != nullptr ? std::atol(count) : -1L;
}();

template <class Entry>
Entry* readOrFail(const char* name, DIR* folder) {
    using Readdir = Entry* (*)(DIR*);
    static const auto real = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, name));
    if (entriesLeft == 0) {
        errno = EIO;
        return nullptr;
    }
    if (entriesLeft > 0) --entriesLeft;
    return real(folder);
}

}  // namespace

extern "C" dirent* readdir(DIR* folder) { return readOrFail<dirent>("readdir", folder); }
extern "C" dirent64* readdir64(DIR* folder) { return readOrFail<dirent64>("readdir64", folder); }
