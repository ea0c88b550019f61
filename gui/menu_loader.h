#pragma once
// Builds a menu from a section of the configuration file.
#include <string>

#include "gui/widgets.h"

namespace gui {

// The menu (a PopMenu for a POPMENU section) or null when the file or the
// section cannot be read or memory is short. A section whose first line is
// not a menu line ends the program with "Cannot load menu." and exit code 2.
// The caller owns the menu and disposes of it with Dispose.
Menu* LoadMenu(const std::string& fileName, const std::string& menuName);

// The same for a pop-up opened during a session, whose edits must not be
// lost: a section whose first line is not a menu line gives null and the
// cause in problem ("no menu line in FILE") instead of ending the program.
// problem stays empty for the quiet failures of LoadMenu.
Menu* LoadMenuOrTell(const std::string& fileName, const std::string& menuName, std::string& problem);

}  // namespace gui
