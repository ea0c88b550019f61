#pragma once
// The whole preview shaded in one pass, the same colours ShadePixel gives
// pixel by pixel. The scene's records are copied once into arrays grouped
// by ray kind, by the surface the pixel's primary ray hit and by the
// surface the ray itself hit: within a group every ray is shaded with the
// same texture, filter and weights, so the pass works on whole arrays of
// light factors, with AVX2 where the CPU has it.
#include <array>
#include <cstdint>

#include "precalc/scene_file.h"
#include "shade/shading.h"
#include "shade/shading_kernel.h"

namespace shade {

// Pixels in row order: pixel (x, y) is entry y * 101 + x.
constexpr int kPreviewPixels = precalc::kColumns * precalc::kRows;  // 6767

enum class RayKind { kPrimary, kReflected, kRefracted, kTransmitted };
constexpr int kRayKinds = 4;

struct PreparedScene {
  // Room for every pixel and one more SIMD group read past the end.
  static constexpr int kCapacity = kPreviewPixels + kShadeLanes;
  struct Group {
    int begin = 0;
    int end = 0;
  };
  struct Rays {
    // [primary surface - 1][hit surface - 1]; the primary rays use only
    // the groups where both are the same.
    Group groups[2][3];
    std::array<std::uint16_t, kCapacity> pixel{};
    std::array<std::int16_t, kCapacity> specular{};
    std::array<std::int16_t, kCapacity> diffuse{};
  };
  precalc::SceneBlocks source;  // the blocks this copy was made from
  bool valid = false;
  std::array<std::uint8_t, kPreviewPixels> primarySurface{};  // the primary records' surface bytes
  std::array<Rays, kRayKinds> rays;
};

// Copies the records of the four blocks (a null block reads as nothing
// hit). Entries of a group keep row order.
void PrepareScene(const precalc::SceneBlocks& blocks, PreparedScene& prepared);

// colours[i] := what ShadePixel (with model) gives pixel i on a black start (black
// where the primary ray hit nothing), packed. The shaded words of the textures end
// as a ShadePixel pass over all pixels in row order leaves them.
void ShadePreview(const PreparedScene& prepared, const precalc::SceneFlags& flags, TextureTable& textures,
                  PackedRgb* colours, ShadingPath path = ShadingPath::kAuto,
                  ShadingModel model = ShadingModel::kDesign);

// The shaded words as a ShadePixel pass over pixels 0..last in row order
// leaves them; a texture that no ray of those pixels used keeps its words.
void StoreShadedThrough(const PreparedScene& prepared, const precalc::SceneFlags& flags, TextureTable& textures,
                        int last, ShadingModel model = ShadingModel::kDesign);

// Whether kAuto uses the SIMD kernel on this machine.
bool SimdShadingAvailable();

// The module's copy of Shading().scene, made again when the blocks are not
// the ones it was made from (and after ResetShadingState). Whoever loads
// new records into the same blocks calls InvalidatePreparedScene.
const PreparedScene& PreparedShadingScene();
void InvalidatePreparedScene();

}  // namespace shade
