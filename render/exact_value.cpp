/*
 * Turns typed text into a slider value, and a value into the shortest text that reads back as the
 * same float. ParseExactValue strips blanks and the slider's unit, reads the number, then tests
 * the range, and gives a reason when it refuses.
 */
#include "render/exact_value.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace render {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ShortReal(float v) {
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

ExactValue ParseExactValue(std::string_view text, const gui::Slider& slider) {
  ExactValue result;
  std::string_view s = Trim(text);
  const std::string_view unit = Trim(slider.unit);
  // The text must be longer than the unit, so a unit typed alone stays and goes on to the number
  // test. With the unit %, "50 %" becomes 50.
  if (!unit.empty() && s.size() > unit.size() && s.substr(s.size() - unit.size()) == unit) {
    s = Trim(s.substr(0, s.size() - unit.size()));
  }
  // from_chars accepts no plus sign, so it is removed here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0.0f;
  const char* end = s.data() + s.size();
  // Only plain decimals: no "inf", "nan" or hexadecimal.
  const std::from_chars_result r = std::from_chars(s.data(), end, v, std::chars_format::general);
  if (s.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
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

}  // namespace render
