/*
 * Turns characters, host key events and written key names into 16-bit BIOS keystroke codes. A key
 * press takes one of two ways: KeyDownCode gives a code to keys that produce no text and 0 to the
 * rest, whose characters then go through BiosCodeForChar if KeyDownTypesText allowed them. Script
 * names go through ParseKeyName, which falls back on the same character and Ctrl functions, so a
 * scripted key and a real one yield equal codes. Nothing here keeps state between calls.
 */
#include "platform/keycodes.h"

#include <cctype>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

struct NamedKey {
  const char* name;
  std::uint16_t code;
};

// Names must be in lower case, since ParseKeyName compares them with a lowered string.
constexpr NamedKey kNamedKeys[] = {
    {"enter", keys::kEnter},
    {"esc", keys::kEsc},
    {"escape", keys::kEsc},
    {"backspace", keys::kBackspace},
    {"tab", keys::kTab},
    {"space", keys::kSpace},
    {"f1", keys::FunctionKey(1)},
    {"f2", keys::FunctionKey(2)},
    {"f3", keys::FunctionKey(3)},
    {"f4", keys::FunctionKey(4)},
    {"f5", keys::FunctionKey(5)},
    {"f6", keys::FunctionKey(6)},
    {"f7", keys::FunctionKey(7)},
    {"f8", keys::FunctionKey(8)},
    {"f9", keys::FunctionKey(9)},
    {"f10", keys::FunctionKey(10)},
    {"shift+f1", keys::ShiftFunctionKey(1)},
    {"shift+f2", keys::ShiftFunctionKey(2)},
    {"shift+f3", keys::ShiftFunctionKey(3)},
    {"shift+f4", keys::ShiftFunctionKey(4)},
    {"shift+f5", keys::ShiftFunctionKey(5)},
    {"shift+f6", keys::ShiftFunctionKey(6)},
    {"shift+f7", keys::ShiftFunctionKey(7)},
    {"shift+f8", keys::ShiftFunctionKey(8)},
    {"shift+f9", keys::ShiftFunctionKey(9)},
    {"shift+f10", keys::ShiftFunctionKey(10)},
    {"left", keys::kLeft},
    {"right", keys::kRight},
    {"up", keys::kUp},
    {"down", keys::kDown},
    {"home", keys::kHome},
    {"end", keys::kEnd},
    {"pgup", keys::kPgUp},
    {"pgdn", keys::kPgDn},
    {"ins", keys::kIns},
    {"del", keys::kDel},
};

// Scan codes of the printable characters from ' ' (32) to '~' (126); a
// shifted symbol has the scan code of the key it is on.
constexpr std::uint8_t kScanOfChar[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// Takes one to four digits, so the value fits in 16 bits. The digit check comes first because
// strtoul alone would accept a sign, leading spaces or trailing rubbish. On false, code is left as
// it was.
bool ParseHex(const std::string& digits, std::uint16_t& code) {
  if (digits.empty() || digits.size() > 4) return false;
  for (char c : digits) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  code = static_cast<std::uint16_t>(std::strtoul(digits.c_str(), nullptr, 16));
  return true;
}

}  // namespace

std::string LowerAscii(std::string s) {
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
  // behaviour is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::uint16_t BiosCodeForChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  switch (u) {
    case '\r':
    case '\n':
      return keys::kEnter;
    case '\t':
      return keys::kTab;
    case 8:
      return keys::kBackspace;
    case 27:
      return keys::kEsc;
    default:
      break;
  }
  if (u < 32 || u > 126) return 0;
  // The table starts at the space, hence the 32: 'A' (65) reads entry 33, 1Eh, and gives 1E41h,
  // while 'a' gives 1E61h.
  return static_cast<std::uint16_t>((kScanOfChar[u - 32] << 8) | u);
}

std::uint16_t CtrlLetterCode(char letter) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (lower < 'a' || lower > 'z') return 0;
  // Keeps the scan code and replaces the character: 'z' is 2C7Ah, so Ctrl+Z becomes 2C00h with 26
  // in the low byte, 2C1Ah.
  return static_cast<std::uint16_t>((BiosCodeForChar(lower) & 0xFF00u) | static_cast<unsigned>(lower - 'a' + 1));
}

bool ParseKeyName(const std::string& name, std::uint16_t& code) {
  // A single character is handled before lowering, because 'A' and 'a' have different codes. A
  // digit such as "5" is therefore the key 5, not a hex value.
  if (name.size() == 1) {
    code = BiosCodeForChar(name[0]);
    return code != 0;
  }
  const std::string lower = LowerAscii(name);
  if (lower.size() == 6 && lower.compare(0, 5, "ctrl+") == 0) {
    code = CtrlLetterCode(lower[5]);
    return code != 0;
  }
  for (const NamedKey& k : kNamedKeys) {
    if (lower == k.name) {
      code = k.code;
      return true;
    }
  }
  // The prefixed form takes one to four digits, bare hex exactly four. The prefix is tested first
  // because "0x1C" is itself four characters long and would fail as bare hex on its 'x'.
  if (lower.size() > 2 && lower[0] == '0' && lower[1] == 'x') return ParseHex(lower.substr(2), code);
  if (lower.size() == 4) return ParseHex(lower, code);
  return false;
}

namespace {

// The keypad without NumLock, or with Shift, is a second cursor block; with
// NumLock alone it types its digits and point as text.
HostKey KeypadAsCursorKey(HostKey key) {
  // Keypad 5 and keypad Enter have no cursor meaning here and come back unchanged; KeyDownCode
  // then gives 0 for the 5.
  switch (key) {
    case HostKey::kKeypad0:
      return HostKey::kInsert;
    case HostKey::kKeypad1:
      return HostKey::kEnd;
    case HostKey::kKeypad2:
      return HostKey::kDown;
    case HostKey::kKeypad3:
      return HostKey::kPageDown;
    case HostKey::kKeypad4:
      return HostKey::kLeft;
    case HostKey::kKeypad6:
      return HostKey::kRight;
    case HostKey::kKeypad7:
      return HostKey::kHome;
    case HostKey::kKeypad8:
      return HostKey::kUp;
    case HostKey::kKeypad9:
      return HostKey::kPageUp;
    case HostKey::kKeypadPeriod:
      return HostKey::kDelete;
    default:
      return key;
  }
}

bool CommandHeld(const KeyModifiers& mods) { return mods.ctrl || mods.alt || mods.logo; }

}  // namespace

std::uint16_t KeyDownCode(HostKey key, const KeyModifiers& mods) {
  // Relies on kA to kZ being consecutive. Alt must be up, and as AltGr also counts as Alt, a
  // letter with Ctrl and AltGr gives no code here and is left to arrive as text.
  if (mods.ctrl && !mods.alt && !mods.logo && key >= HostKey::kA && key <= HostKey::kZ) {
    return CtrlLetterCode(static_cast<char>('a' + (static_cast<int>(key) - static_cast<int>(HostKey::kA))));
  }
  // Ctrl with anything else, Alt or the logo key with a key types nothing.
  if (CommandHeld(mods)) return 0;
  // Must come before the switch, which knows only the cursor keys. With NumLock on and Shift up,
  // the digits stay keypad keys, end at 0 and are typed by the host's text; a code here as well
  // would type them twice.
  if (!mods.numLock || mods.shift) key = KeypadAsCursorKey(key);
  if (key >= HostKey::kF1 && key <= HostKey::kF10) {
    // F3 gives n = 3 and so 3D00h, or 5600h with Shift.
    const int n = static_cast<int>(key) - static_cast<int>(HostKey::kF1) + 1;
    return mods.shift ? keys::ShiftFunctionKey(n) : keys::FunctionKey(n);
  }
  switch (key) {
    case HostKey::kEnter:
    case HostKey::kKeypadEnter:
      return keys::kEnter;
    case HostKey::kEscape:
      return keys::kEsc;
    case HostKey::kBackspace:
      return keys::kBackspace;
    case HostKey::kTab:
      return mods.shift ? keys::kShiftTab : keys::kTab;
    case HostKey::kLeft:
      return keys::kLeft;
    case HostKey::kRight:
      return keys::kRight;
    case HostKey::kUp:
      return keys::kUp;
    case HostKey::kDown:
      return keys::kDown;
    case HostKey::kHome:
      return keys::kHome;
    case HostKey::kEnd:
      return keys::kEnd;
    case HostKey::kPageUp:
      return keys::kPgUp;
    case HostKey::kPageDown:
      return keys::kPgDn;
    case HostKey::kInsert:
      return keys::kIns;
    case HostKey::kDelete:
      return keys::kDel;
    default:
      return 0;
  }
}

// AltGr has to be asked for separately: it sets alt too, so CommandHeld alone would suppress the
// characters typed with it.
bool KeyDownTypesText(const KeyModifiers& mods) { return !CommandHeld(mods) || mods.altGr; }

}  // namespace platform
