#pragma once
// The slider link: under a link mode two of the ambient, diffuse and phong
// sliders are coupled, so that the pair keeps the link's total.
#include <cstdint>

namespace lustr {

// After the slider id was moved to value under the program's link mode:
// its partner is set to the total minus value, and the partner's field of
// the active texture follows what the partner took. Nothing when the link
// is off or the slider has no partner (or the partner is not in the menu).
void ApplySliderLink(std::int16_t id, float value);

}  // namespace lustr
