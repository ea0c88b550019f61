#pragma once
// One colour of 8-bit channels, as the palettes of this folder hold them.
#include <array>
#include <cstdint>

namespace colour {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A whole 256-entry palette, indexed by palette index.
using PaletteTable = std::array<Rgb, 256>;

}  // namespace colour
