#pragma once
// The main menu's loop: a render, then passes over the menu until a widget
// asks for a new render or the user quits; and the response to each widget.
#include "gui/widgets.h"

namespace lustr {

// Renders and runs the main menu until the user quits (the quit button or
// a closed window).
void RunMainLoop();

// The main menu's response to the widget that reported (the dispatch table
// and the link coupling, transmit flag and colour syncing that follow it).
// Sets lastPass when the event loop is to end after this pass.
void DispatchWidget(gui::Widget* selected, bool& lastPass);

}  // namespace lustr
