#include "shade/render_pass.h"

#include <cstddef>

#include "colour/palette.h"
#include "colour/quantiser.h"
#include "platform/heap.h"
#include "precalc/scene_file.h"
#include "shade/preview_shading.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace shade {

namespace {

struct Module {
  RenderPassState state;
  // One render's shaded picture and its image. Kept by the module: the
  // design's memory model is the heap of the index buffer, which the image's
  // indices stand for while they are mapped.
  std::vector<PackedRgb> colours;
  PreviewImage image;
};

Module& M() {
  static Module module;
  return module;
}

RenderPassState& State() { return M().state; }

// Shades every pixel with the program's textures into M().colours.
const PreparedScene& ShadeAll() {
  const ShadingScene& scene = Shading().scene;
  const PreparedScene& prepared = PreparedShadingScene();
  M().colours.resize(static_cast<std::size_t>(scene.columns) * static_cast<std::size_t>(scene.rows));
  ShadePreview(prepared, scene.flags, Textures().textures, M().colours.data(), Shading().path);
  return prepared;
}

// Feeds the shaded pixels to the quantiser, a run of one colour at a time,
// and keeps them in the colour store. False when the quantiser ran out of
// memory; the pass then stops at that pixel, the last one stored. (The
// shaded words of the textures are not wound back to it: the dithered
// picture that follows shades every pixel again.)
bool CountColours(const PreparedScene& prepared, int columns, int rows) {
  const std::vector<PackedRgb>& colours = M().colours;
  const int pixels = columns * rows;
  int stored = pixels;
  bool counted = true;
  for (int i = 0; i < pixels;) {
    const PackedRgb packed = colours[static_cast<std::size_t>(i)];
    const Rgb c = Unpack(packed);
    int end = i + 1;
    while (end < pixels && colours[static_cast<std::size_t>(end)] == packed) ++end;
    if (!colour::QuantAddRun(c.red, c.green, c.blue, static_cast<std::uint32_t>(end - i))) {
      stored = i + 1;
      counted = false;
      break;
    }
    i = end;
  }
  const int storeColumn = rows * 4;
  for (int i = 0; i < stored; ++i) {
    const Rgb c = Unpack(colours[static_cast<std::size_t>(i)]);
    std::uint8_t* entry = State().colourStore + (i % columns) * storeColumn + (i / columns) * 4;
    entry[0] = c.red;
    entry[1] = c.green;
    entry[2] = c.blue;
    entry[3] = prepared.primarySurface[static_cast<std::size_t>(i)];
  }
  return counted;
}

// The palette index of every drawn pixel (0 elsewhere), row after row. (The
// quantiser looks a run of one colour up once.)
void MapColours(const PreparedScene& prepared, PreviewImage& image) {
  const std::vector<PackedRgb>& colours = M().colours;
  for (std::size_t i = 0; i < image.indices.size(); ++i) {
    if (prepared.primarySurface[i] == precalc::kSurfaceNone) {
      image.indices[i] = 0;
      continue;
    }
    const Rgb c = Unpack(colours[i]);
    image.indices[i] = static_cast<std::uint8_t>(colour::QuantMapColour(c.red, c.green, c.blue) & 0xFF);
  }
}

void RenderOptimal(PreviewImage& image) {
  RenderPassState& r = State();
  colour::QuantInit(kPreviewColours, kPreviewFirstIndex);
  const PreparedScene& prepared = ShadeAll();
  if (!CountColours(prepared, image.width, image.height)) {
    r.overflow = true;
    r.countOverflow = true;
    image.beep = !r.quietOverflow;
  }
  if (!r.overflow && colour::QuantBuildPalette() < 0) r.overflow = true;
  // More colours than entries 1..228 would overwrite the swatches and the
  // user interface's colours: dither instead.
  if (!r.overflow && !colour::QuantColoursFit(kPreviewFirstIndex + kPreviewColours - 1)) r.overflow = true;
  if (r.overflow) return;
  colour::QuantGetPalette(image.palette, image.paletteFirst, image.paletteLast);
  // The index buffer is a block of the design's heap; without room for it
  // the screen gets the same picture pixel by pixel.
  const std::size_t bytes = image.indices.size();
  const bool buffered = platform::LargestFreeBlock() > static_cast<std::int64_t>(bytes) && platform::HeapCharge(bytes);
  MapColours(prepared, image);
  if (buffered) platform::HeapRelease(bytes);
  image.path = buffered ? RenderPath::kIndexBuffer : RenderPath::kPixelByPixel;
}

void RenderDithered(PreviewImage& image) {
  ShadeAll();
  const std::vector<PackedRgb>& colours = M().colours;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t i =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
      const Rgb c = Unpack(colours[i]);
      image.indices[i] = colour::DitherIndex(static_cast<std::int16_t>(kPreviewLeft + x),
                                             static_cast<std::int16_t>(kPreviewTop + y), c.red, c.green, c.blue);
    }
  }
  colour::FillColourCube(image.palette);
  image.paletteFirst = colour::kCubeFirst;
  image.paletteLast = colour::kCubeLast;
  image.path = RenderPath::kDithered;
}

}  // namespace

RenderPassState& RenderPass() { return State(); }

void ResetRenderPassState() { M() = Module{}; }

std::int32_t ColourStoreSize(int columns, int rows) { return columns * rows * 4; }

const PreviewImage& RenderPreviewImage() {
  RenderPassState& r = State();
  const ShadingScene& scene = Shading().scene;
  // The image's buffers are kept from render to render.
  PreviewImage& image = M().image;
  image.width = scene.columns;
  image.height = scene.rows;
  image.path = RenderPath::kNone;
  image.beep = false;
  image.indices.assign(static_cast<std::size_t>(scene.columns) * static_cast<std::size_t>(scene.rows), 0);
  image.palette = colour::PaletteTable{};
  image.paletteFirst = 0;
  image.paletteLast = -1;
  ++r.renders;
  r.overflow = false;
  r.countOverflow = false;
  image.mapTried = !r.ditherMode && r.colourStore != nullptr;
  if (image.mapTried) {
    RenderOptimal(image);
  } else {
    r.overflow = true;
  }
  if (r.ditherMode || r.overflow) RenderDithered(image);
  r.lastPath = image.path;
  return image;
}

std::vector<colour::Rgb> ShadePreviewColours() {
  ShadeAll();
  const std::vector<PackedRgb>& colours = M().colours;
  std::vector<colour::Rgb> out(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) out[i] = Unpack(colours[i]);
  return out;
}

}  // namespace shade
