#pragma once
// The graphics screen: mode choice from the SCREEN section, and the small
// drawing primitives every user-interface part uses.
#include <cstdint>
#include <string>

#include "colour/palette.h"
#include "common/types.h"

namespace gui {

using common::Point;
using common::Rect;

struct ScreenState {
  std::int16_t svgaMode = 0;
  std::int16_t twkMode = 0;
  std::int16_t frameWidth = 1;  // global default bevel thickness
  bool directVideo = true;
  bool screenOpen = false;
  std::int16_t limitX = 0;
  std::int16_t limitY = 0;
};
ScreenState& Screen();
void ResetScreenState();

// Chooses the mode from the file's SCREEN section and opens the screen.
// A graphics failure prints "Graphics error <cause>" and exits with 0.
void InitScreen(const std::string& configFileName);
void CloseScreen();
void GetScreenSize(std::int16_t& maxX, std::int16_t& maxY);
std::int16_t FrameWidth();
void SetFrameWidth(std::int16_t width);

// The palette entries the user interface draws with: their roles are the
// palette's, whose owner gives them their colours.
constexpr std::int16_t kDarkColour = colour::kDarkIndex;  // dark captions, pop-up shadows
constexpr std::int16_t kPressedFaceColour = colour::kPressedFaceIndex;
constexpr std::int16_t kFaceColour = colour::kFaceIndex;
constexpr std::int16_t kBackgroundColour = colour::kScreenBackgroundIndex;
constexpr std::int16_t kLightEdgeColour = colour::kLightEdgeIndex;
constexpr std::int16_t kDarkEdgeColour = colour::kShadowEdgeIndex;
constexpr std::int16_t kWhiteColour = colour::kWhiteIndex;

void SetDrawColour(std::int16_t colour);  // line colour and solid fill
// thickness nested frames inward from r: the left and top edges in colour
// a, the right and bottom in b. Without a thickness, FrameWidth() of them.
void DrawFrame(Rect r, std::int16_t a, std::int16_t b, std::int16_t thickness);
void DrawFrame(Rect r, std::int16_t a, std::int16_t b);
// A frame raised (light top-left) or sunken (dark top-left).
void DrawBevel(Rect r, bool sunken, std::int16_t thickness);
void DrawBevel(Rect r, bool sunken);
void FillRect(Rect r);
void ClearScreen();
void PlotPixel(std::int16_t x, std::int16_t y, std::int16_t colour);
void PlotPixelRow(const std::uint8_t* pixels, std::int16_t x, std::int16_t y, std::int16_t n);
// rows rows of n pixels, row j from pixels + j * stride to (x, y + j), in
// one copy with one change notice whatever the mode (the picture is the one
// PlotPixelRow gives row by row). A stride of 0 repeats one row.
void PlotPixelRows(const std::uint8_t* pixels, std::int16_t stride, std::int16_t x, std::int16_t y, std::int16_t n,
                   std::int16_t rows);
void DrawLineBy(std::int16_t dx, std::int16_t dy);
std::int32_t SavedImageSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The largest saved image one memory block held on the old machine.
constexpr std::int32_t kMaxSavedImage = 64000;

}  // namespace gui
