#include "files/refusal.h"

#include <cstring>

namespace tembrola {
namespace {

bool isPermission(const std::error_condition& condition) {
    return condition == std::errc::permission_denied || condition == std::errc::operation_not_permitted ||
           condition == std::errc::read_only_file_system;
}

}  // namespace

std::string systemReason(int error) {
#ifdef _WIN32
    return std::strerror(error);  // Windows' keeps its text for each thread
#else
    // strerror may share one buffer among threads, and files are written on several at once. The
    // GNU form gives the text, in the buffer or in storage of its own.
    char buffer[256] = {};
    return ::strerror_r(error, buffer, sizeof buffer);
#endif
}

Refusal systemRefusal(int error) {
    return {isPermission(std::generic_category().default_error_condition(error)) ? RefusalKind::permission : RefusalKind::system, systemReason(error)};
}

Refusal systemRefusal(const std::error_code& error) {
    return {isPermission(error.default_error_condition()) ? RefusalKind::permission : RefusalKind::system, error.message()};
}

}  // namespace tembrola
