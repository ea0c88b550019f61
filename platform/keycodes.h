#pragma once
// BIOS keystroke codes (character in the low byte, scan code in the high
// byte) of a US keyboard, shared by the backends and the headless script.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

/// Keystrokes the BIOS keyboard buffer holds; one typed into a full buffer
/// is lost.
constexpr std::size_t kKeyBufferSize = 15;

/// The BIOS code the keyboard gives for a printable character, Enter, Tab,
/// Backspace or Esc, with the scan code of the key that types it (capitals
/// and shifted symbols share the scan code of their key). 0 when no key of
/// the keyboard types c (non-ASCII, most control characters).
std::uint16_t BiosCodeForChar(char c);

/// s with A..Z made lower case: key names and script commands are matched
/// without regard to case.
std::string LowerAscii(std::string s);

/// Parses a key name as the headless script writes it: "Enter", "Esc",
/// "Backspace", "Tab", "Space", "F1".."F10", "Shift+F1".."Shift+F10",
/// "Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn", "Ins",
/// "Del" (case-insensitive), a single printable character, or a hex code
/// ("0x1C0D" or four hex digits, "1C0D"). False when the name means nothing.
bool ParseKeyName(const std::string& name, std::uint16_t& code);

}  // namespace platform
