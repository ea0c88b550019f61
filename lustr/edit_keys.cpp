/*
 * Answers the editing keys by peeking at the waiting keystroke and removing it only when it is
 * accepted, so a refused key is still there for other readers. Poll leaves its answer in command
 * and slider, which hold until the next Poll.
 */
#include "lustr/edit_keys.h"

#include "gui/cursor.h"
#include "gui/rect_ops.h"
#include "platform/platform.h"

namespace lustr {

// The second corner lies before the first, so the bounds enclose no point.
EditKeys::EditKeys(const gui::Menu& menu) : gui::Widget(0, common::Rect{0, 0, -1, -1}), menu_(menu) {}

gui::Slider* EditKeys::SliderUnderPointer() const {
  common::Point p;
  std::uint16_t buttons = 0;
  gui::PollPointer(p, buttons, false);
  // The static_cast relies on the menu holding widgets only, which Menu::Insert ensures; the first
  // enabled slider under the pointer wins.
  for (gui::ListNode* n = menu_.First(); n != nullptr; n = gui::ObjectList::Next(n)) {
    auto* s = dynamic_cast<gui::Slider*>(static_cast<gui::Widget*>(n));
    if (s != nullptr && !s->disabled && gui::PointInRect(p, s->bounds)) return s;
  }
  return nullptr;
}

bool EditKeys::Poll() {
  if (!drawn) Draw();
  // Cleared on every poll, so an old command is not taken for a new one.
  command = EditCommand::kNone;
  slider = nullptr;
  if (!platform::KeyWaiting()) return false;
  const std::uint16_t key = platform::PeekKey();
  EditCommand c = EditCommand::kNone;
  switch (key) {
    case kUndoKey:
      c = EditCommand::kUndo;
      break;
    case kRedoKey:
      c = EditCommand::kRedo;
      break;
    case kTrueColourKey:
    case kTrueColourShiftKey:
      c = EditCommand::kTrueColour;
      break;
    case platform::keys::kEnter:
      c = EditCommand::kExactValue;
      break;
    case platform::keys::kLeft:
      c = EditCommand::kStepDown;
      break;
    case platform::keys::kRight:
      c = EditCommand::kStepUp;
      break;
    default:
      return false;
  }
  if (c != EditCommand::kUndo && c != EditCommand::kRedo && c != EditCommand::kTrueColour) {
    slider = SliderUnderPointer();
    // Not over a slider: the key stays for whoever wants it.
    if (slider == nullptr) return false;
  }
  platform::ReadKeyCode();
  command = c;
  return true;
}

}  // namespace lustr
