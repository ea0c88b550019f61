#pragma once
// The preview as a picture: drawn by LUSTR's own render pass into a screen
// in memory and read back through the palette as the 6-bit display shows
// it, or the shaded colours before any palette.
#include <cstdint>
#include <vector>

namespace batch {

constexpr int kMaxScale = 16;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row after row
};

enum class PreviewKind { kOptimalMap, kDithered, kTrueColour };

// The 101 x 67 preview of the scene and textures the render module holds
// (shade::Shading().scene, shade::Textures()). The screen in memory is
// opened on the first call and kept.
RgbImage RenderPreviewImage(PreviewKind kind);

// Every pixel repeated into an n x n block.
RgbImage ScaleImage(const RgbImage& image, int n);

// Closes the screen in memory (tests run the program more than once).
void ResetPreviewImage();

}  // namespace batch
