/*
 * Converts colours between red, green and blue bytes and whole-number hue in degrees with
 * lightness and saturation in percent. Both directions work on fractions from 0 to 1; the way back
 * reads each channel off one hue curve at three angles 120 degrees apart. Rounding to whole
 * degrees and percents means a round trip need not return the same bytes.
 */
#include "colour/hls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/numeric.h"

namespace colour {
namespace {

using Ext = long double;

// Each named value below is a 4-byte real: the expression that makes it is
// evaluated in extended precision and rounded once, when it is stored.
// Keeping these stores is what makes the results on exact halves come out
// as they always did.
constexpr Ext kByteScale = 255.0L;
constexpr Ext kPercent = 100.0L;
constexpr Ext kSector = 60.0L;
constexpr Ext kCircle = 360.0L;
constexpr Ext kHueOffset = 120.0L;
constexpr Ext kNoSpread = 0.00001L;
constexpr Ext kHalf = 0.5L;

// Clamped before the cast, so a value out of range sticks at the limit instead of wrapping.
std::int16_t RoundToInt16(Ext v) {
  return static_cast<std::int16_t>(std::clamp(common::RoundHalfEven(v), -32768L, 32767L));
}

std::uint8_t RoundToByte(Ext v) { return static_cast<std::uint8_t>(std::clamp(common::RoundHalfEven(v), 0L, 255L)); }

// The curve climbs from p to q over 0 to 60 degrees, stays at q until 180, falls back by 240 and
// then rests at p. With p = 0, q = 1 and x = 30 it gives 0.5. The angle is wrapped only once, so x
// must lie within -360 to 720.
float Value(float p, float q, float x) {
  if (x > kCircle) x = static_cast<float>(static_cast<Ext>(x) - kCircle);
  if (x < 0.0f) x = static_cast<float>(static_cast<Ext>(x) + kCircle);
  const Ext ep = p;
  const Ext eq = q;
  const Ext ex = x;
  if (x < 60.0f) return static_cast<float>(ep + (eq - ep) * ex / kSector);
  if (x < 180.0f) return q;
  if (x < 240.0f) return static_cast<float>(ep + (eq - ep) * (240.0L - ex) / kSector);
  return p;
}

}  // namespace

void RgbToHls(const Rgb& rgb, Hls& hls) {
  const float r = static_cast<float>(static_cast<Ext>(rgb.red) / kByteScale);
  const float g = static_cast<float>(static_cast<Ext>(rgb.green) / kByteScale);
  const float b = static_cast<float>(static_cast<Ext>(rgb.blue) / kByteScale);
  float max = r;
  if (g > max) max = g;
  if (b > max) max = b;
  float min = r;
  if (g < min) min = g;
  if (b < min) min = b;
  const Ext emax = max;
  const Ext emin = min;
  const float delta = static_cast<float>(emax - emin);
  const float l = static_cast<float>((emax + emin) / 2.0L);
  float h = 0.0f;
  float s = 0.0f;
  if (std::fabs(static_cast<Ext>(delta)) >= kNoSpread) {
    const Ext ed = delta;
    // Each divisor is the widest spread possible at that lightness, which keeps s within 0 to 1.
    if (static_cast<Ext>(l) <= kHalf) {
      s = static_cast<float>(ed / (emax + emin));
    } else {
      s = static_cast<float>(ed / (2.0L - emax - emin));
    }
    const float rc = static_cast<float>((emax - r) / ed);
    const float gc = static_cast<float>((emax - g) / ed);
    const float bc = static_cast<float>((emax - b) / ed);
    // Ties go to red, then green. Only the red case can turn negative: 255, 0, 1 gives about -0.24
    // degrees, wrapped to 359.76 and stored as 360, which Value treats like 0.
    if (r == max) {
      h = static_cast<float>(static_cast<Ext>(bc) - gc);
    } else if (g == max) {
      h = static_cast<float>(2.0L + rc - bc);
    } else {
      h = static_cast<float>(4.0L + gc - rc);
    }
    h = static_cast<float>(static_cast<Ext>(h) * kSector);
    if (h < 0.0f) h = static_cast<float>(static_cast<Ext>(h) + kCircle);
  }
  hls.hue = RoundToInt16(h);
  hls.lightness = RoundToInt16(kPercent * l);
  hls.saturation = RoundToInt16(kPercent * s);
}

void HlsToRgb(const Hls& hls, Rgb& rgb) {
  const float h = static_cast<float>(hls.hue);
  const float l = static_cast<float>(static_cast<Ext>(hls.lightness) / kPercent);
  const float s = static_cast<float>(static_cast<Ext>(hls.saturation) / kPercent);
  const Ext el = l;
  const Ext es = s;
  float m2 = 0.0f;
  if (el <= kHalf) {
    m2 = static_cast<float>(el * (1.0L + es));
  } else {
    m2 = static_cast<float>(el + es - el * es);
  }
  const float m1 = static_cast<float>(2.0L * el - m2);
  float r = l;
  float g = l;
  float b = l;
  if (s != 0.0f) {
    r = Value(m1, m2, static_cast<float>(static_cast<Ext>(h) + kHueOffset));
    g = Value(m1, m2, h);
    b = Value(m1, m2, static_cast<float>(static_cast<Ext>(h) - kHueOffset));
  }
  rgb.red = RoundToByte(kByteScale * r);
  rgb.green = RoundToByte(kByteScale * g);
  rgb.blue = RoundToByte(kByteScale * b);
}

}  // namespace colour
