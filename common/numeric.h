#pragma once
// Integer conventions kept from the 16-bit original: wrap-around to 16 bits
// written as defined conversions, and rounding halves to even.
#include <cstdint>
#include <string_view>

namespace common {

// Low 16 bits of v as a signed number (what a 16-bit register held).
constexpr std::int16_t Wrap16(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

// Low 16 bits of v as an unsigned number.
constexpr std::uint16_t WrapU16(std::int64_t v) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu);
}

// Nearest integer, halves to even (never std::round). Values outside the
// range of long saturate instead of being undefined.
long RoundHalfEven(long double x);

// A plain decimal (an optional minus, digits with at most one point, an
// optional exponent; no blanks, "inf", "nan" or hexadecimal) read as the
// nearest 4-byte real. False for anything else or a number out of its range.
bool ReadDecimal(std::string_view s, float& v);

}  // namespace common
