// The shading kernel with AVX2: 16 entries at a time, one per 16-bit lane.
// The lanes wrap at 16 bits exactly as the design's registers did, so every
// step below is the portable arithmetic of shading_kernel.h, lane by lane:
// - (a * b) shr 15 is bits 15..30 of the 32-bit product: the high half of
//   the product shifted left by 1, joined with bit 15 of the low half;
// - ByteScale and ByteModulate take the low half of the product, as the
//   16-bit multiplication did;
// - a term that the scalar code skips (d or s equal to 0) is masked to 0.
// The functions carry their own target, so the rest of the program stays
// portable and this file is only entered when the CPU has AVX2.
#include "shade/shading_kernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace shade {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx2"))) inline __m256i MulShift15(__m256i a, __m256i b) {
  const __m256i high = _mm256_slli_epi16(_mm256_mulhi_epi16(a, b), 1);
  const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(a, b), 15);
  return _mm256_or_si256(high, low);
}

__attribute__((target("avx2"))) inline __m256i ByteScale16(__m256i a, __m256i b) {
  return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(a, b), 8), _mm256_set1_epi16(1));
}

__attribute__((target("avx2"))) inline __m256i ByteModulate16(__m256i a, __m256i b) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(255)), 8);
}

// FixedPower with one exponent for all lanes. A lane that reached 0 stays
// 0, so the loop may stop once every lane has, and never runs past the
// repeat count.
__attribute__((target("avx2"))) inline __m256i Power16(__m256i f, std::int16_t n) {
  const std::uint16_t repeats = common::WrapU16(static_cast<std::int32_t>(n) - 1);
  __m256i p = f;
  for (std::uint32_t i = 0; i < repeats; ++i) {
    if (_mm256_testz_si256(p, p) != 0) break;
    p = MulShift15(p, f);
  }
  return p;
}

__attribute__((target("avx2"))) inline __m256i Set(std::uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }

// Three vectors of 16 channel values (0..255) as 16 packed colours.
__attribute__((target("avx2"))) inline void Store16(PackedRgb* out, __m256i red, __m256i green, __m256i blue) {
  const __m256i redGreen = _mm256_or_si256(red, _mm256_slli_epi16(green, 8));
  // Within each 128-bit half: entries 0..3 (low) and 4..7 (high) of it.
  const __m256i low = _mm256_unpacklo_epi16(redGreen, blue);
  const __m256i high = _mm256_unpackhi_epi16(redGreen, blue);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(low, high, 0x31));
}

}  // namespace

__attribute__((target("avx2"))) void ShadeEntriesSimd(const RayShader& r, const std::int16_t* specular,
                                                      const std::int16_t* diffuse, int n, PackedRgb* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i diffuseWeight = Set(Word(r.diffuse));
  const __m256i phongWeight = Set(Word(r.phong));
  const __m256i k = Set(r.k);
  const __m256i most = Set(255);
  for (int i = 0; i < n; i += kShadeLanes) {
    const __m256i specularIn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(specular + i));
    const __m256i diffuseIn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(diffuse + i));
    // Facing away from the light (diffuse <= 0): neither term; a specular
    // factor <= 0: no highlight. A factor of 0 powers to 0.
    const __m256i lit = _mm256_cmpgt_epi16(diffuseIn, zero);
    const __m256i fd = _mm256_and_si256(diffuseIn, lit);
    const __m256i fs = _mm256_and_si256(specularIn, _mm256_and_si256(lit, _mm256_cmpgt_epi16(specularIn, zero)));
    const __m256i d = MulShift15(Power16(fd, r.brilliance), diffuseWeight);
    const __m256i sp = MulShift15(Power16(fs, r.phongSize), phongWeight);
    const __m256i noDiffuse = _mm256_cmpeq_epi16(d, zero);
    const __m256i noHighlight = _mm256_cmpeq_epi16(sp, zero);
    __m256i channel[3];
    for (int c = 0; c < 3; ++c) {
      const __m256i l = Set(r.light[c]);
      const __m256i diffuseTerm = ByteScale16(ByteScale16(ByteScale16(d, l), Set(r.surface[c])), k);
      const __m256i highlight = ByteScale16(sp, l);
      __m256i acc = Set(r.ambientTerm[c]);
      acc = _mm256_add_epi16(acc, _mm256_andnot_si256(noDiffuse, diffuseTerm));
      acc = _mm256_add_epi16(acc, _mm256_andnot_si256(noHighlight, highlight));
      acc = _mm256_min_epu16(acc, most);
      acc = ByteModulate16(ByteModulate16(ByteModulate16(acc, Set(r.weight)), Set(r.tint[c])), Set(r.through));
      channel[c] = acc;
    }
    Store16(out + i, channel[0], channel[1], channel[2]);
  }
}

bool ShadeEntriesSimdAvailable() {
  static const bool available = __builtin_cpu_supports("avx2") != 0;
  return available;
}

#elif !defined(__wasm_simd128__)

// Without x86 there is no AVX2 kernel, and without WebAssembly SIMD128 no
// kernel of shading_simd128.cpp; the portable one does the work.
void ShadeEntriesSimd(const RayShader& r, const std::int16_t* specular, const std::int16_t* diffuse, int n,
                      PackedRgb* out) {
  ShadeEntriesPortable(r, specular, diffuse, n, out);
}

bool ShadeEntriesSimdAvailable() { return false; }

#endif

}  // namespace shade
