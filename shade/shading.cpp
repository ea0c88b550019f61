#include "shade/shading.h"

#include <array>
#include <cmath>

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
void ReadEntry(const std::uint8_t* block, precalc::SceneSize size, int x, int y, precalc::RayPar& par) {
  if (block == nullptr) {
    par = precalc::RayPar{};
    return;
  }
  const std::uint8_t* r = block + static_cast<std::size_t>(x) * precalc::ColumnBytes(size) +
                          static_cast<std::size_t>(y) * precalc::kRayParSize;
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
                           TextureParams& texture, const TextureParams& light,
                           ShadingModel model = ShadingModel::kDesign) {
  colour = ShadeEntry(MakeModelShader(model, texture, surfaceColour, filter, light), entry.specular, entry.diffuse);
  StoreShaded(texture.shadedRed, colour.red);
  StoreShaded(texture.shadedGreen, colour.green);
  StoreShaded(texture.shadedBlue, colour.blue);
}

// Shades a secondary entry with the texture of what it hit; false when it
// hit nothing. Codes above the table count as nothing hit.
bool ShadeSecondary(const precalc::RayPar& entry, Rgba filter, TextureTable& textures, Rgb& tmp,
                    ShadingModel model = ShadingModel::kDesign) {
  if (entry.surface == precalc::kSurfaceNone || entry.surface > kHighestTexture) return false;
  TextureParams& u = textures[entry.surface];
  ShadeRayInline(entry, SurfaceColour(u), filter, tmp, u, textures[kLightTexture], model);
  return true;
}

// round(255 (a / 255)^1.85) for every alpha a: POV-Ray's outer and inner
// filters together let about this much through.
std::array<std::uint8_t, 256> MakePov37Alpha() {
  std::array<std::uint8_t, 256> table{};
  for (int a = 0; a < 256; ++a) {
    const long double v = 255.0L * std::pow(static_cast<long double>(a) / 255.0L, 1.85L);
    table[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(std::nearbyint(v));
  }
  return table;
}

// What a target sees through the sphere: one record, shaded as if seen
// directly, added once per weight.
void AddSeenThrough(const ShadingScene& scene, TextureTable& textures, int x, int y, const TextureParams& t,
                    const Rgba& filter, ShadingModel model, Rgb& colour) {
  precalc::RayPar entry;
  ReadEntry(t.refraction > 0 ? scene.blocks.refracted : scene.blocks.transmitted, scene.blocks.size, x, y, entry);
  Rgb seen;
  if (!ShadeSecondary(entry, Rgba{255, 255, 255, 255}, textures, seen, model)) return;
  const Rgba weighed{filter.red, filter.green, filter.blue, SeenThroughAlpha(model, filter.alpha)};
  if (t.refraction <= 0) {
    AddThrough(colour, seen, weighed);
    return;
  }
  AddThrough(colour, Weighed(seen, Word(t.refraction)), weighed);
  if (t.transmit > 0) AddThrough(colour, Weighed(seen, Word(t.transmit)), weighed);
}

}  // namespace

std::int16_t FixedPower(std::int16_t f, std::int16_t n) { return Power(f, n); }

void ShadeRay(const precalc::RayPar& entry, Rgba surfaceColour, Rgba filter, Rgb& colour, TextureParams& texture,
              const TextureParams& light) {
  ShadeRayInline(entry, surfaceColour, filter, colour, texture, light);
}

std::uint8_t SeenThroughAlpha(ShadingModel model, std::uint8_t alpha) {
  static const std::array<std::uint8_t, 256> pov37 = MakePov37Alpha();
  switch (model) {
    case ShadingModel::kPov37:
      return pov37[alpha];
    case ShadingModel::kPolyRay:
      return ByteModulate(alpha, alpha);
    default:
      return alpha;
  }
}

bool ShadePixel(const ShadingScene& scene, TextureTable& textures, int x, int y, std::uint8_t surfaceCode, Rgb& colour,
                ShadingModel model) {
  if (surfaceCode < precalc::kSurfaceFloor || surfaceCode > precalc::kSurfaceSphere) return false;
  if (x < 0 || x >= scene.blocks.size.columns || y < 0 || y >= scene.blocks.size.rows) return false;

  TextureParams& t = textures[surfaceCode];
  Rgba filter{255, 255, 255, 255};
  precalc::RayPar entry;
  ReadEntry(scene.blocks.primary, scene.blocks.size, x, y, entry);
  ShadeRayInline(entry, SurfaceColour(t), filter, colour, t, textures[kLightTexture], model);

  Rgb seen;
  if (t.reflection != 0) {
    ReadEntry(scene.blocks.reflected, scene.blocks.size, x, y, entry);
    if (ShadeSecondary(entry, filter, textures, seen, model)) {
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

  if (model != ShadingModel::kDesign) {
    // A tracer sees nothing through the floor, a plane without inside.
    if (surfaceCode == precalc::kSurfaceSphere) AddSeenThrough(scene, textures, x, y, t, filter, model, colour);
    return true;
  }
  if (t.refraction > 0) {
    ReadEntry(scene.blocks.refracted, scene.blocks.size, x, y, entry);
    if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, Weighed(seen, Word(t.refraction)), filter);
    if (t.transmit > 0) {
      ReadEntry(scene.blocks.transmitted, scene.blocks.size, x, y, entry);
      if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, Weighed(seen, Word(t.transmit)), filter);
    }
  } else {
    // Plain transparency: the straight-through light at full weight.
    ReadEntry(scene.blocks.transmitted, scene.blocks.size, x, y, entry);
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
  return ShadePixel(State().scene, Textures().textures, x, y, surfaceCode, colour, State().model);
}

}  // namespace shade
