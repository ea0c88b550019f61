// RGB <-> HLS: the sample values, the colours that sit on exact halves
// before rounding, and whole sweeps against checksums of an independent
// computation (hls_oracle.py, double evaluation with single stores).
#include "colour/hls.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace colour {
namespace {

Hls ToHls(Rgb c) {
  Hls h;
  RgbToHls(c, h);
  return h;
}

Rgb ToRgb(Hls h) {
  Rgb c;
  HlsToRgb(h, c);
  return c;
}

struct RgbHls {
  Rgb rgb;
  Hls hls;
};

TEST(HlsTest, RgbToHlsSamples) {
  const RgbHls cases[] = {
      {{255, 0, 0}, {0, 50, 100}},
      {{0, 255, 0}, {120, 50, 100}},
      {{0, 0, 255}, {240, 50, 100}},
      {{255, 255, 0}, {60, 50, 100}},
      {{128, 128, 128}, {0, 50, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{255, 255, 255}, {0, 100, 0}},
      {{255, 0, 1}, {360, 50, 100}},  // just below 360 rounds up to it
      // Halves before rounding: evaluating without the single-precision
      // stores gives other results for these.
      {{0, 1, 24}, {238, 5, 100}},
      {{48, 2, 0}, {3, 9, 100}},
      {{64, 3, 77}, {289, 16, 93}},
      {{112, 6, 154}, {283, 31, 93}},
      {{160, 9, 231}, {281, 47, 93}},
      {{240, 6, 0}, {1, 47, 100}},
  };
  for (const RgbHls& c : cases) {
    EXPECT_EQ(ToHls(c.rgb), c.hls) << int(c.rgb.red) << "," << int(c.rgb.green) << "," << int(c.rgb.blue);
  }
}

TEST(HlsTest, HlsToRgbSamples) {
  const RgbHls cases[] = {
      {{255, 0, 0}, {0, 50, 100}},
      {{0, 0, 255}, {240, 50, 100}},
      {{0, 255, 0}, {120, 50, 100}},
      {{255, 255, 255}, {0, 100, 0}},
      {{255, 255, 255}, {77, 100, 100}},
      {{255, 255, 255}, {300, 100, 37}},
      {{0, 0, 0}, {200, 0, 100}},
      {{128, 128, 128}, {90, 50, 0}},
      // Halves before rounding.
      {{25, 15, 15}, {0, 8, 25}},
      {{26, 9, 0}, {20, 5, 100}},
      {{22, 25, 15}, {80, 8, 25}},
      {{0, 26, 9}, {140, 5, 100}},
      {{15, 22, 25}, {200, 8, 25}},
      {{26, 0, 9}, {340, 5, 100}},
  };
  for (const RgbHls& c : cases) {
    EXPECT_EQ(ToRgb(c.hls), c.rgb) << c.hls.hue << "," << c.hls.lightness << "," << c.hls.saturation;
  }
}

TEST(HlsTest, HueOf360IsHueOfZero) {
  for (std::int16_t l = 0; l <= 100; ++l) {
    for (std::int16_t s = 0; s <= 100; ++s) {
      ASSERT_EQ(ToRgb({360, l, s}), ToRgb({0, l, s})) << l << "," << s;
    }
  }
}

TEST(HlsTest, GreysLoseTheirHue) {
  for (int v = 0; v <= 255; ++v) {
    const std::uint8_t b = static_cast<std::uint8_t>(v);
    const Hls h = ToHls({b, b, b});
    EXPECT_EQ(h.hue, 0);
    EXPECT_EQ(h.saturation, 0);
    // Any hue with saturation 0 comes back as the same grey.
    EXPECT_EQ(ToRgb({213, h.lightness, 0}), ToRgb({0, h.lightness, 0}));
  }
}

// Out-of-range input still gives defined channels.
TEST(HlsTest, OutOfRangeHlsIsTakenIntoBytes) {
  EXPECT_EQ(ToRgb({0, 300, 0}), (Rgb{255, 255, 255}));
  EXPECT_EQ(ToRgb({0, -50, 0}), (Rgb{0, 0, 0}));
  const Rgb c = ToRgb({720, 150, 100});
  EXPECT_EQ(c.red, 255);
}

constexpr std::uint64_t kRgbToHlsChecksum = 0xd0a0ae96f26fa7ddull;
constexpr std::uint64_t kHlsToRgbChecksum = 0x1664511479542b3dull;

// Every colour converts with results in range; the checksum (see
// hls_oracle.py) pins all of them. Together with the next test, which
// covers every triple in range, this is the round trip of every colour.
TEST(HlsTest, AllColoursMatchTheIndependentComputation) {
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < (1u << 24); ++i) {
    const Rgb c{static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
    const Hls h = ToHls(c);
    ASSERT_TRUE(h.hue >= 0 && h.hue <= 360 && h.lightness >= 0 && h.lightness <= 100 && h.saturation >= 0 &&
                h.saturation <= 100)
        << i;
    const std::uint64_t packed = (static_cast<std::uint64_t>(h.hue) << 16) |
                                 (static_cast<std::uint64_t>(h.lightness) << 8) |
                                 static_cast<std::uint64_t>(h.saturation);
    sum += (static_cast<std::uint64_t>(i) + 1) * packed;
  }
  EXPECT_EQ(sum, kRgbToHlsChecksum);
}

TEST(HlsTest, AllHlsTriplesMatchTheIndependentComputation) {
  std::uint64_t sum = 0;
  std::uint64_t i = 0;
  for (std::int16_t h = 0; h <= 360; ++h) {
    for (std::int16_t l = 0; l <= 100; ++l) {
      for (std::int16_t s = 0; s <= 100; ++s, ++i) {
        const Rgb c = ToRgb({h, l, s});
        const std::uint64_t packed = (static_cast<std::uint64_t>(c.red) << 16) |
                                     (static_cast<std::uint64_t>(c.green) << 8) | static_cast<std::uint64_t>(c.blue);
        sum += (i + 1) * packed;
      }
    }
  }
  EXPECT_EQ(sum, kHlsToRgbChecksum);
}

}  // namespace
}  // namespace colour
