#pragma once
// The texture fields the command line sets and shows, named after the main
// menu's sliders, with the values as those sliders show them: the ranges
// and decimals of the RENDER menu's sliders in the configuration the run
// reads, as LUSTR's window has them.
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
  // From the menu's slider; inMenu false when the menu has none (the field
  // then cannot be set, and shows two decimals for a byte field, none for
  // the others).
  bool inMenu = false;
  double minimum = 0;
  double maximum = 0;
  int decimals = 0;
};

// In the order the table of `show` lists them.
std::span<const SliderField> SliderFields();

// Takes the ranges and decimals from the RENDER menu of the configuration
// file; fields without a slider there (or without the file) are left out
// of the menu.
void ReadSliderRanges(const std::string& configFile);
// Every field out of the menu again (tests run the program more than once).
void ResetSliderRanges();

// A field name as it is compared: without case, "-" or "_", so that
// "Phong_Size" and "phongsize" are phong-size.
std::string FieldKey(std::string_view name);
// Null for an unknown name, compared as FieldKey compares.
const SliderField* FindSliderField(std::string_view name);

// The number of single-character insertions, deletions, replacements and
// swaps of two neighbours that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b);

// Parses a slider value: a decimal number. False with the reason in error
// otherwise.
bool ParseSliderValue(std::string_view text, float& value, std::string& error);
// Whether a value is within the field's slider; false with the reason in
// error otherwise (the text as typed in the message).
bool SliderTakes(const SliderField& field, float value, std::string_view text, std::string& error);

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
