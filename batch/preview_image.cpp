#include "batch/preview_image.h"

#include <cstddef>

#include "colour/palette.h"
#include "shade/render_pass.h"
#include "shade/shading.h"

namespace batch {

namespace {

// What the render pass needs from a program around it: the colour store,
// and the palette as LUSTR's screen holds it, whose entry 0, the
// background, shows where the primary ray hit nothing.
struct Display {
  std::vector<std::uint8_t> colourStore;
  colour::PaletteTable palette{};
  bool ready = false;
};

Display& D() {
  static Display display;
  return display;
}

// LUSTR's background colour before its configuration is read.
constexpr colour::Rgb kBackground{118, 118, 118};

// The whole scene at LUSTR's place for the design's preview, pixel for
// pixel, so that the dither is the window's without a PREVIEWRECT.
void Prepare() {
  Display& d = D();
  const precalc::SceneSize size = shade::Shading().scene.blocks.size;
  d.colourStore.resize(static_cast<std::size_t>(shade::ColourStoreSize(size)));
  shade::RenderPassState& pass = shade::RenderPass();
  pass.colourStore = d.colourStore.data();
  pass.place = shade::PreviewPlace{};
  pass.place.columns = size.columns;
  pass.place.rows = size.rows;
  if (d.ready) return;
  d.palette[colour::kBackgroundColourIndex] = kBackground;
  d.ready = true;
}

RgbImage Shown(const shade::PreviewImage& image) {
  Display& d = D();
  for (std::int16_t i = image.paletteFirst; i <= image.paletteLast; ++i) {
    d.palette[static_cast<std::size_t>(i)] = image.palette[static_cast<std::size_t>(i)];
  }
  // Each entry as the display shows it, once for all its pixels.
  colour::PaletteTable shown{};
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = colour::DisplayedColour(d.palette[i]);
  RgbImage out{image.width, image.height, {}};
  out.rgb.resize(image.indices.size() * 3);
  std::uint8_t* p = out.rgb.data();
  for (const std::uint8_t index : image.indices) {
    const colour::Rgb c = shown[index];
    *p++ = c.red;
    *p++ = c.green;
    *p++ = c.blue;
  }
  return out;
}

RgbImage TrueColours() {
  const precalc::SceneSize size = shade::Shading().scene.blocks.size;
  const std::vector<colour::Rgb> colours = shade::ShadePreviewColours();
  RgbImage out{size.columns, size.rows, {}};
  out.rgb.resize(colours.size() * 3);
  std::uint8_t* p = out.rgb.data();
  for (const colour::Rgb& c : colours) {
    *p++ = c.red;
    *p++ = c.green;
    *p++ = c.blue;
  }
  return out;
}

}  // namespace

RgbImage RenderPreviewImage(PreviewKind kind) {
  if (kind == PreviewKind::kTrueColour) return TrueColours();
  Prepare();
  shade::RenderPass().ditherMode = kind == PreviewKind::kDithered;
  return Shown(shade::RenderPreviewImage());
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

void ResetPreviewImage() { D() = Display{}; }

}  // namespace batch
