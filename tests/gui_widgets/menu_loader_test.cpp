// Building menus from configuration sections.
#include "gui/menu_loader.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "common/config.h"
#include "widget_fixture.h"

namespace gui {
namespace {

// Loads menus from the sections of one configuration file and checks the kind, position and fields
// of what comes back, then how each way of failing is reported. Tests that keep a menu store it in
// menu_, reach its widgets by id through Find, and leave the freeing to TearDown. Failures come in
// two forms: a null result when the file, the section or the heap is lacking, and a told or fatal
// error when the section's first line is no menu line.
const std::string kFile = std::string(LUSTR_TEST_DATA_DIR) + "/widgets_menus.cfg";

class MenuLoader : public WidgetFixture {
 protected:
  void TearDown() override {
    // menu_ is still null after tests that stored no menu, so Dispose is called with null here
    // too.
    Dispose(menu_);
    WidgetFixture::TearDown();
  }
  // An unknown id and a widget of another type both end as null, because dynamic_cast gives null
  // for either. EXPECT_NE does not stop the test, so callers assert before using the result. menu_
  // must already be loaded.
  template <typename T>
  T* Find(std::int16_t id) {
    T* w = dynamic_cast<T*>(menu_->FindById(id));
    EXPECT_NE(w, nullptr) << "widget " << id;
    return w;
  }
  Menu* menu_ = nullptr;
};

TEST_F(MenuLoader, PopUpScalesWithTheScreenAndItsWidgetsWithThePopUp) {
  menu_ = LoadMenu(kFile, "POPEXAMPLE");
  PopMenu* pop = dynamic_cast<PopMenu*>(menu_);
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->originX, 159);
  EXPECT_EQ(pop->originY, 143);
  EXPECT_EQ(pop->x2, 478);
  EXPECT_EQ(pop->y2, 334);
  EXPECT_FALSE(pop->shown);
  TextButton* close = Find<TextButton>(99);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->bounds, (Rect{414, 305, 471, 328}));
  EXPECT_EQ(close->caption, "Close");
  EXPECT_EQ(close->textColour, 249);
  EXPECT_EQ(close->hotkey, 0);
  EXPECT_EQ(close->frameWidth, 2);
  EXPECT_EQ(close->alignH, 1);
  EXPECT_EQ(close->alignV, 1);
}

TEST_F(MenuLoader, MainMenuFieldsOfEveryWidgetType) {
  menu_ = LoadMenu(kFile, "mainlike");
  ASSERT_NE(menu_, nullptr);
  EXPECT_EQ(dynamic_cast<PopMenu*>(menu_), nullptr);
  // The unknown keyword made nothing.
  EXPECT_EQ(menu_->Count(), 7);
  // The seven widgets counted above are the ones looked up below: 5, 30, 12, 1, 29, 7 and 40.
  EXPECT_EQ(menu_->FindById(2), nullptr);

  // Basis 639 x 479, then the origin (10, 20).
  TextButton* load = Find<TextButton>(5);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->bounds, (Rect{10, 20, 73, 67}));
  EXPECT_EQ(load->alignH, 0);
  EXPECT_EQ(load->alignV, 1);
  EXPECT_EQ(load->hotkey, 0x3C00);
  EXPECT_EQ(load->textColour, 0);
  EXPECT_EQ(load->frameWidth, 3);

  Switch* texture = Find<Switch>(30);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->hotkey, 'T');
  EXPECT_EQ(texture->textColour, 249);
  EXPECT_EQ(texture->caption, "Texture 1");

  Label* hello = Find<Label>(12);
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(hello->style, 2);
  EXPECT_EQ(hello->text, "Hello world");
  EXPECT_EQ(hello->alignH, 0);
  EXPECT_EQ(hello->alignV, 0);
  EXPECT_EQ(hello->bounds, (Rect{10, 20, 329, 58}));

  Slider* slider = Find<Slider>(1);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minimum, 0.0f);
  EXPECT_EQ(slider->maximum, 255.0f);
  EXPECT_EQ(slider->fieldWidth, 3);
  EXPECT_EQ(slider->decimals, 0);
  EXPECT_EQ(slider->GetValue(), 0.0f);

  // A quoted caption before the fields, and a rectangle relative to the
  // ignored line's (100,100,300,300): (100,200,300,400) in thousandths.
  TextButton* quit = Find<TextButton>(29);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->caption, "Quit");
  // Fractions are cut, not rounded: 639 x 0.1 = 63.9 gives 63, plus the origin's 10 is 73; 479 x
  // 0.2 = 95.8 gives 95, plus 20 is 115.
  EXPECT_EQ(quit->bounds, (Rect{73, 115, 201, 211}));

  ListBox* list = Find<ListBox>(7);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->barPercent, 10);

  EXPECT_EQ(Find<TextButton>(40)->caption.size(), 30u);
}

TEST_F(MenuLoader, EmptyMenuIsAMenu) {
  menu_ = LoadMenu(kFile, "EMPTY");
  ASSERT_NE(menu_, nullptr);
  EXPECT_EQ(menu_->Count(), 0);
}

TEST_F(MenuLoader, MissingFileOrSectionGivesNullAndClosesTheFile) {
  EXPECT_EQ(LoadMenu(kFile + ".missing", "MAINLIKE"), nullptr);
  EXPECT_EQ(LoadMenu(kFile, "NOSUCHMENU"), nullptr);
  // The file was closed: it opens again.
  ASSERT_TRUE(common::OpenConfig(kFile));
  common::CloseConfig();
}

TEST_F(MenuLoader, ShortHeapGivesNullOrFewerWidgets) {
  platform::SetHeapLimit(0);
  EXPECT_EQ(LoadMenu(kFile, "MAINLIKE"), nullptr);
  // Room for the menu and nothing more: every widget line is skipped.
  platform::SetHeapLimit(std::int64_t{1} << 30);
  // Under a known limit, whatever the largest free block lacks is already in use. Adding
  // sizeof(Menu) to that leaves room for exactly the menu.
  const std::int64_t used = (std::int64_t{1} << 30) - platform::LargestFreeBlock();
  platform::SetHeapLimit(used + static_cast<std::int64_t>(sizeof(Menu)));
  menu_ = LoadMenu(kFile, "MAINLIKE");
  ASSERT_NE(menu_, nullptr);
  EXPECT_EQ(menu_->Count(), 0);
}

// During a session the same faults are told, not fatal; the quiet ones stay
// quiet.
TEST_F(MenuLoader, DuringASessionANonMenuFirstLineIsTold) {
  struct Case {
    std::string file;
    const char* section;
    bool loads;
    std::string problem;
  };
  const Case cases[] = {
      {kFile, "BROKEN", false, "no menu line in " + kFile},
      {kFile, "NOSUCHMENU", false, ""},
      {kFile + ".missing", "MAINLIKE", false, ""},
      {kFile, "MAINLIKE", true, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand to prove that the call clears the text on success and on the quiet
    // failures as well.
    std::string problem = "left over";
    Menu* menu = LoadMenuOrTell(c.file, c.section, problem);
    EXPECT_EQ(menu != nullptr, c.loads) << c.section;
    EXPECT_EQ(problem, c.problem) << c.section;
    Dispose(menu);
  }
}

// EXPECT_EXIT matches only what the child process writes to stderr, so cout is redirected there
// first. The redirection stays in the child.
TEST_F(MenuLoader, NonMenuFirstLineEndsTheProgram) {
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        LoadMenu(kFile, "BROKEN");
      },
      ::testing::ExitedWithCode(2), "Cannot load menu\\.");
}

}  // namespace
}  // namespace gui
