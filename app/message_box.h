#pragma once
// The program's messages: modal boxes with the text and a single OK, or a question with Yes and
// No, answered before the caller goes on.

#include <string_view>

class wxWindow;

namespace tembrola {

inline constexpr char kProgramTitle[] = "Tembrola";

// parent may be null (no window of the program exists yet).
void showMessageBox(wxWindow* parent, std::string_view text);

// The same with Yes and No; true for Yes.
bool askYesNoBox(wxWindow* parent, std::string_view question);

}  // namespace tembrola
