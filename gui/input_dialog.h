#pragma once
// The modal one-line text input dialog.
#include <string>
#include <string_view>

#include "common/types.h"

namespace gui {

// Asks for a line of text in rectangle r (screen pixels). True when the user
// accepted (Enter or a left click anywhere): text := the edited line. False,
// text unchanged, on Esc, a right click, a quit request, or when the screen
// under the dialog cannot be saved (more than 64000 bytes or memory short).
bool InputDialog(common::Rect r, std::string_view title, std::string& text);

}  // namespace gui
