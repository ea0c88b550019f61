#include "lustr/exact_value.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/numeric.h"

namespace lustr {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// The shortest text that reads back as the same float. printf and strtof
// rather than to_chars/from_chars, which not every standard library
// offers for floating point (the browser build's has neither).
std::string ShortReal(float v) {
  char buf[48];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

ExactValue ParseExactValue(std::string_view text, const gui::Slider& slider) {
  ExactValue result;
  std::string_view s = Trim(text);
  const std::string_view unit = Trim(slider.unit);
  if (!unit.empty() && s.size() > unit.size() && s.substr(s.size() - unit.size()) == unit) {
    s = Trim(s.substr(0, s.size() - unit.size()));
  }
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0.0f;
  if (!common::ReadDecimal(s, v)) {
    result.reason = "Not a number";
    return result;
  }
  if (v < slider.minimum || v > slider.maximum) {
    result.reason = "From " + ShortReal(slider.minimum) + " to " + ShortReal(slider.maximum);
    return result;
  }
  result.ok = true;
  // -0 typed for a minimum of 0 is the minimum itself.
  result.value = v == 0.0f ? 0.0f : v;
  return result;
}

}  // namespace lustr
