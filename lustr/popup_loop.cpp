/*
 * Polls a pop-up until a widget reports or the user leaves it, dropping keys that its widgets
 * leave in the queue.
 */
#include "lustr/popup_loop.h"

#include <cstdint>

#include "gui/cursor.h"
#include "platform/platform.h"

namespace lustr {

bool RunPopUp(gui::Menu& menu, gui::Widget*& selected) {
  selected = nullptr;
  if (platform::QuitRequested()) return false;
  if (!menu.shown) menu.Show();
  common::Point p;
  std::uint16_t buttons = 0;
  gui::PollPointer(p, buttons, false);
  gui::Menu::RunState state;
  bool keySeen = false;
  for (;;) {
    if (platform::QuitRequested()) {
      selected = nullptr;
      return false;
    }
    const gui::Menu::PassResult result = menu.PollOnce(state, selected);
    if (result == gui::Menu::PassResult::kSelected) return true;
    if (result == gui::Menu::PassResult::kCancelled) return false;
    // Every widget had its look at the keys in this pass.
    if (!platform::KeyWaiting()) {
      keySeen = false;
      continue;
    }
    if (platform::PeekKey() == platform::keys::kEsc) {
      platform::ReadKeyCode();
      selected = nullptr;
      return false;
    }
    // The first pass that leaves a key waiting only sets keySeen; the next such pass drops the
    // key. An empty queue in between clears the flag, so a new key gets its own two passes.
    if (keySeen) {
      platform::ReadKeyCode();
      keySeen = false;
    } else {
      keySeen = true;
    }
  }
}

}  // namespace lustr
