#include "render/shading.h"

#include "common/numeric.h"

namespace render {
namespace {

constexpr std::uint8_t kHighestTexture = kLightTexture;

ShadingState& State() {
  static ShadingState state;
  return state;
}

std::uint8_t LowByte(std::int16_t word) { return static_cast<std::uint8_t>(common::WrapU16(word) & 0xFFu); }

// A texture word as the unsigned 16-bit operand of the helpers.
std::uint16_t Word(std::int16_t word) { return common::WrapU16(word); }

// (p * w) shr 15 with a 32-bit product, kept to 16 bits: the weighting of a
// light factor by a texture weight.
std::uint16_t WeighFactor(std::int16_t p, std::int16_t w) {
  const std::uint32_t product = static_cast<std::uint32_t>(static_cast<std::int32_t>(p) * static_cast<std::int32_t>(w));
  return common::WrapU16(product >> 15);
}

// The surface colour that ShadeRay receives: the low bytes of the colour
// and alpha words.
Rgba SurfaceColour(const TextureParams& t) {
  return Rgba{LowByte(t.red), LowByte(t.green), LowByte(t.blue), LowByte(t.alpha)};
}

// The packed 5-byte record of column x, row y, read in place: this runs for
// every ray of every pixel. Filled through a reference: a returned 5-byte
// record is repacked through the stack and stalls the load that follows.
void ReadEntry(const std::uint8_t* block, int x, int y, precalc::RayPar& par) {
  if (block == nullptr) {
    par = precalc::RayPar{};
    return;
  }
  const std::uint8_t* r = block + x * precalc::kColumnSize + y * precalc::kRayParSize;
  par.specular = common::Wrap16(r[0] | (r[1] << 8));
  par.diffuse = common::Wrap16(r[2] | (r[3] << 8));
  par.surface = r[4];
}

// Only the low byte of a shaded word is written; its high byte stays.
void StoreShaded(std::int16_t& word, std::uint8_t value) {
  word = common::Wrap16((common::WrapU16(word) & 0xFF00u) | value);
}

std::uint8_t AddClamped(std::uint8_t a, std::uint8_t b) {
  const std::uint16_t sum = static_cast<std::uint16_t>(a + b);
  return sum > 255u ? std::uint8_t{255} : static_cast<std::uint8_t>(sum);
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

// One channel of a ray: ambient, then diffuse d and highlight sp (both 0
// when absent), clamped at 255. s is the surface's channel, l the light's.
inline std::uint8_t ShadeChannel(std::uint16_t ambient, std::uint16_t s, std::uint16_t l, std::uint16_t d,
                                 std::uint16_t sp, std::uint16_t k) {
  std::uint16_t acc = ByteScale(ByteScale(ambient, s), k);
  if (d != 0u) acc = static_cast<std::uint16_t>(acc + ByteScale(ByteScale(ByteScale(d, l), s), k));
  // The highlight has the light's colour only.
  if (sp != 0u) acc = static_cast<std::uint16_t>(acc + ByteScale(sp, l));
  return acc > 255u ? std::uint8_t{255} : static_cast<std::uint8_t>(acc);
}

// FixedPower, inlined into the pixel loop.
inline std::int16_t Power(std::int16_t f, std::int16_t n) {
  const std::uint32_t factor = common::WrapU16(f);
  std::uint32_t p = factor;
  // The repeat count is 16-bit unsigned: an exponent of 0 repeats 65535 times.
  const std::uint16_t repeats = common::WrapU16(static_cast<std::int32_t>(n) - 1);
  for (std::uint32_t i = 0; i < repeats && p != 0u; ++i) {
    p = common::WrapU16((p * factor) >> 15);
  }
  return common::Wrap16(p);
}

// ShadeRay, written to be inlined into ShadePixel.
inline void ShadeRayInline(const precalc::RayPar& entry, Rgba surfaceColour, Rgba filter, Rgb& colour,
                           TextureParams& texture, const TextureParams& light) {
  const std::uint16_t k = ByteScale(static_cast<std::uint16_t>(255u - surfaceColour.alpha), filter.alpha);
  std::uint16_t d = 0;
  std::uint16_t sp = 0;
  // An entry facing away from the light gets neither diffuse nor specular light.
  if (entry.diffuse > 0) {
    const std::int16_t pd = Power(entry.diffuse, texture.brilliance);
    if (pd != 0) d = WeighFactor(pd, texture.diffuse);
    if (entry.specular > 0) {
      const std::int16_t ps = Power(entry.specular, texture.phongSize);
      if (ps != 0) sp = WeighFactor(ps, texture.phong);
    }
  }
  const std::uint16_t ambient = LowByte(texture.ambient);
  colour.red = ShadeChannel(ambient, surfaceColour.red, Word(light.red), d, sp, k);
  colour.green = ShadeChannel(ambient, surfaceColour.green, Word(light.green), d, sp, k);
  colour.blue = ShadeChannel(ambient, surfaceColour.blue, Word(light.blue), d, sp, k);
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
  if (x < 0 || x >= precalc::kColumns || y < 0 || y >= precalc::kRows) return false;

  TextureParams& t = textures[surfaceCode];
  Rgba filter{255, 255, 255, 255};
  precalc::RayPar entry;
  ReadEntry(scene.blocks.primary, x, y, entry);
  ShadeRayInline(entry, SurfaceColour(t), filter, colour, t, textures[kLightTexture]);

  Rgb seen;
  if (t.reflection != 0) {
    ReadEntry(scene.blocks.reflected, x, y, entry);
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
    ReadEntry(scene.blocks.refracted, x, y, entry);
    if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, Weighed(seen, Word(t.refraction)), filter);
    if (t.transmit > 0) {
      ReadEntry(scene.blocks.transmitted, x, y, entry);
      if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, Weighed(seen, Word(t.transmit)), filter);
    }
  } else {
    // Plain transparency: the straight-through light at full weight.
    ReadEntry(scene.blocks.transmitted, x, y, entry);
    if (ShadeSecondary(entry, filter, textures, seen)) AddThrough(colour, seen, filter);
  }
  return true;
}

ShadingState& Shading() { return State(); }

void ResetShadingState() { State() = ShadingState{}; }

bool ShadePixel(int x, int y, std::uint8_t surfaceCode, Rgb& colour) {
  return ShadePixel(State().scene, Textures().textures, x, y, surfaceCode, colour);
}

}  // namespace render
