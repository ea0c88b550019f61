#pragma once
// An independent model of the shading, in plain int arithmetic, for weights
// and colours in 0..255: what the tests compare the production shading (and
// the previews made from it) with. Header only, for more than one test
// program.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "precalc/scene_file.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace shading_model {

using precalc::RayPar;
using shade::Rgb;
using shade::TextureParams;
using shade::TextureTable;

// The four blocks of a scene, in file order.
enum Block { kPrimary, kReflected, kRefracted, kTransmitted };

struct RefColour {
  int c[3];
};

inline int RefScale(int a, int b) { return a * b / 256 + 1; }
inline int RefModulate(int a, int b) { return (a * b + 255) / 256; }

inline int RefPower(int f, int n) {
  long p = f;
  // The count is 16-bit unsigned: 0 repeats 65535 times, -1 65534 times.
  const long repeats = (n - 1) & 0xFFFF;
  for (long i = 0; i < repeats && p > 0; ++i) p = p * f / 32768;
  return static_cast<int>(p);
}

inline RefColour RefRay(const RayPar& e, const TextureParams& t, const int filterAlpha, const TextureParams& light) {
  const int s[3] = {t.red, t.green, t.blue};
  const int l[3] = {light.red, light.green, light.blue};
  const int k = RefScale(255 - t.alpha, filterAlpha);
  RefColour out{};
  for (int c = 0; c < 3; ++c) {
    int acc = RefScale(RefScale(t.ambient, s[c]), k);
    if (e.diffuse > 0) {
      const int d = RefPower(e.diffuse, t.brilliance) * t.diffuse / 32768;
      if (d > 0) acc += RefScale(RefScale(RefScale(d, l[c]), s[c]), k);
      if (e.specular > 0) {
        const int sp = RefPower(e.specular, t.phongSize) * t.phong / 32768;
        if (sp > 0) acc += RefScale(sp, l[c]);
      }
    }
    out.c[c] = std::min(acc, 255);
  }
  return out;
}

struct RefPixelInput {
  RayPar rays[4];
  bool hasRefracted = true;
  bool hasTransmitted = true;
};

// Colour of a hit pixel (surface 1 or 2).
inline RefColour RefPixel(const RefPixelInput& in, const TextureTable& tex) {
  const TextureParams& t = tex[in.rays[kPrimary].surface];
  const TextureParams& light = tex[3];
  RefColour colour = RefRay(in.rays[kPrimary], t, 255, light);
  const auto hit = [](const RayPar& r) { return r.surface >= 1 && r.surface <= 3; };

  if (t.reflection != 0 && hit(in.rays[kReflected])) {
    const RefColour m = RefRay(in.rays[kReflected], tex[in.rays[kReflected].surface], 255, light);
    for (int c = 0; c < 3; ++c) colour.c[c] = std::min(255, colour.c[c] + RefModulate(m.c[c], t.reflection));
  }
  const int filter[3] = {t.red, t.green, t.blue};
  const int fa = t.alpha;
  if (fa == 0 || !in.hasRefracted || !in.hasTransmitted) return colour;

  const auto through = [&](const RayPar& r, int weight) {
    if (!hit(r)) return;
    const RefColour m = RefRay(r, tex[r.surface], fa, light);
    for (int c = 0; c < 3; ++c) {
      const int weighed = weight < 0 ? m.c[c] : RefModulate(m.c[c], weight);
      colour.c[c] = std::min(255, colour.c[c] + RefModulate(RefModulate(weighed, filter[c]), fa));
    }
  };
  if (t.refraction > 0) {
    through(in.rays[kRefracted], t.refraction);
    if (t.transmit > 0) through(in.rays[kTransmitted], t.transmit);
  } else {
    through(in.rays[kTransmitted], -1);
  }
  return colour;
}

// The preview as a ray tracer renders the export: the primary ray and the
// reflection as above; then, on the sphere only, one record seen through
// it (the refracted one when the texture refracts, else the straight one),
// shaded as if seen directly and added once per weight (refraction and
// transmit, or 255 without refraction), tinted by the colour and weighed
// by the alpha the target lets through. PolyRay takes every brilliance
// as 1.
enum class RefTarget { kPov37, kPolyRay };

inline int RefSeenAlpha(RefTarget target, int alpha) {
  if (target == RefTarget::kPolyRay) return RefModulate(alpha, alpha);
  return static_cast<int>(std::lround(255.0 * std::pow(alpha / 255.0, 1.85)));
}

inline RefColour RefPixelAsTarget(const RefPixelInput& in, const TextureTable& textures, RefTarget target) {
  TextureTable tex = textures;
  if (target == RefTarget::kPolyRay) {
    for (TextureParams& t : tex) t.brilliance = 1;
  }
  const std::uint8_t code = in.rays[kPrimary].surface;
  const TextureParams& t = tex[code];
  const TextureParams& light = tex[3];
  RefColour colour = RefRay(in.rays[kPrimary], t, 255, light);
  const auto hit = [](const RayPar& r) { return r.surface >= 1 && r.surface <= 3; };
  if (t.reflection != 0 && hit(in.rays[kReflected])) {
    const RefColour m = RefRay(in.rays[kReflected], tex[in.rays[kReflected].surface], 255, light);
    for (int c = 0; c < 3; ++c) colour.c[c] = std::min(255, colour.c[c] + RefModulate(m.c[c], t.reflection));
  }
  if (code != 2 || t.alpha == 0 || !in.hasRefracted || !in.hasTransmitted) return colour;
  const RayPar& seen = t.refraction > 0 ? in.rays[kRefracted] : in.rays[kTransmitted];
  if (!hit(seen)) return colour;
  const RefColour m = RefRay(seen, tex[seen.surface], 255, light);
  const int filter[3] = {t.red, t.green, t.blue};
  const int a2 = RefSeenAlpha(target, t.alpha);
  std::vector<int> weights;
  if (t.refraction > 0) {
    weights.push_back(t.refraction);
    if (t.transmit > 0) weights.push_back(t.transmit);
  } else {
    weights.push_back(255);
  }
  for (const int w : weights) {
    for (int c = 0; c < 3; ++c) {
      colour.c[c] = std::min(255, colour.c[c] + RefModulate(RefModulate(RefModulate(m.c[c], w), filter[c]), a2));
    }
  }
  return colour;
}

inline Rgb ToRgb(const RefColour& c) {
  return Rgb{static_cast<std::uint8_t>(c.c[0]), static_cast<std::uint8_t>(c.c[1]), static_cast<std::uint8_t>(c.c[2])};
}

}  // namespace shading_model
