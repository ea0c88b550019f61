#pragma once
// The whole preview shaded in one pass, the same colours ShadePixel gives
// pixel by pixel. The scene's records are copied once into arrays grouped
// by ray kind, by the surface the pixel's primary ray hit and by the
// surface the ray itself hit: within a group every ray is shaded with the
// same texture, filter and weights, so the pass works on whole arrays of
// light factors, with AVX2 where the CPU has it.
#include <array>
#include <cstdint>
#include <vector>

#include "precalc/scene_file.h"
#include "shade/shading.h"
#include "shade/shading_kernel.h"

namespace shade {

// The pixels of the default preview; pixels are in row order, pixel (x, y)
// entry y * columns + x.
constexpr int kPreviewPixels = precalc::kColumns * precalc::kRows;

enum class RayKind { kPrimary, kReflected, kRefracted, kTransmitted };
constexpr int kRayKinds = 4;

struct PreparedScene {
  struct Group {
    int begin = 0;
    int end = 0;
  };
  struct Rays {
    // [primary surface - 1][hit surface - 1]; the primary rays use only
    // the groups where both are the same.
    Group groups[2][3];
    // Room for every pixel and one more SIMD group read past the end.
    std::vector<std::uint32_t> pixel;
    std::vector<std::int16_t> specular;
    std::vector<std::int16_t> diffuse;
  };
  precalc::SceneBlocks source;  // the blocks this copy was made from
  int columns = 0;
  int rows = 0;
  bool valid = false;
  std::vector<std::uint8_t> primarySurface;  // the primary records' surface bytes
  std::array<Rays, kRayKinds> rays;
};

// Copies the records of the scene's four blocks (a null block reads as
// nothing hit). Entries of a group keep row order.
void PrepareScene(const ShadingScene& scene, PreparedScene& prepared);

// colours[i] (columns x rows of them) := what ShadePixel (with model) gives
// pixel i on a black start (black where the primary ray hit nothing),
// packed. The shaded words of the textures end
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
