#pragma once
// Conversion between byte RGB and integer HLS (double hexcone): hue in
// degrees 0..360, lightness and saturation in percent 0..100. Every
// intermediate is a 4-byte real, each expression evaluated in extended
// precision and rounded once where it is stored; results are rounded to
// the nearest integer, halves to even.
#include <cstdint>

#include "colour/rgb.h"

namespace colour {

struct Hls {
  std::int16_t hue = 0;
  std::int16_t lightness = 0;
  std::int16_t saturation = 0;
  friend bool operator==(const Hls&, const Hls&) = default;
};

void RgbToHls(const Rgb& rgb, Hls& hls);
// Values outside the ranges above give channels taken into 0..255.
void HlsToRgb(const Hls& hls, Rgb& rgb);

}  // namespace colour
