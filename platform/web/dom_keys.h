#pragma once
// A browser's keyboard event as the BIOS keystroke the window gives for the
// same key: the DOM's key value (already shifted, and already a cursor key
// for the keypad without NumLock) with the modifiers held.
#include <cstdint>
#include <string>

namespace platform {

struct DomKey {
  std::string key;   // KeyboardEvent.key: "a", "A", "Enter", "F1", "ArrowLeft"
  std::string code;  // KeyboardEvent.code: "KeyA", "Numpad4"
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

/// The BIOS code of the keystroke, or 0 when the key types nothing: a
/// modifier alone, a dead key, a character the BIOS keyboard cannot type,
/// or any key with Ctrl, Alt or the logo key held. Ctrl and Alt together
/// with a printable character is AltGr, which still types. Shift with a
/// keypad digit or point is that key's cursor key, as without NumLock.
std::uint16_t BiosCodeForDomKey(const DomKey& k);

}  // namespace platform
