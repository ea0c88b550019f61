/*
 * Keeps one shared palette in memory and fills in its fixed roles. The frame and background
 * setters go through SetPaletteEntry, which drops bad indices, while Palette hands out the state
 * itself, unchecked. FillColourCube writes only to the table it is given.
 */
#include "colour/palette.h"

#include <cstdint>

#include "common/dac.h"

namespace colour {
namespace {

PaletteState& State() {
  static PaletteState state;
  return state;
}

bool ValidIndex(std::int16_t index) { return index >= 0 && index <= 255; }

}  // namespace

PaletteState& Palette() { return State(); }

// Assigns in place, so references obtained from Palette stay valid and see the zeroed entries.
void ResetPaletteState() { State() = PaletteState{}; }

void SetPaletteEntry(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The table's operator[] checks nothing, and a negative index would turn huge in the cast below.
  if (!ValidIndex(index)) return;
  State().shadowPalette[static_cast<std::size_t>(index)] = Rgb{red, green, blue};
}

void SetPaletteEntry(std::int16_t index, Rgb colour) { SetPaletteEntry(index, colour.red, colour.green, colour.blue); }

Rgb DisplayedColour(Rgb c) {
  // The low two bits are lost: 252 and 255 both become 63.
  return Rgb{common::Expand6(static_cast<std::uint8_t>(c.red >> 2)),
             common::Expand6(static_cast<std::uint8_t>(c.green >> 2)),
             common::Expand6(static_cast<std::uint8_t>(c.blue >> 2))};
}

void FillColourCube(PaletteTable& palette) {
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        // Must match DitherIndex's numbering: blue runs fastest, and 5, 5, 5 gives 1 + 180 + 30 +
        // 5 = 216.
        palette[static_cast<std::size_t>(1 + 36 * r + 6 * g + b)] =
            Rgb{static_cast<std::uint8_t>(r * 255 / 5), static_cast<std::uint8_t>(g * 255 / 5),
                static_cast<std::uint8_t>(b * 255 / 5)};
      }
    }
  }
}

void SetFrameColours(Rgb shadow, Rgb light, Rgb face, Rgb pressedFace) {
  SetPaletteEntry(kShadowEdgeIndex, shadow);
  SetPaletteEntry(kLightEdgeIndex, light);
  SetPaletteEntry(kFaceIndex, face);
  SetPaletteEntry(kPressedFaceIndex, pressedFace);
}

void SetBackgroundColours(Rgb background, Rgb dark) {
  // Entry 0 is what the graphics library clears to; keeping it equal to
  // the background makes cleared areas look like the screen.
  SetPaletteEntry(kScreenBackgroundIndex, background);
  SetPaletteEntry(kBackgroundColourIndex, background);
  SetPaletteEntry(kWhiteIndex, Rgb{255, 255, 255});
  SetPaletteEntry(kDarkIndex, dark);
}

std::int16_t DarkTextColour() { return kDarkIndex; }

}  // namespace colour
