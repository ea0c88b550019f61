// The page's keyboard events become the keystrokes the window gives for the
// same keys.
#include "platform/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct KeyCase {
  const char* what;
  DomKey key;
  std::uint16_t code;
};

DomKey Key(const char* key, const char* code = "", bool shift = false, bool ctrl = false, bool alt = false,
           bool meta = false) {
  return DomKey{key, code, shift, ctrl, alt, meta};
}

TEST(DomKeysTest, KeysTypeWhatTheWindowTypes) {
  const KeyCase cases[] = {
      {"letter", Key("a", "KeyA"), 0x1E61},
      {"capital", Key("A", "KeyA", true), 0x1E41},
      {"shifted symbol on its key's scan code", Key("!", "Digit1", true), 0x0221},
      {"digit", Key("0", "Digit0"), 0x0B30},
      {"space", Key(" ", "Space"), 0x3920},
      {"Enter", Key("Enter", "Enter"), 0x1C0D},
      {"keypad Enter", Key("Enter", "NumpadEnter"), 0x1C0D},
      {"Esc", Key("Escape", "Escape"), 0x011B},
      {"Backspace", Key("Backspace", "Backspace"), 0x0E08},
      {"Tab", Key("Tab", "Tab"), 0x0F09},
      {"Shift+Tab", Key("Tab", "Tab", true), 0x0F00},
      {"F1", Key("F1", "F1"), 0x3B00},
      {"F10", Key("F10", "F10"), 0x4400},
      {"Shift+F1", Key("F1", "F1", true), 0x5400},
      {"Shift+F10", Key("F10", "F10", true), 0x5D00},
      {"F11 has no BIOS code here", Key("F11", "F11"), 0},
      {"F12 is left to the browser", Key("F12", "F12"), 0},
      {"left", Key("ArrowLeft", "ArrowLeft"), 0x4B00},
      {"right", Key("ArrowRight", "ArrowRight"), 0x4D00},
      {"up", Key("ArrowUp", "ArrowUp"), 0x4800},
      {"down", Key("ArrowDown", "ArrowDown"), 0x5000},
      {"Home", Key("Home", "Home"), 0x4700},
      {"End", Key("End", "End"), 0x4F00},
      {"PgUp", Key("PageUp", "PageUp"), 0x4900},
      {"PgDn", Key("PageDown", "PageDown"), 0x5100},
      {"Ins", Key("Insert", "Insert"), 0x5200},
      {"Del", Key("Delete", "Delete"), 0x5300},
      // The keypad: with NumLock the browser gives the digit, without it the
      // cursor key; Shift with NumLock gives the cursor key, as in the window.
      {"keypad 4 with NumLock", Key("4", "Numpad4"), 0x0534},
      {"keypad 4 without NumLock", Key("ArrowLeft", "Numpad4"), 0x4B00},
      {"Shift+keypad 4 with NumLock", Key("4", "Numpad4", true), 0x4B00},
      {"Shift+keypad point with NumLock", Key(".", "NumpadDecimal", true), 0x5300},
      {"Shift+keypad 0 with NumLock", Key("0", "Numpad0", true), 0x5200},
      {"keypad 5 without NumLock", Key("Clear", "Numpad5"), 0},
      {"keypad plus types plus", Key("+", "NumpadAdd"), 0x0D2B},
      {"Shift+keypad plus still types plus", Key("+", "NumpadAdd", true), 0x0D2B},
      // Modifiers: with Ctrl, Alt or the logo key nothing is typed (browser
      // shortcuts keep working), but Ctrl with a letter gives its control
      // character; Ctrl and Alt together with a character is AltGr, which
      // types.
      {"Ctrl+R", Key("r", "KeyR", false, true), 0x1312},
      {"Ctrl+Shift+Z", Key("Z", "KeyZ", true, true), 0x2C1A},
      {"Ctrl+digit", Key("1", "Digit1", false, true), 0},
      {"Alt+F4", Key("F4", "F4", false, false, true), 0},
      {"Alt+letter", Key("x", "KeyX", false, false, true), 0},
      {"logo+letter", Key("l", "KeyL", false, false, false, true), 0},
      {"Ctrl+Enter", Key("Enter", "Enter", false, true), 0},
      {"AltGr character (Ctrl+Alt, as on Windows)", Key("@", "KeyQ", false, true, true), 0x0340},
      {"AltGr character without modifiers (as on Linux)", Key("@", "KeyQ"), 0x0340},
      {"Ctrl+Alt+Del", Key("Delete", "Delete", false, true, true), 0},
      // Keys that type nothing.
      {"Shift alone", Key("Shift", "ShiftLeft", true), 0},
      {"dead key", Key("Dead", "BracketLeft"), 0},
      {"non-ASCII character", Key("\xC3\xA9", "Digit2"), 0},
      {"unidentified", Key("Unidentified", ""), 0},
      {"empty", Key("", ""), 0},
      {"F followed by a non-digit", Key("F:", ""), 0},
  };
  for (const KeyCase& c : cases) {
    std::uint16_t codes[2] = {0, 0};
    const int n = StrokeCodes(TranslateDomKey(c.key), codes);
    // Every key types at most one keystroke.
    EXPECT_LE(n, 1) << c.what;
    EXPECT_EQ(n == 0 ? 0 : codes[0], c.code) << c.what;
  }
}

TEST(DomKeysTest, LettersAreNamedForKeyCombinations) {
  // Whatever Ctrl with a letter types is the shared translation's business:
  // the stroke names the letter, in either case, and types no text.
  for (const char* key : {"w", "W"}) {
    const DomKeyStroke s = TranslateDomKey(Key(key, "KeyW", key[0] == 'W', true));
    EXPECT_EQ(s.key, static_cast<HostKey>(static_cast<int>(HostKey::kA) + ('w' - 'a'))) << key;
    EXPECT_TRUE(s.mods.ctrl);
    EXPECT_FALSE(s.mods.altGr);
  }
  EXPECT_EQ(TranslateDomKey(Key("1", "Digit1", false, true)).key, HostKey::kOther);
}

}  // namespace
}  // namespace platform
