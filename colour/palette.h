#pragma once
// The program's copy of the 256-entry palette with its fixed roles, the
// colour cube of the dither mode and the 16 x 16 ordered dither.
//
// Roles: 0 and 252 background, 1..216 the dither cube, 1..228 the
// quantiser's palette, 229..232 the main program's swatches, 249..255 the
// user interface (see the constants below).
//
// Every change goes to shadowPalette (8 bits per component); gui's
// ApplyPalette sends a range of it to the display, which keeps 6 bits.
#include <cstdint>

#include "colour/rgb.h"

namespace colour {

constexpr std::int16_t kBackgroundColourIndex = 0;
constexpr std::int16_t kCubeFirst = 1;
constexpr std::int16_t kCubeLast = 216;
constexpr std::int16_t kQuantFirst = 1;
constexpr std::int16_t kQuantLast = 228;
// The user interface's entries, which the widgets draw with.
constexpr std::int16_t kDarkIndex = 249;  // dark captions, pop-up shadows
constexpr std::int16_t kPressedFaceIndex = 250;
constexpr std::int16_t kFaceIndex = 251;
constexpr std::int16_t kScreenBackgroundIndex = 252;
constexpr std::int16_t kLightEdgeIndex = 253;
constexpr std::int16_t kShadowEdgeIndex = 254;
constexpr std::int16_t kWhiteIndex = 255;

// The 16 x 16 Bayer index matrix (values 0..255), row by row; a pixel at
// (x, y) uses entry (y and 15) * 16 + (x and 15).
extern const std::uint8_t kBayerMatrix[256];

struct PaletteState {
  PaletteTable shadowPalette{};  // all zero at program start
};

PaletteState& Palette();
void ResetPaletteState();

// Writes one entry of shadowPalette; an index outside 0..255 is ignored.
void SetPaletteEntry(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void SetPaletteEntry(std::int16_t index, Rgb colour);
// A colour as the display shows it: 6 bits a component, each widened back
// to 8 as the screenshots hold it.
Rgb DisplayedColour(Rgb c);

// Entry 1 + 36 r + 6 g + b := (51 r, 51 g, 51 b) for r, g, b in 0..5; the
// other entries stay.
void FillColourCube(PaletteTable& palette);
// The cube entry (1..216) that the ordered dither picks for a colour at
// screen position (x, y): per component p = v * 5, level p div 256, one
// level up where the matrix value is below p mod 256.
// Inline: the dithered preview calls it for every pixel.
inline std::uint8_t CubeLevel(std::uint8_t v, std::uint8_t t) {
  // p = v * 5 is at most 1275, so 16 bits hold it; the high byte of p is
  // the level, and the low byte against the matrix value decides whether
  // to go one level up.
  const std::uint16_t p = static_cast<std::uint16_t>(v * 5u);
  const std::uint8_t level = static_cast<std::uint8_t>(p >> 8);
  return static_cast<std::uint8_t>(level + (t < (p & 0xFFu) ? 1u : 0u));
}
inline std::uint8_t DitherIndex(std::int16_t x, std::int16_t y, std::uint8_t red, std::uint8_t green,
                                std::uint8_t blue) {
  const std::uint8_t t = kBayerMatrix[((y & 15) << 4) + (x & 15)];
  return static_cast<std::uint8_t>(1 + 36 * CubeLevel(red, t) + 6 * CubeLevel(green, t) + CubeLevel(blue, t));
}
// Entries 254, 253, 251 and 250, in this order; shadowPalette only.
void SetFrameColours(Rgb shadow, Rgb light, Rgb face, Rgb pressedFace);
// 252 and 0 := background, 255 := white, 249 := dark; shadowPalette only.
void SetBackgroundColours(Rgb background, Rgb dark);
// The index of dark captions: 249.
std::int16_t DarkTextColour();

}  // namespace colour
