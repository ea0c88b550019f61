#pragma once
// The modal one-line text input dialog.
#include <functional>
#include <string>
#include <string_view>

#include "common/types.h"

namespace gui {

// Asks for a line of text in rectangle r (screen pixels). True when the user
// accepted (Enter or a left click anywhere): text := the edited line. False,
// text unchanged, on Esc, a right click, a quit request, or when the screen
// under the dialog cannot be saved (more than 64000 bytes or memory short).
//
// check, when given, is asked on every accept: a non-empty answer is the
// reason the line is refused. The dialog then shows the reason in place of
// the title and stays open with the line as typed, for editing; the title
// comes back with the next change of the line.
using InputCheck = std::function<std::string(const std::string&)>;
bool InputDialog(common::Rect r, std::string_view title, std::string& text, const InputCheck& check = {});

}  // namespace gui
