// A window with one widget of every kind, for looking at the toolkit:
//   widget_demo [configuration file]   (default tests/data/demo.cfg)
#include <cstdint>
#include <iostream>
#include <string>

#include "common/format.h"
#include "gui/cursor.h"
#include "gui/input_dialog.h"
#include "gui/menu_loader.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/platform.h"

namespace {

// The interface colours 249..255 in a sober grey, and a matching background.
void SetDemoPalette() {
  const std::uint8_t greys[7 * 3] = {14, 14, 16, 26, 26, 30, 36, 36, 40, 22, 22, 26, 54, 54, 58, 8, 8, 10, 63, 63, 63};
  platform::SetPaletteBlock(249, 7, greys);
  // Offset 9 is the fourth triple, so entry 0 gets the same colour as entry 252.
  platform::SetPaletteBlock(0, 1, greys + 9);
}

// The cast is unchecked: item 3 of the menu has to be a Label. A menu without that id is left
// alone.
void Tell(gui::Menu& menu, const std::string& text) {
  if (gui::Widget* w = menu.FindById(3)) static_cast<gui::Label*>(w)->SetCaption(text);
}

void RunPopUp(const std::string& file) {
  gui::Menu* pop = gui::LoadMenu(file, "DEMOPOP");
  if (pop == nullptr) return;
  gui::Widget* w = nullptr;
  // w is read after Run has returned true; a false result ends the loop before the id is looked
  // at.
  while (pop->Run(w) && w->id != 99) {
  }
  gui::Dispose(pop);
}

}  // namespace

// The screen is opened before the menu is loaded because widgets copy the default frame width, and
// list boxes measure the font, in their constructors.
int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "tests/data/demo.cfg";
  gui::InitScreen(file);
  SetDemoPalette();
  gui::ClearScreen();
  gui::InitCursor();
  gui::ShowCursor();
  gui::Menu* menu = gui::LoadMenu(file, "DEMO");
  if (menu == nullptr) {
    gui::CloseScreen();
    std::cout << "No DEMO menu in " << file << std::endl;
    return 1;
  }
  // The checked cast covers both a missing item 6 and one of another kind. AddItem does not
  // redraw, so the list is filled before the menu runs.
  if (auto* list = dynamic_cast<gui::ListBox*>(menu->FindById(6))) {
    for (int i = 1; i <= 30; ++i) list->AddItem("List item number " + std::to_string(i));
  }
  bool sliderOff = false;
  for (;;) {
    gui::Widget* w = nullptr;
    if (!menu->Run(w)) break;
    switch (w->id) {
      case 1: {
        auto* sw = static_cast<gui::Switch*>(w);
        sw->SetState(!sw->isOn);
        Tell(*menu, sw->isOn ? "Switch on" : "Switch off");
        break;
      }
      case 2: {
        std::string name = "TEXTURE.INC";
        const gui::Rect r{240, 200, 399, 259};
        // The condition is evaluated before either branch, so the message is built from name as
        // the dialog left it.
        Tell(*menu, gui::InputDialog(r, "File name", name) ? "Typed: " + name : "Cancelled");
        break;
      }
      case 4:
        RunPopUp(file);
        break;
      case 5:
        Tell(*menu, "Slider: " + static_cast<gui::Slider*>(w)->ValueText());
        break;
      case 6: {
        auto* list = static_cast<gui::ListBox*>(w);
        // selectedRow counts from the top visible row, starting at 1; with 0, no selection, the
        // item is null and the label is emptied.
        const gui::ListItem* item = list->ItemAtRow(list->selectedRow);
        Tell(*menu, item != nullptr ? item->text : "");
        break;
      }
      case 7:
        sliderOff = !sliderOff;
        // The flag is flipped first, so the same value picks the action and the caption offering
        // the opposite one.
        if (sliderOff) {
          menu->DisableItem(5);
        } else {
          menu->EnableItem(5);
        }
        static_cast<gui::TextButton*>(w)->SetCaption(sliderOff ? "Enable slider" : "Disable slider");
        break;
      case 99:
        gui::Dispose(menu);
        gui::CloseScreen();
        return 0;
      default:
        break;
    }
  }
  gui::Dispose(menu);
  gui::CloseScreen();
  return 0;
}
