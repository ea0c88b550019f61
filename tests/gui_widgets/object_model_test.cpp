// Rectangles, the object list, the menus' lookups and the widgets' setters.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "gui/rect_ops.h"
#include "gui/widgets.h"
#include "widget_fixture.h"

namespace gui {
namespace {

// Checks the rectangle helpers, who frees what in lists and menus, and how the widgets' setters
// treat odd input and needless redraws. Heap tests set a limit, note the largest free block and
// compare it after Done or Dispose, so that a leaked object shows as a smaller block. Redraw tests
// note the surface's generation after the first Draw and compare it after the call under test.
// Widgets handed to a menu are made on the heap, and a menu built on the stack ends with an
// explicit Done.
TEST(RectOps, SetInsetOffsetAndHitTest) {
  Rect r;
  SetRect(r, 10, 20, 30, 40);
  EXPECT_EQ(r, (Rect{10, 20, 30, 40}));
  InsetRect(r);
  EXPECT_EQ(r, (Rect{11, 21, 29, 39}));
  // From (11, 21, 29, 39): x becomes 11 - 11 = 0 and 29 - 11 = 18, y becomes 21 + 100 = 121 and 39
  // + 100 = 139.
  OffsetRect(r, -11, 100);
  EXPECT_EQ(r, (Rect{0, 121, 18, 139}));
  // Both corners are inside; one past them is not.
  EXPECT_TRUE(PointInRect(Point{0, 121}, r));
  EXPECT_TRUE(PointInRect(Point{18, 139}, r));
  EXPECT_FALSE(PointInRect(Point{19, 139}, r));
  EXPECT_FALSE(PointInRect(Point{0, 120}, r));
  // The coordinates are 16-bit words and wrap as such.
  Rect edge{32767, 0, 32767, 0};
  OffsetRect(edge, 1, 0);
  EXPECT_EQ(edge.x1, -32768);
}

class ObjectModel : public WidgetFixture {};

TEST_F(ObjectModel, ListAppendsInOrderIgnoresNullAndFreesOnDone) {
  platform::SetHeapLimit(1 << 20);
  const std::int64_t room = platform::LargestFreeBlock();
  {
    ObjectList list;
    // Ignoring null lets a caller append the result of a failed allocation without checking it
    // first.
    list.Append(nullptr);
    EXPECT_EQ(list.Count(), 0);
    ListItem* a = Make<ListItem>("a");
    ListItem* b = Make<ListItem>("b");
    list.Append(a);
    list.Append(b);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Last(), b);
    EXPECT_EQ(ObjectList::Next(a), b);
    EXPECT_EQ(ObjectList::Next(b), nullptr);
    list.Done();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), nullptr);
    // Measured while the list is still in scope, so it is Done, not the destructor, that must have
    // freed both items.
    EXPECT_EQ(platform::LargestFreeBlock(), room);
  }
}

TEST_F(ObjectModel, MenuInsertOffsetsAndFindByIdTakesTheFirst) {
  Menu menu(10, 20);
  TextButton* first = Make<TextButton>(int16_t{7}, Rect{0, 0, 50, 30}, "One");
  TextButton* second = Make<TextButton>(int16_t{7}, Rect{100, 0, 150, 30}, "Two");
  menu.Insert(first);
  menu.Insert(second);
  menu.Insert(nullptr);
  EXPECT_EQ(menu.Count(), 2);
  // Insert rewrites the widget's own bounds from menu-relative to screen coordinates: (0, 0, 50,
  // 30) plus the origin (10, 20).
  EXPECT_EQ(first->bounds, (Rect{10, 20, 60, 50}));
  // Duplicate ids are accepted, but the earliest insertion wins, so the second button cannot be
  // reached by id. DisableItem and EnableItem follow the same rule.
  EXPECT_EQ(menu.FindById(7), first);
  EXPECT_EQ(menu.FindById(8), nullptr);
  menu.DisableItem(8);  // nothing to find, nothing happens
  menu.DisableItem(7);
  EXPECT_TRUE(first->disabled);
  EXPECT_FALSE(second->disabled);
  menu.EnableItem(7);
  EXPECT_FALSE(first->disabled);
  menu.Done();
}

TEST_F(ObjectModel, DisposingAMenuFreesItsWidgetsAndListItems) {
  platform::SetHeapLimit(1 << 20);
  const std::int64_t room = platform::LargestFreeBlock();
  Menu* menu = Make<Menu>(int16_t{0}, int16_t{0});
  ListBox* list = Make<ListBox>(int16_t{1}, Rect{0, 0, 100, 100}, int16_t{10});
  ASSERT_TRUE(list->AddItem("first"));
  ASSERT_TRUE(list->AddItem(std::string(300, 'x')));
  // Rows count from 1, so row 2 is the second item; its 300 characters were cut to 255.
  EXPECT_EQ(list->ItemAtRow(2)->text.size(), 255u);
  menu->Insert(list);
  menu->Insert(Make<Slider>(int16_t{2}, Rect{0, 0, 100, 20}, 0.0f, 1.0f, int16_t{4}, int16_t{2}, "%"));
  menu->Show();
  // One call has to free the menu, the list box with its two items, and the slider, even though
  // the menu is shown.
  Dispose(menu);
  EXPECT_EQ(platform::LargestFreeBlock(), room);
}

TEST_F(ObjectModel, ShortHeapYieldsNoObject) {
  platform::SetHeapLimit(0);
  EXPECT_EQ(platform::HeapNew<TextButton>(int16_t{1}, Rect{}, "x"), nullptr);
  // The list box itself lives on the stack; only its item needs the exhausted heap. A failed
  // AddItem returns false and leaves the list as it was.
  ListBox list(1, Rect{0, 0, 10, 10}, 10);
  EXPECT_FALSE(list.AddItem("no room"));
  EXPECT_EQ(list.items.Count(), 0);
}

TEST_F(ObjectModel, NewWidgetsTakeTheGlobalFrameWidthAndCutTheirTexts) {
  SetFrameWidth(1);
  TextButton narrow(1, Rect{}, std::string(40, 'c'));
  // The width is copied at construction: the button made before this call keeps 1, while the label
  // made after it gets 2.
  SetFrameWidth(2);
  Label label(2, Rect{}, std::string(300, 't'), 1);
  // The bounds are given in reverse and must come out sorted as 0 to 10. The unit has 11 letters
  // and is cut to 10.
  Slider slider(3, Rect{}, 10.0f, 0.0f, 3, 0, "millimetres");
  EXPECT_EQ(narrow.frameWidth, 1);
  EXPECT_EQ(narrow.caption.size(), 30u);
  EXPECT_EQ(label.frameWidth, 2);
  EXPECT_TRUE(label.caption.empty());
  EXPECT_EQ(label.text.size(), 255u);
  EXPECT_EQ(slider.unit, "millimetre");
  EXPECT_EQ(slider.minimum, 0.0f);
  EXPECT_EQ(slider.maximum, 10.0f);
  EXPECT_EQ(slider.range, 10.0f);
  EXPECT_EQ(slider.value, 0.0f);
  EXPECT_EQ(slider.fraction, 0.0f);
}

// The key held before the call shows whether a word sets, clears or leaves the hotkey.
struct HotkeyCase {
  const char* word;
  const char* caption;
  std::uint16_t before;
  std::uint16_t expected;
};

class Hotkeys : public ObjectModel, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(Hotkeys, WordGivesKey) {
  const HotkeyCase& c = GetParam();
  TextButton button(1, Rect{}, c.caption);
  button.hotkey = c.before;
  button.SetHotkey(c.word);
  EXPECT_EQ(button.hotkey, c.expected);
}

// Function keys carry their scan code in the high byte: F1 is 0x3B00 and F10 is nine steps on,
// 0x4400. An F without a number changes nothing. YES takes the caption's first character as a
// capital; 0x84 must stay 0x84 without sign extension, and an empty caption clears the key.
INSTANTIATE_TEST_SUITE_P(Words, Hotkeys,
                         ::testing::Values(HotkeyCase{"F1", "Load", 0, 0x3B00}, HotkeyCase{"F10", "Load", 0, 0x4400},
                                           HotkeyCase{"F", "Load", 0x1234, 0x1234},
                                           HotkeyCase{"FX", "Load", 0x1234, 0x1234},
                                           HotkeyCase{"YES", "texture", 0, 'T'}, HotkeyCase{"YES", "7up", 0, '7'},
                                           HotkeyCase{"YES", "\x84rger", 0, 0x84}, HotkeyCase{"YES", "", 0x41, 0}));

// Horizontally 0 is left, 1 centre and 2 right; vertically 0 is top, 1 middle and 2 bottom.
struct AlignCase {
  const char* letters;
  std::uint8_t h;
  std::uint8_t v;
};

class Alignment : public ObjectModel, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, LettersSetAlignment) {
  TextButton button(1, Rect{}, "x");
  button.SetAlignment(GetParam().letters);
  EXPECT_EQ(button.alignH, GetParam().h);
  EXPECT_EQ(button.alignV, GetParam().v);
}

// The order of the letters does not matter across the two directions, and LR ends up right.
// Unknown letters or none leave a new button's centred 1, 1.
INSTANTIATE_TEST_SUITE_P(Letters, Alignment,
                         ::testing::Values(AlignCase{"RB", 2, 2}, AlignCase{"BR", 2, 2}, AlignCase{"LR", 2, 1},
                                           AlignCase{"XYZ", 1, 1}, AlignCase{"", 1, 1}, AlignCase{"LT", 0, 0},
                                           AlignCase{"CM", 1, 1}));

TEST_F(ObjectModel, SetCaptionRedrawsOnlyAChangedCaptionOnTheScreen) {
  TextButton button(1, Rect{10, 10, 100, 40}, "Same");
  button.SetCaption("Hidden");  // not drawn yet: no pixel moves
  EXPECT_EQ(button.caption, "Hidden");
  EXPECT_EQ(Pixel(50, 12), 0);
  button.Draw();
  const std::uint64_t generation = platform::GetSurface().generation;
  button.SetCaption("Hidden");
  EXPECT_EQ(platform::GetSurface().generation, generation);
  button.SetCaption("Other");
  EXPECT_NE(platform::GetSurface().generation, generation);

  Label label(2, Rect{10, 50, 100, 80}, "text", 0);
  label.Draw();
  const std::uint64_t labelGeneration = platform::GetSurface().generation;
  // A label keeps its words in text and its caption stays empty, so the comparison must be with
  // text; against the caption, this call would redraw.
  label.SetCaption("text");
  EXPECT_EQ(platform::GetSurface().generation, labelGeneration);
  label.SetCaption("new text");
  EXPECT_EQ(label.text, "new text");
  EXPECT_TRUE(label.caption.empty());
}

TEST_F(ObjectModel, DisableBeforeDrawOnlySetsTheFlag) {
  TextButton button(1, Rect{10, 10, 100, 40}, "");
  const std::uint64_t generation = platform::GetSurface().generation;
  button.Disable();
  EXPECT_TRUE(button.disabled);
  EXPECT_EQ(platform::GetSurface().generation, generation);
  EXPECT_EQ(Pixel(12, 12), 0);
  button.Draw();
  // The dotted overlay: background dots among the face.
  int dots = 0;
  // The row runs from 12 to 98, two pixels in from the button's sides, to keep clear of the bevel.
  for (int x = 12; x <= 98; ++x) dots += Pixel(x, 16) == 252 ? 1 : 0;
  EXPECT_GT(dots, 0);
}

// a and b are the bounds in either order. start is set before the first Draw, x is the call under
// test, and redraws tells whether that call may touch the surface.
struct SetValueCase {
  float a;
  float b;
  float start;
  float x;
  float expectedValue;
  std::int16_t expectedKnob;
  bool redraws;
};

class SliderValues : public ObjectModel, public ::testing::WithParamInterface<SetValueCase> {};

// Bounds 0..200 wide with F = 2: the knob travels 200 - 12 = 188 pixels.
TEST_P(SliderValues, SetValueMovesKnobAndValue) {
  const SetValueCase& c = GetParam();
  Slider slider(1, Rect{0, 100, 200, 130}, c.a, c.b, 4, 2, "");
  slider.SetValue(c.start);
  slider.Draw();
  const std::uint64_t generation = platform::GetSurface().generation;
  slider.SetValue(c.x);
  EXPECT_FLOAT_EQ(slider.value, c.expectedValue);
  EXPECT_EQ(slider.knobPos, c.expectedKnob);
  EXPECT_EQ(platform::GetSurface().generation != generation, c.redraws);
  EXPECT_FLOAT_EQ(slider.GetValue(), c.expectedValue);
}

// The knob stands at its fraction of 188 pixels: 0.25 x 188 = 47, where a refused value leaves it.
// The last case has reversed bounds, sorted to 0 to 10, so 2.5 is again a quarter and gives 47.
INSTANTIATE_TEST_SUITE_P(Values, SliderValues,
                         ::testing::Values(SetValueCase{0.0f, 1.0f, 0.25f, 0.5f, 0.5f, 94, true},
                                           SetValueCase{0.0f, 1.0f, 0.25f, 1.0f, 1.0f, 188, true},
                                           // The minimum itself puts the knob at the left end.
                                           SetValueCase{0.0f, 1.0f, 0.25f, 0.0f, 0.0f, 0, true},
                                           // Outside the bounds, or the current value: nothing happens.
                                           SetValueCase{0.0f, 1.0f, 0.25f, 1.5f, 0.25f, 47, false},
                                           SetValueCase{0.0f, 1.0f, 0.25f, -0.1f, 0.25f, 47, false},
                                           SetValueCase{0.0f, 1.0f, 0.25f, 0.25f, 0.25f, 47, false},
                                           // 0.125 x 188 = 23.5 rounds to the even 24.
                                           SetValueCase{0.0f, 1.0f, 0.25f, 0.125f, 0.125f, 24, true},
                                           SetValueCase{10.0f, 0.0f, 5.0f, 2.5f, 2.5f, 47, true}));

TEST_F(ObjectModel, SliderWithEqualBoundsStaysAtItsMinimum) {
  Slider slider(1, Rect{0, 100, 200, 130}, 3.0f, 3.0f, 4, 1, "");
  // Equal bounds make the range zero, so the fraction cannot come from dividing by it and must
  // stay 0.
  slider.SetValue(3.0f);
  EXPECT_EQ(slider.fraction, 0.0f);
  EXPECT_EQ(slider.knobPos, 0);
  EXPECT_EQ(slider.GetValue(), 3.0f);
  // NaN compares false with both bounds, so a test for "below or above" alone would let it
  // through.
  slider.SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(slider.GetValue(), 3.0f);
  // One decimal gives three characters in a field of 4; the text carries no leading blank.
  EXPECT_EQ(slider.ValueText(), "3.0");
}

TEST_F(ObjectModel, HideAndShowTwiceDoNothingMore) {
  Menu menu(0, 0);
  TextButton* button = Make<TextButton>(int16_t{1}, Rect{10, 10, 60, 40}, "B");
  menu.Insert(button);
  // Hiding a menu that was never shown must be harmless.
  menu.Hide();
  EXPECT_FALSE(menu.shown);
  menu.Show();
  EXPECT_TRUE(button->drawn);
  const std::uint64_t generation = platform::GetSurface().generation;
  menu.Show();
  EXPECT_EQ(platform::GetSurface().generation, generation);
  menu.Hide();
  // Hide also clears the widgets' drawn flags, although their pixels stay on the screen.
  EXPECT_FALSE(button->drawn);
  // A plain menu erases nothing.
  EXPECT_EQ(Pixel(30, 30), 251);
  menu.Done();
}

TEST_F(ObjectModel, LabelNeverReportsNorContains) {
  Label label(1, Rect{10, 10, 100, 40}, "label", 1);
  Script("move 50 20\nclick left");
  // The point lies well inside the label's bounds, so the refusal comes from the label being no
  // pointer target.
  EXPECT_FALSE(label.Contains(Point{50, 20}));
  Point p;
  std::uint16_t buttons = 0;
  // The label is polled at every step of the scripted move and click, with PollPointer called in
  // between, until the platform asks to quit.
  while (!platform::QuitRequested()) {
    EXPECT_FALSE(label.Poll());
    PollPointer(p, buttons, false);
  }
}

}  // namespace
}  // namespace gui
