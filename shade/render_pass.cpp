#include "shade/render_pass.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "colour/palette.h"
#include "colour/quantiser.h"
#include "common/types.h"
#include "gui/cursor.h"
#include "gui/screen.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "precalc/scene_file.h"
#include "shade/preview_shading.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace shade {

namespace {

constexpr int kStoreColumn = kPreviewRows * 4;  // 268 bytes per column

RenderPassState& State() {
  static RenderPassState state;
  return state;
}

std::uint8_t* StoreEntry(int x, int y) { return State().colourStore + x * kStoreColumn + y * 4; }

// One render's shaded picture and, for the dithered one, its indices, row
// after row. Kept by the module: the design's memory model is the heap of
// the index buffer, and this is not part of it.
struct Frame {
  std::array<PackedRgb, kPreviewPixels> colours{};
  std::array<std::uint8_t, kPreviewPixels> indices{};
};

Frame& Pixels() {
  static Frame frame;
  return frame;
}

// Shades every pixel with the program's textures into Pixels().colours.
const PreparedScene& ShadeAll() {
  const PreparedScene& prepared = PreparedShadingScene();
  ShadePreview(prepared, Shading().scene.flags, Textures().textures, Pixels().colours.data(), Shading().path,
               Shading().model);
  return prepared;
}

void Beep() {
  platform::ToneOn(kBeepHz);
  platform::Delay(kBeepMs);
  platform::ToneOff();
}

// Feeds the shaded pixels to the quantiser, a run of one colour at a time,
// and keeps them in the colour store. False when the quantiser ran out of
// memory; the pass then stops at that pixel, the last one stored. (The
// shaded words of the textures are not wound back to it: the dithered
// picture that follows shades every pixel again.)
bool CountColours(const PreparedScene& prepared) {
  const std::array<PackedRgb, kPreviewPixels>& colours = Pixels().colours;
  int stored = kPreviewPixels;
  bool counted = true;
  for (int i = 0; i < kPreviewPixels;) {
    const PackedRgb packed = colours[static_cast<std::size_t>(i)];
    const Rgb c = Unpack(packed);
    int end = i + 1;
    while (end < kPreviewPixels && colours[static_cast<std::size_t>(end)] == packed) ++end;
    if (!colour::QuantAddRun(c.red, c.green, c.blue, static_cast<std::uint32_t>(end - i))) {
      stored = i + 1;
      counted = false;
      break;
    }
    i = end;
  }
  for (int i = 0; i < stored; ++i) {
    const Rgb c = Unpack(colours[static_cast<std::size_t>(i)]);
    std::uint8_t* entry = StoreEntry(i % kPreviewColumns, i / kPreviewColumns);
    entry[0] = c.red;
    entry[1] = c.green;
    entry[2] = c.blue;
    entry[3] = prepared.primarySurface[static_cast<std::size_t>(i)];
  }
  return counted;
}

// The palette index of every drawn pixel (0 elsewhere), row after row. (The
// quantiser looks a run of one colour up once.)
void MapColours(const PreparedScene& prepared, std::uint8_t* indices) {
  const std::array<PackedRgb, kPreviewPixels>& colours = Pixels().colours;
  for (int i = 0; i < kPreviewPixels; ++i) {
    if (prepared.primarySurface[static_cast<std::size_t>(i)] == precalc::kSurfaceNone) {
      indices[i] = 0;
      continue;
    }
    const Rgb c = Unpack(colours[static_cast<std::size_t>(i)]);
    indices[i] = static_cast<std::uint8_t>(colour::QuantMapColour(c.red, c.green, c.blue) & 0xFF);
  }
}

void ClearPreviewArea() {
  gui::SetDrawColour(colour::kBackgroundColourIndex);
  gui::FillRect(State().place.Picture());
}

// Draws a picture of one index per scene pixel, row after row, at the
// preview's place: the shown part, each pixel scale x scale.
void DrawPreviewRows(const std::uint8_t* indices) {
  const PreviewPlace& at = State().place;
  const std::uint8_t* first = indices + at.firstRow * kPreviewColumns + at.firstColumn;
  if (at.scale == 1) {
    gui::PlotPixelRows(first, kPreviewColumns, at.left, at.top, at.columns, at.rows);
    return;
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(at.columns * at.scale));
  for (int y = 0; y < at.rows; ++y) {
    for (int x = 0; x < at.columns; ++x)
      std::fill_n(row.begin() + x * at.scale, at.scale, first[y * kPreviewColumns + x]);
    gui::PlotPixelRows(row.data(), 0, at.left, static_cast<std::int16_t>(at.top + y * at.scale),
                       static_cast<std::int16_t>(row.size()), at.scale);
  }
}

// The fast path: the mapped picture goes to the screen in one block of rows.
bool DrawThroughIndexBuffer(const PreparedScene& prepared) {
  auto* buffer = static_cast<std::uint8_t*>(platform::HeapAlloc(kIndexBufferSize));
  if (buffer == nullptr) return false;
  MapColours(prepared, buffer);
  gui::HideCursor();
  ClearPreviewArea();
  colour::ApplyPalette(0, 255);
  DrawPreviewRows(buffer);
  gui::ShowCursor();
  platform::HeapFree(buffer);
  State().lastPath = RenderPath::kIndexBuffer;
  return true;
}

// The fallback when the heap is short: the same picture, pixel by pixel.
void DrawPixelByPixel(const PreparedScene& prepared) {
  const std::array<PackedRgb, kPreviewPixels>& colours = Pixels().colours;
  gui::HideCursor();
  ClearPreviewArea();
  colour::ApplyPalette(0, 255);
  const PreviewPlace& at = State().place;
  for (int y = 0; y < at.rows; ++y) {
    for (int x = 0; x < at.columns; ++x) {
      const std::size_t i = static_cast<std::size_t>((at.firstRow + y) * kPreviewColumns + at.firstColumn + x);
      if (prepared.primarySurface[i] == precalc::kSurfaceNone) continue;
      const Rgb c = Unpack(colours[i]);
      const auto index = static_cast<std::uint8_t>(colour::QuantMapColour(c.red, c.green, c.blue) & 0xFF);
      for (int dy = 0; dy < at.scale; ++dy) {
        for (int dx = 0; dx < at.scale; ++dx) {
          gui::PlotPixel(static_cast<std::int16_t>(at.left + x * at.scale + dx),
                         static_cast<std::int16_t>(at.top + y * at.scale + dy), index);
        }
      }
    }
  }
  gui::ShowCursor();
  State().lastPath = RenderPath::kPixelByPixel;
}

void RenderOptimal() {
  RenderPassState& r = State();
  colour::QuantInit(kPreviewColours, kPreviewFirstIndex);
  const PreparedScene& prepared = ShadeAll();
  if (!CountColours(prepared)) {
    r.overflow = true;
    r.countOverflow = true;
    if (!r.quietOverflow) Beep();
  }
  if (!r.overflow && colour::QuantBuildPalette() < 0) r.overflow = true;
  // More colours than entries 1..228 would overwrite the swatches and the
  // user interface's colours: dither instead.
  if (!r.overflow && !colour::QuantColoursFit(kPreviewFirstIndex + kPreviewColours - 1)) r.overflow = true;
  if (!r.overflow) {
    colour::PaletteTable palette{};
    std::int16_t first = 0;
    std::int16_t last = 0;
    colour::QuantGetPalette(palette, first, last);
    for (std::int16_t i = first; i <= last; ++i) colour::SetPaletteEntry(i, palette[static_cast<std::size_t>(i)]);
    const bool drawn = platform::LargestFreeBlock() > kIndexBufferSize && DrawThroughIndexBuffer(prepared);
    if (!drawn) DrawPixelByPixel(prepared);
  }
  colour::ApplyPalette(0, 255);
}

void RenderDithered() {
  RenderPassState& r = State();
  r.lastPath = RenderPath::kDithered;
  const PreviewPlace& at = r.place;
  if (at == PreviewPlace{}) {
    gui::PlotPixelRows(r.zeroRow.data(), 0, kPreviewLeft, kPreviewTop, kPreviewColumns, kPreviewRows);
  } else {
    gui::HideCursor();
    ClearPreviewArea();
    gui::ShowCursor();
  }
  colour::SetColourCubePalette();
  gui::HideCursor();
  ShadeAll();
  Frame& frame = Pixels();
  if (at.scale == 1) {
    for (int y = 0; y < at.rows; ++y) {
      for (int x = 0; x < at.columns; ++x) {
        const std::size_t i = static_cast<std::size_t>((at.firstRow + y) * kPreviewColumns + at.firstColumn + x);
        const Rgb c = Unpack(frame.colours[i]);
        frame.indices[i] = colour::DitherIndex(static_cast<std::int16_t>(at.left + x),
                                               static_cast<std::int16_t>(at.top + y), c.red, c.green, c.blue);
      }
    }
    DrawPreviewRows(frame.indices.data());
  } else {
    // Each screen pixel dithered at its own place, so that a larger scale
    // shows the colours more finely instead of larger dots.
    const int width = at.columns * at.scale;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int sy = 0; sy < at.rows * at.scale; ++sy) {
      const std::int16_t y = static_cast<std::int16_t>(at.top + sy);
      const int sceneRow = at.firstRow + sy / at.scale;
      for (int sx = 0; sx < width; ++sx) {
        const Rgb c = Unpack(
            frame.colours[static_cast<std::size_t>(sceneRow * kPreviewColumns + at.firstColumn + sx / at.scale)]);
        row[static_cast<std::size_t>(sx)] =
            colour::DitherIndex(static_cast<std::int16_t>(at.left + sx), y, c.red, c.green, c.blue);
      }
      gui::PlotPixelRows(row.data(), 0, at.left, y, static_cast<std::int16_t>(width), 1);
    }
  }
  gui::ShowCursor();
}

// The exact shaded colours, composed by the backend over the pixels of
// the picture, which all take the true-colour key.
void RenderTrueColour() {
  RenderPassState& r = State();
  r.lastPath = RenderPath::kTrueColour;
  const PreviewPlace& at = r.place;
  ShadeAll();
  const Frame& frame = Pixels();
  const int width = at.columns * at.scale;
  const int height = at.rows * at.scale;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int sy = 0; sy < height; ++sy) {
    const int sceneRow = at.firstRow + sy / at.scale;
    std::uint8_t* out = rgb.data() + static_cast<std::size_t>(sy) * width * 3;
    for (int sx = 0; sx < width; ++sx, out += 3) {
      const Rgb c =
          Unpack(frame.colours[static_cast<std::size_t>(sceneRow * kPreviewColumns + at.firstColumn + sx / at.scale)]);
      out[0] = c.red;
      out[1] = c.green;
      out[2] = c.blue;
    }
  }
  colour::SetPaletteEntry(kTrueColourIndex, 0, 0, 0);
  gui::HideCursor();
  colour::ApplyPalette(0, 255);
  gui::SetDrawColour(kTrueColourIndex);
  gui::FillRect(at.Picture());
  platform::SetTrueColourArea(at.left, at.top, width, height, static_cast<std::uint8_t>(kTrueColourIndex), rgb.data());
  gui::ShowCursor();
}

}  // namespace

RenderPassState& RenderPass() { return State(); }

void ResetRenderPassState() { State() = RenderPassState{}; }

void RenderPreview() {
  RenderPassState& r = State();
  ++r.renders;
  r.overflow = false;
  r.countOverflow = false;
  if (r.trueColourMode) {
    RenderTrueColour();
    return;
  }
  platform::ClearTrueColourArea();
  if (!r.ditherMode && r.colourStore != nullptr) {
    RenderOptimal();
  } else {
    r.overflow = true;
  }
  if (r.ditherMode || r.overflow) RenderDithered();
}

}  // namespace shade
