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

}  // namespace gui
