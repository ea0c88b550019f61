#pragma once
// The program's palette (colour::Palette()) on its way to the display, and
// the dithered pixel plotted.
#include <cstdint>

#include "colour/palette.h"

namespace gui {

// Sends entries first..last of the shadow palette to the display, each
// component shifted right by 2. The range is taken into 0..255; an empty
// range sends nothing.
void ApplyPalette(std::int16_t first, std::int16_t last);

// colour::SetPaletteEntry, then ApplyPalette(index, index).
void SetPaletteEntryNow(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void SetPaletteEntryNow(std::int16_t index, colour::Rgb colour);

// colour::FillColourCube on the shadow palette, then ApplyPalette(0, 255).
void SetColourCubePalette();

// Plots colour::DitherIndex(x, y, ...) at (x, y).
void PutDitheredPixel(std::int16_t x, std::int16_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace gui
