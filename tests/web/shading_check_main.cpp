// The browser build's SIMD128 shading kernel against the portable kernel,
// under node: a seeded sweep of ray set-ups and light factors, whole 16-bit
// words, with the exponents and factors where the power chains end (at 0 or
// at the repeat count) and counts that are not whole groups. Prints the
// first difference and exits with 1 on any.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "shade/shading_kernel.h"

namespace {

// The exponents where the repeat count wraps or the chains run longest:
// 0 repeats 65535 times, -32768 repeats 32767 times, just enough to take
// 32767 to 0, one fewer leaves 1.
constexpr std::int16_t kEdgeExponents[] = {0, -1, 1, 2, 32767, 32766, -32768, -32767, 3, 15};
// The factors whose chains end last, and those that are no light at all.
constexpr std::int16_t kEdgeFactors[] = {32767, 32766, 32765, 32700, 1, 2, 0, -1, -32768, 16384, 23170};

struct Sweep {
  std::mt19937 rng{20261223u};

  std::uint16_t AnyWord() { return static_cast<std::uint16_t>(rng()); }
  std::uint16_t AnyByte() { return static_cast<std::uint16_t>(rng() & 0xFFu); }
  bool OneIn(unsigned n) { return rng() % n == 0; }

  std::int16_t Exponent() {
    if (OneIn(3)) return static_cast<std::int16_t>(AnyWord());
    if (OneIn(4)) return static_cast<std::int16_t>(32767 - static_cast<int>(rng() % 16));  // near the longest
    return kEdgeExponents[rng() % std::size(kEdgeExponents)];
  }

  std::int16_t Factor() {
    if (OneIn(3)) return kEdgeFactors[rng() % std::size(kEdgeFactors)];
    return static_cast<std::int16_t>(AnyWord());
  }

  // What the render pass makes (MakeRayShader from textures of any words;
  // one time in three as a target shades what it sees through the sphere:
  // seen directly, weighed by the target's alpha, PolyRay's brilliance 1)
  // or, one time in four, every field an arbitrary word.
  shade::RayShader Shader() {
    shade::RayShader r;
    bool brillianceOne = false;
    if (OneIn(4)) {
      for (int c = 0; c < 3; ++c) {
        r.ambientTerm[c] = AnyWord();
        r.surface[c] = AnyWord();
        r.light[c] = AnyWord();
        r.tint[c] = AnyWord();
      }
      r.k = AnyWord();
      r.weight = AnyWord();
      r.through = AnyWord();
    } else {
      shade::TextureParams texture;
      shade::TextureParams light;
      for (shade::TextureParams* t : {&texture, &light}) {
        t->red = static_cast<std::int16_t>(AnyWord());
        t->green = static_cast<std::int16_t>(AnyWord());
        t->blue = static_cast<std::int16_t>(AnyWord());
        t->alpha = static_cast<std::int16_t>(AnyWord());
        t->ambient = static_cast<std::int16_t>(AnyWord());
      }
      const shade::Rgba filter{static_cast<std::uint8_t>(AnyByte()), static_cast<std::uint8_t>(AnyByte()),
                               static_cast<std::uint8_t>(AnyByte()), static_cast<std::uint8_t>(AnyByte())};
      if (OneIn(3)) {
        const shade::ShadingModel model = OneIn(2) ? shade::ShadingModel::kPov37 : shade::ShadingModel::kPolyRay;
        r = shade::MakeModelShader(model, texture, shade::SurfaceColour(texture), {255, 255, 255, 255}, light);
        r.weight = AnyByte();
        r.tint[0] = filter.red;
        r.tint[1] = filter.green;
        r.tint[2] = filter.blue;
        r.through = shade::SeenThroughAlpha(model, filter.alpha);
        brillianceOne = model == shade::ShadingModel::kPolyRay;
      } else {
        r = shade::MakeRayShader(texture, shade::SurfaceColour(texture), filter, light);
        if (!OneIn(3)) r.weight = AnyWord();
        if (OneIn(2)) {
          r.tint[0] = filter.red;
          r.tint[1] = filter.green;
          r.tint[2] = filter.blue;
          r.through = filter.alpha;
        }
      }
    }
    r.brilliance = brillianceOne ? std::int16_t{1} : Exponent();
    r.phongSize = Exponent();
    r.diffuse = static_cast<std::int16_t>(OneIn(4) ? 255 : AnyWord());
    r.phong = static_cast<std::int16_t>(OneIn(4) ? 255 : AnyWord());
    return r;
  }
};

void PrintShader(const shade::RayShader& r) {
  std::printf("  ambient %u %u %u surface %u %u %u light %u %u %u k %u\n", r.ambientTerm[0], r.ambientTerm[1],
              r.ambientTerm[2], r.surface[0], r.surface[1], r.surface[2], r.light[0], r.light[1], r.light[2], r.k);
  std::printf("  brilliance %d phong size %d diffuse %d phong %d weight %u tint %u %u %u through %u\n", r.brilliance,
              r.phongSize, r.diffuse, r.phong, r.weight, r.tint[0], r.tint[1], r.tint[2], r.through);
}

}  // namespace

int main() {
  if (!shade::ShadeEntriesSimdAvailable()) {
    std::printf("shading_check: this build has no SIMD kernel (built without -msimd128?)\n");
    return 1;
  }
  constexpr int kSetUps = 3000;
  Sweep sweep;
  for (int s = 0; s < kSetUps; ++s) {
    const shade::RayShader r = sweep.Shader();
    // 1..80 entries, most of them not a whole number of groups.
    const int n = 1 + static_cast<int>(sweep.rng() % 80);
    const std::size_t padded =
        static_cast<std::size_t>((n + shade::kShadeLanes - 1) / shade::kShadeLanes) * shade::kShadeLanes;
    std::vector<std::int16_t> specular(padded);
    std::vector<std::int16_t> diffuse(padded);
    // The padding too: the SIMD kernel reads it, and no lane may leak into another.
    for (std::size_t i = 0; i < padded; ++i) {
      specular[i] = sweep.Factor();
      diffuse[i] = sweep.Factor();
    }
    std::vector<shade::PackedRgb> portable(padded, 0xDEADBEEFu);
    std::vector<shade::PackedRgb> simd(padded, 0xDEADBEEFu);
    shade::ShadeEntriesPortable(r, specular.data(), diffuse.data(), n, portable.data());
    shade::ShadeEntriesSimd(r, specular.data(), diffuse.data(), n, simd.data());
    for (int i = 0; i < n; ++i) {
      if (portable[static_cast<std::size_t>(i)] == simd[static_cast<std::size_t>(i)]) continue;
      std::printf("shading_check: set-up %d, entry %d of %d, factors specular %d diffuse %d:\n", s, i, n,
                  specular[static_cast<std::size_t>(i)], diffuse[static_cast<std::size_t>(i)]);
      PrintShader(r);
      std::printf("  portable %06X, SIMD128 %06X\n", portable[static_cast<std::size_t>(i)],
                  simd[static_cast<std::size_t>(i)]);
      return 1;
    }
  }
  std::printf("shading_check: %d set-ups, the SIMD128 kernel equals the portable one\n", kSetUps);
  return 0;
}
