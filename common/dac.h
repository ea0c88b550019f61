#pragma once
// The display's palette keeps 6 bits a component, as the VGA DAC did.
#include <cstdint>

namespace common {

/// One 6-bit DAC component as 8 bits, (d << 2) | (d >> 4), so 0 stays 0 and
/// 63 becomes 255; what the backends show and the screenshots hold.
constexpr std::uint8_t Expand6(std::uint8_t d) {
  return static_cast<std::uint8_t>(((d & 0x3F) << 2) | ((d & 0x3F) >> 4));
}

}  // namespace common
