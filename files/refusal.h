#pragma once
// What a look refuses without throwing: a kind, which code decides by, and the words the user reads.

#include <string>
#include <system_error>

namespace tembrola {

enum class RefusalKind {
    permission,     // the user may not write or make names there (a read-only file or file system, a folder of another's)
    system,         // any other reason the system gives: a folder where a file goes, a name too long, ...
    notRegularFile, // a FIFO, a device or a socket where the program writes a file of its own
    untrustedLink,  // a link on the way that the link rule does not follow
    commandFile,    // a file the command reads, or has written for another name
    unreadable,     // a source that cannot be read
    undecodable,    // a sound that cannot become a wave of a program
};

struct Refusal {
    RefusalKind kind = RefusalKind::system;
    std::string text;
    bool operator==(const Refusal&) const = default;
};

// The system's words for an errno value ("Permission denied").
std::string systemReason(int error);
// The refusal of an errno value, or of an error code, in the system's words: permission for
// EACCES, EPERM and EROFS, system otherwise.
Refusal systemRefusal(int error);
Refusal systemRefusal(const std::error_code& error);

}  // namespace tembrola
