// How the widgets react to the pointer and the keys, and the menu's modal
// polling loop. Nothing is queued: each widget reads the pointer itself,
// and keys are taken only by the widget that wants them.
#include <cstdint>

#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/rect_ops.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/platform.h"

namespace gui {
namespace {

constexpr std::uint16_t kNoButton = 0;

void ReadPointer(Point& p, std::uint16_t& buttons) { PollPointer(p, buttons, false); }

// The character of the waiting keystroke, 0 when none is waiting.
std::uint8_t WaitingCharacter() {
  if (!platform::KeyWaiting()) return 0;
  return static_cast<std::uint8_t>(platform::PeekKey() & 0xFFu);
}

}  // namespace

// ---- Buttons and switches ------------------------------------------------------
//
// TrackPress, one call per pass (pointer over the button or not, left button):
//   over, down, not pressed  -> pressed, drawn sunken         -> false
//   over, up, pressed        -> released, drawn raised        -> true (fires)
//   off, pressed             -> released, drawn raised        -> false
//   anything else            -> no change                     -> false
// So a press that starts elsewhere still arms the button once the pointer
// comes over it with the button down.

bool TextButton::Contains(Point p) { return PointInRect(p, bounds); }

bool TextButton::TrackPress() {
  if (!drawn) Draw();
  if (disabled) return false;
  Point p;
  std::uint16_t buttons = 0;
  ReadPointer(p, buttons);
  if (Contains(p)) {
    if (buttons == kNoButton) {
      if (pressed) {
        pressed = false;
        Draw();
        return true;
      }
    } else if (buttons == platform::buttons::kLeft) {
      if (!pressed) {
        pressed = true;
        Draw();
      }
    }
  } else if (pressed) {
    pressed = false;
    Draw();
  }
  return false;
}

bool TextButton::Poll() {
  bool result = TrackPress();
  if (disabled) return false;
  if (hotkey != 0 && !result && platform::KeyWaiting()) {
    if (HotkeyCode(platform::PeekKey()) == hotkey) {
      result = true;
      platform::ReadKeyCode();
    }
  }
  return result;
}

// ---- Slider ---------------------------------------------------------------------
//
// Poll, pointer over the track:
//   down, not pressed -> pressed, drawn                    -> true
//   down, pressed     -> value follows the pointer (Contains) -> true
//   up, pressed       -> released, drawn                   -> true (last report)
//   key "0" / "1"     -> minimum / maximum, key taken      -> true
// Pointer beside the track (left or right of it, within its height) while
// pressed: still dragging, the knob at that end, so a quick drag past an end
// reaches it. Pointer above or below the track while pressed: released
// without a report.

bool Slider::Contains(Point p) {
  const std::int16_t f = FrameWidth();
  Rect track = bounds;
  track.x1 = static_cast<std::int16_t>(track.x1 + 3 * f);
  track.x2 = static_cast<std::int16_t>(track.x2 - 3 * f);
  if (pressed && p.y >= track.y1 && p.y <= track.y2 && track.x1 <= track.x2) {
    if (p.x < track.x1) p.x = track.x1;
    if (p.x > track.x2) p.x = track.x2;
  }
  if (!PointInRect(p, track)) return false;
  const std::int32_t width = std::int32_t{track.x2} - track.x1;
  float v = minimum;
  // A track one pixel wide has nowhere to slide; it stays at the minimum.
  if (width > 0) {
    v = static_cast<float>(static_cast<long double>(std::int32_t{p.x} - track.x1) * static_cast<long double>(range) /
                               static_cast<long double>(width) +
                           static_cast<long double>(minimum));
  }
  if (pressed) SetValue(v);
  return true;
}

bool Slider::Poll() {
  if (!drawn) Draw();
  bool result = false;
  if (disabled) return false;
  Point p;
  std::uint16_t buttons = 0;
  ReadPointer(p, buttons);
  if (Contains(p)) {
    if (buttons == kNoButton) {
      if (pressed) {
        result = true;
        pressed = false;
        Draw();
      }
    } else if (buttons == platform::buttons::kLeft) {
      if (!pressed) {
        pressed = true;
        Draw();
      }
      result = true;
    }
    const std::uint8_t c = WaitingCharacter();
    if (c == '0') {
      SetValue(minimum);
      result = true;
      platform::ReadKeyCode();
    } else if (c == '1') {
      SetValue(maximum);
      result = true;
      platform::ReadKeyCode();
    }
  } else if (pressed) {
    pressed = false;
    Draw();
  }
  return result;
}

// ---- ListBox --------------------------------------------------------------------
//
// Poll, pointer over the widget:
//   down over the rows      -> the row under the pointer is selected
//   down over the bar       -> selection cleared, scrolled to that point
//   up after a press        -> true when over the rows with a row selected
//   PgUp / PgDn waiting     -> taken, scrolled by one page
// Pointer off the widget while pressed: selection cleared, still pressed.

bool ListBox::Contains(Point p) {
  if (!PointInRect(p, bounds)) return false;
  pointerInList = !PointInRect(p, barRect);
  return true;
}

std::int16_t ListBox::RowAt(Point p) const {
  std::int32_t h = FontTextHeight();
  if (h < 1) h = 1;
  std::int32_t row = (std::int32_t{p.y} - 4 - listRect.y1) / h + 1;
  if (row > visibleRows) row = visibleRows;
  return static_cast<std::int16_t>(row);
}

bool ListBox::Poll() {
  bool result = false;
  if (disabled) return false;
  Point p;
  std::uint16_t buttons = 0;
  ReadPointer(p, buttons);
  if (Contains(p)) {
    if (buttons == kNoButton) {
      if (pressed) {
        result = pointerInList && selectedRow != 0;
        pressed = false;
      }
    } else if (buttons == platform::buttons::kLeft) {
      pressed = true;
      if (pointerInList) {
        Select(RowAt(p));
      } else {
        Select(0);
        const std::int32_t span = std::int32_t{barRect.y2} - barRect.y1;
        // A bar without height has only its top to click on.
        const std::int32_t target = span > 0 ? (std::int32_t{p.y} - barRect.y1) * items.Count() / span : 0;
        ScrollTo(target);
      }
    }
    if (platform::KeyWaiting()) {
      const std::uint16_t key = platform::PeekKey();
      if (key == platform::keys::kPgUp) {
        platform::ReadKeyCode();
        ScrollTo(std::int32_t{topRow} - visibleRows);
      } else if (key == platform::keys::kPgDn) {
        platform::ReadKeyCode();
        ScrollTo(std::int32_t{topRow} + visibleRows);
      }
    }
  } else if (pressed) {
    Select(0);
  }
  return result;
}

void ListBox::Select(std::int16_t row) {
  if (row < 0) row = 0;
  if (row == selectedRow) return;
  HideCursor();
  const std::int16_t h = FontTextHeight();
  Rect r = listRect;
  r.x1 = static_cast<std::int16_t>(r.x1 + 1);
  r.x2 = static_cast<std::int16_t>(r.x2 - 1);
  if (selectedRow != 0) {
    r.y1 = static_cast<std::int16_t>(listRect.y1 + 4 + (selectedRow - 1) * h);
    r.y2 = static_cast<std::int16_t>(r.y1 + h);
    DrawFrame(r, kPressedFaceColour, kPressedFaceColour);
  }
  // A row below the last item holds nothing to select.
  const std::int32_t first = topRow < 1 ? 1 : topRow;
  if (first + row - 1 > items.Count()) row = 0;
  selectedRow = row;
  if (row != 0) {
    r.y1 = static_cast<std::int16_t>(listRect.y1 + 4 + (row - 1) * h);
    r.y2 = static_cast<std::int16_t>(r.y1 + h);
    DrawFrame(r, kLightEdgeColour, kDarkEdgeColour);
  }
  ShowCursor();
}

void ListBox::ScrollTo(std::int32_t t) {
  const std::int32_t n = items.Count();
  if (t + visibleRows > n) t = n - visibleRows + 1;
  if (t < 1) t = 1;
  if (t == topRow) return;
  topRow = static_cast<std::int16_t>(t);
  HideCursor();
  DrawScrollBar();
  DrawItems();
  ShowCursor();
}

// ---- Menu -----------------------------------------------------------------------

Menu::PassResult Menu::PollOnce(RunState& state, Widget*& selected) {
  bool cancel = false;
  // A release of the right button after a press cancels the menu.
  const auto watchRightButton = [&state, &cancel] {
    Point p;
    std::uint16_t buttons = 0;
    ReadPointer(p, buttons);
    if (buttons == kNoButton && state.rightSeen) {
      cancel = true;
    } else if (buttons == platform::buttons::kRight) {
      state.rightSeen = true;
    }
  };
  // A menu without widgets still has to see the right button, or its loop
  // could never end.
  if (head == nullptr) watchRightButton();
  for (ListNode* node = head; node != nullptr; node = node->next) {
    Widget* widget = static_cast<Widget*>(node);
    if (widget->Poll()) {
      selected = widget;
      return PassResult::kSelected;
    }
    watchRightButton();
  }
  if (cancel) {
    selected = nullptr;
    return PassResult::kCancelled;
  }
  return PassResult::kNothing;
}

bool Menu::Run(Widget*& selected) {
  selected = nullptr;
  // A closed window ends every modal loop as a cancel.
  if (platform::QuitRequested()) return false;
  if (!shown) Show();
  Point p;
  std::uint16_t buttons = 0;
  ReadPointer(p, buttons);
  RunState state;
  for (;;) {
    if (platform::QuitRequested()) {
      selected = nullptr;
      return false;
    }
    const PassResult result = PollOnce(state, selected);
    if (result == PassResult::kSelected) return true;
    if (result == PassResult::kCancelled) return false;
  }
}

}  // namespace gui
