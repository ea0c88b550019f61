#pragma once
// The arithmetic of one ray, split into what is the same for every ray that
// hits one texture through one filter (worked out once, in RayShader) and
// what each ray brings (its two light factors). ShadeRay, ShadePixel and
// the whole-preview pass all shade through ShadeEntry or the kernels below,
// so there is one copy of the exact integer rules.
#include <cstdint>

#include "common/numeric.h"
#include "shade/shading.h"

namespace shade {

// Everything of ShadeRay that does not depend on the entry, plus the three
// weights a secondary ray's colour is modulated with before it is added
// (255 leaves a value as it is).
struct RayShader {
  std::uint16_t ambientTerm[3] = {};  // ByteScale(ByteScale(ambient, s_c), k)
  std::uint16_t surface[3] = {};      // s_c, the low bytes of the colour
  std::uint16_t light[3] = {};        // L_c, the light's whole colour words
  std::uint16_t k = 0;                // the opacity
  std::int16_t brilliance = 0;
  std::int16_t phongSize = 0;
  std::int16_t diffuse = 0;  // the texture's weights, whole words
  std::int16_t phong = 0;
  std::uint16_t weight = 255;               // reflection, refraction or transmit
  std::uint16_t tint[3] = {255, 255, 255};  // the filter's colour
  std::uint16_t through = 255;              // the filter's alpha
};

inline std::uint8_t LowByte(std::int16_t word) { return static_cast<std::uint8_t>(common::WrapU16(word) & 0xFFu); }

// A texture word as the unsigned 16-bit operand of the helpers.
inline std::uint16_t Word(std::int16_t word) { return common::WrapU16(word); }

// The surface colour that ShadeRay receives: the low bytes of the colour
// and alpha words.
inline Rgba SurfaceColour(const TextureParams& t) {
  return Rgba{LowByte(t.red), LowByte(t.green), LowByte(t.blue), LowByte(t.alpha)};
}

// Only the low byte of a shaded word is written; its high byte stays.
inline void StoreShaded(std::int16_t& word, std::uint8_t value) {
  word = common::Wrap16((common::WrapU16(word) & 0xFF00u) | value);
}

inline std::uint8_t AddClamped(std::uint8_t a, std::uint8_t b) {
  const std::uint16_t sum = static_cast<std::uint16_t>(a + b);
  return sum > 255u ? std::uint8_t{255} : static_cast<std::uint8_t>(sum);
}

inline RayShader MakeRayShader(const TextureParams& texture, Rgba surfaceColour, Rgba filter,
                               const TextureParams& light) {
  RayShader r;
  r.k = ByteScale(static_cast<std::uint16_t>(255u - surfaceColour.alpha), filter.alpha);
  const std::uint16_t ambient = LowByte(texture.ambient);
  r.surface[0] = surfaceColour.red;
  r.surface[1] = surfaceColour.green;
  r.surface[2] = surfaceColour.blue;
  r.light[0] = Word(light.red);
  r.light[1] = Word(light.green);
  r.light[2] = Word(light.blue);
  for (int c = 0; c < 3; ++c) r.ambientTerm[c] = ByteScale(ByteScale(ambient, r.surface[c]), r.k);
  r.brilliance = texture.brilliance;
  r.phongSize = texture.phongSize;
  r.diffuse = texture.diffuse;
  r.phong = texture.phong;
  return r;
}

// MakeRayShader for a ray shaded as model says: PolyRay reads no
// brilliance, so its diffuse factor is taken as it is stored.
inline RayShader MakeModelShader(ShadingModel model, const TextureParams& texture, Rgba surfaceColour, Rgba filter,
                                 const TextureParams& light) {
  RayShader r = MakeRayShader(texture, surfaceColour, filter, light);
  if (model == ShadingModel::kPolyRay) r.brilliance = 1;
  return r;
}

// (p * w) shr 15 with a 32-bit product, kept to 16 bits: the weighting of a
// light factor by a texture weight.
inline std::uint16_t WeighFactor(std::int16_t p, std::int16_t w) {
  const std::uint32_t product = static_cast<std::uint32_t>(static_cast<std::int32_t>(p) * static_cast<std::int32_t>(w));
  return common::WrapU16(product >> 15);
}

// FixedPower, for inlining.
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

// The colour ShadeRay computes for an entry with these light factors.
inline Rgb ShadeEntry(const RayShader& r, std::int16_t specular, std::int16_t diffuse) {
  std::uint16_t d = 0;
  std::uint16_t sp = 0;
  // An entry facing away from the light gets neither diffuse nor specular light.
  if (diffuse > 0) {
    const std::int16_t pd = Power(diffuse, r.brilliance);
    if (pd != 0) d = WeighFactor(pd, r.diffuse);
    if (specular > 0) {
      const std::int16_t ps = Power(specular, r.phongSize);
      if (ps != 0) sp = WeighFactor(ps, r.phong);
    }
  }
  std::uint8_t out[3];
  for (int c = 0; c < 3; ++c) {
    std::uint16_t acc = r.ambientTerm[c];
    if (d != 0u)
      acc = static_cast<std::uint16_t>(acc + ByteScale(ByteScale(ByteScale(d, r.light[c]), r.surface[c]), r.k));
    // The highlight has the light's colour only.
    if (sp != 0u) acc = static_cast<std::uint16_t>(acc + ByteScale(sp, r.light[c]));
    out[c] = acc > 255u ? std::uint8_t{255} : static_cast<std::uint8_t>(acc);
  }
  return Rgb{out[0], out[1], out[2]};
}

// A ray's colour as it is added to its pixel: modulated by the weight, the
// filter's colour and the filter's alpha, in this order.
inline std::uint8_t Contribution(const RayShader& r, int c, std::uint8_t value) {
  return ByteModulate(ByteModulate(ByteModulate(value, r.weight), r.tint[c]), r.through);
}

// A colour in one word: red in bits 0..7, green in 8..15, blue in 16..23.
using PackedRgb = std::uint32_t;

constexpr PackedRgb Pack(Rgb c) {
  return static_cast<PackedRgb>(c.red) | (static_cast<PackedRgb>(c.green) << 8) |
         (static_cast<PackedRgb>(c.blue) << 16);
}

constexpr Rgb Unpack(PackedRgb c) {
  return Rgb{static_cast<std::uint8_t>(c & 0xFFu), static_cast<std::uint8_t>((c >> 8) & 0xFFu),
             static_cast<std::uint8_t>((c >> 16) & 0xFFu)};
}

// AddClamped on each channel at once: the byte sums without carries
// between bytes, then 255 where a byte overflowed.
constexpr PackedRgb AddClampedPacked(PackedRgb a, PackedRgb b) {
  const std::uint32_t low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
  const std::uint32_t sum = low ^ ((a ^ b) & 0x80808080u);
  const std::uint32_t carry = ((a & b) | ((a | b) & ~sum)) & 0x80808080u;
  return sum | ((carry >> 7) * 0xFFu);
}

// Shades n entries given as two arrays of light factors and writes each
// one's contribution to out. The arrays must hold n rounded up to
// kShadeLanes entries: the SIMD kernel works on whole groups and its extra
// results are simply not used.
constexpr int kShadeLanes = 16;
void ShadeEntriesPortable(const RayShader& r, const std::int16_t* specular, const std::int16_t* diffuse, int n,
                          PackedRgb* out);
// The same with AVX2 (in the browser with WebAssembly SIMD128), 16 entries
// at a time on 16-bit lanes; only to be called when
// ShadeEntriesSimdAvailable() is true.
void ShadeEntriesSimd(const RayShader& r, const std::int16_t* specular, const std::int16_t* diffuse, int n,
                      PackedRgb* out);
bool ShadeEntriesSimdAvailable();

}  // namespace shade
