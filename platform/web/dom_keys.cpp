/*
 * Turns a browser key event into a host key, modifiers and text, and that stroke into BIOS codes.
 * TranslateDomKey looks at the keypad position first, then at the named keys, then at letters, and
 * gives text only to a key without a code of its own. StrokeCodes relies on this split when it
 * collects the codes.
 */
#include "platform/web/dom_keys.h"

#include <cstring>

namespace platform {
namespace {

struct NamedKey {
  const char* name;
  HostKey key;
};

// Some keys stand here under two names, such as "Esc" and "Escape". A name missing from the table
// leaves the key as it was.
constexpr NamedKey kNamed[] = {
    {"Enter", HostKey::kEnter},
    {"Escape", HostKey::kEscape},
    {"Esc", HostKey::kEscape},
    {"Backspace", HostKey::kBackspace},
    {"Tab", HostKey::kTab},
    {"ArrowLeft", HostKey::kLeft},
    {"ArrowRight", HostKey::kRight},
    {"ArrowUp", HostKey::kUp},
    {"ArrowDown", HostKey::kDown},
    {"Left", HostKey::kLeft},
    {"Right", HostKey::kRight},
    {"Up", HostKey::kUp},
    {"Down", HostKey::kDown},
    {"Home", HostKey::kHome},
    {"End", HostKey::kEnd},
    {"PageUp", HostKey::kPageUp},
    {"PageDown", HostKey::kPageDown},
    {"Insert", HostKey::kInsert},
    {"Delete", HostKey::kDelete},
    {"Del", HostKey::kDelete},
    {"F1", HostKey::kF1},
    {"F2", HostKey::kF2},
    {"F3", HostKey::kF3},
    {"F4", HostKey::kF4},
    {"F5", HostKey::kF5},
    {"F6", HostKey::kF6},
    {"F7", HostKey::kF7},
    {"F8", HostKey::kF8},
    {"F9", HostKey::kF9},
    {"F10", HostKey::kF10},
};

// Matched against the event's code, the key's position, since its key value changes with NumLock.
constexpr NamedKey kKeypad[] = {
    {"Numpad0", HostKey::kKeypad0},
    {"Numpad1", HostKey::kKeypad1},
    {"Numpad2", HostKey::kKeypad2},
    {"Numpad3", HostKey::kKeypad3},
    {"Numpad4", HostKey::kKeypad4},
    {"Numpad5", HostKey::kKeypad5},
    {"Numpad6", HostKey::kKeypad6},
    {"Numpad7", HostKey::kKeypad7},
    {"Numpad8", HostKey::kKeypad8},
    {"Numpad9", HostKey::kKeypad9},
    {"NumpadDecimal", HostKey::kKeypadPeriod},
};

// A name such as "Enter" fails on its length, and so does a character of several UTF-8 bytes;
// neither becomes text.
bool Printable(const std::string& key) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && static_cast<unsigned char>(key[0]) <= 126;
}

}  // namespace

DomKeyStroke TranslateDomKey(const DomKey& k) {
  DomKeyStroke s;
  const bool printable = Printable(k.key);
  s.mods.shift = k.shift;
  s.mods.ctrl = k.ctrl;
  s.mods.alt = k.alt;
  s.mods.altGr = k.ctrl && k.alt && printable;
  s.mods.logo = k.meta;
  s.mods.numLock = true;
  for (const NamedKey& n : kKeypad) {
    if (k.code == n.name) {
      s.key = n.key;
      // A keypad digit gives its digit only with NumLock; as a cursor key
      // the value says which.
      s.mods.numLock = printable;
    }
  }
  // The key value here is "Enter" too, so this has to come before the named lookup, which is then
  // skipped because the key is no longer kOther.
  if (k.code == "NumpadEnter") s.key = HostKey::kKeypadEnter;
  // "Numpad4" with the value "ArrowLeft" arrives as kKeypad4 with numLock false and becomes kLeft
  // here; with the value "4" it stays kKeypad4.
  if (s.key == HostKey::kOther || !s.mods.numLock) {
    for (const NamedKey& n : kNamed) {
      if (k.key == n.name) s.key = n.key;
    }
  }
  if (s.key == HostKey::kOther && printable) {
    const char c = k.key[0];
    // Needs the letters of HostKey to be consecutive from kA: 'c' gives kA + 2. Both cases give
    // the same key; shift and the text keep the difference.
    if (c >= 'a' && c <= 'z') s.key = static_cast<HostKey>(static_cast<int>(HostKey::kA) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') s.key = static_cast<HostKey>(static_cast<int>(HostKey::kA) + (c - 'A'));
  }
  // Without the test for 0, a key with its own code would be entered a second time as text by
  // StrokeCodes.
  if (printable && KeyDownCode(s.key, s.mods) == 0) s.text = k.key;
  return s;
}

int StrokeCodes(const DomKeyStroke& s, std::uint16_t codes[2]) {
  int n = 0;
  const std::uint16_t code = KeyDownCode(s.key, s.mods);
  if (code != 0) codes[n++] = code;
  if (!s.text.empty() && KeyDownTypesText(s.mods)) {
    const std::uint16_t typed = BiosCodeForChar(s.text[0]);
    if (typed != 0) codes[n++] = typed;
  }
  return n;
}

}  // namespace platform
