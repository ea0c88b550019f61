// Menu definitions as a hand editor may leave them, built, shown and
// polled on a headless screen: nothing may crash whatever the rectangles.
#include <gtest/gtest.h>

#include <string>

#include "gui/cursor.h"
#include "gui/menu_loader.h"
#include "gui/object_list.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "tests/reliability/reliability_support.h"

namespace {

// Each case's text becomes a one-section configuration file, which is loaded as a menu, shown,
// polled once, hidden and disposed of. The fixture opens a headless screen before the test body
// and closes it afterwards. Beyond the null check on the loaded menu, getting through these calls
// is the whole test.
struct MenuCase {
  const char* name;
  const char* section;  // the text after "[M]"
};
// googletest finds this by argument-dependent lookup, so it must stay in MenuCase's namespace.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuFault : public ::testing::TestWithParam<MenuCase> {
 protected:
  void SetUp() override {
    // Nothing writes none.cfg, hence the default mode.
    reliability::OpenHeadlessScreen(dir_.File("none.cfg"));  // the default 320 x 200 mode
    gui::InitCursor();
  }
  void TearDown() override { reliability::CloseHeadlessScreen(); }
  reliability::ScratchDir dir_{"menu"};
};

TEST_P(MenuFault, ShowsPollsAndHides) {
  const std::string path = dir_.File("M.CFG");
  reliability::WriteFile(path, std::string("[M]\r\n") + GetParam().section);
  gui::Menu* menu = gui::LoadMenu(path, "M");
  // A failure here leaves the body at once, but TearDown still runs.
  ASSERT_NE(menu, nullptr);
  menu->Show();
  gui::Menu::RunState run;
  gui::Widget* selected = nullptr;
  menu->PollOnce(run, selected);
  menu->Hide();
  gui::Dispose(menu);
}

const MenuCase kMenus[] = {
    {"list_upside_down", "POPMENU 100 100 500 500\r\nLIST 1 (0,1000,1000,0) 20\r\n"},
    {"list_without_height", "MENU 0 0\r\nLIST 1 (0,500,1000,500) 20\r\n"},
    {"list_bar_wider_than_list", "MENU 0 0\r\nLIST 1 (0,0,500,500) 400\r\n"},
    {"list_negative_bar", "MENU 0 0\r\nLIST 1 (0,0,500,500) -300\r\n"},
    {"widgets_off_the_screen",
     "MENU 30000 -30000\r\nTEXT 1 (0,0,1000,1000) CM F1 0 0 'X'\r\n"
     "SLIDER 2 (-32768,-32768,32767,32767) 0 0 99 99 'unit'\r\n"},
    {"popup_upside_down", "POPMENU 900 900 -800 -800\r\nLABEL 1 (0,0,1000,1000) CM 2 'x'\r\n"},
    {"frames_wider_than_widgets",
     "MENU 0 0\r\nTEXT 1 (0,0,20,20) CM NO 1 32767 'Wide'\r\n"
     "SWITCH 2 (30,30,40,40) CM NO 1 -5 ''\r\n"},
};
// Names end up like Menus/MenuFault.ShowsPollsAndHides/popup_upside_down, so each case name must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Menus, MenuFault, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
