#include "lustr/message_box.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/types.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/heap.h"
#include "platform/platform.h"

namespace lustr {

namespace {

constexpr std::int16_t kPadding = 6;

// Keys typed while the box shows were meant for it: none of them may fire
// on the main screen once it closes.
void FlushKeys() {
  while (platform::KeyWaiting()) platform::ReadKeyCode();
}

// Until a click (press and release of any button) or a key; a quit request
// ends it too.
void WaitForAcknowledge() {
  common::Point position;
  std::uint16_t buttons = 0;
  gui::PollPointer(position, buttons, false);
  bool pressed = buttons != 0;
  // A button still held from the click that started the export does not count.
  bool armed = !pressed;
  while (!platform::QuitRequested()) {
    gui::PollPointer(position, buttons, true);
    if (platform::KeyWaiting()) {
      platform::ReadKeyCode();
      return;
    }
    if (buttons != 0) {
      pressed = true;
    } else {
      if (pressed && armed) return;
      pressed = false;
      armed = true;
    }
  }
}

}  // namespace

void SplitMessage(const std::string& message, std::string& first, std::string& second) {
  const std::size_t colon = message.rfind(": ");
  if (colon == std::string::npos) {
    first = message;
    second.clear();
    return;
  }
  first = message.substr(0, colon + 1);
  second = message.substr(colon + 2);
}

bool ShowMessageBox(const std::string& message) {
  std::string first;
  std::string second;
  SplitMessage(message, first, second);

  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  const std::int16_t h = gui::FontTextHeight();
  const int textWidth = std::max<int>(gui::FontTextWidth(first), gui::FontTextWidth(second));
  const int width = std::min<int>(textWidth + 4 * kPadding, maxX - 8);
  const int height = 2 * (h + 2) + 2 * kPadding;
  const int x1 = (maxX - width) / 2;
  const int y1 = (maxY - height) / 2;

  auto* box =
      platform::HeapNew<gui::PopMenu>(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                                      static_cast<std::int16_t>(x1 + width), static_cast<std::int16_t>(y1 + height));
  if (box == nullptr) {
    // No room for the box: at least the console learns of it.
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    return false;
  }
  const auto lineRect = [&](int line) {
    const int top = kPadding + line * (h + 2);
    return common::Rect{static_cast<std::int16_t>(kPadding), static_cast<std::int16_t>(top),
                        static_cast<std::int16_t>(width - kPadding), static_cast<std::int16_t>(top + h + 1)};
  };
  box->Insert(
      platform::HeapNew<gui::Label>(static_cast<std::int16_t>(0), lineRect(0), first, static_cast<std::int16_t>(0)));
  box->Insert(
      platform::HeapNew<gui::Label>(static_cast<std::int16_t>(0), lineRect(1), second, static_cast<std::int16_t>(0)));
  box->Show();
  WaitForAcknowledge();
  FlushKeys();
  box->Hide();
  const bool lost = box->LostBackground();
  gui::Dispose(box);
  return lost;
}

}  // namespace lustr
