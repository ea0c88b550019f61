#pragma once
// The widgets of the main menu that show the active texture: the sliders,
// the two texture switches and the swatches, kept in step with the texture
// table.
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

}  // namespace lustr
