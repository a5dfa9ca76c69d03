#pragma once
// The program's one kind of message: a modal box with the text and a single OK, answered before
// the caller goes on.

#include <string_view>

class wxWindow;

namespace tembrola {

inline constexpr char kProgramTitle[] = "Tembrola";

// parent may be null (no window of the program exists yet).
void showMessageBox(wxWindow* parent, std::string_view text);

}  // namespace tembrola
