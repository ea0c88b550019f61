/*
 * Puts a rendered preview image on the screen at the place held by the render pass. DrawPreview
 * chooses the drawer by image.path: true colour is handed to the backend over a keyed area, while
 * the mapped and dithered pictures are plotted as palette indices. RenderPreview joins the render
 * and the drawing in one call.
 */
#include "lustr/preview_view.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/palette.h"
#include "gui/cursor.h"
#include "gui/palette_display.h"
#include "gui/screen.h"
#include "platform/platform.h"

namespace lustr {

namespace {

// DrawTrueColour passes the colours on as plain bytes, so padding in Rgb would shift every pixel
// after the first.
static_assert(sizeof(colour::Rgb) == 3, "the true-colour picture is 3 bytes a pixel");

const shade::PreviewPlace& Place() { return shade::RenderPass().place; }

// Both ends are included; entries outside the range keep their colours.
void SetImagePalette(const shade::PreviewImage& image) {
  for (std::int16_t i = image.paletteFirst; i <= image.paletteLast; ++i) {
    colour::SetPaletteEntry(i, image.palette[static_cast<std::size_t>(i)]);
  }
}

void DrawRows(const std::uint8_t* rows, std::int16_t stride, const shade::PreviewImage& image) {
  gui::PlotPixelRows(rows, stride, Place().left, Place().top, static_cast<std::int16_t>(image.width),
                     static_cast<std::int16_t>(image.height));
}

void ClearPicture() {
  gui::SetDrawColour(colour::kBackgroundColourIndex);
  gui::FillRect(Place().Picture());
}

void DrawMapped(const shade::PreviewImage& image) {
  SetImagePalette(image);
  gui::HideCursor();
  // Cleared before the palette is applied, so the old picture's pixels are gone when the new
  // colours arrive.
  ClearPicture();
  gui::ApplyPalette(0, 255);
  if (image.path == shade::RenderPath::kIndexBuffer) {
    DrawRows(image.indices.data(), static_cast<std::int16_t>(image.width), image);
  } else {
    // Index 0 marks exactly the pixels the primary ray missed, which the
    // cleared area already shows.
    for (std::size_t i = 0; i < image.indices.size(); ++i) {
      if (image.indices[i] == 0) continue;
      // The indices lie row by row: with a width of 80, i = 165 is x = 5, y = 2.
      const int x = static_cast<int>(i % static_cast<std::size_t>(image.width));
      const int y = static_cast<int>(i / static_cast<std::size_t>(image.width));
      gui::PlotPixel(static_cast<std::int16_t>(Place().left + x), static_cast<std::int16_t>(Place().top + y),
                     image.indices[i]);
    }
  }
  gui::ShowCursor();
}

void DrawDithered(const shade::PreviewImage& image) {
  if (Place() == shade::PreviewPlace{}) {
    // One blank row is enough: with stride 0 each row of the picture reads the same zeros.
    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(image.width), 0);
    DrawRows(blank.data(), 0, image);
  } else {
    gui::HideCursor();
    ClearPicture();
    gui::ShowCursor();
  }
  SetImagePalette(image);
  gui::ApplyPalette(0, 255);
  gui::HideCursor();
  DrawRows(image.indices.data(), static_cast<std::int16_t>(image.width), image);
  gui::ShowCursor();
}

// The exact colours, composed by the backend over the pixels of the
// picture, which all take the true-colour key.
void DrawTrueColour(const shade::PreviewImage& image) {
  colour::SetPaletteEntry(shade::kTrueColourIndex, 0, 0, 0);
  gui::HideCursor();
  // The key's entry is black and applied before the area is filled with it, so the area is black
  // until the backend lays the colours over it.
  gui::ApplyPalette(0, 255);
  gui::SetDrawColour(shade::kTrueColourIndex);
  gui::FillRect(Place().Picture());
  platform::SetTrueColourArea(Place().left, Place().top, image.width, image.height,
                              static_cast<std::uint8_t>(shade::kTrueColourIndex),
                              reinterpret_cast<const std::uint8_t*>(image.colours.data()));
  gui::ShowCursor();
}

}  // namespace

// Holds the caller up for kBeepMs, as the tone is stopped only after the delay.
void Beep() {
  platform::ToneOn(kBeepHz);
  platform::Delay(kBeepMs);
  platform::ToneOff();
}

void DrawPreview(const shade::PreviewImage& image) {
  if (image.path == shade::RenderPath::kTrueColour) {
    DrawTrueColour(image);
    return;
  }
  // The other paths draw plain indices, so a true-colour area left from an earlier image has to go
  // first.
  platform::ClearTrueColourArea();
  if (image.beep) Beep();
  if (image.path == shade::RenderPath::kIndexBuffer || image.path == shade::RenderPath::kPixelByPixel) {
    DrawMapped(image);
  }
  if (image.mapTried) gui::ApplyPalette(0, 255);
  if (image.path == shade::RenderPath::kDithered) DrawDithered(image);
}

void RenderPreview() { DrawPreview(shade::RenderPreviewImage()); }

}  // namespace lustr
