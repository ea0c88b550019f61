/*
 * Turns a slider's identifier and real value into one 16-bit word of a texture record.
 * SliderTextureField picks the word, IsByteSlider picks the scale, and StoreSliderValue combines
 * the two answers with ByteField or WordField. No range check is made on the value.
 */
#include "shade/slider_fields.h"

#include "common/numeric.h"

namespace shade {

// The product is taken wider than float because float can lose the side of a half: 0.3f x 255 is
// 76.500003 and gives 77, while a float product would be 76.5 and round to 76.
std::int16_t ByteField(float v) { return common::Wrap16(common::RoundHalfEven(static_cast<long double>(v) * 255.0L)); }

std::int16_t WordField(float v) { return common::Wrap16(common::RoundHalfEven(static_cast<long double>(v))); }

std::int16_t* SliderTextureField(TextureParams& t, std::int16_t id) {
  switch (id) {
    case slider_ids::kAmbient:
      return &t.ambient;
    case slider_ids::kDiffuse:
      return &t.diffuse;
    case slider_ids::kPhong:
      return &t.phong;
    case slider_ids::kPhongSize:
      return &t.phongSize;
    case slider_ids::kRed:
      return &t.red;
    case slider_ids::kGreen:
      return &t.green;
    case slider_ids::kBlue:
      return &t.blue;
    case slider_ids::kHue:
      return &t.hue;
    case slider_ids::kLightness:
      return &t.lightness;
    case slider_ids::kSaturation:
      return &t.saturation;
    case slider_ids::kAlpha:
      return &t.alpha;
    case slider_ids::kReflection:
      return &t.reflection;
    case slider_ids::kBrilliance:
      return &t.brilliance;
    case slider_ids::kTransmit:
      return &t.transmit;
    case slider_ids::kRefraction:
      return &t.refraction;
    default:
      return nullptr;
  }
}

bool IsByteSlider(std::int16_t id) {
  switch (id) {
    case slider_ids::kPhongSize:
    case slider_ids::kHue:
    case slider_ids::kLightness:
    case slider_ids::kSaturation:
    case slider_ids::kBrilliance:
      return false;
    // Identifiers without a field, such as 12, also come out true, so StoreSliderValue looks for
    // the field first.
    default:
      return true;
  }
}

bool StoreSliderValue(TextureParams& t, std::int16_t id, float v) {
  std::int16_t* field = SliderTextureField(t, id);
  if (field == nullptr) return false;
  *field = IsByteSlider(id) ? ByteField(v) : WordField(v);
  return true;
}

}  // namespace shade
