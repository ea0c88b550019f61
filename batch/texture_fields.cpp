/*
 * Ties each command-line field name to a menu slider, and checks, stores and shows texture values
 * through that table. The table lives in one static Ranges: ReadSliderRanges fills it from the
 * RENDER menu, and until then SliderTakes refuses every value, while showing works with default
 * decimals. A caller must ask SliderTakes before StoreSliderValue, which checks no range itself.
 * Pointers and spans handed out refer to the static table, so a later read or reset changes what
 * they show.
 */
#include "batch/texture_fields.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/menu_slider.h"
#include "common/numeric.h"
#include "shade/slider_fields.h"

namespace batch {

namespace {

namespace ids = shade::slider_ids;

// Names must stay different after FieldKey has folded them, since FindSliderField returns the
// first match.
constexpr SliderField kFieldNames[] = {
    {"ambient", ids::kAmbient},
    {"diffuse", ids::kDiffuse},
    {"phong", ids::kPhong},
    {"phong-size", ids::kPhongSize},
    {"red", ids::kRed},
    {"green", ids::kGreen},
    {"blue", ids::kBlue},
    {"hue", ids::kHue},
    {"lightness", ids::kLightness},
    {"saturation", ids::kSaturation},
    {"alpha", ids::kAlpha},
    {"reflection", ids::kReflection},
    {"brilliance", ids::kBrilliance},
    {"transmit", ids::kTransmit},
    {"refraction", ids::kRefraction},
};
constexpr std::size_t kFieldCount = std::size(kFieldNames);

struct Ranges {
  std::array<SliderField, kFieldCount> fields = Unread();
  std::string configFile;  // for the messages
  static std::array<SliderField, kFieldCount> Unread() {
    std::array<SliderField, kFieldCount> f{};
    for (std::size_t i = 0; i < kFieldCount; ++i) {
      f[i] = kFieldNames[i];
      f[i].decimals = shade::IsByteSlider(f[i].id) ? 2 : 0;
    }
    return f;
  }
};

Ranges& R() {
  static Ranges ranges;
  return ranges;
}

std::string RangeText(const SliderField& f) {
  return common::FormatFixed(f.minimum, 0, 0) + " to " + common::FormatFixed(f.maximum, 0, 0);
}

}  // namespace

std::span<const SliderField> SliderFields() { return R().fields; }

void ReadSliderRanges(const std::string& configFile) {
  ResetSliderRanges();
  R().configFile = configFile;
  for (const common::MenuSlider& s : common::ReadMenuSliders(configFile, "RENDER")) {
    // Sliders whose id is not in the table are passed over; if two share an id, the later one's
    // values stay.
    for (SliderField& f : R().fields) {
      if (f.id != s.id) continue;
      f.inMenu = true;
      f.minimum = s.fields.from;
      f.maximum = s.fields.to;
      f.decimals = s.fields.decimals;
    }
  }
}

void ResetSliderRanges() { R() = Ranges{}; }

std::string FieldKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

const SliderField* FindSliderField(std::string_view name) {
  const std::string key = FieldKey(name);
  for (const SliderField& f : R().fields) {
    if (FieldKey(f.name) == key) return &f;
  }
  return nullptr;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j]: the distance between the first i characters of a and the
  // first j of b, kept three rows at a time.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> older(width), previous(width), row(width);
  for (std::size_t j = 0; j < width; ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Moves the last two rows back by one; row then holds old values, which the inner loop
    // overwrites from left to right.
    older.swap(previous);
    previous.swap(row);
    row[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({replace, previous[j] + 1, row[j - 1] + 1});
      // A swap costs one edit on top of the distance before both pairs: for "rde" and "red" at i =
      // 3 and j = 3 that is older[1] + 1 = 1, where replacing both letters would cost 2.
      const bool swapped = i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1];
      if (swapped) row[j] = std::min(row[j], older[j - 2] + 1);
    }
  }
  return row[b.size()];
}

bool ParseSliderValue(std::string_view text, float& value, std::string& error) {
  // Read as the main menu's exact-value dialog reads a number, a leading
  // "+" allowed.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  float v = 0.0f;
  if (!common::ReadDecimal(digits, v)) {
    error = "\"" + std::string(text) + "\" is not a number";
    return false;
  }
  // Written only on success, so a failed parse leaves the caller's value alone.
  value = v;
  return true;
}

bool SliderTakes(const SliderField& field, float value, std::string_view text, std::string& error) {
  // Asked first, because a field without a slider has the range 0 to 0 and would get a misleading
  // message.
  if (!field.inMenu) {
    error = "the RENDER menu of " + R().configFile + " has no slider for it";
    return false;
  }
  if (value < field.minimum || value > field.maximum) {
    error = std::string(text) + " is out of range (" + RangeText(field) + ")";
    return false;
  }
  return true;
}

void StoreSliderValue(shade::TextureParams& t, const SliderField& field, float v, bool transmitIsFlag) {
  // The menu shows a texture before it can be edited, and showing it makes
  // the HLS view from the colour: the start-up HLS words are plain numbers.
  shade::UpdateHlsFromColour(t);
  shade::StoreSliderValue(t, field.id, v);
  if (transmitIsFlag && t.transmit > 0) t.transmit = 255;
  // These range tests need the ids of red, green and blue to lie together, and likewise those of
  // hue, lightness and saturation.
  if (field.id >= ids::kRed && field.id <= ids::kBlue) shade::UpdateHlsFromColour(t);
  // The colour is made from the whole HLS view, so the refresh at the top must come before the
  // store, or the components not being set could be stale.
  if (field.id >= ids::kHue && field.id <= ids::kSaturation) shade::UpdateColourFromHls(t);
  shade::UpdateHlsFromColour(t);
}

std::string ShownValue(const shade::TextureParams& t, const SliderField& field) {
  shade::TextureParams shown = t;
  shade::UpdateHlsFromColour(shown);
  const std::int16_t raw = *shade::SliderTextureField(shown, field.id);
  // The slider holds a 4-byte real: value / 255 rounded to it, or the value.
  const float v = shade::IsByteSlider(field.id) ? static_cast<float>(static_cast<long double>(raw) / 255.0L)
                                                : static_cast<float>(raw);
  // A byte field holding 128 gives about 0.50196 and shows as 0.50 with two decimals.
  return common::FormatFixed(v, 0, field.decimals);
}

std::string ShownJson(const shade::TextureParams& t) {
  std::string out = "{";
  for (const SliderField& f : R().fields) {
    // A length over 1 means a field already follows the brace, so a comma is due. Values go in
    // unquoted, as numbers.
    out += (out.size() > 1 ? ", \"" : "\"") + std::string(f.name) + "\": " + ShownValue(t, f);
  }
  return out + "}";
}

}  // namespace batch
