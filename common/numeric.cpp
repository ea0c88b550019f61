#include "common/numeric.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace common {

namespace {

// A plain decimal: an optional minus, digits with at most one point (at
// least one digit in all), then an optional exponent with digits. No
// "inf", "nan" or hexadecimal, which strtof would also take.
bool IsPlainDecimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

}  // namespace

long RoundHalfEven(long double x) {
  // nearbyintl rounds in the current mode, which the programs never change
  // from round-to-nearest-even; the range checks keep lrint-style overflow
  // (undefined) away.
  if (std::isnan(x)) {
    return 0;
  }
  const long double r = std::nearbyintl(x);
  if (r >= static_cast<long double>(LONG_MAX)) {
    return LONG_MAX;
  }
  if (r <= static_cast<long double>(LONG_MIN)) {
    return LONG_MIN;
  }
  return static_cast<long>(r);
}

bool ReadDecimal(std::string_view s, float& v) {
  if (!IsPlainDecimal(s)) return false;
  const std::string digits(s);
  errno = 0;
  const float read = std::strtof(digits.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(read)) return false;
  v = read;
  return true;
}

}  // namespace common
