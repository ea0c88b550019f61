#pragma once
// The pointer (fixed-point position from the mouse driver's motion
// counters) and the software cursor drawn into the screen.
#include <cstdint>

#include "common/types.h"

namespace gui {

using SetCursorPosRoutine = void (*)(std::int16_t x, std::int16_t y);

struct PointerState {
  bool mousePresent = false;
  std::int32_t fixedX = 0;
  std::int32_t fixedY = 0;
  std::int16_t pointerX = 0;
  std::int16_t pointerY = 0;
  common::Rect pointerLimits;
  std::uint8_t speedShift = 16;
  SetCursorPosRoutine setCursorPos = nullptr;  // null: the stopping default
  std::int16_t cursorX = 100;
  std::int16_t cursorY = 100;
  std::int16_t cursorShape = 1;
  std::int16_t showCount = 0;
};
PointerState& Pointer();
void ResetPointerState();

bool InitPointer(std::int16_t areaMaxX, std::int16_t areaMaxY, std::int16_t screenMaxX, std::int16_t screenMaxY);
void SetPointerLimits(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void InstallSetCursorPos(SetCursorPosRoutine routine);
void PollPointer(common::Point& position, std::uint16_t& buttons, bool wait);

void InitCursor();
void ShowCursor();
void HideCursor();
void SetCursorShape(std::int16_t shape);
void MoveCursor(std::int16_t x, std::int16_t y);

}  // namespace gui
