#pragma once
// The pop-up dialogs of the main menu, loaded from the configuration file
// each time they open: the options (export target, texture reset), the
// slider link and the help pages.
namespace render {

// True when the textures were reset to their start-up values.
bool OptionsDialog();
// Edits Program().linkMode and linkTotal.
void LinkDialog();
// Shows HELP0 and the pages its widgets lead to; a missing page ends it.
void HelpBrowser();

}  // namespace render
