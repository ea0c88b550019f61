#include "batch/texture_fields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/format.h"
#include "render/lustr_program.h"

namespace batch {

namespace {

namespace ids = render::ids;

// Ranges and decimals of the shipped RENDER menu's sliders.
constexpr SliderField kFields[] = {
    {"ambient", ids::kAmbient, true, 0, 1, 2},
    {"diffuse", ids::kDiffuse, true, 0, 1, 2},
    {"phong", ids::kPhong, true, 0, 1, 2},
    {"phong-size", ids::kPhongSize, false, 1, 200, 0},
    {"red", ids::kRed, true, 0, 1, 2},
    {"green", ids::kGreen, true, 0, 1, 2},
    {"blue", ids::kBlue, true, 0, 1, 2},
    {"hue", ids::kHue, false, 0, 360, 0},
    {"lightness", ids::kLightness, false, 0, 100, 0},
    {"saturation", ids::kSaturation, false, 0, 100, 0},
    {"alpha", ids::kAlpha, true, 0, 1, 2},
    {"reflection", ids::kReflection, true, 0, 1, 2},
    {"brilliance", ids::kBrilliance, false, 1, 100, 0},
    {"transmit", ids::kTransmit, true, 0, 1, 2},
    {"refraction", ids::kRefraction, true, 0, 1, 2},
};

std::int16_t* Field(render::TextureParams& t, std::int16_t id) {
  switch (id) {
    case ids::kAmbient:
      return &t.ambient;
    case ids::kDiffuse:
      return &t.diffuse;
    case ids::kPhong:
      return &t.phong;
    case ids::kPhongSize:
      return &t.phongSize;
    case ids::kRed:
      return &t.red;
    case ids::kGreen:
      return &t.green;
    case ids::kBlue:
      return &t.blue;
    case ids::kHue:
      return &t.hue;
    case ids::kLightness:
      return &t.lightness;
    case ids::kSaturation:
      return &t.saturation;
    case ids::kAlpha:
      return &t.alpha;
    case ids::kReflection:
      return &t.reflection;
    case ids::kBrilliance:
      return &t.brilliance;
    case ids::kTransmit:
      return &t.transmit;
    default:
      return &t.refraction;
  }
}

std::string RangeText(const SliderField& f) {
  return common::FormatFixed(f.minimum, 0, 0) + " to " + common::FormatFixed(f.maximum, 0, 0);
}

}  // namespace

std::span<const SliderField> SliderFields() { return kFields; }

const SliderField* FindSliderField(std::string_view name) {
  for (const SliderField& f : kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

bool ParseSliderValue(const SliderField& field, std::string_view text, float& value, std::string& error) {
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const double v = s.empty() ? 0.0 : std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v) ||
      s.find_first_of("xXpPnNiI") != std::string::npos) {
    error = "\"" + s + "\" is not a number";
    return false;
  }
  if (v < field.minimum || v > field.maximum) {
    error = s + " is out of range (" + RangeText(field) + ")";
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

void StoreSliderValue(render::TextureParams& t, const SliderField& field, float v, bool transmitIsFlag) {
  // The menu shows a texture before it can be edited, and showing it makes
  // the HLS view from the colour: the start-up HLS words are plain numbers.
  render::UpdateHlsFromColour(t);
  *Field(t, field.id) = field.scaled ? render::ByteField(v) : render::WordField(v);
  if (transmitIsFlag && t.transmit > 0) t.transmit = 255;
  if (field.id >= ids::kRed && field.id <= ids::kBlue) render::UpdateHlsFromColour(t);
  if (field.id >= ids::kHue && field.id <= ids::kSaturation) render::UpdateColourFromHls(t);
  render::UpdateHlsFromColour(t);
}

std::string ShownValue(const render::TextureParams& t, const SliderField& field) {
  render::TextureParams shown = t;
  render::UpdateHlsFromColour(shown);
  const std::int16_t raw = *Field(shown, field.id);
  // The slider holds a 4-byte real: value / 255 rounded to it, or the value.
  const float v = field.scaled ? static_cast<float>(static_cast<long double>(raw) / 255.0L) : static_cast<float>(raw);
  return common::FormatFixed(v, 0, field.decimals);
}

}  // namespace batch
