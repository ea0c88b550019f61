#pragma once
// The widget objects of every screen: a menu holds its widgets in a list,
// polls them in definition order (Run) and hands back the one that reports.
// Behaviour (Poll, Contains and the setters) lives in widgets.cpp and
// event_loop.cpp; the look of every type in widget_draw.cpp.
//
// Objects are made with platform::HeapNew, which yields null when memory is
// short; callers test the result. A menu owns its widgets and disposes of
// them in its Done; whoever made a menu disposes of it with Dispose(menu).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/types.h"
#include "gui/object_list.h"

namespace gui {

using common::Point;
using common::Rect;

constexpr std::size_t kMaxCaption = 30;
constexpr std::size_t kMaxUnit = 10;
constexpr std::size_t kMaxSliderText = 80;

// The code a waiting keystroke is compared with a hotkey by: a keystroke
// with a character gives that character (a..z as A..Z) with a zero high
// byte, an extended key its whole code. So letters match in either case and
// Shift+F1 does not match F1.
std::uint16_t HotkeyCode(std::uint16_t keystroke);

// Blanks removed at both ends.
std::string TrimBlanks(std::string_view s);

class Widget : public ListNode {
 public:
  Widget(std::int16_t id, Rect bounds);

  // One look at the pointer and the keys; true when the widget reports.
  virtual bool Poll() = 0;
  virtual bool Contains(Point p) = 0;
  virtual void Draw() = 0;
  // Dots of the background colour over the inside; the bevel stays.
  virtual void DrawDisabled();

  void Disable();
  void Enable();
  // Moves the widget by (dx, dy) (a menu moves its widgets by its origin).
  virtual void MoveBy(std::int16_t dx, std::int16_t dy);
  void SetColour(std::int16_t colourIndex) { colour = colourIndex; }
  void MarkUndrawn() { drawn = false; }

  std::int16_t id = 0;
  Rect bounds;
  bool pressed = false;
  bool drawn = false;
  std::int16_t colour = 0;  // 0: the type's default face
  std::int16_t frameWidth = 1;
  bool disabled = false;
};

class TextButton : public Widget {
 public:
  TextButton(std::int16_t id, Rect bounds, std::string_view caption);

  bool Poll() override;
  bool Contains(Point p) override;
  void Draw() override;
  // Redraws only when the text changes and the button is on the screen.
  virtual void SetCaption(std::string_view text);

  void SetTextColour(std::int16_t colourIndex) { textColour = colourIndex; }
  // "F<n>" gives function key n (a bad number keeps the hotkey); any other
  // word the caption's first letter.
  void SetHotkey(std::string_view word);
  // L C R / T M B; other letters ignored, later ones win.
  void SetAlignment(std::string_view letters);
  // The press-and-release logic shared with Switch; true on a release over
  // the button after a press.
  bool TrackPress();

  std::string caption;
  std::int16_t textColour = 0;  // 0: white
  std::uint16_t hotkey = 0;     // 0: none
  std::uint8_t alignH = 1;      // 0 left, 1 centre, 2 right
  std::uint8_t alignV = 1;      // 0 top, 1 middle, 2 bottom

 protected:
  void DrawFace();
  void DrawCaption(std::string_view text);
};

class Switch : public TextButton {
 public:
  Switch(std::int16_t id, Rect bounds, std::string_view caption);
  void Draw() override;
  void SetState(bool on);

  bool isOn = false;
};

class Label : public TextButton {
 public:
  // style 0 flat, 1 raised, 2 sunken, other values no background.
  Label(std::int16_t id, Rect bounds, std::string_view text, std::int16_t style);
  bool Poll() override { return false; }
  bool Contains(Point) override { return false; }
  void Draw() override;
  void SetCaption(std::string_view newText) override;
  // The lines Draw writes in the current font: the text as one line, or,
  // when it is wider than the label and the label is two lines high or
  // more, the text broken at its blanks into lines that fit (a word wider
  // than the label gets a line of its own).
  std::vector<std::string> Lines() const;

  std::int16_t style = 0;
  std::string text;
};

// The lines of a broken label text stand half a line apart; the height of
// a block of that many lines.
std::int16_t LabelLinePitch();
std::int32_t LabelBlockHeight(std::size_t lines);

class Slider : public Widget {
 public:
  // The bounds may come in either order.
  Slider(std::int16_t id, Rect bounds, float a, float b, std::int16_t fieldWidth, std::int16_t decimals,
         std::string_view unit);

  bool Poll() override;
  // Hit test on the track; while pressed it also moves the value there.
  bool Contains(Point p) override;
  // The value stands beside the knob, never under it; a disabled slider has
  // no knob, a grey value and dark dots.
  void Draw() override;
  void DrawDisabled() override;

  float GetValue() const;
  // Values outside [minimum, maximum] and the current value are ignored.
  void SetValue(float x);
  // The printed value: GetValue with fieldWidth and decimals, then unit,
  // blanks trimmed.
  std::string ValueText() const;

  std::int16_t knobPos = 0;
  float fraction = 0.0f;
  float value = 0.0f;
  float minimum = 0.0f;
  float maximum = 0.0f;
  float range = 0.0f;
  std::int16_t fieldWidth = 0;
  std::int16_t decimals = 0;
  std::string unit;
};

// One row of a list box.
class ListItem : public ListNode {
 public:
  explicit ListItem(std::string_view itemText);
  std::string text;
};

class ListBox : public Widget {
 public:
  ListBox(std::int16_t id, Rect bounds, std::int16_t barPercent);

  // Disposes of the items.
  void Done() override;
  bool Poll() override;
  bool Contains(Point p) override;
  void Draw() override;
  void MoveBy(std::int16_t dx, std::int16_t dy) override;
  // No row highlighted; a list on the screen is drawn again.
  virtual void ClearSelection();

  // Adds a row of text (cut to 255 characters); false when memory is short.
  // Does not redraw.
  bool AddItem(std::string_view text);
  // The item shown in a visible row (from 1), or null.
  const ListItem* ItemAtRow(std::int16_t row) const;

  // Highlights visible row (from 1); 0 clears; rows without an item clear.
  void Select(std::int16_t row);
  // Makes item t (from 1) the first row, kept within the list.
  void ScrollTo(std::int32_t t);
  void DrawItems();
  void DrawScrollBar();

  // The layout, from the bounds, the bar's share and the font's height;
  // kept up to date by the constructor and MoveBy.
  Rect listRect;
  Rect barRect;
  std::int16_t barPercent = 0;
  bool pointerInList = false;
  std::int16_t visibleRows = 0;
  std::int16_t topRow = 0;  // 0: not yet set
  ObjectList items;
  std::int16_t selectedRow = 0;

 private:
  std::int16_t RowAt(Point p) const;
  void Layout();
};

class Menu : public ObjectList {
 public:
  Menu(std::int16_t x, std::int16_t y);

  // Hides a shown menu, then disposes of its widgets.
  void Done() override;
  virtual void Show();
  // Marks every widget undrawn; a plain menu erases nothing.
  virtual void Hide();
  // Whether the last Show could not save the screen under the menu (too
  // large an area, or a short heap), so that its pixels stay when it is
  // hidden and its owner must draw its screen again. A plain menu saves
  // nothing and is drawn over by its owner: false.
  virtual bool LostBackground() const { return false; }

  // Moves the widget by the menu's origin and appends it; null is ignored.
  void Insert(Widget* widget);
  // The first widget with this id, or null.
  Widget* FindById(std::int16_t widgetId) const;
  void DisableItem(std::int16_t widgetId);
  void EnableItem(std::int16_t widgetId);

  // The modal loop: true with the widget that reported, false with null
  // when the user pressed and released the right button, or asked to quit.
  bool Run(Widget*& selected);

  // What Run carries from one pass to the next.
  struct RunState {
    bool rightSeen = false;
  };
  enum class PassResult { kNothing, kSelected, kCancelled };
  // One pass over the widgets in definition order, as Run makes it.
  PassResult PollOnce(RunState& state, Widget*& selected);

  std::int16_t originX = 0;
  std::int16_t originY = 0;
  bool shown = false;

 private:
  // Only widgets go into a menu (Insert).
  using ObjectList::Append;
};

class PopMenu : public Menu {
 public:
  PopMenu(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

  void Done() override;
  // Saves the screen under the pop-up and its shadow, draws the frame, then
  // the widgets.
  void Show() override;
  // Puts the saved screen back, when one is held.
  void Hide() override;
  bool LostBackground() const override { return lostBackground; }

  // The drop shadow's depth in pixels, beyond the right and bottom edges.
  static constexpr std::int16_t kShadowDepth = 3;

  std::int16_t x2 = 0;
  std::int16_t y2 = 0;
  void* saveBuffer = nullptr;
  std::int32_t saveSize = 0;    // 0 while no background is held
  bool lostBackground = false;  // the last Show saved nothing; kept after Hide

 private:
  void DrawPopFrame();
};

}  // namespace gui
