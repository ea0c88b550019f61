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
// The true-colour view's pixels hold this otherwise unused entry (black);
// the backend shows the exact colours over them.
constexpr std::int16_t kTrueColourIndex = 233;

// Where the picture goes on the screen: scene pixel (firstColumn + i,
// firstRow + j) covers the scale x scale screen pixels from (left + i x
// scale, top + j x scale), for i below columns and j below rows. The
// design's place, for a 101 x 67 scene without a PREVIEWRECT, is the
// default: everything at (9, 9), scale 1, in the frame (7, 7) - (111, 77).
struct PreviewPlace {
  common::Rect frame = kPreviewFrame;  // the sunken frame round the picture's area
  std::int16_t left = kPreviewLeft;
  std::int16_t top = kPreviewTop;
  int scale = 1;
  int firstColumn = 0;
  int firstRow = 0;
  int columns = kPreviewColumns;
  int rows = kPreviewRows;
  bool cut = false;  // fewer columns or rows are shown than the scene has

  // The screen pixels the picture takes.
  common::Rect Picture() const {
    return common::Rect{left, top, static_cast<std::int16_t>(left + columns * scale - 1),
                        static_cast<std::int16_t>(top + rows * scale - 1)};
  }
  friend bool operator==(const PreviewPlace&, const PreviewPlace&) = default;
};

// How the last render reached the screen.
enum class RenderPath { kNone, kIndexBuffer, kPixelByPixel, kDithered, kTrueColour };

struct RenderPassState {
  bool ditherMode = false;                  // the user's choice of display
  bool trueColourMode = false;              // the exact colours instead of either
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
  PreviewPlace place;  // set by the main program once the layout is known
};

RenderPassState& RenderPass();
void ResetRenderPassState();

// Draws the preview once. Without a colour store it shows the dithered
// picture (the optimal map needs the store for its second pass).
void RenderPreview();

}  // namespace shade
