#include "gui/cursor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "gui/screen.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "platform/pointer_model.h"

namespace gui {
namespace {

struct CursorExtras {
  std::uint8_t* saveUnder = nullptr;  // null: the cursor is not drawn
  bool exitHandlerChained = false;
};

PointerState& PState() {
  static PointerState state;
  return state;
}

CursorExtras& Extras() {
  static CursorExtras extras;
  return extras;
}

struct Offset {
  std::int16_t x;
  std::int16_t y;
};
// Block offset from the hot spot, shapes 1 to 5.
constexpr Offset kOffsets[5] = {{0, 0}, {8, 0}, {8, 0}, {8, 8}, {8, 8}};

// Shapes 1, 2, 3 and 5: '.' transparent, 'x' shadow, 'o' white.
const char* const kBitmaps[5][16] = {
    {"xx..............", "xox.............", "xoox............", "xooox...........", "xoooox..........",
     "xooooox.........", "xoooooox........", "xooooooox.......", "xoooooxx........", "xoooox..........",
     "xoxxoox.........", "xx.xoox.........", "....xoox........", "....xoox........", ".....xoox.......",
     "......xx........"},
    {".......x........", ".......x........", "......xox.......", "......xox.......", ".....xooox......",
     ".....xooox......", "....xooooox.....", ".....xxxxx......", "................", "................",
     "...ooo..o.......", "....oxxoxo......", "....ox.oxox.....", "....ox.oxox.....", "....ox..o.x.....",
     ".....x...x......"},
    {".......x........", ".......x........", "......xox.......", "......xox.......", ".....xooox......",
     ".....xooox......", "....xooooox.....", ".....xxxxx......", "................", "................",
     "ooo.ooo..o..o.o.", "oxxxoxoxo.o.ooox", "oo..oo.xoxoxoxox", "oxx.oxo.oxoxoxox", "ox..oxox.o.xoxox",
     ".x...x.x..x..x.x"},
    {},  // shape 4 is drawn with lines
    {"....xxxxxxxx....", "...xoooooooox...", "...xxxxxxxxxx...", "....x......x....", "....xo....ox....",
     ".....xoooox.....", "......xoox......", ".......xx.......", ".......xx.......", "......x..x......",
     ".....x....x.....", "....x..oo..x....", "....xoooooox....", "...xxxxxxxxxx...", "...xoooooooox...",
     "....xxxxxxxx...."},
};

struct Block {
  int left;
  int top;
  int right;
  int bottom;
};

// The 17 x 17 block under the cursor, clipped to the screen. Near the left
// or top edge the whole shape moves with the clipped corner. The right and
// bottom edges follow the clipped corner, so the saved block always covers
// every pixel the shape draws. A corner beyond the right or bottom edge is
// held on it, so the block never grows past what saveUnder holds.
Block CursorBlock() {
  const PointerState& p = PState();
  const Offset& off = kOffsets[p.cursorShape - 1];
  Block b;
  b.left = std::clamp(p.cursorX - off.x, 0, std::max(0, platform::GetMaxX()));
  b.top = std::clamp(p.cursorY - off.y, 0, std::max(0, platform::GetMaxY()));
  b.right = std::min(b.left + 16, platform::GetMaxX());
  b.bottom = std::min(b.top + 16, platform::GetMaxY());
  return b;
}

void DrawShape(const Block& b) {
  int colour = platform::GetColor();
  std::int16_t shape = PState().cursorShape;
  if (shape == 4) {
    // Only the line colour changes, so a fill set by the caller survives.
    int l = b.left;
    int t = b.top;
    platform::SetColor(kDarkEdgeColour);
    platform::Line(l, t + 3, l + 8, t + 3);
    platform::Line(l, t + 5, l + 8, t + 5);
    platform::Line(l + 3, t, l + 3, t + 8);
    platform::Line(l + 5, t, l + 5, t + 8);
    platform::SetColor(kWhiteColour);
    platform::Line(l, t + 4, l + 8, t + 4);
    platform::Line(l + 4, t, l + 4, t + 8);
  } else {
    const char* const* rows = kBitmaps[shape - 1];
    for (int i = 0; i < 16; ++i) {
      for (int j = 0; j < 16; ++j) {
        char c = rows[i][j];
        if (c == 'x') platform::PutPixel(b.left + 1 + j, b.top + 1 + i, kDarkEdgeColour);
        if (c == 'o') platform::PutPixel(b.left + 1 + j, b.top + 1 + i, kWhiteColour);
      }
    }
  }
  platform::SetColor(colour);
}

void StopWithoutRoutine(std::int16_t, std::int16_t) {
  std::cout << "\n"
            << "No SetCursorPos routine installed" << std::endl;
  std::exit(212);
}

void CallSetCursorPos(std::int16_t x, std::int16_t y) {
  SetCursorPosRoutine routine = PState().setCursorPos;
  if (routine == nullptr) routine = StopWithoutRoutine;
  routine(x, y);
}

// Leaves the mouse driver reset however the program ends.
void ResetMouseAtExit() {
  PointerState& p = PState();
  if (p.mousePresent) {
    platform::MouseReset();
    p.mousePresent = false;
  }
}

// Chained once the platform layer is up, so that it runs before the
// platform's own state is torn down at exit.
void ChainExitHandler() {
  CursorExtras& e = Extras();
  if (e.exitHandlerChained) return;
  e.exitHandlerChained = true;
  std::atexit(ResetMouseAtExit);
}

std::int16_t IntegerPart(std::int32_t fixed) { return static_cast<std::int16_t>(platform::WholePart(fixed)); }

void ComputeSpeedShift() {
  PointerState& p = PState();
  p.speedShift = static_cast<std::uint8_t>(platform::SpeedShiftForWidth(p.pointerLimits.x2 - p.pointerLimits.x1));
}

void ReadDriver(std::uint16_t& buttons) {
  PointerState& p = PState();
  if (!p.mousePresent) return;
  std::int16_t dx = 0;
  std::int16_t dy = 0;
  platform::MouseMotion(dx, dy);
  buttons = platform::MouseButtons();
  p.fixedX =
      platform::ClampToLimits(platform::AddMickeys(p.fixedX, dx, p.speedShift), p.pointerLimits.x1, p.pointerLimits.x2);
  p.fixedY =
      platform::ClampToLimits(platform::AddMickeys(p.fixedY, dy, p.speedShift), p.pointerLimits.y1, p.pointerLimits.y2);
}

void ReadOnce(common::Point& position, std::uint16_t& buttons) {
  PointerState& p = PState();
  ReadDriver(buttons);
  p.pointerX = IntegerPart(p.fixedX);
  p.pointerY = IntegerPart(p.fixedY);
  position.x = p.pointerX;
  position.y = p.pointerY;
}

}  // namespace

PointerState& Pointer() { return PState(); }

void ResetPointerState() {
  CursorExtras& e = Extras();
  platform::HeapFree(e.saveUnder);
  e.saveUnder = nullptr;
  PState() = PointerState{};
}

bool InitPointer(std::int16_t areaMaxX, std::int16_t areaMaxY, std::int16_t screenMaxX, std::int16_t screenMaxY) {
  PointerState& p = PState();
  p.mousePresent = false;
  bool present = platform::MousePresent();
  ChainExitHandler();
  if (!present) return false;
  platform::MouseReset();
  p.mousePresent = true;
  p.fixedX = static_cast<std::int32_t>(screenMaxX) * 32768;
  p.fixedY = static_cast<std::int32_t>(screenMaxY) * 32768;
  p.pointerLimits = common::Rect{0, 0, areaMaxX, areaMaxY};
  p.pointerX = IntegerPart(p.fixedX);
  p.pointerY = IntegerPart(p.fixedY);
  return true;
}

void SetPointerLimits(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  PointerState& p = PState();
  if (!p.mousePresent) return;
  p.pointerLimits = common::Rect{x1, y1, x2, y2};
}

void InstallSetCursorPos(SetCursorPosRoutine routine) { PState().setCursorPos = routine; }

void PollPointer(common::Point& position, std::uint16_t& buttons, bool wait) {
  PointerState& p = PState();
  const common::Point oldPosition = position;
  const std::uint16_t oldButtons = buttons;
  ComputeSpeedShift();
  CallSetCursorPos(p.pointerX, p.pointerY);
  if (!wait) {
    ReadOnce(position, buttons);
  } else {
    // Ends on motion, a button change or a keystroke; a closed window
    // ends it too, so that no wait outlives the program.
    do {
      ReadOnce(position, buttons);
    } while (position == oldPosition && buttons == oldButtons && !platform::KeyWaiting() && !platform::QuitRequested());
  }
  CallSetCursorPos(p.pointerX, p.pointerY);
}

void InitCursor() {
  PointerState& p = PState();
  CursorExtras& e = Extras();
  p.showCount = 0;
  if (e.saveUnder == nullptr) {
    // The 17 x 17 block with room to spare; without it the cursor is
    // simply not drawn.
    std::int32_t size = SavedImageSize(0, 0, 17, 17) + 16;
    e.saveUnder = static_cast<std::uint8_t*>(platform::HeapAlloc(static_cast<std::size_t>(size)));
  }
  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  GetScreenSize(maxX, maxY);
  InitPointer(maxX, maxY, maxX, maxY);
  SetPointerLimits(1, 1, static_cast<std::int16_t>(maxX - 1), static_cast<std::int16_t>(maxY - 1));
  InstallSetCursorPos(MoveCursor);
}

void ShowCursor() {
  PointerState& p = PState();
  p.showCount = static_cast<std::int16_t>(p.showCount + 1);
  if (p.showCount != 1 || Extras().saveUnder == nullptr) return;
  Block b = CursorBlock();
  platform::GetImage(b.left, b.top, b.right, b.bottom, Extras().saveUnder);
  DrawShape(b);
}

void HideCursor() {
  PointerState& p = PState();
  if (p.showCount == 1 && Extras().saveUnder != nullptr) {
    Block b = CursorBlock();
    platform::PutImage(b.left, b.top, Extras().saveUnder);
  }
  p.showCount = static_cast<std::int16_t>(p.showCount - 1);
}

void SetCursorShape(std::int16_t shape) {
  // Only the five shapes exist; anything else keeps the current one.
  if (shape < 1 || shape > 5) return;
  HideCursor();
  PState().cursorShape = shape;
  ShowCursor();
}

void MoveCursor(std::int16_t x, std::int16_t y) {
  PointerState& p = PState();
  if (x == p.cursorX && y == p.cursorY) return;
  HideCursor();
  p.cursorX = x;
  p.cursorY = y;
  ShowCursor();
}

}  // namespace gui
