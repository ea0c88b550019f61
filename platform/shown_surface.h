#pragma once
// What a backend last showed of the surface, so that a present converts and
// sends only what looks different. The surface is compared with a copy of
// it, so every way of drawing (the kernel, code writing the arrays) is seen
// without any notice from above this layer.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform {

/// A rectangle of screen pixels; width and height at least 1.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class ShownSurface {
 public:
  /// Forgets what was shown: the next Changes gives the whole surface.
  void Forget() { known_ = false; }
  /// The parts of surface whose shown colours may differ from what was last
  /// taken, as disjoint rectangles from top to bottom (each covers a run of
  /// changed rows, as wide as the changes in them), and takes surface as
  /// shown. A pixel counts as changed when its index, its index's palette
  /// entry, or the true-colour picture over it changed; the whole surface
  /// when its size changed or after Forget. Empty when nothing changed.
  std::vector<ScreenRect> Changes(const Surface& surface);

 private:
  bool known_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::array<std::uint8_t, 256 * 3> palette_{};
  TrueColourArea trueColour_;
};

/// The colours pixels x to x + n - 1 of row y show, as 0xFFRRGGBB: through
/// lut (each palette entry's colour in that form), or the true-colour
/// picture's where it shows (as ForEachTrueColourPixel composes).
void ShownColours(const Surface& surface, const std::uint32_t* lut, int x, int y, int n, std::uint32_t* out);

/// lut for ShownColours: each palette entry through Expand6.
void PaletteColours(const Surface& surface, std::uint32_t* lut);

}  // namespace platform
