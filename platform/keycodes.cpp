#include "platform/keycodes.h"

#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

struct NamedKey {
  const char* name;
  std::uint16_t code;
};

constexpr NamedKey kNamedKeys[] = {
    {"enter", 0x1C0D},    {"esc", 0x011B},      {"escape", 0x011B},  {"backspace", 0x0E08},
    {"tab", 0x0F09},      {"space", 0x3920},    {"f1", 0x3B00},      {"f2", 0x3C00},
    {"f3", 0x3D00},       {"f4", 0x3E00},       {"f5", 0x3F00},      {"f6", 0x4000},
    {"f7", 0x4100},       {"f8", 0x4200},       {"f9", 0x4300},      {"f10", 0x4400},
    {"shift+f1", 0x5400}, {"shift+f2", 0x5500}, {"shift+f3", 0x5600}, {"shift+f4", 0x5700},
    {"shift+f5", 0x5800}, {"shift+f6", 0x5900}, {"shift+f7", 0x5A00}, {"shift+f8", 0x5B00},
    {"shift+f9", 0x5C00}, {"shift+f10", 0x5D00}, {"left", 0x4B00},   {"right", 0x4D00},
    {"up", 0x4800},       {"down", 0x5000},     {"home", 0x4700},    {"end", 0x4F00},
    {"pgup", 0x4900},     {"pgdn", 0x5100},     {"ins", 0x5200},     {"del", 0x5300},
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
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::uint16_t BiosCodeForChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  switch (u) {
    case '\r':
    case '\n':
      return 0x1C0D;
    case '\t':
      return 0x0F09;
    case 8:
      return 0x0E08;
    case 27:
      return 0x011B;
    default:
      break;
  }
  if (u < 32 || u > 126) return 0;
  return static_cast<std::uint16_t>((kScanOfChar[u - 32] << 8) | u);
}

bool ParseKeyName(const std::string& name, std::uint16_t& code) {
  if (name.size() == 1) {
    code = BiosCodeForChar(name[0]);
    return code != 0;
  }
  const std::string lower = LowerAscii(name);
  for (const NamedKey& k : kNamedKeys) {
    if (lower == k.name) {
      code = k.code;
      return true;
    }
  }
  if (lower.size() > 2 && lower[0] == '0' && lower[1] == 'x') return ParseHex(lower.substr(2), code);
  if (lower.size() == 4) return ParseHex(lower, code);
  return false;
}

}  // namespace platform
