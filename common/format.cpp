#include "common/format.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace common {

namespace {

std::string PadLeft(std::string s, int width) {
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  }
  return s;
}

std::string Printf(const char* format, int precision, long double v) {
  const int n = std::snprintf(nullptr, 0, format, precision, v);
  if (n <= 0) {
    return std::string();
  }
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), format, precision, v);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// The old run time's floating form: a blank or "-", one digit, ".", the
// mantissa digits, "E", the exponent's sign and at least two digits. With
// w - 7 digits the text fills a field of w exactly.
std::string FormatScientific(long double v, int width) {
  const int digits = (width - 7 > 1) ? width - 7 : 1;
  if (!std::isfinite(v)) {
    return PadLeft(Printf("%.*Lf", 0, v), width);
  }
  const bool negative = std::signbit(v) && v != 0.0L;
  std::string body = Printf("%.*Le", digits, std::fabs(v));
  for (char& c : body) {
    if (c == 'e') {
      c = 'E';
    }
  }
  return PadLeft((negative ? "-" : " ") + body, width);
}

}  // namespace

std::string FormatFixed(long double v, int width, int decimals) {
  if (decimals < 0) {
    return FormatScientific(v, width);
  }
  return PadLeft(Printf("%.*Lf", decimals, v), width);
}

std::string FormatInt(long n, int width) { return PadLeft(std::to_string(n), width); }

}  // namespace common
