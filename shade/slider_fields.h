#pragma once
// The texture fields that the RENDER menu's sliders set, by the sliders'
// identifiers in the configuration file, and the scale of each: what LUSTR's
// main menu and lustr-batch's set both store.
#include <cstdint>

#include "shade/texture.h"

namespace shade {

// Identifiers of the RENDER menu's sliders.
namespace slider_ids {
constexpr std::int16_t kAmbient = 1;
constexpr std::int16_t kDiffuse = 2;
constexpr std::int16_t kPhong = 3;
constexpr std::int16_t kPhongSize = 4;
constexpr std::int16_t kRed = 5;
constexpr std::int16_t kGreen = 6;
constexpr std::int16_t kBlue = 7;
constexpr std::int16_t kHue = 8;
constexpr std::int16_t kLightness = 9;
constexpr std::int16_t kSaturation = 10;
constexpr std::int16_t kAlpha = 11;
constexpr std::int16_t kReflection = 13;
constexpr std::int16_t kBrilliance = 14;
constexpr std::int16_t kTransmit = 15;
constexpr std::int16_t kRefraction = 16;
}  // namespace slider_ids

// A slider's value v (a 4-byte real) as a byte field: v x 255 in extended
// precision, rounded halves to even, kept to 16 bits.
std::int16_t ByteField(float v);
// The same without the scale (exponents, HLS values).
std::int16_t WordField(float v);

// The field of a texture that the slider with this identifier sets; null
// for any other identifier.
std::int16_t* SliderTextureField(TextureParams& t, std::int16_t id);
// True when that slider shows its field as value / 255 (the weights and
// the colour channels), false for the exponents and the HLS values.
bool IsByteSlider(std::int16_t id);
// Stores the slider's value v in its field of t, as the main menu does:
// ByteField or WordField. False, and t unchanged, for any other identifier.
bool StoreSliderValue(TextureParams& t, std::int16_t id, float v);

}  // namespace shade
