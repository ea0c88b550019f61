#include "lustr/preview_view.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/palette.h"
#include "gui/cursor.h"
#include "gui/palette_display.h"
#include "gui/screen.h"
#include "platform/platform.h"
#include "shade/shading.h"

namespace lustr {

namespace {

void Beep() {
  platform::ToneOn(kBeepHz);
  platform::Delay(kBeepMs);
  platform::ToneOff();
}

void SetImagePalette(const shade::PreviewImage& image) {
  for (std::int16_t i = image.paletteFirst; i <= image.paletteLast; ++i) {
    colour::SetPaletteEntry(i, image.palette[static_cast<std::size_t>(i)]);
  }
}

void DrawRows(const std::uint8_t* rows, std::int16_t stride, const shade::PreviewImage& image) {
  gui::PlotPixelRows(rows, stride, shade::kPreviewLeft, shade::kPreviewTop, static_cast<std::int16_t>(image.width),
                     static_cast<std::int16_t>(image.height));
}

void DrawMapped(const shade::PreviewImage& image) {
  SetImagePalette(image);
  gui::HideCursor();
  gui::SetDrawColour(colour::kBackgroundColourIndex);
  gui::FillRect(PreviewArea());
  gui::ApplyPalette(0, 255);
  if (image.path == shade::RenderPath::kIndexBuffer) {
    DrawRows(image.indices.data(), static_cast<std::int16_t>(image.width), image);
  } else {
    // Index 0 marks exactly the pixels the primary ray missed, which the
    // cleared area already shows.
    for (std::size_t i = 0; i < image.indices.size(); ++i) {
      if (image.indices[i] == 0) continue;
      const int x = static_cast<int>(i) % image.width;
      const int y = static_cast<int>(i) / image.width;
      gui::PlotPixel(static_cast<std::int16_t>(shade::kPreviewLeft + x),
                     static_cast<std::int16_t>(shade::kPreviewTop + y), image.indices[i]);
    }
  }
  gui::ShowCursor();
}

void DrawDithered(const shade::PreviewImage& image) {
  const std::vector<std::uint8_t> blank(static_cast<std::size_t>(image.width), 0);
  DrawRows(blank.data(), 0, image);
  SetImagePalette(image);
  gui::ApplyPalette(0, 255);
  gui::HideCursor();
  DrawRows(image.indices.data(), static_cast<std::int16_t>(image.width), image);
  gui::ShowCursor();
}

}  // namespace

common::Rect PreviewArea() {
  const shade::ShadingScene& scene = shade::Shading().scene;
  return common::Rect{shade::kPreviewLeft, shade::kPreviewTop,
                      static_cast<std::int16_t>(shade::kPreviewLeft + scene.columns - 1),
                      static_cast<std::int16_t>(shade::kPreviewTop + scene.rows - 1)};
}

common::Rect PreviewFrame() {
  const common::Rect a = PreviewArea();
  return common::Rect{static_cast<std::int16_t>(a.x1 - 2), static_cast<std::int16_t>(a.y1 - 2),
                      static_cast<std::int16_t>(a.x2 + 2), static_cast<std::int16_t>(a.y2 + 2)};
}

void DrawPreview(const shade::PreviewImage& image) {
  if (image.beep) Beep();
  if (image.path == shade::RenderPath::kIndexBuffer || image.path == shade::RenderPath::kPixelByPixel) {
    DrawMapped(image);
  }
  if (image.mapTried) gui::ApplyPalette(0, 255);
  if (image.path == shade::RenderPath::kDithered) DrawDithered(image);
}

void RenderPreview() { DrawPreview(shade::RenderPreviewImage()); }

}  // namespace lustr
