/*
 * Opens the graphics window in the mode named by a configuration file and wraps the platform's
 * drawing calls for the interface code. One ScreenState is shared: InitScreen fills in the mode,
 * the direct-copy flag and the limits, and the frame, clear and row routines read them back, so
 * InitScreen comes first. Pen position, line colour and fill style are not held there but in the
 * platform layer, which makes the order of calls matter: SetDrawColour before FillRect, for
 * instance. CloseScreen ends the cycle and may be repeated.
 */
#include "gui/screen.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/config.h"
#include "gui/font.h"
#include "platform/graphics.h"
#include "platform/platform.h"

namespace gui {
namespace {

// The static lives inside the function so that it is built on the first call, whatever the
// start-up order of other source files.
ScreenState& State() {
  static ScreenState state;
  return state;
}

enum class Driver { kSvga256, kTwk256 };

struct ModeEntry {
  const char* value;  // the MODE word of the SCREEN section
  Driver driver;
  std::int16_t driverMode;
  int width;
  int height;
  std::int16_t frameWidth;
  const std::uint8_t* (*font)();
};

// The modes the program asks of its two drivers. The 320 x 200 mode is the
// only one whose rows may be copied straight into the screen.
const ModeEntry kModes[] = {
    {"320X200", Driver::kSvga256, 0, 320, 200, 1, Font320x200},
    {"640X480", Driver::kSvga256, 2, 640, 480, 2, Font640x480},
    {"800X600", Driver::kSvga256, 3, 800, 600, 2, Font800x600},
    {"320X400", Driver::kTwk256, 0, 320, 400, 1, Font320x400},
    {"320X480", Driver::kTwk256, 1, 320, 480, 1, Font800x600},
    {"360X480", Driver::kTwk256, 2, 360, 480, 1, Font800x600},
    {"320X240", Driver::kTwk256, 6, 320, 240, 1, Font320x400},
};
// A reference into the table rather than a copy: InitScreen compares addresses against it to
// recognise the 320 x 200 entry.
const ModeEntry& kDefaultMode = kModes[0];

// An exact comparison, case included; null means the word is not in the table.
const ModeEntry* FindMode(const std::string& value) {
  for (const ModeEntry& m : kModes) {
    if (value == m.value) return &m;
  }
  return nullptr;
}

// The old program waited at the text console; the key now has to reach the
// window, so the wait comes once the screen is open. Closing the window
// ends it as well.
void WaitForKeystroke() {
  while (!platform::KeyWaiting()) {
    if (platform::QuitRequested()) return;
    platform::Delay(10);
  }
  // The key is taken out of the queue here, or it would reach the next reader of the keyboard.
  platform::ReadKeyCode();
}

}  // namespace

ScreenState& Screen() { return State(); }

// Belongs after CloseScreen: the reset clears screenOpen, and CloseScreen then returns without
// closing the graphics.
void ResetScreenState() { State() = ScreenState{}; }

void InitScreen(const std::string& configFileName) {
  ScreenState& s = State();
  const ModeEntry* mode = &kDefaultMode;
  bool unsupported = false;
  s.svgaMode = 0;
  SetFont(Font320x200());
  s.directVideo = true;

  if (common::OpenConfig(configFileName)) {
    // Only the first line of the section and its first two words count.
    if (common::FindSection("SCREEN")) {
      common::NextConfigLine();
      if (common::GetWord() == "MODE") {
        // Cleared as soon as MODE is seen and set again just for the table's first entry. After an
        // unsupported word the 320 x 200 window opens, but PlotPixelRow goes pixel by pixel.
        s.directVideo = false;
        std::string value = common::GetWord();
        const ModeEntry* chosen = FindMode(value);
        if (chosen != nullptr) {
          mode = chosen;
          s.frameWidth = chosen->frameWidth;
          SetFont(chosen->font());
          if (chosen == &kDefaultMode) s.directVideo = true;
        } else {
          std::cout << "\n" << value << " Resolution not supported! Using 320x200, Press a key. " << std::flush;
          unsupported = true;
        }
      }
    }
    common::CloseConfig();
  }

  // One of the two mode numbers is written, according to the driver: 640X480 gives svgaMode 2,
  // 320X240 gives twkMode 6.
  if (mode->driver == Driver::kSvga256) {
    s.svgaMode = mode->driverMode;
  } else {
    s.twkMode = mode->driverMode;
  }

  std::string error;
  if (!platform::InitGraphics(mode->width, mode->height, "LUSTR", error)) {
    std::cout << "Graphics error " << error << std::endl;
    std::exit(0);
  }
  if (unsupported) WaitForKeystroke();

  platform::SetColor(15);
  s.limitX = static_cast<std::int16_t>(platform::GetMaxX() - 1);
  s.limitY = static_cast<std::int16_t>(platform::GetMaxY() - 1);
  s.screenOpen = true;
}

void CloseScreen() {
  ScreenState& s = State();
  if (!s.screenOpen) return;
  platform::CloseGraphics();
  s.screenOpen = false;
}

void GetScreenSize(std::int16_t& maxX, std::int16_t& maxY) {
  maxX = static_cast<std::int16_t>(platform::GetMaxX());
  maxY = static_cast<std::int16_t>(platform::GetMaxY());
}

std::int16_t FrameWidth() { return State().frameWidth; }

void SetFrameWidth(std::int16_t width) { State().frameWidth = width; }

// Also puts the fill pattern back to solid, so a dotted pattern has to be set after this call, not
// before it.
void SetDrawColour(std::int16_t colour) {
  platform::SetColor(colour);
  platform::SetFillStyle(platform::FillPattern::kSolid, colour);
}

void DrawFrame(Rect r, std::int16_t a, std::int16_t b) { DrawFrame(r, a, b, State().frameWidth); }

// Pass i shrinks the rectangle by i on each side: with thickness 2, (10,10)-(20,20) is followed by
// (11,11)-(19,19). A thickness of zero or less draws nothing.
void DrawFrame(Rect r, std::int16_t a, std::int16_t b, std::int16_t thickness) {
  int colour = platform::GetColor();
  int px = platform::GetX();
  int py = platform::GetY();
  for (int i = 0; i < thickness; ++i) {
    int left = r.x1 + i;
    int top = r.y1 + i;
    int right = r.x2 - i;
    int bottom = r.y2 - i;
    platform::SetColor(a);
    platform::MoveTo(left, bottom);
    platform::LineTo(left, top);
    platform::LineTo(right, top);
    platform::SetColor(b);
    platform::LineTo(right, bottom);
    platform::LineTo(left, bottom);
  }
  // Line colour and pen position go back to what the caller had, so a frame can be drawn in the
  // middle of other line work.
  platform::SetColor(colour);
  platform::MoveTo(px, py);
}

void DrawBevel(Rect r, bool sunken, std::int16_t thickness) {
  if (sunken) {
    DrawFrame(r, kDarkEdgeColour, kLightEdgeColour, thickness);
  } else {
    DrawFrame(r, kLightEdgeColour, kDarkEdgeColour, thickness);
  }
}

void DrawBevel(Rect r, bool sunken) { DrawBevel(r, sunken, State().frameWidth); }

void FillRect(Rect r) { platform::Bar(r.x1, r.y1, r.x2, r.y2); }

void ClearScreen() {
  SetDrawColour(kBackgroundColour);
  platform::Bar(0, 0, State().limitX, State().limitY);
}

void PlotPixel(std::int16_t x, std::int16_t y, std::int16_t colour) { platform::PutPixel(x, y, colour); }

void PlotPixelRow(const std::uint8_t* pixels, std::int16_t x, std::int16_t y, std::int16_t n) {
  // A zero or negative count must not get as far as WriteRow.
  if (n <= 0) return;
  if (State().directVideo) {
    platform::WriteRow(pixels, x, y, n);
    return;
  }
  for (int i = 0; i < n; ++i) platform::PutPixel(x + i, y, pixels[i]);
}

void PlotPixelRows(const std::uint8_t* pixels, std::int16_t stride, std::int16_t x, std::int16_t y, std::int16_t n,
                   std::int16_t rows) {
  platform::WriteRows(pixels, stride, x, y, n, rows);
}

void DrawLineBy(std::int16_t dx, std::int16_t dy) { platform::LineRel(dx, dy); }

// Width times height plus 4, corners inclusive. The whole 320 x 200 screen gives 320 * 200 + 4 =
// 64004, already above kMaxSavedImage. Corners reversed on both axes can still give a positive
// product, so PopMenu::Show checks their order separately.
std::int32_t SavedImageSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  // Computed in 32 bits: a full 800 x 600 block would wrap a 16-bit word.
  std::int32_t w = static_cast<std::int32_t>(x2) - x1 + 1;
  std::int32_t h = static_cast<std::int32_t>(y2) - y1 + 1;
  return w * h + 4;
}

}  // namespace gui
