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
// every ray of every pixel.
precalc::RayPar Entry(const std::uint8_t* block, int x, int y) {
  if (block == nullptr) return precalc::RayPar{};
  const std::uint8_t* r = block + x * precalc::kColumnSize + y * precalc::kRayParSize;
  precalc::RayPar par;
  par.specular = common::Wrap16(r[0] | (r[1] << 8));
  par.diffuse = common::Wrap16(r[2] | (r[3] << 8));
  par.surface = r[4];
  return par;
}

// Only the low byte of a shaded word is written; its high byte stays.
void StoreShaded(std::int16_t& word, std::uint8_t value) {
  word = common::Wrap16((common::WrapU16(word) & 0xFF00u) | value);
}

std::uint8_t AddClamped(std::uint8_t a, std::uint8_t b) {
  const std::uint16_t sum = static_cast<std::uint16_t>(a + b);
  return sum > 255u ? std::uint8_t{255} : static_cast<std::uint8_t>(sum);
}

// Shades a secondary entry with the texture of what it hit; false when it
// hit nothing. Codes above the table count as nothing hit.
bool ShadeSecondary(const precalc::RayPar& entry, Rgba filter, TextureTable& textures, Rgb& tmp) {
  if (entry.surface == precalc::kSurfaceNone || entry.surface > kHighestTexture) return false;
  TextureParams& u = textures[entry.surface];
  ShadeRay(entry, SurfaceColour(u), filter, tmp, u, textures[kLightTexture]);
  return true;
}

}  // namespace

std::int16_t FixedPower(std::int16_t f, std::int16_t n) {
  const std::uint32_t factor = common::WrapU16(f);
  std::uint32_t p = factor;
  // The repeat count is 16-bit unsigned: an exponent of 0 repeats 65535 times.
  const std::uint16_t repeats = common::WrapU16(static_cast<std::int32_t>(n) - 1);
  for (std::uint32_t i = 0; i < repeats && p != 0u; ++i) {
    p = common::WrapU16((p * factor) >> 15);
  }
  return common::Wrap16(p);
}

void ShadeRay(const precalc::RayPar& entry, Rgba surfaceColour, Rgba filter, Rgb& colour, TextureParams& texture,
              const TextureParams& light) {
  const std::uint8_t s[3] = {surfaceColour.red, surfaceColour.green, surfaceColour.blue};
  const std::uint16_t l[3] = {Word(light.red), Word(light.green), Word(light.blue)};
  const std::uint16_t k = ByteScale(static_cast<std::uint16_t>(255u - surfaceColour.alpha), filter.alpha);
  const std::uint16_t ambient = LowByte(texture.ambient);

  std::uint16_t acc[3];
  for (int c = 0; c < 3; ++c) acc[c] = ByteScale(ByteScale(ambient, s[c]), k);

  // An entry facing away from the light gets neither diffuse nor specular light.
  if (entry.diffuse > 0) {
    const std::int16_t pd = FixedPower(entry.diffuse, texture.brilliance);
    if (pd != 0) {
      const std::uint16_t d = WeighFactor(pd, texture.diffuse);
      if (d != 0u) {
        for (int c = 0; c < 3; ++c) {
          acc[c] = static_cast<std::uint16_t>(acc[c] + ByteScale(ByteScale(ByteScale(d, l[c]), s[c]), k));
        }
      }
    }
    if (entry.specular > 0) {
      const std::int16_t ps = FixedPower(entry.specular, texture.phongSize);
      if (ps != 0) {
        const std::uint16_t sp = WeighFactor(ps, texture.phong);
        // The highlight has the light's colour only.
        if (sp != 0u) {
          for (int c = 0; c < 3; ++c) acc[c] = static_cast<std::uint16_t>(acc[c] + ByteScale(sp, l[c]));
        }
      }
    }
  }

  std::uint8_t out[3];
  for (int c = 0; c < 3; ++c) out[c] = acc[c] > 255u ? std::uint8_t{255} : static_cast<std::uint8_t>(acc[c]);
  colour = Rgb{out[0], out[1], out[2]};
  StoreShaded(texture.shadedRed, out[0]);
  StoreShaded(texture.shadedGreen, out[1]);
  StoreShaded(texture.shadedBlue, out[2]);
}

bool ShadePixel(const ShadingScene& scene, TextureTable& textures, int x, int y, std::uint8_t surfaceCode,
                Rgb& colour) {
  if (surfaceCode < precalc::kSurfaceFloor || surfaceCode > precalc::kSurfaceSphere) return false;
  if (x < 0 || x >= precalc::kColumns || y < 0 || y >= precalc::kRows) return false;

  TextureParams& t = textures[surfaceCode];
  const TextureParams& light = textures[kLightTexture];
  Rgba filter{255, 255, 255, 255};
  ShadeRay(Entry(scene.blocks.primary, x, y), SurfaceColour(t), filter, colour, t, light);

  Rgb tmp;
  if (t.reflection != 0 && ShadeSecondary(Entry(scene.blocks.reflected, x, y), filter, textures, tmp)) {
    const std::uint16_t r = Word(t.reflection);
    colour.red = AddClamped(colour.red, ByteModulate(tmp.red, r));
    colour.green = AddClamped(colour.green, ByteModulate(tmp.green, r));
    colour.blue = AddClamped(colour.blue, ByteModulate(tmp.blue, r));
  }

  // Light passing the surface is tinted by its colour and weighed by its alpha.
  filter.red = ByteModulate(filter.red, Word(t.red));
  filter.green = ByteModulate(filter.green, Word(t.green));
  filter.blue = ByteModulate(filter.blue, Word(t.blue));
  filter.alpha = ByteModulate(filter.alpha, Word(t.alpha));
  if (filter.alpha == 0 || !scene.flags.sceneHasRefracted || !scene.flags.sceneHasTransmitted) return true;

  // Adds a secondary colour, optionally weighed, through the filter.
  const auto addThrough = [&colour, &filter](const Rgb& seen, bool weighed, std::uint16_t weight) {
    const std::uint8_t in[3] = {seen.red, seen.green, seen.blue};
    const std::uint8_t f[3] = {filter.red, filter.green, filter.blue};
    std::uint8_t* out[3] = {&colour.red, &colour.green, &colour.blue};
    for (int c = 0; c < 3; ++c) {
      const std::uint8_t v = weighed ? ByteModulate(in[c], weight) : in[c];
      *out[c] = AddClamped(*out[c], ByteModulate(ByteModulate(v, f[c]), filter.alpha));
    }
  };

  const precalc::RayPar transmitted = Entry(scene.blocks.transmitted, x, y);
  if (t.refraction > 0) {
    if (ShadeSecondary(Entry(scene.blocks.refracted, x, y), filter, textures, tmp)) {
      addThrough(tmp, true, Word(t.refraction));
    }
    if (t.transmit > 0 && ShadeSecondary(transmitted, filter, textures, tmp)) {
      addThrough(tmp, true, Word(t.transmit));
    }
  } else if (ShadeSecondary(transmitted, filter, textures, tmp)) {
    // Plain transparency: the straight-through light at full weight.
    addThrough(tmp, false, 0);
  }
  return true;
}

ShadingState& Shading() { return State(); }

void ResetShadingState() { State() = ShadingState{}; }

bool ShadePixel(int x, int y, std::uint8_t surfaceCode, Rgb& colour) {
  return ShadePixel(State().scene, Textures().textures, x, y, surfaceCode, colour);
}

}  // namespace render
