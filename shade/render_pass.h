#pragma once
// The preview render: the scene shaded from its light factors into a
// preview image, either palette indices with a palette made for the
// picture (the optimal map) or the colour cube's indices of the ordered
// dither; or, on request, the shaded colours themselves. Nothing is drawn
// here: LUSTR puts the image on its screen, lustr-batch writes it to a file.
#include <cstdint>
#include <vector>

#include "colour/rgb.h"

namespace shade {

// Where LUSTR's main screen shows the preview's pixel (0, 0). The ordered
// dither's matrix is anchored to the screen, so the dithered image depends
// on the place.
constexpr std::int16_t kPreviewLeft = 9;
constexpr std::int16_t kPreviewTop = 9;
// The quantiser's colours go from entry 1 to at most 228; the entries above
// belong to the swatches and the user interface.
constexpr std::int16_t kPreviewColours = 228;
constexpr std::int16_t kPreviewFirstIndex = 1;

// How the last render's image was made and is to reach the screen: the
// optimal map through the index buffer of the heap, or pixel by pixel when
// the heap could not hold that buffer; or the dither.
enum class RenderPath { kNone, kIndexBuffer, kPixelByPixel, kDithered };

struct PreviewImage {
  int width = 0;
  int height = 0;
  RenderPath path = RenderPath::kNone;
  // The optimal map was tried (the dither not chosen and a colour store
  // there), whether or not it then failed.
  bool mapTried = false;
  // Memory ran out while this render counted its colours, and the beep for
  // it is not left out.
  bool beep = false;
  // Row after row: every pixel's palette index. In the optimal map 0 (the
  // background's entry) is where the primary ray hit nothing, and only
  // there.
  std::vector<std::uint8_t> indices;
  // The entries first..last the indices use besides 0: the quantiser's
  // colours, or the colour cube.
  colour::PaletteTable palette{};
  std::int16_t paletteFirst = 0;
  std::int16_t paletteLast = -1;
};

struct RenderPassState {
  bool ditherMode = false;  // the user's choice of display
  bool overflow = false;    // the optimal map failed for the last render
  // Memory ran out while the last render counted its colours (the failure
  // that beeps), and whether that beep is left out: a render repeated while
  // the user drags beeps once, not on every pass.
  bool countOverflow = false;
  bool quietOverflow = false;
  std::uint32_t renders = 0;  // renders since the program started
  RenderPath lastPath = RenderPath::kNone;
  // Every pixel's red, green, blue and surface, column after column
  // (x * rows * 4 + y * 4), ColourStoreSize bytes; owned by the main
  // program. Without it the optimal map is not tried.
  std::uint8_t* colourStore = nullptr;
};

RenderPassState& RenderPass();
void ResetRenderPassState();

// The bytes of the colour store for a preview of columns x rows.
std::int32_t ColourStoreSize(int columns, int rows);

// Renders the preview of Shading().scene with Textures() once: shades it,
// counts and maps its colours (or dithers it) and leaves the shaded words
// of the textures, the colour store and the quantiser as the design's
// render does. The image stays the module's until the next render.
const PreviewImage& RenderPreviewImage();

// The shaded colours of every pixel, row after row (black where the
// primary ray hit nothing), by the same pass; the shaded words end as
// after a render. Leaves the render pass's state alone.
std::vector<colour::Rgb> ShadePreviewColours();

}  // namespace shade
