#include "batch/preview_image.h"

#include <array>
#include <memory>

#include "colour/palette.h"
#include "gui/screen.h"
#include "lustr/lustr_program.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "precalc/scene_file.h"
#include "shade/render_pass.h"
#include "shade/shading.h"

namespace batch {

namespace {

using shade::kPreviewColumns;
using shade::kPreviewRows;

struct ScreenInMemory {
  bool open = false;
  std::array<std::uint8_t, lustr::kColourStoreSize> colourStore{};
};

ScreenInMemory& Memory() {
  static ScreenInMemory memory;
  return memory;
}

// The screen the render pass draws into: the headless backend's surface,
// with the palette entries the main program sets before its first render
// that the preview shows (entry 0, the background).
void OpenScreenInMemory() {
  ScreenInMemory& m = Memory();
  if (m.open) return;
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
  // No configuration: the default 320 x 200 mode; the preview's place and
  // pixels are the same in every mode.
  gui::InitScreen("");
  colour::SetBackgroundColours({118, 118, 118}, {48, 48, 48});
  colour::ApplyPalette(0, 255);
  shade::RenderPassState& pass = shade::RenderPass();
  pass.colourStore = m.colourStore.data();
  pass.zeroRow.fill(0);
  m.open = true;
}

RgbImage ScreenPreview() {
  const platform::Surface& s = platform::GetSurface();
  RgbImage image{kPreviewColumns, kPreviewRows, {}};
  image.rgb.resize(static_cast<std::size_t>(kPreviewColumns) * kPreviewRows * 3);
  std::uint8_t* out = image.rgb.data();
  for (int y = 0; y < kPreviewRows; ++y) {
    const std::uint8_t* row = s.pixels + (y + shade::kPreviewTop) * s.width + shade::kPreviewLeft;
    for (int x = 0; x < kPreviewColumns; ++x) {
      const std::uint8_t* entry = s.palette + row[x] * 3;
      *out++ = platform::Expand6(entry[0]);
      *out++ = platform::Expand6(entry[1]);
      *out++ = platform::Expand6(entry[2]);
    }
  }
  return image;
}

RgbImage ShadedColours() {
  RgbImage image{kPreviewColumns, kPreviewRows, {}};
  image.rgb.resize(static_cast<std::size_t>(kPreviewColumns) * kPreviewRows * 3);
  const precalc::SceneBlocks& blocks = shade::Shading().scene.blocks;
  const std::uint8_t* primary = blocks.primary;
  std::uint8_t* out = image.rgb.data();
  for (int y = 0; y < kPreviewRows; ++y) {
    for (int x = 0; x < kPreviewColumns; ++x) {
      shade::Rgb shade;
      const std::uint8_t s =
          primary != nullptr ? precalc::GetRayPar(primary, blocks.size, x, y).surface : precalc::kSurfaceNone;
      shade::ShadePixel(x, y, s, shade);
      *out++ = shade.red;
      *out++ = shade.green;
      *out++ = shade.blue;
    }
  }
  return image;
}

}  // namespace

RgbImage RenderPreviewImage(PreviewKind kind) {
  if (kind == PreviewKind::kTrueColour) return ShadedColours();
  OpenScreenInMemory();
  shade::RenderPass().ditherMode = kind == PreviewKind::kDithered;
  shade::RenderPreview();
  return ScreenPreview();
}

RgbImage ScaleImage(const RgbImage& image, int n) {
  if (n <= 1) return image;
  RgbImage scaled{image.width * n, image.height * n, {}};
  scaled.rgb.resize(static_cast<std::size_t>(scaled.width) * scaled.height * 3);
  std::uint8_t* out = scaled.rgb.data();
  for (int y = 0; y < scaled.height; ++y) {
    const std::uint8_t* row = image.rgb.data() + static_cast<std::size_t>(y / n) * image.width * 3;
    for (int x = 0; x < scaled.width; ++x) {
      const std::uint8_t* p = row + (x / n) * 3;
      *out++ = p[0];
      *out++ = p[1];
      *out++ = p[2];
    }
  }
  return scaled;
}

void ResetPreviewImage() {
  if (Memory().open) {
    gui::CloseScreen();
    platform::ResetPlatformState();
  }
  Memory().open = false;
}

}  // namespace batch
