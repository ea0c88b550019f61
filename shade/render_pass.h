#pragma once
// The preview render: the scene shaded from its light factors into a
// preview image, the picture as it goes to its place on the screen: palette
// indices with a palette made for the picture (the optimal map), the colour
// cube's indices of the ordered dither, or the exact colours (the
// true-colour view). Nothing is drawn here: LUSTR puts the image on its
// screen, lustr-batch writes it to a file.
#include <cstdint>
#include <vector>

#include "colour/rgb.h"
#include "common/types.h"
#include "precalc/scene_size.h"

namespace shade {

// Where LUSTR's main screen shows pixel (0, 0) of the design's 101 x 67
// preview, and the sunken frame two pixels out round it.
constexpr std::int16_t kPreviewLeft = 9;
constexpr std::int16_t kPreviewTop = 9;
constexpr common::Rect kPreviewFrame{kPreviewLeft - 2, kPreviewTop - 2,
                                     kPreviewLeft + precalc::kDefaultSceneSize.columns + 1,
                                     kPreviewTop + precalc::kDefaultSceneSize.rows + 1};
// The quantiser's colours go from entry 1 to at most 228; the entries above
// belong to the swatches and the user interface.
constexpr std::int16_t kPreviewColours = 228;
constexpr std::int16_t kPreviewFirstIndex = 1;
// The true-colour view's pixels hold this otherwise unused entry (black);
// the backend shows the exact colours over them.
constexpr std::int16_t kTrueColourIndex = 233;

// Where the picture goes on the screen: scene pixel (firstColumn + i,
// firstRow + j) covers the scale x scale screen pixels from (left + i x
// scale, top + j x scale), for i below columns and j below rows. The
// ordered dither's matrix is anchored to the screen, so the dithered image
// depends on the place. The design's place, for a 101 x 67 scene without a
// PREVIEWRECT, is the default: everything at (9, 9), scale 1, in the frame
// (7, 7) - (111, 77).
struct PreviewPlace {
  common::Rect frame = kPreviewFrame;  // the sunken frame round the picture's area
  std::int16_t left = kPreviewLeft;
  std::int16_t top = kPreviewTop;
  int scale = 1;
  int firstColumn = 0;
  int firstRow = 0;
  int columns = precalc::kDefaultSceneSize.columns;
  int rows = precalc::kDefaultSceneSize.rows;
  bool cut = false;  // fewer columns or rows are shown than the scene has

  // The screen pixels the picture takes.
  common::Rect Picture() const {
    return common::Rect{left, top, static_cast<std::int16_t>(left + columns * scale - 1),
                        static_cast<std::int16_t>(top + rows * scale - 1)};
  }
  friend bool operator==(const PreviewPlace&, const PreviewPlace&) = default;
};

// How the last render's image was made and is to reach the screen: the
// optimal map through the index buffer of the heap, or pixel by pixel when
// the heap could not hold that buffer; the dither; or the exact colours.
enum class RenderPath { kNone, kIndexBuffer, kPixelByPixel, kDithered, kTrueColour };

struct PreviewImage {
  // The screen pixels the picture takes at its place: columns x scale by
  // rows x scale, row after row.
  int width = 0;
  int height = 0;
  RenderPath path = RenderPath::kNone;
  // The optimal map was tried (neither the dither nor the exact colours
  // chosen, and a colour store there), whether or not it then failed.
  bool mapTried = false;
  // Memory ran out while this render counted its colours, and the beep for
  // it is not left out.
  bool beep = false;
  // Every pixel's palette index. In the optimal map 0 (the background's
  // entry) is where the primary ray hit nothing, and only there.
  std::vector<std::uint8_t> indices;
  // The entries first..last the indices use besides 0: the quantiser's
  // colours, or the colour cube (the others are left from earlier renders).
  colour::PaletteTable palette{};
  std::int16_t paletteFirst = 0;
  std::int16_t paletteLast = -1;
  // The true-colour view: every pixel's shaded colour (indices empty).
  std::vector<colour::Rgb> colours;
};

struct RenderPassState {
  bool ditherMode = false;      // the user's choice of display
  bool trueColourMode = false;  // the exact colours instead of either
  bool overflow = false;        // the optimal map failed for the last render
  // Memory ran out while the last render counted its colours (the failure
  // that beeps), and whether that beep is left out: a render repeated while
  // the user drags beeps once, not on every pass.
  bool countOverflow = false;
  bool quietOverflow = false;
  std::uint32_t renders = 0;  // renders since the program started
  RenderPath lastPath = RenderPath::kNone;
  // Every scene pixel's red, green, blue and surface, column after column
  // (x * rows * 4 + y * 4), ColourStoreSize bytes; owned by the main
  // program. Without it the optimal map is not tried.
  std::uint8_t* colourStore = nullptr;
  PreviewPlace place;  // set by the main program once the layout is known
};

RenderPassState& RenderPass();
void ResetRenderPassState();

// The bytes of the colour store for a scene of this size.
std::int32_t ColourStoreSize(precalc::SceneSize size);

// Renders the preview of Shading().scene with Textures() once at
// RenderPass().place: shades it, then counts and maps its colours, dithers
// it or keeps the exact colours, and leaves the shaded words of the
// textures, the colour store and the quantiser as the design's render
// does. The image stays the module's until the next render.
const PreviewImage& RenderPreviewImage();

// The shaded colours of every scene pixel, row after row (black where the
// primary ray hit nothing), by the same pass; the shaded words end as
// after a render. Leaves the render pass's state alone.
std::vector<colour::Rgb> ShadePreviewColours();

}  // namespace shade
