#include "colour/palette.h"

#include <cstdint>

#include "gui/screen.h"
#include "platform/platform.h"

namespace colour {
namespace {

PaletteState& State() {
  static PaletteState state;
  return state;
}

bool ValidIndex(std::int16_t index) { return index >= 0 && index <= 255; }

}  // namespace

PaletteState& Palette() { return State(); }

void ResetPaletteState() { State() = PaletteState{}; }

void SetPaletteEntry(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (!ValidIndex(index)) return;
  State().shadowPalette[static_cast<std::size_t>(index)] = Rgb{red, green, blue};
}

void SetPaletteEntry(std::int16_t index, Rgb colour) { SetPaletteEntry(index, colour.red, colour.green, colour.blue); }

void SetPaletteEntryNow(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  SetPaletteEntry(index, red, green, blue);
  ApplyPalette(index, index);
}

void SetPaletteEntryNow(std::int16_t index, Rgb colour) {
  SetPaletteEntryNow(index, colour.red, colour.green, colour.blue);
}

void ApplyPalette(std::int16_t first, std::int16_t last) {
  if (first < 0) first = 0;
  if (last > 255) last = 255;
  if (last < first) return;
  // The DAC takes 6 bits per component: the top six of each byte. Only the
  // entries sent are converted.
  std::uint8_t dac[256 * 3];
  const PaletteTable& shadow = State().shadowPalette;
  const std::size_t count = static_cast<std::size_t>(last - first + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const Rgb& c = shadow[static_cast<std::size_t>(first) + i];
    dac[i * 3 + 0] = static_cast<std::uint8_t>(c.red >> 2);
    dac[i * 3 + 1] = static_cast<std::uint8_t>(c.green >> 2);
    dac[i * 3 + 2] = static_cast<std::uint8_t>(c.blue >> 2);
  }
  platform::SetPaletteBlock(first, last - first + 1, dac);
}

void SetColourCubePalette() {
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        SetPaletteEntry(static_cast<std::int16_t>(1 + 36 * r + 6 * g + b), static_cast<std::uint8_t>(r * 255 / 5),
                        static_cast<std::uint8_t>(g * 255 / 5), static_cast<std::uint8_t>(b * 255 / 5));
      }
    }
  }
  ApplyPalette(0, 255);
}

void PutDitheredPixel(std::int16_t x, std::int16_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  gui::PlotPixel(x, y, DitherIndex(x, y, red, green, blue));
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
