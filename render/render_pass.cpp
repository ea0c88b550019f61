/*
 * Shades the preview picture and draws it, either with a palette built from the picture's own
 * colours or dithered onto a colour cube. RenderPreview tries the first way when dithering is off
 * and a colour store is set: the shaded pixels go to the quantiser and the store, and drawing then
 * maps the stored colours without shading again. The dithered way shades and plots directly, and
 * takes over whenever the first one raises the overflow flag. Store pointer, flags and mode share
 * one static state, so they must be set before the call.
 */
#include "render/render_pass.h"

#include <cstring>

#include "colour/palette.h"
#include "colour/quantiser.h"
#include "common/types.h"
#include "gui/cursor.h"
#include "gui/screen.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "precalc/scene_file.h"
#include "render/shading.h"

namespace render {

namespace {

constexpr int kStoreColumn = kPreviewRows * 4;  // 268 bytes per column

RenderPassState& State() {
  static RenderPassState state;
  return state;
}

std::uint8_t PrimarySurface(int x, int y) {
  const std::uint8_t* primary = Shading().scene.blocks.primary;
  if (primary == nullptr) return precalc::kSurfaceNone;
  return precalc::GetRayPar(primary, x, y).surface;
}

// The store runs column by column: entry (2, 3) starts at 2 x 268 + 3 x 4 = 548. Nothing is
// checked here, so colourStore must be set and x, y must lie inside the preview.
std::uint8_t* StoreEntry(int x, int y) { return State().colourStore + x * kStoreColumn + y * 4; }

void Beep() {
  platform::ToneOn(kBeepHz);
  platform::Delay(kBeepMs);
  platform::ToneOff();
}

// Shades every pixel into the quantiser and the colour store. False when
// the quantiser ran out of memory; the pass then stops at that pixel.
bool CountColours() {
  for (int y = 0; y < kPreviewRows; ++y) {
    for (int x = 0; x < kPreviewColumns; ++x) {
      Rgb shade;
      const std::uint8_t s = PrimarySurface(x, y);
      ShadePixel(x, y, s, shade);
      const bool counted = colour::QuantAddColour(shade.red, shade.green, shade.blue);
      std::uint8_t* entry = StoreEntry(x, y);
      entry[0] = shade.red;
      entry[1] = shade.green;
      entry[2] = shade.blue;
      // The drawing loops test this fourth byte and skip the mapping where it is 0.
      entry[3] = s;
      if (!counted) return false;
    }
  }
  return true;
}

std::uint8_t MappedIndex(int x, int y) {
  const std::uint8_t* entry = StoreEntry(x, y);
  return static_cast<std::uint8_t>(colour::QuantMapColour(entry[0], entry[1], entry[2]) & 0xFF);
}

void ClearPreviewArea() {
  gui::SetDrawColour(colour::kBackgroundColourIndex);
  gui::FillRect(kPreviewArea);
}

// The fast path: the mapped picture goes to the screen a row at a time.
bool DrawThroughIndexBuffer() {
  auto* buffer = static_cast<std::uint8_t*>(platform::HeapAlloc(kIndexBufferSize));
  if (buffer == nullptr) return false;
  // Whole rows are plotted later, so pixels without a surface are written with this index 0.
  std::memset(buffer, 0, kIndexBufferSize);
  for (int y = 0; y < kPreviewRows; ++y) {
    for (int x = 0; x < kPreviewColumns; ++x) {
      if (StoreEntry(x, y)[3] > 0) buffer[y * kPreviewColumns + x] = MappedIndex(x, y);
    }
  }
  gui::HideCursor();
  // The mapping is finished before the screen is touched, and the old picture is cleared before
  // the new palette applies, so it does not show in the wrong colours.
  ClearPreviewArea();
  colour::ApplyPalette(0, 255);
  for (int y = 0; y < kPreviewRows; ++y) {
    gui::PlotPixelRow(buffer + y * kPreviewColumns, kPreviewLeft, static_cast<std::int16_t>(kPreviewTop + y),
                      kPreviewColumns);
  }
  gui::ShowCursor();
  platform::HeapFree(buffer);
  State().lastPath = RenderPath::kIndexBuffer;
  return true;
}

// The fallback when the heap is short: the same picture, pixel by pixel.
void DrawPixelByPixel() {
  gui::HideCursor();
  ClearPreviewArea();
  colour::ApplyPalette(0, 255);
  for (int y = 0; y < kPreviewRows; ++y) {
    for (int x = 0; x < kPreviewColumns; ++x) {
      if (StoreEntry(x, y)[3] > 0) {
        gui::PlotPixel(static_cast<std::int16_t>(kPreviewLeft + x), static_cast<std::int16_t>(kPreviewTop + y),
                       MappedIndex(x, y));
      }
    }
  }
  gui::ShowCursor();
  State().lastPath = RenderPath::kPixelByPixel;
}

void RenderOptimal() {
  RenderPassState& r = State();
  colour::QuantInit(kPreviewColours, kPreviewFirstIndex);
  if (!CountColours()) {
    r.overflow = true;
    // Marks this cause alone; the two checks below set only overflow, and without a beep.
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
    // The allocation can still fail after the size test. DrawThroughIndexBuffer then returns false
    // before drawing anything, so the fallback starts on an untouched picture.
    const bool drawn = platform::LargestFreeBlock() > kIndexBufferSize && DrawThroughIndexBuffer();
    if (!drawn) DrawPixelByPixel();
  }
  colour::ApplyPalette(0, 255);
}

void RenderDithered() {
  RenderPassState& r = State();
  r.lastPath = RenderPath::kDithered;
  for (int y = 0; y < kPreviewRows; ++y) {
    // Blanks the old picture before the palette changes to the colour cube.
    gui::PlotPixelRow(r.zeroRow.data(), kPreviewLeft, static_cast<std::int16_t>(kPreviewTop + y), kPreviewColumns);
  }
  colour::SetColourCubePalette();
  gui::HideCursor();
  for (int y = 0; y < kPreviewRows; ++y) {
    for (int x = 0; x < kPreviewColumns; ++x) {
      Rgb shade;
      // Shades afresh instead of reading the store, which may be missing or only partly filled
      // when counting stopped early.
      ShadePixel(x, y, PrimarySurface(x, y), shade);
      colour::PutDitheredPixel(static_cast<std::int16_t>(kPreviewLeft + x), static_cast<std::int16_t>(kPreviewTop + y),
                               shade.red, shade.green, shade.blue);
    }
  }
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
  if (!r.ditherMode && r.colourStore != nullptr) {
    RenderOptimal();
  } else {
    // Dither mode ends up here too, so overflow set after a render does not by itself mean that
    // the quantiser failed; countOverflow tells that.
    r.overflow = true;
  }
  if (r.ditherMode || r.overflow) RenderDithered();
}

}  // namespace render
