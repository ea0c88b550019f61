#pragma once
// Per-pixel shading of the preview from the stored light factors of the
// scene file: integer arithmetic only, 8-bit colours (255 for 1.0) and
// 15-bit fixed-point light factors (32768 for 1.0).
#include <cstdint>

#include "colour/rgb.h"
#include "precalc/scene_file.h"
#include "shade/texture.h"

namespace shade {

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

using colour::Rgb;

// ((a * b) shr 8) + 1 in 16 bits. For bytes the result is 1..255: a product
// with 0 gives 1, which is why a lit pixel is never pure black.
constexpr std::uint16_t ByteScale(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>((static_cast<std::uint16_t>((static_cast<std::uint32_t>(a) * b) & 0xFFFFu) >> 8) +
                                    1u);
}

// (a * b + 255) shr 8 in 16 bits: ByteModulate(a, 255) = a and
// ByteModulate(a, 0) = 0. b may be a whole 16-bit texture word; the product
// wraps as it did in a 16-bit register.
constexpr std::uint8_t ByteModulate(std::uint8_t a, std::uint16_t b) {
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>((static_cast<std::uint32_t>(a) * b + 255u) & 0xFFFFu) >>
                                   8);
}

// p := f, then n - 1 times (the count taken as 16-bit unsigned, so n = 0
// repeats 65535 times) p := (p * f) shr 15, stopping once p is 0.
// f is a light factor 1..32767.
std::int16_t FixedPower(std::int16_t f, std::int16_t n);

// Shades one ray: entry hit the surface whose texture is texture, with its
// own colour and alpha in surfaceColour; filter weighs what passed through
// the sphere. light is textures[3]. Writes the low bytes of the shaded
// words of texture.
void ShadeRay(const precalc::RayPar& entry, Rgba surfaceColour, Rgba filter, Rgb& colour, TextureParams& texture,
              const TextureParams& light);

// How the preview is shaded: as the design shades it, or as the export
// target will render the exported texture. The targets see one record
// through the sphere (the refracted one when it refracts, else the
// straight one), shaded as if seen directly, weighed by refraction and
// transmit and by the alpha the target's export lets through; nothing
// through the floor. PolyRay also ignores brilliance.
enum class ShadingModel : std::uint8_t { kDesign, kPov37, kPolyRay };

// The weight a target gives what is seen through a surface of this alpha:
// alpha itself for the design, round(255 (alpha / 255)^1.85) for POV-Ray
// 3.7, ByteModulate(alpha, alpha) for PolyRay.
std::uint8_t SeenThroughAlpha(ShadingModel model, std::uint8_t alpha);

// What ShadePixel reads besides the textures. The main program fills it
// after LoadScene; a null block reads as "nothing hit". Every buffer of the
// preview is sized from the blocks' size.
struct ShadingScene {
  precalc::SceneBlocks blocks;
  precalc::SceneFlags flags;
};

// Shades pixel (x 0..100, y 0..66) whose primary entry has surfaceCode.
// The caller sets colour to black first. False, colour untouched, when the
// primary ray hit neither floor nor sphere (or x, y lie outside the grid).
// Secondary entries with a surface code above 3 count as nothing hit.
bool ShadePixel(const ShadingScene& scene, TextureTable& textures, int x, int y, std::uint8_t surfaceCode, Rgb& colour,
                ShadingModel model = ShadingModel::kDesign);

// How the whole-preview pass shades: kAuto takes the SIMD kernel when the
// CPU has it; the others force one (tests, benchmarks).
enum class ShadingPath { kAuto, kPortable, kSimd };

// Module state: the scene of the running program.
struct ShadingState {
  ShadingScene scene;
  ShadingPath path = ShadingPath::kAuto;
  ShadingModel model = ShadingModel::kDesign;
};

ShadingState& Shading();
void ResetShadingState();

// ShadePixel on the module's scene, model and Textures().textures.
bool ShadePixel(int x, int y, std::uint8_t surfaceCode, Rgb& colour);

}  // namespace shade
