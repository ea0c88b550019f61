#include "platform/web/dom_keys.h"

#include "platform/keycodes.h"

namespace platform {
namespace {

struct NamedCode {
  const char* key;
  std::uint16_t code;
  std::uint16_t shifted;
};

constexpr NamedCode kNamed[] = {
    {"Enter", 0x1C0D, 0x1C0D},   {"Escape", 0x011B, 0x011B},   {"Esc", 0x011B, 0x011B},
    {"Backspace", 0x0E08, 0x0E08}, {"Tab", 0x0F09, 0x0F00},    {"ArrowLeft", 0x4B00, 0x4B00},
    {"ArrowRight", 0x4D00, 0x4D00}, {"ArrowUp", 0x4800, 0x4800}, {"ArrowDown", 0x5000, 0x5000},
    {"Left", 0x4B00, 0x4B00},    {"Right", 0x4D00, 0x4D00},    {"Up", 0x4800, 0x4800},
    {"Down", 0x5000, 0x5000},    {"Home", 0x4700, 0x4700},     {"End", 0x4F00, 0x4F00},
    {"PageUp", 0x4900, 0x4900},  {"PageDown", 0x5100, 0x5100}, {"Insert", 0x5200, 0x5200},
    {"Delete", 0x5300, 0x5300},  {"Del", 0x5300, 0x5300},
};

// The keypad's digits and point as the cursor block they are without NumLock.
const char* KeypadCursorKey(const std::string& code) {
  static const struct {
    const char* code;
    const char* key;
  } kPad[] = {
      {"Numpad0", "Insert"}, {"Numpad1", "End"},    {"Numpad2", "ArrowDown"},  {"Numpad3", "PageDown"},
      {"Numpad4", "ArrowLeft"}, {"Numpad6", "ArrowRight"}, {"Numpad7", "Home"}, {"Numpad8", "ArrowUp"},
      {"Numpad9", "PageUp"}, {"NumpadDecimal", "Delete"},
  };
  for (const auto& p : kPad) {
    if (code == p.code) return p.key;
  }
  return nullptr;
}

bool Printable(const std::string& key) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && static_cast<unsigned char>(key[0]) <= 126;
}

}  // namespace

std::uint16_t BiosCodeForDomKey(const DomKey& k) {
  const bool altGr = k.ctrl && k.alt && !k.meta && Printable(k.key);
  if ((k.ctrl || k.alt || k.meta) && !altGr) return 0;
  std::string key = k.key;
  if (k.shift) {
    if (const char* cursor = KeypadCursorKey(k.code)) key = cursor;
  }
  if (key == "F10" || (key.size() == 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9')) {
    const int n = key == "F10" ? 10 : key[1] - '0';
    return static_cast<std::uint16_t>(((k.shift ? 0x54 : 0x3B) + n - 1) << 8);
  }
  for (const NamedCode& n : kNamed) {
    if (key == n.key) return k.shift ? n.shifted : n.code;
  }
  if (Printable(key)) return BiosCodeForChar(key[0]);
  return 0;
}

}  // namespace platform
