// Loaded into the tool with LD_PRELOAD: an open of an unnamed file (O_TMPFILE) is refused with
// EOPNOTSUPP, as by a file system that has none, so that every file is written under a hidden name
// from the start. Every other open is the system's own.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

mode_t modeOf(int flags, va_list arguments) {
    const bool hasMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return hasMode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Openat = int (*)(int, const char*, int, ...);
    static const auto real = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat"));
    return real(folder, path, flags, mode);
}

// The same call under its other name (64-bit offsets are the only ones here).
extern "C" int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
