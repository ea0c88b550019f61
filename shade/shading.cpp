#include "shade/shading.h"

#include "common/numeric.h"
#include "shade/preview_shading.h"
#include "shade/shading_kernel.h"

namespace shade {
namespace {

constexpr std::uint8_t kHighestTexture = kLightTexture;

ShadingState& State() {
  static ShadingState state;
  return state;
}

// The packed 5-byte record of column x, row y, read in place: this runs for
// every ray of every pixel. Filled through a reference: a returned 5-byte
// record is repacked through the stack and stalls the load that follows.
void ReadEntry(const std::uint8_t* block, std::size_t columnBytes, int x, int y, precalc::RayPar& par) {
  if (block == nullptr) {
    par = precalc::RayPar{};
    return;
  }
  const std::uint8_t* r =
      block + static_cast<std::size_t>(x) * columnBytes + static_cast<std::size_t>(y) * precalc::kRayParSize;
  par.specular = common::Wrap16(r[0] | (r[1] << 8));
  par.diffuse = common::Wrap16(r[2] | (r[3] << 8));
  par.surface = r[4];
}

Rgb Weighed(const Rgb& c, std::uint16_t weight) {
  return Rgb{ByteModulate(c.red, weight), ByteModulate(c.green, weight), ByteModulate(c.blue, weight)};
}

// Adds light seen through the surface: tinted by the filter's colour,
// weighed by its alpha, each channel clamped at 255.
void AddThrough(Rgb& colour, const Rgb& seen, const Rgba& filter) {
  colour.red = AddClamped(colour.red, ByteModulate(ByteModulate(seen.red, filter.red), filter.alpha));
  colour.green = AddClamped(colour.green, ByteModulate(ByteModulate(seen.green, filter.green), filter.alpha));
  colour.blue = AddClamped(colour.blue, ByteModulate(ByteModulate(seen.blue, filter.blue), filter.alpha));
}

// ShadeRay, written to be inlined into ShadePixel.
inline void ShadeRayInline(const precalc::RayPar& entry, Rgba surfaceColour, Rgba filter, Rgb& colour,
                           TextureParams& texture, const TextureParams& light) {
  colour = ShadeEntry(MakeRayShader(texture, surfaceColour, filter, light), entry.specular, entry.diffuse);
  StoreShaded(texture.shadedRed, colour.red);
  StoreShaded(texture.shadedGreen, colour.green);
  StoreShaded(texture.shadedBlue, colour.blue);
}

// Shades a secondary entry with the texture of what it hit; false when it
// hit nothing. Codes above the table count as nothing hit.
bool ShadeSecondary(const precalc::RayPar& entry, Rgba filter, TextureTable& textures, Rgb& tmp) {
  if (entry.surface == precalc::kSurfaceNone || entry.surface > kHighestTexture) return false;
  TextureParams& u = textures[entry.surface];
  ShadeRayInline(entry, SurfaceColour(u), filter, tmp, u, textures[kLightTexture]);
  return true;
}

}  // namespace

std::int16_t FixedPower(std::int16_t f, std::int16_t n) { return Power(f, n); }

void ShadeRay(const precalc::RayPar& entry, Rgba surfaceColour, Rgba filter, Rgb& colour, TextureParams& texture,
              const TextureParams& light) {
  ShadeRayInline(entry, surfaceColour, filter, colour, texture, light);
}

bool ShadePixel(const ShadingScene& scene, TextureTable& textures, int x, int y, std::uint8_t surfaceCode,
                Rgb& colour) {
  if (surfaceCode < precalc::kSurfaceFloor || surfaceCode > precalc::kSurfaceSphere) return false;
  if (x < 0 || x >= scene.blocks.size.columns || y < 0 || y >= scene.blocks.size.rows) return false;
  const std::size_t columnBytes = precalc::ColumnBytes(scene.blocks.size);

  TextureParams& t = textures[surfaceCode];
  Rgba filter{255, 255, 255, 255};
  precalc::RayPar entry;
  ReadEntry(scene.blocks.primary, columnBytes, x, y, entry);
  ShadeRayInline(entry, SurfaceColour(t), filter, colour, t, textures[kLightTexture]);

  Rgb seen;
  if (t.reflection != 0) {
    ReadEntry(scene.blocks.reflected, columnBytes, x, y, entry);
    if (ShadeSecondary(entry, filter, textures, seen)) {
      const std::uint16_t r = Word(t.reflection);
      colour.red = AddClamped(colour.red, ByteModulate(seen.red, r));
      colour.green = AddClamped(colour.green, ByteModulate(seen.green, r));
      colour.blue = AddClamped(colour.blue, ByteModulate(seen.blue, r));
    }
  }

  // Light passing the surface is tinted by its colour and weighed by its alpha.
  filter.red = ByteModulate(filter.red, Word(t.red));
  filter.green = ByteModulate(filter.green, Word(t.green));
  filter.blue = ByteModulate(filter.blue, Word(t.blue));
  filter.alpha = ByteModulate(filter.alpha, Word(t.alpha));
  if (filter.alpha == 0 || !scene.flags.sceneHasRefracted || !scene.flags.sceneHasTransmitted) return true;

  if (t.refraction > 0) {
    ReadEntry(scene.blocks.refracted, columnBytes, x, y, entry);
    if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, Weighed(seen, Word(t.refraction)), filter);
    if (t.transmit > 0) {
      ReadEntry(scene.blocks.transmitted, columnBytes, x, y, entry);
      if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, Weighed(seen, Word(t.transmit)), filter);
    }
  } else {
    // Plain transparency: the straight-through light at full weight.
    ReadEntry(scene.blocks.transmitted, columnBytes, x, y, entry);
    if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, seen, filter);
  }
  return true;
}

ShadingState& Shading() { return State(); }

void ResetShadingState() {
  State() = ShadingState{};
  InvalidatePreparedScene();
}

bool ShadePixel(int x, int y, std::uint8_t surfaceCode, Rgb& colour) {
  return ShadePixel(State().scene, Textures().textures, x, y, surfaceCode, colour);
}

}  // namespace shade
