#pragma once
// The preview as a picture: the render pass's image in the colours LUSTR's
// 6-bit display shows, or the shaded colours before any palette.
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

// The preview of the scene and textures the engine holds
// (shade::Shading().scene, shade::Textures()), at the scene's size.
RgbImage RenderPreviewImage(PreviewKind kind);

// Every pixel repeated into an n x n block.
RgbImage ScaleImage(const RgbImage& image, int n);

// Forgets the colour store and the palette (tests run the program more
// than once).
void ResetPreviewImage();

}  // namespace batch
