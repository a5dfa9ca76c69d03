#include "files/refusal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tembrola {
namespace {

// The kind a job decides by (permission: ask for another folder) comes with the system's words,
// from an errno value and from an error code alike.
TEST(SystemRefusal, PermissionIsTheUsersLackOfRightsOnly) {
    struct Case {
        int error;
        RefusalKind kind;
    };
    constexpr Case kCases[] = {
        {EACCES, RefusalKind::permission}, {EPERM, RefusalKind::permission},  {EROFS, RefusalKind::permission},
        {EISDIR, RefusalKind::system},     {ENOSPC, RefusalKind::system},     {ENAMETOOLONG, RefusalKind::system},
    };
    for (const Case& c : kCases) {
        const Refusal expected{c.kind, std::strerror(c.error)};
        EXPECT_EQ(systemRefusal(c.error), expected) << c.error;
        EXPECT_EQ(systemRefusal(std::make_error_code(static_cast<std::errc>(c.error))), expected) << c.error;
    }
}

}  // namespace
}  // namespace tembrola
