#pragma once
// An exact value typed for a slider: what the dialog offers, and whether
// what the user typed is a number the slider can take.
#include <string>
#include <string_view>

#include "gui/widgets.h"

namespace lustr {

struct ExactValue {
  bool ok = false;
  float value = 0.0f;  // when ok: within the slider's minimum and maximum
  std::string reason;  // when not: a few words for the dialog's title line
};

// A decimal number (blanks around it, a leading "+" and the slider's unit
// after it allowed) from minimum to maximum; anything else is refused with
// "Not a number" or "From <minimum> to <maximum>".
ExactValue ParseExactValue(std::string_view text, const gui::Slider& slider);

// The shortest text of a bound that reads back as the same 4-byte real
// ("0", "1", "360", "0.5").
std::string ShortReal(float v);

}  // namespace lustr
