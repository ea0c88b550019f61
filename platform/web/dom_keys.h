#pragma once
// A browser's keyboard event in the terms of the shared key translation
// (keycodes.h): the host key, the modifiers and the text it types. The
// DOM gives no separate text event, so the text comes from the event's key
// value (already shifted, and already a cursor key for the keypad without
// NumLock).
#include <string>

#include "platform/keycodes.h"

namespace platform {

struct DomKey {
  std::string key;   // KeyboardEvent.key: "a", "A", "Enter", "F1", "ArrowLeft"
  std::string code;  // KeyboardEvent.code: "KeyA", "Numpad4"
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

struct DomKeyStroke {
  HostKey key = HostKey::kOther;
  KeyModifiers mods;
  std::string text;  // what the key types as text; empty when it types none
};

/// The key going down as the window would see it. NumLock, which the event
/// does not carry, follows from the key value of a keypad digit or point:
/// the digit with NumLock, a cursor key without. Ctrl and Alt together with
/// a printable character are AltGr (as browsers report it on Windows). A
/// key whose keystroke is a BIOS code of its own (function, cursor and
/// editing keys, the keypad as a cursor block) types no text.
DomKeyStroke TranslateDomKey(const DomKey& k);

/// The BIOS codes the stroke types (0, 1 or 2 of them as the return value's
/// count), as the input core does with KeyDown and Text.
int StrokeCodes(const DomKeyStroke& s, std::uint16_t codes[2]);

}  // namespace platform
