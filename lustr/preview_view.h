#pragma once
// The preview on LUSTR's main screen: the render pass's image drawn at its
// place.
#include "shade/render_pass.h"

namespace lustr {

constexpr int kBeepHz = 2000;
constexpr int kBeepMs = 100;

// The program's beep.
void Beep();

// Puts the image of a render on the screen at shade::RenderPass().place,
// as the design's render pass draws it: the beep first when the image asks
// for it; the optimal map's colours into the palette and its indices in
// one block of rows (or pixel by pixel when the heap had no room for the
// index buffer); the dithered picture over a cleared area after the colour
// cube; or the exact colours over the true-colour key.
void DrawPreview(const shade::PreviewImage& image);

// Renders the preview once and draws it. Without a colour store it shows
// the dithered picture (the optimal map needs the store for its second
// pass).
void RenderPreview();

}  // namespace lustr
