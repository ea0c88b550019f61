#pragma once
// The translation of keys into BIOS keystroke codes (character in the low
// byte, scan code in the high byte) of a US keyboard, in one place for every
// backend and the headless script: a backend names the host's key in the
// terms below and types the host's text through BiosCodeForChar.
#include <cstdint>
#include <string>

namespace platform {

/// The BIOS code the keyboard gives for a printable character, Enter, Tab,
/// Backspace or Esc, with the scan code of the key that types it (capitals
/// and shifted symbols share the scan code of their key). 0 when no key of
/// the keyboard types c (non-ASCII, most control characters).
std::uint16_t BiosCodeForChar(char c);

/// What the BIOS gives for Ctrl with a letter (either case): the control
/// character, 1 for A to 26 for Z, with the letter's scan code; 0 for
/// anything but a letter.
std::uint16_t CtrlLetterCode(char letter);

/// A key of the host keyboard, named apart from any host library. The
/// letters are there for key combinations; the characters a key types
/// arrive as text.
enum class HostKey {
  kOther,  // a key the translation does not know
  kEnter,
  kEscape,
  kBackspace,
  kTab,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kKeypad0,
  kKeypad1,
  kKeypad2,
  kKeypad3,
  kKeypad4,
  kKeypad5,
  kKeypad6,
  kKeypad7,
  kKeypad8,
  kKeypad9,
  kKeypadPeriod,
  kKeypadEnter,
  kA,  // kA + n is the n-th letter, to kZ
  kZ = kA + 25,
};

/// The modifier state that comes with a key going down.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;    // either Alt key, AltGr included
  bool altGr = false;  // the right Alt or the mode switch, which still types
  bool logo = false;
  bool numLock = false;
};

/// The BIOS code of a key going down that gives no text (function, cursor
/// and editing keys, Enter, Esc, Tab, Backspace, the keypad as a cursor
/// block without NumLock or with Shift); 0 for a key whose keystroke comes
/// as text, or none; Ctrl with a letter gives its control character with
/// the letter's scan code (Ctrl+Z 2C1Ah). Any other key with Ctrl, and any
/// key with Alt or the logo key, gives 0.
std::uint16_t KeyDownCode(HostKey key, const KeyModifiers& mods);

/// Whether the text that follows a key going down with these modifiers is
/// typed: not with Ctrl, Alt or the logo key, but with AltGr.
bool KeyDownTypesText(const KeyModifiers& mods);

/// s with A..Z made lower case: key names and script commands are matched
/// without regard to case.
std::string LowerAscii(std::string s);

/// Parses a key name as the headless script writes it: "Enter", "Esc",
/// "Backspace", "Tab", "Space", "F1".."F10", "Shift+F1".."Shift+F10",
/// "Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn", "Ins",
/// "Del", "Ctrl+A".."Ctrl+Z" (case-insensitive), a single printable
/// character, or a hex code
/// ("0x1C0D" or four hex digits, "1C0D"). False when the name means nothing.
bool ParseKeyName(const std::string& name, std::uint16_t& code);

}  // namespace platform
