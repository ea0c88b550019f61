// Menu.Run and the widgets' polls, driven by scripted pointer and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/font.h"
#include "gui/widgets.h"
#include "platform/platform.h"
#include "widget_fixture.h"

namespace gui {
namespace {

// Feeds scripted pointer moves, buttons and keys to menus of buttons, sliders and lists, and
// checks what the menu reports and how the widgets end up. Tests of the final outcome call
// Menu.Run, while tests of what happens on the way use PassUntilQuit, whose callback sees the
// result of each polling pass. A script that runs out leads to a quit request, which is how a loop
// without a selection comes to an end. Widgets share one key queue, so a key that no widget takes
// must still be waiting afterwards.
struct RunCase {
  const char* name;
  const char* script;
  bool expected;            // Run's result
  std::int16_t expectedId;  // of the widget handed back, when expected
  bool endedByScript;       // false: Run ended while the script still ran
  // True where no widget took the key, so whoever reads keys after Run still gets it.
  bool keyLeftWaiting;
};

// Buttons: 1 "Apple" (100,100)-(200,140) and 2 "Another" (300,100)-(400,140),
// both with hotkey A; 3 (100,200)-(200,240) with F1; 4 "Dead", disabled,
// (300,200)-(400,240), hotkey D.
class MenuRun : public WidgetFixture, public ::testing::WithParamInterface<RunCase> {
 protected:
  // The base fixture is set up before the menu is made and torn down after the menu is disposed
  // of, so the widgets live entirely within it.
  void SetUp() override {
    WidgetFixture::SetUp();
    menu_ = Make<Menu>(int16_t{0}, int16_t{0});
    AddButton(1, Rect{100, 100, 200, 140}, "Apple", "YES");
    AddButton(2, Rect{300, 100, 400, 140}, "Another", "YES");
    AddButton(3, Rect{100, 200, 200, 240}, "Help", "F1");
    TextButton* dead = AddButton(4, Rect{300, 200, 400, 240}, "Dead", "YES");
    dead->Disable();
  }
  void TearDown() override {
    Dispose(menu_);
    WidgetFixture::TearDown();
  }
  TextButton* AddButton(std::int16_t id, Rect r, const char* caption, const char* hot) {
    TextButton* b = Make<TextButton>(id, r, caption);
    // With "YES" the hotkey is taken from the caption, which gives both Apple and Another the
    // letter A; "F1" names the key itself.
    b->SetHotkey(hot);
    menu_->Insert(b);
    return b;
  }
  Menu* menu_ = nullptr;
};

TEST_P(MenuRun, EventsGiveResult) {
  const RunCase& c = GetParam();
  Script(c.script);
  Widget* selected = reinterpret_cast<Widget*>(menu_);  // must be overwritten
  const bool result = menu_->Run(selected);
  EXPECT_EQ(result, c.expected);
  if (c.expected) {
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->id, c.expectedId);
  } else {
    EXPECT_EQ(selected, nullptr);
  }
  // A selection and a quit request can go together: in the "key A" case the script is already
  // over, yet the waiting key still selects its button. The right-click cases expect no quit,
  // which shows that the click itself ended Run.
  EXPECT_EQ(platform::QuitRequested(), c.endedByScript);
  EXPECT_EQ(platform::KeyWaiting(), c.keyLeftWaiting);
  // Whatever happened, no button is left looking pressed.
  for (ListNode* n = menu_->First(); n != nullptr; n = n->next) EXPECT_FALSE(static_cast<Widget*>(n)->pressed);
}

// A button does not need the press to start on it: pressing at (50,50) and releasing over button 1
// selects it, while a release at (250,300), off all the buttons, selects nothing. Of two buttons
// with one hotkey the one inserted first wins. A disabled button leaves its key in the queue. The
// names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MenuRun,
    ::testing::Values(RunCase{"PressOutsideMoveOverRelease",
                              "move 50 50\npress left\nmove 150 120\nwait 10\nrelease left", true, 1, false, false},
                      RunCase{"PressOnDragOffRelease", "move 150 120\npress left\nmove 250 300\nwait 10\nrelease left",
                              false, 0, true, false},
                      RunCase{"RightClickAnywhere", "move 250 300\nclick right", false, 0, false, false},
                      RunCase{"RightClickOverAButton", "move 150 120\nclick right", false, 0, false, false},
                      RunCase{"SharedHotkeyEarlierWins", "key A", true, 1, true, false},
                      RunCase{"LowerCaseLetterFiresCapitalHotkey", "key a", true, 1, true, false},
                      RunCase{"FunctionKey", "key F1", true, 3, true, false},
                      RunCase{"ShiftF1IsNotF1", "key Shift+F1", false, 0, true, true},
                      RunCase{"UnwantedKeyStaysWaiting", "key z", false, 0, true, true},
                      RunCase{"DisabledButtonIgnoresClick", "move 350 220\nclick left", false, 0, true, false},
                      RunCase{"DisabledButtonIgnoresHotkey", "key d", false, 0, true, true},
                      RunCase{"NothingHappens", "wait 10", false, 0, true, false}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

class EventLoop : public WidgetFixture {};

TEST_F(EventLoop, ButtonDrawnReleasedAsSoonAsThePointerLeaves) {
  Menu menu(0, 0);
  TextButton* button = Make<TextButton>(int16_t{1}, Rect{100, 100, 200, 140}, "");
  menu.Insert(button);
  menu.Show();
  // The wait keeps the left button down away from the widget for a while, so that some passes see
  // it held but no longer pressed.
  Script("move 150 120\npress left\nmove 250 300\nwait 50\nrelease left");
  // The checks inside the callback run only if those states occur, so the flags prove afterwards
  // that both were reached.
  bool sawPressed = false;
  bool releasedWhileHeld = false;
  PassUntilQuit(menu, [&](Menu::PassResult r, Widget*) {
    EXPECT_EQ(r, Menu::PassResult::kNothing);
    if (button->pressed) {
      sawPressed = true;
      // 250 is the face of a pressed button at this point and 251 that of a released one.
      EXPECT_EQ(Pixel(150, 104), 250);
    } else if (sawPressed && backend_->Buttons() == 1) {
      releasedWhileHeld = true;
      EXPECT_EQ(Pixel(150, 104), 251);
    }
  });
  EXPECT_TRUE(sawPressed);
  EXPECT_TRUE(releasedWhileHeld);
}

// The quit is queued before Run starts. The result is the same as for a right click, false and a
// null widget, so a caller must ask QuitRequested to tell the two apart.
TEST_F(EventLoop, QuitRequestEndsRunAsACancel) {
  Menu menu(0, 0);
  menu.Insert(Make<TextButton>(int16_t{1}, Rect{100, 100, 200, 140}, "B"));
  backend_->QueueQuit();
  Widget* selected = nullptr;
  EXPECT_FALSE(menu.Run(selected));
  EXPECT_EQ(selected, nullptr);
  menu.Done();
}

TEST_F(EventLoop, EmptyMenuStillEndsOnTheRightButton) {
  Menu menu(0, 0);
  Script("click right");
  Widget* selected = nullptr;
  EXPECT_FALSE(menu.Run(selected));
  // Without a quit request the script had not simply run out: Run noticed the right click with no
  // widget to poll.
  EXPECT_FALSE(platform::QuitRequested());
}

TEST_F(EventLoop, PassThatSawTheRightReleaseStillPollsTheWidgetsAfterIt) {
  Menu menu(0, 0);
  menu.Insert(Make<TextButton>(int16_t{1}, Rect{100, 100, 200, 140}, "Apple"));
  TextButton* later = Make<TextButton>(int16_t{2}, Rect{300, 100, 400, 140}, "Banana");
  later->SetHotkey("YES");
  menu.Insert(later);
  menu.Show();
  // The right button went down in an earlier pass and is up now: the first
  // widget's turn ends the loop, but only after the second one has had its
  // say, and it takes the key.
  Script("key b");
  Menu::RunState state;
  state.rightSeen = true;
  Widget* selected = nullptr;
  // A selection made in the same pass outranks the cancel that the right button would have given.
  EXPECT_EQ(menu.PollOnce(state, selected), Menu::PassResult::kSelected);
  EXPECT_EQ(selected, later);
  EXPECT_FALSE(platform::KeyWaiting());
  menu.Done();
}

// A slider over (100,300)-(400,340) from 0 to 100; with F = 2 the track runs
// from x 106 to 394.
class SliderLoop : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // The track is 288 pixels long, so a pointer at x gives (x - 106) * 100 / 288: 50 at x 250,
    // about 32.64 at 200 and about 67.36 at 300.
    slider_ = Make<Slider>(int16_t{5}, Rect{100, 300, 400, 340}, 0.0f, 100.0f, int16_t{3}, int16_t{0}, "");
    menu_.Insert(slider_);
    menu_.Show();
  }
  void TearDown() override {
    // menu_ is a member and outlives TearDown, so it has to be emptied here, before the base
    // fixture goes.
    menu_.Done();
    WidgetFixture::TearDown();
  }
  Menu menu_{0, 0};
  Slider* slider_ = nullptr;
};

TEST_F(SliderLoop, HeldSliderReportsEveryPassAndFollowsThePointer) {
  // The waits give the loop passes at each position; without the middle one the knob might never
  // be seen at x 250.
  Script("move 200 320\npress left\nmove 250 320\nwait 10\nmove 300 320\nwait 10\nrelease left");
  std::vector<Menu::PassResult> passes;
  std::vector<float> values;
  PassUntilQuit(menu_, [&](Menu::PassResult r, Widget* w) {
    passes.push_back(r);
    if (r == Menu::PassResult::kSelected) {
      EXPECT_EQ(w, slider_);
      values.push_back(slider_->GetValue());
    }
  });
  // One unbroken run of reports, from the press to the release.
  std::size_t first = 0;
  while (first < passes.size() && passes[first] != Menu::PassResult::kSelected) ++first;
  // Ends up one past the last report of the first run, so any later report breaks the loop of
  // checks below.
  std::size_t last = first;
  while (last < passes.size() && passes[last] == Menu::PassResult::kSelected) ++last;
  ASSERT_LT(first, passes.size());
  for (std::size_t i = last; i < passes.size(); ++i) EXPECT_EQ(passes[i], Menu::PassResult::kNothing) << i;
  // The knob went through the middle position on its way.
  const float at250 = static_cast<float>((250.0L - 106.0L) * 100.0L / 288.0L);
  const float at300 = static_cast<float>((300.0L - 106.0L) * 100.0L / 288.0L);
  // The value is searched for because the number of passes spent at each position is not fixed.
  EXPECT_NE(std::find_if(values.begin(), values.end(), [&](float v) { return std::abs(v - at250) < 1e-3f; }),
            values.end());
  EXPECT_NEAR(slider_->GetValue(), at300, 1e-3f);
  EXPECT_FALSE(slider_->pressed);
}

TEST_F(SliderLoop, LeavingTheTrackReleasesWithoutAReport) {
  // At y 400 the pointer is below the slider, which ends at 340, so the slider lets go and the
  // later release is not its own.
  Script("move 200 320\npress left\nwait 10\nmove 200 400\nwait 10\nrelease left");
  std::vector<Menu::PassResult> passes;
  PassUntilQuit(menu_, [&](Menu::PassResult r, Widget*) { passes.push_back(r); });
  EXPECT_FALSE(slider_->pressed);
  EXPECT_EQ(passes.back(), Menu::PassResult::kNothing);
  // While held over the track the knob went to the pointer, and stayed
  // there when the pointer left.
  EXPECT_NEAR(slider_->GetValue(), static_cast<float>((200.0L - 106.0L) * 100.0L / 288.0L), 1e-3f);
}

struct PastEndCase {
  const char* name;
  const char* script;    // after a press at x 300 over the track
  float value;           // at the end
  bool releaseReported;  // the release gave the last report
};

class SliderPastEnd : public SliderLoop, public ::testing::WithParamInterface<PastEndCase> {};

// Beside the track, within its height, the held slider goes on dragging
// with the knob at that end; above or below it lets go as before.
TEST_P(SliderPastEnd, HeldSliderBesideItsTrackSitsAtThatEnd) {
  const PastEndCase& c = GetParam();
  // Every case starts held at x 300, a value of about 67.36, and the two outcomes differ in
  // whether the later moves change it.
  Script(std::string("move 300 320\npress left\nwait 10\n") + c.script + "\nwait 10\nrelease left");
  bool releaseReported = false;
  PassUntilQuit(menu_, [&](Menu::PassResult r, Widget*) {
    // While dragging, reports come with pressed still set; a report with pressed already cleared
    // is the one made by the release.
    if (r == Menu::PassResult::kSelected && !slider_->pressed) releaseReported = true;
  });
  EXPECT_FALSE(slider_->pressed);
  EXPECT_NEAR(slider_->GetValue(), c.value, 1e-3f);
  EXPECT_EQ(releaseReported, c.releaseReported);
}

// Heights 301 and 339 still count as beside the track, while 299 and 341 are just outside the
// slider's 300 to 340 and make it let go with its value kept. At x 398 the pointer is within the
// slider's rectangle but past the track's end at 394, so the value is 100.
INSTANTIATE_TEST_SUITE_P(Moves, SliderPastEnd,
                         ::testing::Values(PastEndCase{"LeftOfTheTrack", "move 20 320", 0.0f, true},
                                           PastEndCase{"RightOfTheTrack", "move 700 320", 100.0f, true},
                                           PastEndCase{"OnTheBevelBesideTheTrack", "move 398 301", 100.0f, true},
                                           PastEndCase{"PastTheEndAndBack", "move 0 339\nwait 10\nmove 200 320",
                                                       static_cast<float>((200.0L - 106.0L) * 100.0L / 288.0L), true},
                                           PastEndCase{"AboveTheTrack", "move 700 299",
                                                       static_cast<float>((300.0L - 106.0L) * 100.0L / 288.0L), false},
                                           PastEndCase{"BelowTheTrack", "move 20 341",
                                                       static_cast<float>((300.0L - 106.0L) * 100.0L / 288.0L), false}),
                         [](const ::testing::TestParamInfo<PastEndCase>& info) {
                           return std::string(info.param.name);
                         });

// Without a press the pointer beside the track is not on the slider.
TEST_F(SliderLoop, BesideTheTrackIsOffTheSliderWhileNotPressed) {
  EXPECT_FALSE(slider_->Contains(Point{20, 320}));
  // Columns 105 and 106 pin the left edge of the track, whose first column belongs to it.
  EXPECT_FALSE(slider_->Contains(Point{105, 320}));
  EXPECT_TRUE(slider_->Contains(Point{106, 320}));
}

TEST_F(SliderLoop, ThePressingPassLeavesTheValueAndTheNextOneMovesIt) {
  // Starts away from the roughly 32.64 that x 200 stands for, so the pass that moves the knob can
  // be told from the one that presses it.
  slider_->SetValue(50.0f);
  Script("move 200 320\nwait 10\npress left\nwait 10\nrelease left");
  bool wasPressed = false;
  std::size_t pressPass = 0;
  std::vector<float> values;
  PassUntilQuit(menu_, [&](Menu::PassResult, Widget*) {
    // Taken before this pass's value is stored, so the size is the index that value will get.
    if (slider_->pressed && !wasPressed) pressPass = values.size();
    wasPressed = slider_->pressed;
    values.push_back(slider_->GetValue());
  });
  // The wait before the press gives at least one earlier pass; the next check makes sure that the
  // pass after the press exists before it is indexed.
  ASSERT_GT(pressPass, 0u);
  ASSERT_LT(pressPass + 1, values.size());
  EXPECT_EQ(values[pressPass], 50.0f);
  EXPECT_NEAR(values[pressPass + 1], static_cast<float>((200.0L - 106.0L) * 100.0L / 288.0L), 1e-3f);
}

struct SliderKeyCase {
  const char* script;
  bool disabled;
  bool reports;
  float value;
  bool keyLeft;
};

class SliderKeys : public SliderLoop, public ::testing::WithParamInterface<SliderKeyCase> {};

// Key 1 jumps to the upper end and key 0 to the lower, and each counts as a selection. Starting
// from 50 makes both jumps visible, and the ends are hit exactly, so no tolerance is needed.
TEST_P(SliderKeys, DigitsOverTheTrackJump) {
  const SliderKeyCase& c = GetParam();
  slider_->SetValue(50.0f);
  if (c.disabled) slider_->Disable();
  Script(c.script);
  Widget* selected = nullptr;
  EXPECT_EQ(menu_.Run(selected), c.reports);
  EXPECT_EQ(selected, c.reports ? slider_ : nullptr);
  EXPECT_EQ(slider_->GetValue(), c.value);
  EXPECT_EQ(platform::KeyWaiting(), c.keyLeft);
}

// The pointer at (200,320) is over the track and at (200,400) below it. A key that is refused,
// because the pointer is elsewhere or the slider is disabled, stays in the queue and the value
// stays 50.
INSTANTIATE_TEST_SUITE_P(Keys, SliderKeys,
                         ::testing::Values(SliderKeyCase{"move 200 320\nkey 1", false, true, 100.0f, false},
                                           SliderKeyCase{"move 200 320\nkey 0", false, true, 0.0f, false},
                                           // Away from the track the key is not the slider's.
                                           SliderKeyCase{"move 200 400\nkey 1", false, false, 50.0f, true},
                                           SliderKeyCase{"move 200 320\nkey 1", true, false, 50.0f, true},
                                           SliderKeyCase{"move 200 320\nclick left", true, false, 50.0f, false}));

// A list at (100,100) whose height holds exactly four rows of the font.
class ListLoop : public WidgetFixture {
 protected:
  // Must run before RowPoint, which needs both the list and the font height. It returns void
  // because the ASSERT macros can only leave a void function.
  void Build(int items, int rows = 4) {
    h_ = FontTextHeight();
    // The extra half row is room around the rows but too little for another one. With a font
    // height of 16, four rows give 4 * 16 + 8 = 72, so the list ends at y 172.
    list_ = Make<ListBox>(int16_t{9}, Rect{100, 100, 300, static_cast<std::int16_t>(100 + rows * h_ + h_ / 2)},
                          int16_t{10});
    for (int i = 1; i <= items; ++i) ASSERT_TRUE(list_->AddItem("item " + std::to_string(i)));
    menu_.Insert(list_);
    menu_.Show();
    ASSERT_EQ(list_->visibleRows, rows);
  }
  void TearDown() override {
    menu_.Done();
    WidgetFixture::TearDown();
  }
  // The middle of visible row r.
  std::string RowPoint(int r) const {
    // Rows count from 1 and start 4 pixels below the top of listRect. With a height of 16 the
    // middle of row 3 is 4 + 32 + 8 = 44 pixels down.
    return std::to_string(150) + " " + std::to_string(list_->listRect.y1 + 4 + (r - 1) * h_ + h_ / 2);
  }
  Menu menu_{0, 0};
  ListBox* list_ = nullptr;
  std::int16_t h_ = 0;
};

struct ScrollCase {
  int items;
  int startTop;
  const char* key;
  int expectedTop;
};

class ListScroll : public ListLoop, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ListScroll, PageKeysOverTheList) {
  const ScrollCase& c = GetParam();
  Build(c.items);
  list_->ScrollTo(c.startTop);
  Script("move " + RowPoint(1) + "\nkey " + c.key);
  Widget* selected = nullptr;
  // Scrolling uses up the key but is not a selection, so Run goes on until the script is over.
  EXPECT_FALSE(menu_.Run(selected));
  EXPECT_EQ(list_->topRow, c.expectedTop);
  EXPECT_FALSE(platform::KeyWaiting());
}

// A page is the four visible rows, and the top row is held between 1 and items - 4 + 1. With 10
// items the last top is 7, so PgDn from 5 gives 7 rather than 9, and PgUp from 2 gives 1 rather
// than -2.
INSTANTIATE_TEST_SUITE_P(Pages, ListScroll,
                         ::testing::Values(ScrollCase{10, 5, "PgDn", 7}, ScrollCase{10, 2, "PgUp", 1},
                                           ScrollCase{10, 1, "PgDn", 5}, ScrollCase{10, 7, "PgUp", 3},
                                           // A list shorter than its rows stays at the top.
                                           ScrollCase{3, 3, "PgDn", 1}));

TEST_F(ListLoop, ClickOnARowReportsIt) {
  Build(10);
  list_->ScrollTo(3);
  Script("move " + RowPoint(2) + "\nclick left");
  Widget* selected = nullptr;
  ASSERT_TRUE(menu_.Run(selected));
  EXPECT_EQ(selected, list_);
  // selectedRow counts visible rows, not items: with item 3 at the top, row 2 shows item 4.
  EXPECT_EQ(list_->selectedRow, 2);
  EXPECT_EQ(list_->ItemAtRow(list_->selectedRow)->text, "item 4");
  // The row carries a raised frame.
  EXPECT_EQ(Pixel(150, list_->listRect.y1 + 4 + h_), 253);
}

TEST_F(ListLoop, DraggedOffAndBackTheListStillReportsTheRowReleasedOn) {
  Build(10);
  // At x 50 the pointer is left of the list, which starts at 100. Unlike a button, the list stays
  // pressed while the pointer is away.
  Script("move " + RowPoint(1) + "\npress left\nwait 10\nmove 50 300\nwait 10\nmove " + RowPoint(3) +
         "\nwait 10\nrelease left");
  bool clearedWhileOff = false;
  int reports = 0;
  PassUntilQuit(menu_, [&](Menu::PassResult r, Widget*) {
    if (list_->pressed && list_->selectedRow == 0) clearedWhileOff = true;
    if (r != Menu::PassResult::kSelected) return;
    ++reports;
    EXPECT_EQ(list_->selectedRow, 3);
  });
  // Off the list the selection goes but the press stays, so the release
  // back over a row is a click.
  EXPECT_TRUE(clearedWhileOff);
  // A list reports once, on the release, and not on every held pass as the slider does.
  EXPECT_EQ(reports, 1);
}

TEST_F(ListLoop, RowBelowTheLastItemSelectsNothing) {
  Build(2);
  // Row 4 is on view but has no item with only two in the list. Row 0 stands for no selection.
  Script("move " + RowPoint(4) + "\nclick left");
  Widget* selected = nullptr;
  EXPECT_FALSE(menu_.Run(selected));
  EXPECT_EQ(list_->selectedRow, 0);
}

TEST_F(ListLoop, TopOfTheScrollBarScrollsToTheFirstItemAndClearsTheSelection) {
  Build(10);
  list_->ScrollTo(5);
  list_->Select(2);
  // The top line of the bar stands for the first item. A selection belongs to a visible row, so
  // after scrolling row 2 would show item 2 instead of item 6, and it is cleared.
  Script("move " + std::to_string(list_->barRect.x1 + 5) + " " + std::to_string(list_->barRect.y1) + "\nclick left");
  Widget* selected = nullptr;
  EXPECT_FALSE(menu_.Run(selected));
  EXPECT_EQ(list_->topRow, 1);
  EXPECT_EQ(list_->selectedRow, 0);
}

TEST_F(ListLoop, DisabledListIgnoresClicksAndKeys) {
  Build(10);
  list_->Disable();
  // An enabled list would select on the click and move its top from 1 to 5 on the key; here
  // neither changes and the key is left for others.
  Script("move " + RowPoint(1) + "\nclick left\nkey PgDn");
  Widget* selected = nullptr;
  EXPECT_FALSE(menu_.Run(selected));
  EXPECT_EQ(list_->topRow, 1);
  EXPECT_EQ(list_->selectedRow, 0);
  EXPECT_TRUE(platform::KeyWaiting());
}

}  // namespace
}  // namespace gui
