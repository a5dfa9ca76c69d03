#pragma once
// Windows' own words for its error codes, shared by the Windows sides of the file code.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace tembrola {

// The system's text for an error code, as UTF-8 without the trailing line break; a closed pipe
// (ERROR_NO_DATA, ERROR_BROKEN_PIPE) is "Broken pipe", as elsewhere.
std::string windowsErrorText(DWORD error);

}  // namespace tembrola
