#pragma once
// The modal loop of the main menu's pop-ups (options, link, help): Menu.Run
// with two rules of the main screen added, so that a pop-up leaves nothing
// behind for the main menu to act on later.
#include "gui/widgets.h"

namespace lustr {

// As Menu.Run: true with the widget that reported; false with null when
// the user pressed and released the right button, typed Esc (taken), or
// asked to quit. A key that no widget of the pop-up took in two passes is
// thrown away, as in the main loop.
bool RunPopUp(gui::Menu& menu, gui::Widget*& selected);

}  // namespace lustr
