#pragma once
// The 101 x 67 preview, shaded from the scene's light factors and shown
// with a palette made for it (the optimal map) or dithered into the colour
// cube.
#include <array>
#include <cstdint>

#include "common/types.h"

namespace shade {

constexpr int kPreviewColumns = 101;
constexpr int kPreviewRows = 67;
constexpr std::int16_t kPreviewLeft = 9;  // pixel (x, y) is drawn at (x + 9, y + 9)
constexpr std::int16_t kPreviewTop = 9;
constexpr std::int16_t kPreviewRight = kPreviewLeft + kPreviewColumns - 1;  // 109
constexpr std::int16_t kPreviewBottom = kPreviewTop + kPreviewRows - 1;     // 75
// The screen area of the preview, and the sunken frame around it, two
// pixels out.
constexpr common::Rect kPreviewArea{kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom};
constexpr common::Rect kPreviewFrame{kPreviewLeft - 2, kPreviewTop - 2, kPreviewRight + 2, kPreviewBottom + 2};
constexpr std::int32_t kIndexBufferSize = kPreviewColumns * kPreviewRows;  // 6767
constexpr int kBeepHz = 2000;
constexpr int kBeepMs = 100;
// The quantiser's colours go from entry 1 to at most 228; the entries above
// belong to the swatches and the user interface.
constexpr std::int16_t kPreviewColours = 228;
constexpr std::int16_t kPreviewFirstIndex = 1;

// How the last render reached the screen.
enum class RenderPath { kNone, kIndexBuffer, kPixelByPixel, kDithered };

struct RenderPassState {
  bool ditherMode = false;                  // the user's choice of display
  std::array<std::uint8_t, 256> zeroRow{};  // a row of colour index 0
  bool overflow = false;                    // the optimal map failed for the last render
  // Memory ran out while the last render counted its colours (the failure
  // that beeps), and whether that beep is left out: a render repeated while
  // the user drags beeps once, not on every pass.
  bool countOverflow = false;
  bool quietOverflow = false;
  std::uint32_t renders = 0;  // renders since the program started
  RenderPath lastPath = RenderPath::kNone;
  // 101 x 67 entries of red, green, blue, surface, column after column
  // (x * 268 + y * 4); owned by the main program.
  std::uint8_t* colourStore = nullptr;
};

RenderPassState& RenderPass();
void ResetRenderPassState();

// Draws the preview once. Without a colour store it shows the dithered
// picture (the optimal map needs the store for its second pass).
void RenderPreview();

}  // namespace shade
