#pragma once
// The widgets of the main menu that show the active texture: the sliders,
// the two texture switches and the swatches, kept in step with the texture
// table; and the conversion of a slider's value into a texture field.
#include <cstdint>

#include "gui/widgets.h"
#include "shade/texture.h"

namespace lustr {

// The texture the sliders edit now.
shade::TextureParams& ActiveTexture();

// Sets every slider of the menu from the active texture (its HLS fields
// taken from its colour first), the switch captions from the active
// texture, the swatch, and which sliders are enabled.
void SyncTextureWidgets(gui::Menu* menu);

// After the slider id moved the active texture's colour: the other colour
// model's sliders follow (HLS from RGB or RGB from HLS), and the swatch.
void SyncColourSliders(std::int16_t id);

// Shows a texture's colour in its swatch's palette entry.
void ShowSwatch(std::int16_t texture);

// The slider of the menu with the id; null when it has none.
gui::Slider* SliderById(gui::Menu* menu, std::int16_t id);

// A slider's value v (a 4-byte real) as a byte field: v x 255 in extended
// precision, rounded halves to even, kept to 16 bits.
std::int16_t ByteField(float v);
// The same without the scale (exponents, HLS values).
std::int16_t WordField(float v);

// The field of a texture that the main menu's slider with this identifier
// sets; null for any other identifier.
std::int16_t* SliderTextureField(shade::TextureParams& t, std::int16_t id);
// True when that slider shows its field as value / 255 (the weights and
// the colour channels), false for the exponents and the HLS values.
bool IsByteSlider(std::int16_t id);
// Stores the slider's value v in its field of t, as the main menu does:
// ByteField or WordField. False, and t unchanged, for any other identifier.
bool StoreSliderValue(shade::TextureParams& t, std::int16_t id, float v);

}  // namespace lustr
