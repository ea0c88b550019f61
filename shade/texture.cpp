/*
 * Holds the program's texture table and converts texture records to and from their stored bytes.
 * kWordOrder fixes the position of each word, and both byte routines go through it by way of
 * TextureWord and SetTextureWord. The colour and HLS words are separate data: after changing one
 * group, the caller runs the matching Update function to bring the other into step.
 */
#include "shade/texture.h"

#include "colour/hls.h"
#include "common/numeric.h"

namespace shade {
namespace {

// Layout order of the words; also the order of the options file.
constexpr std::int16_t TextureParams::*kWordOrder[kTextureWords] = {
    &TextureParams::ambient,     &TextureParams::diffuse,    &TextureParams::phong,      &TextureParams::reflection,
    &TextureParams::brilliance,  &TextureParams::transmit,   &TextureParams::refraction, &TextureParams::phongSize,
    &TextureParams::red,         &TextureParams::green,      &TextureParams::blue,       &TextureParams::alpha,
    &TextureParams::hue,         &TextureParams::lightness,  &TextureParams::saturation, &TextureParams::shadedRed,
    &TextureParams::shadedGreen, &TextureParams::shadedBlue,
};

// The HLS words start as these plain numbers, not as a conversion of the
// colour; the main program recomputes them before they are shown.
constexpr TextureParams kStartupFloor{96, 148, 128, 0, 1, 0, 0, 3, 100, 200, 255, 0, 100, 200, 255, 0, 0, 0};
// The values follow the member order of TextureParams. Ambient 76 stands for 76 / 255, about 0.30.
constexpr TextureParams kStartupSphere{76, 128, 64, 0, 1, 0, 0, 20, 255, 255, 0, 0, 100, 200, 255, 0, 0, 0};
// Only the colour of the light is used: white.
constexpr TextureParams kStartupLight{0, 0, 0, 0, 0, 0, 0, 1, 255, 255, 255, 0, 100, 200, 255, 0, 0, 0};

// The table is built on the first call, and later calls return the same object.
TextureState& State() {
  static TextureState state;
  return state;
}

}  // namespace

TextureParams StartupTexture(int index) {
  switch (index) {
    case kFloorTexture:
      return kStartupFloor;
    case kSphereTexture:
      return kStartupSphere;
    case kLightTexture:
      return kStartupLight;
    default:
      return TextureParams{};
  }
}

TextureTable StartupTextures() {
  TextureTable table{};
  for (int i = kFloorTexture; i <= kLightTexture; ++i) table[static_cast<std::size_t>(i)] = StartupTexture(i);
  return table;
}

// An index of 18 or more reads as 0, and SetTextureWord ignores it.
std::int16_t TextureWord(const TextureParams& t, std::size_t i) {
  return i < kTextureWords ? t.*kWordOrder[i] : std::int16_t{0};
}

void SetTextureWord(TextureParams& t, std::size_t i, std::int16_t value) {
  if (i < kTextureWords) t.*kWordOrder[i] = value;
}

// The caller provides 36 bytes at out. Going through an unsigned word keeps the bits of negative
// values: -2 becomes 0xFFFE, stored as FE FF.
void StoreTextureBytes(const TextureParams& t, std::uint8_t* out) {
  for (std::size_t i = 0; i < kTextureWords; ++i) {
    const std::uint16_t w = static_cast<std::uint16_t>(TextureWord(t, i));
    out[2 * i] = static_cast<std::uint8_t>(w & 0xFFu);
    out[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
  }
}

TextureParams LoadTextureBytes(const std::uint8_t* in) {
  TextureParams t;
  for (std::size_t i = 0; i < kTextureWords; ++i) {
    // The low byte comes first: FE FF gives 65534, which Wrap16 turns back into -2.
    const std::uint16_t w = static_cast<std::uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    SetTextureWord(t, i, common::Wrap16(w));
  }
  return t;
}

TextureState& Textures() { return State(); }

// Assigns into the existing object, so references from Textures() stay valid and see the start-up
// values.
void ResetTextureState() { State() = TextureState{}; }

void UpdateHlsFromColour(TextureParams& t) {
  // Just the low byte of each word counts: 256 is taken as 0, not as 255.
  const colour::Rgb rgb{static_cast<std::uint8_t>(t.red & 0xFF), static_cast<std::uint8_t>(t.green & 0xFF),
                        static_cast<std::uint8_t>(t.blue & 0xFF)};
  colour::Hls hls;
  colour::RgbToHls(rgb, hls);
  t.hue = hls.hue;
  t.lightness = hls.lightness;
  t.saturation = hls.saturation;
}

void UpdateColourFromHls(TextureParams& t) {
  const colour::Hls hls{t.hue, t.lightness, t.saturation};
  colour::Rgb rgb;
  colour::HlsToRgb(hls, rgb);
  t.red = rgb.red;
  t.green = rgb.green;
  t.blue = rgb.blue;
}

}  // namespace shade
