#include "common/text.h"

#include <array>
#include <cstdint>

namespace common {

namespace {

// Code page 437, 81h..A7h: small accented letters become their capital when
// the code page has one, else the plain capital letter.
constexpr std::array<std::uint8_t, 0xA7 - 0x81 + 1> kUpperTable = {
    0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45,  // 81..8A
    0x49, 0x49, 0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99,  // 8B..94
    0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,  // 95..9E
    0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5, 0x41, 0x4F,        // 9F..A7
};

bool IsDelimiter(char c, std::string_view delimiters) { return delimiters.find(c) != std::string_view::npos; }

bool IsDirectorySeparator(char c) {
  // "\" is the separator of the names the programs were written for; "/"
  // is the host's, so a name like "../scenes/trace" still gets its default
  // extension.
  return c == '\\' || c == '/';
}

}  // namespace

std::string CutString(std::string_view s, std::size_t limit) { return std::string(s.substr(0, limit)); }

std::string NthWord(int n, std::string_view s, std::string_view delimiters) {
  if (n <= 0) {
    return std::string();
  }
  int count = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsDelimiter(s[i], delimiters)) {
      ++i;
    }
    if (i >= s.size()) {
      break;
    }
    const std::size_t start = i;
    while (i < s.size() && !IsDelimiter(s[i], delimiters)) {
      ++i;
    }
    ++count;
    if (count == n) {
      return std::string(s.substr(start, i - start));
    }
  }
  return std::string();
}

bool FindExtensionDot(std::string_view name, int& dotPos) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    dotPos = 0;
    return false;
  }
  dotPos = static_cast<int>(dot) + 1;
  const std::string_view after = name.substr(dot + 1, 64);
  for (char c : after) {
    if (IsDirectorySeparator(c)) {
      return false;
    }
  }
  return true;
}

std::string WithDefaultExtension(std::string_view name, std::string_view ext) {
  int dotPos = 0;
  if (FindExtensionDot(name, dotPos)) {
    return std::string(name);
  }
  std::string result(name);
  result += '.';
  result += ext;
  return CutString(result);
}

char UpCaseChar(char c) {
  const std::uint8_t b = static_cast<std::uint8_t>(c);
  if (b >= 'a' && b <= 'z') {
    return static_cast<char>(b - ('a' - 'A'));
  }
  if (b >= 0x81 && b <= 0xA7) {
    return static_cast<char>(kUpperTable[b - 0x81]);
  }
  return c;
}

std::string UpperCase(std::string_view s) {
  std::string result(s);
  for (char& c : result) {
    c = UpCaseChar(c);
  }
  return result;
}

}  // namespace common
