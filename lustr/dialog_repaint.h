#pragma once
// The main screen after a dialog: a dialog whose pop-up could not save the
// screen under it (too large an area, or a short heap) leaves its pixels
// behind when it closes, and the main screen is then drawn again.
#include <functional>

namespace lustr {

// Runs the dialog, which sets its argument when one of its pop-ups could not
// save the screen; then draws the desktop and the main menu again, with the
// preview as it was before the dialog (it changes only when the user asks
// for a render).
void KeepMainScreen(const std::function<void(bool& lostBackground)>& dialog);

}  // namespace lustr
