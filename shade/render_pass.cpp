#include "shade/render_pass.h"

#include <algorithm>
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
  // One render's shaded picture, its optimal map per scene pixel, and its
  // image. Kept by the module from render to render: the design's memory
  // model is the heap of the index buffer, which the map stands for while
  // it is made.
  std::vector<PackedRgb> colours;
  std::vector<std::uint8_t> mapped;
  PreviewImage image;
};

Module& M() {
  static Module module;
  return module;
}

RenderPassState& State() { return M().state; }

precalc::SceneSize Size() { return Shading().scene.blocks.size; }

// Shades every pixel with the program's textures into M().colours.
const PreparedScene& ShadeAll() {
  const ShadingScene& scene = Shading().scene;
  const PreparedScene& prepared = PreparedShadingScene();
  M().colours.resize(scene.blocks.size.Pixels());
  ShadePreview(prepared, scene.flags, Textures().textures, M().colours.data(), Shading().path, Shading().model);
  return prepared;
}

// Feeds the shaded pixels to the quantiser, a run of one colour at a time,
// and keeps them in the colour store. False when the quantiser ran out of
// memory; the pass then stops at that pixel, the last one stored. (The
// shaded words of the textures are not wound back to it: the dithered
// picture that follows shades every pixel again.)
bool CountColours(const PreparedScene& prepared) {
  const std::vector<PackedRgb>& colours = M().colours;
  const precalc::SceneSize size = Size();
  const int pixels = static_cast<int>(size.Pixels());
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
  const std::size_t storeColumn = static_cast<std::size_t>(size.rows) * 4;
  std::uint8_t* const store = State().colourStore;
  const PackedRgb* shaded = colours.data();
  const std::uint8_t* surface = prepared.primarySurface.data();
  for (int i = 0; i < stored; ++i) {
    const Rgb c = Unpack(shaded[i]);
    std::uint8_t* entry = store + static_cast<std::size_t>(i % size.columns) * storeColumn +
                          static_cast<std::size_t>(i / size.columns) * 4;
    entry[0] = c.red;
    entry[1] = c.green;
    entry[2] = c.blue;
    entry[3] = surface[i];
  }
  return counted;
}

// The palette index of every scene pixel (0 where nothing was hit), row
// after row, into mapped. (The quantiser looks a run of one colour up
// once.)
void MapColours(const PreparedScene& prepared, std::uint8_t* mapped) {
  // Plain pointers: the byte stores could alias the vectors' own fields.
  const PackedRgb* colours = M().colours.data();
  const std::uint8_t* surface = prepared.primarySurface.data();
  const std::size_t pixels = M().colours.size();
  for (std::size_t i = 0; i < pixels; ++i) {
    if (surface[i] == precalc::kSurfaceNone) {
      mapped[i] = 0;
      continue;
    }
    const Rgb c = Unpack(colours[i]);
    mapped[i] = static_cast<std::uint8_t>(colour::QuantMapColour(c.red, c.green, c.blue) & 0xFF);
  }
}

// Whether the image is the whole scene pixel for pixel.
bool WholeScene(const PreviewPlace& at) {
  const precalc::SceneSize size = Size();
  return at.scale == 1 && at.firstColumn == 0 && at.firstRow == 0 && at.columns == size.columns && at.rows == size.rows;
}

// Every screen pixel of the image from the scene pixel under it.
template <typename T, typename Out, typename Convert>
void PlaceScenePixels(const std::vector<T>& scene, std::vector<Out>& out, Convert convert) {
  const PreviewPlace& at = State().place;
  const std::size_t columns = static_cast<std::size_t>(Size().columns);
  const int scale = at.scale;
  const int shown = at.columns;
  const int width = shown * scale;
  const int height = at.rows * scale;
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int sy = 0; sy < height; ++sy) {
    const T* row = scene.data() + static_cast<std::size_t>(at.firstRow + sy / scale) * columns +
                   static_cast<std::size_t>(at.firstColumn);
    Out* line = out.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(width);
    for (int x = 0; x < shown; ++x) std::fill_n(line + x * scale, scale, convert(row[x]));
  }
}

void RenderOptimal(PreviewImage& image) {
  RenderPassState& r = State();
  colour::QuantInit(kPreviewColours, kPreviewFirstIndex);
  const PreparedScene& prepared = ShadeAll();
  if (!CountColours(prepared)) {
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
  const std::size_t bytes = Size().Pixels();
  const bool buffered = platform::LargestFreeBlock() > static_cast<std::int64_t>(bytes) && platform::HeapCharge(bytes);
  if (WholeScene(State().place)) {
    image.indices.resize(bytes);
    MapColours(prepared, image.indices.data());
  } else {
    M().mapped.resize(bytes);
    MapColours(prepared, M().mapped.data());
    PlaceScenePixels(M().mapped, image.indices, [](std::uint8_t index) { return index; });
  }
  if (buffered) platform::HeapRelease(bytes);
  image.path = buffered ? RenderPath::kIndexBuffer : RenderPath::kPixelByPixel;
}

// Each screen pixel dithered at its own place, so that a larger scale
// shows the colours more finely instead of larger dots.
void RenderDithered(PreviewImage& image) {
  ShadeAll();
  const PreviewPlace& at = State().place;
  const std::size_t columns = static_cast<std::size_t>(Size().columns);
  const int scale = at.scale;
  const int shown = at.columns;
  const std::int16_t left = at.left;
  const std::vector<PackedRgb>& colours = M().colours;
  const std::size_t width = static_cast<std::size_t>(image.width);
  const int height = image.height;
  const std::int16_t top = at.top;
  const std::size_t firstRow = static_cast<std::size_t>(at.firstRow);
  const PackedRgb* first = colours.data() + static_cast<std::size_t>(at.firstColumn);
  image.indices.resize(width * static_cast<std::size_t>(height));
  std::uint8_t* const indices = image.indices.data();
  for (int sy = 0; sy < height; ++sy) {
    const std::int16_t y = static_cast<std::int16_t>(top + sy);
    const PackedRgb* row = first + (firstRow + static_cast<std::size_t>(sy / scale)) * columns;
    std::uint8_t* line = indices + static_cast<std::size_t>(sy) * width;
    if (scale == 1) {
      for (int x = 0; x < shown; ++x) {
        const Rgb c = Unpack(row[x]);
        line[x] = colour::DitherIndex(static_cast<std::int16_t>(left + x), y, c.red, c.green, c.blue);
      }
      continue;
    }
    for (int x = 0, sx = 0; x < shown; ++x) {
      const Rgb c = Unpack(row[x]);
      for (int k = 0; k < scale; ++k, ++sx) {
        line[sx] = colour::DitherIndex(static_cast<std::int16_t>(left + sx), y, c.red, c.green, c.blue);
      }
    }
  }
  static const colour::PaletteTable cube = [] {
    colour::PaletteTable p{};
    colour::FillColourCube(p);
    return p;
  }();
  std::copy(cube.begin() + colour::kCubeFirst, cube.begin() + colour::kCubeLast + 1,
            image.palette.begin() + colour::kCubeFirst);
  image.paletteFirst = colour::kCubeFirst;
  image.paletteLast = colour::kCubeLast;
  image.path = RenderPath::kDithered;
}

void RenderTrueColour(PreviewImage& image) {
  ShadeAll();
  PlaceScenePixels(M().colours, image.colours, Unpack);
  image.path = RenderPath::kTrueColour;
}

}  // namespace

RenderPassState& RenderPass() { return State(); }

void ResetRenderPassState() { M() = Module{}; }

std::int32_t ColourStoreSize(precalc::SceneSize size) { return static_cast<std::int32_t>(size.Pixels() * 4); }

const PreviewImage& RenderPreviewImage() {
  RenderPassState& r = State();
  const PreviewPlace& at = r.place;
  // The image's buffers are kept from render to render.
  PreviewImage& image = M().image;
  image.width = at.columns * at.scale;
  image.height = at.rows * at.scale;
  image.path = RenderPath::kNone;
  image.mapTried = false;
  image.beep = false;
  image.paletteFirst = 0;
  image.paletteLast = -1;
  ++r.renders;
  r.overflow = false;
  r.countOverflow = false;
  if (r.trueColourMode) {
    image.indices.clear();
    RenderTrueColour(image);
  } else {
    image.colours.clear();
    image.mapTried = !r.ditherMode && r.colourStore != nullptr;
    if (image.mapTried) {
      RenderOptimal(image);
    } else {
      r.overflow = true;
    }
    if (r.ditherMode || r.overflow) RenderDithered(image);
  }
  r.lastPath = image.path;
  return image;
}

std::vector<colour::Rgb> ShadePreviewColours() {
  ShadeAll();
  const std::vector<PackedRgb>& colours = M().colours;
  std::vector<colour::Rgb> out(colours.size());
  std::transform(colours.begin(), colours.end(), out.begin(), Unpack);
  return out;
}

}  // namespace shade
