#pragma once
// The texture fields the command line sets and shows, named after the main
// menu's sliders, with the values as those sliders show them: weights and
// colours 0 to 1, hue 0 to 360, lightness and saturation 0 to 100, the two
// exponents as whole numbers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shade/texture.h"

namespace batch {

struct SliderField {
  std::string_view name;  // "ambient", "phong-size", ...
  std::int16_t id;        // the main menu's widget identifier
  double minimum;
  double maximum;
  int decimals;  // as the shipped menu shows the slider
};

// In the order the table of `show` lists them.
std::span<const SliderField> SliderFields();

// A field name as it is compared: without case, "-" or "_", so that
// "Phong_Size" and "phongsize" are phong-size.
std::string FieldKey(std::string_view name);
// Null for an unknown name, compared as FieldKey compares.
const SliderField* FindSliderField(std::string_view name);

// The number of single-character insertions, deletions, replacements and
// swaps of two neighbours that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b);

// Parses a slider value: a decimal number within the field's range. False
// with the reason in error otherwise.
bool ParseSliderValue(const SliderField& field, std::string_view text, float& value, std::string& error);

// Stores v as the main menu stores its slider's value, on the texture as
// the menu shows it (its HLS view made from its colour): v x 255 (or v)
// rounded halves to even; a positive transmit becomes 255 under the
// transmit flag; a colour change brings the HLS view along, an HLS change
// the colour; and the HLS view is recomputed from the colour at the end,
// as the menu does after every event.
void StoreSliderValue(shade::TextureParams& t, const SliderField& field, float v, bool transmitIsFlag);

// The value as the slider shows it: the text with the slider's decimals.
// The HLS fields are shown as the colour gives them.
std::string ShownValue(const shade::TextureParams& t, const SliderField& field);

// Every field as the slider shows it, as one JSON object keyed by the
// fields' names.
std::string ShownJson(const shade::TextureParams& t);

}  // namespace batch
