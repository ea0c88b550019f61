// The shading kernel with WebAssembly SIMD128, for the browser build: the
// AVX2 kernel's arithmetic (shading_simd.cpp) on 8 lanes of 16 bits per
// vector, two vectors for the 16 entries of a group. Lane by lane it is the
// portable arithmetic of shading_kernel.h:
// - (a * b) shr 15 is bits 15..30 of the signed 32-bit product, taken from
//   the widened products and shuffled back to 16 bits (no saturation: the
//   design's registers wrapped);
// - ByteScale and ByteModulate take the low half of the product;
// - a term that the scalar code skips (d or s equal to 0) is masked to 0.
#include "shade/shading_kernel.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

namespace shade {

namespace {

// The 16 entries of a group.
struct Pair {
  v128_t lo;  // entries 0..7
  v128_t hi;  // entries 8..15
};

inline v128_t MulShift15(v128_t a, v128_t b) {
  const v128_t low = wasm_u32x4_shr(wasm_i32x4_extmul_low_i16x8(a, b), 15);
  const v128_t high = wasm_u32x4_shr(wasm_i32x4_extmul_high_i16x8(a, b), 15);
  return wasm_i16x8_shuffle(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
}

inline v128_t ByteScale16(v128_t a, v128_t b) {
  return wasm_i16x8_add(wasm_u16x8_shr(wasm_i16x8_mul(a, b), 8), wasm_i16x8_splat(1));
}

inline v128_t ByteModulate16(v128_t a, v128_t b) {
  return wasm_u16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(a, b), wasm_i16x8_splat(255)), 8);
}

// FixedPower with one exponent for all 16 lanes. A lane that reached 0
// stays 0, so the loop may stop once every lane has, and never runs past
// the repeat count.
inline Pair Power16(Pair f, std::int16_t n) {
  const std::uint16_t repeats = common::WrapU16(static_cast<std::int32_t>(n) - 1);
  Pair p = f;
  for (std::uint32_t i = 0; i < repeats; ++i) {
    if (!wasm_v128_any_true(wasm_v128_or(p.lo, p.hi))) break;
    p.lo = MulShift15(p.lo, f.lo);
    p.hi = MulShift15(p.hi, f.hi);
  }
  return p;
}

inline v128_t Set(std::uint16_t v) { return wasm_i16x8_splat(static_cast<std::int16_t>(v)); }

// Three vectors of 8 channel values (0..255) as 8 packed colours: red and
// green in the low 16 bits of each, blue in the high.
inline void Store8(PackedRgb* out, v128_t red, v128_t green, v128_t blue) {
  const v128_t redGreen = wasm_v128_or(red, wasm_i16x8_shl(green, 8));
  wasm_v128_store(out, wasm_i16x8_shuffle(redGreen, blue, 0, 8, 1, 9, 2, 10, 3, 11));
  wasm_v128_store(out + 4, wasm_i16x8_shuffle(redGreen, blue, 4, 12, 5, 13, 6, 14, 7, 15));
}

// The colours of 8 entries from their powered light factors.
inline void Shade8(const RayShader& r, v128_t powerDiffuse, v128_t powerSpecular, PackedRgb* out) {
  const v128_t zero = wasm_i16x8_splat(0);
  const v128_t d = MulShift15(powerDiffuse, Set(Word(r.diffuse)));
  const v128_t sp = MulShift15(powerSpecular, Set(Word(r.phong)));
  const v128_t noDiffuse = wasm_i16x8_eq(d, zero);
  const v128_t noHighlight = wasm_i16x8_eq(sp, zero);
  v128_t channel[3];
  for (int c = 0; c < 3; ++c) {
    const v128_t l = Set(r.light[c]);
    const v128_t diffuseTerm = ByteScale16(ByteScale16(ByteScale16(d, l), Set(r.surface[c])), Set(r.k));
    const v128_t highlight = ByteScale16(sp, l);
    v128_t acc = Set(r.ambientTerm[c]);
    acc = wasm_i16x8_add(acc, wasm_v128_andnot(diffuseTerm, noDiffuse));
    acc = wasm_i16x8_add(acc, wasm_v128_andnot(highlight, noHighlight));
    acc = wasm_u16x8_min(acc, Set(255));
    channel[c] = ByteModulate16(ByteModulate16(ByteModulate16(acc, Set(r.weight)), Set(r.tint[c])), Set(r.through));
  }
  Store8(out, channel[0], channel[1], channel[2]);
}

// Facing away from the light (diffuse <= 0): neither term; a specular
// factor <= 0: no highlight. A factor of 0 powers to 0.
inline void LitFactors(v128_t specularIn, v128_t diffuseIn, v128_t& fs, v128_t& fd) {
  const v128_t zero = wasm_i16x8_splat(0);
  const v128_t lit = wasm_i16x8_gt(diffuseIn, zero);
  fd = wasm_v128_and(diffuseIn, lit);
  fs = wasm_v128_and(specularIn, wasm_v128_and(lit, wasm_i16x8_gt(specularIn, zero)));
}

}  // namespace

void ShadeEntriesSimd(const RayShader& r, const std::int16_t* specular, const std::int16_t* diffuse, int n,
                      PackedRgb* out) {
  for (int i = 0; i < n; i += kShadeLanes) {
    Pair fs;
    Pair fd;
    LitFactors(wasm_v128_load(specular + i), wasm_v128_load(diffuse + i), fs.lo, fd.lo);
    LitFactors(wasm_v128_load(specular + i + 8), wasm_v128_load(diffuse + i + 8), fs.hi, fd.hi);
    const Pair pd = Power16(fd, r.brilliance);
    const Pair ps = Power16(fs, r.phongSize);
    Shade8(r, pd.lo, ps.lo, out + i);
    Shade8(r, pd.hi, ps.hi, out + i + 8);
  }
}

bool ShadeEntriesSimdAvailable() { return true; }

}  // namespace shade

#endif
