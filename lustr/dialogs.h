#pragma once
// The pop-up dialogs of the main menu, loaded from the configuration file
// each time they open: the options (export target, texture reset), the
// slider link and the help pages.
#include <cstdint>
#include <string>

#include "gui/widgets.h"

namespace lustr {

// A pop-up's menu from the configuration's section, or null. A section
// without its menu line is told in the message box, naming the section,
// and the session goes on: ending the program there would lose the
// session's edits.
gui::Menu* LoadPopup(const std::string& section);

// The export target Options -> Next steps to: every target in order, the
// last followed by the first.
std::uint8_t NextExportTarget(std::uint8_t target);

// The reset button's caption once it has reset the textures.
constexpr const char* kTexturesResetCaption = "Textures reset";

// Each dialog sets lostBackground when one of its pop-ups could not save
// the screen under it (and leaves it alone otherwise).
// True when the textures were reset to their start-up values.
bool OptionsDialog(bool& lostBackground);
// Edits Program().linkMode and linkTotal.
void LinkDialog(bool& lostBackground);
// Shows HELP0 and the pages its widgets lead to; a missing page ends it.
void HelpBrowser(bool& lostBackground);

}  // namespace lustr
