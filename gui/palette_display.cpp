/*
 * Copies ranges of the shadow palette to the display and plots dithered pixels. Changes go into
 * the shadow palette first and ApplyPalette then sends them, so the two steps must keep that
 * order.
 */
#include "gui/palette_display.h"

#include <cstddef>

#include "gui/screen.h"
#include "platform/platform.h"

namespace gui {

void ApplyPalette(std::int16_t first, std::int16_t last) {
  if (first < 0) first = 0;
  if (last > 255) last = 255;
  // Clipping comes first: 250..300 becomes 250..255, six entries, while 300..310 becomes 300..255
  // and sends nothing.
  if (last < first) return;
  // The DAC takes 6 bits per component: the top six of each byte. Only the
  // entries sent are converted.
  std::uint8_t dac[256 * 3];
  const colour::PaletteTable& shadow = colour::Palette().shadowPalette;
  const std::size_t count = static_cast<std::size_t>(last - first + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const colour::Rgb& c = shadow[static_cast<std::size_t>(first) + i];
    // 255 becomes 63, the largest 6-bit value.
    dac[i * 3 + 0] = static_cast<std::uint8_t>(c.red >> 2);
    dac[i * 3 + 1] = static_cast<std::uint8_t>(c.green >> 2);
    dac[i * 3 + 2] = static_cast<std::uint8_t>(c.blue >> 2);
  }
  platform::SetPaletteBlock(first, last - first + 1, dac);
}

void SetPaletteEntryNow(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  colour::SetPaletteEntry(index, red, green, blue);
  ApplyPalette(index, index);
}

void SetPaletteEntryNow(std::int16_t index, colour::Rgb colour) {
  SetPaletteEntryNow(index, colour.red, colour.green, colour.blue);
}

void SetColourCubePalette() {
  colour::PaletteTable cube{};
  colour::FillColourCube(cube);
  // Only the cube's own entries are copied from the temporary table; the others keep their shadow
  // colours, though all 256 are sent.
  for (std::int16_t i = colour::kCubeFirst; i <= colour::kCubeLast; ++i) {
    colour::SetPaletteEntry(i, cube[static_cast<std::size_t>(i)]);
  }
  ApplyPalette(0, 255);
}

void PutDitheredPixel(std::int16_t x, std::int16_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  PlotPixel(x, y, colour::DitherIndex(x, y, red, green, blue));
}

}  // namespace gui
