#pragma once
// Shared records of both programs: screen rectangles and points.
#include <cstdint>

namespace common {

// Left, top, right, bottom in screen pixels; both corners inclusive.
struct Rect {
  std::int16_t x1 = 0;
  std::int16_t y1 = 0;
  std::int16_t x2 = 0;
  std::int16_t y2 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace common
