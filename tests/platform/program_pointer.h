#pragma once
// The tests' own account of the program's pointer module, to check that the
// mickeys a backend hands out land the program's pointer where it should.
#include <cstdint>

namespace platform {

// What the pointer module does with the counters, written out on its own:
// 16.16 fixed point, speed shift from the limits' width, clamp on the
// integer part to (1, 1, maxX - 1, maxY - 1).
struct ProgramPointer {
  std::int64_t fx, fy;
  int maxX, maxY;
  ProgramPointer(int w, int h) : fx((w - 1) * 32768), fy((h - 1) * 32768), maxX(w - 1), maxY(h - 1) {}
  int Shift() const {
    const int w = maxX - 2;
    return w >= 768 ? 16 : w >= 512 ? 15 : w >= 384 ? 14 : w >= 256 ? 13 : 12;
  }
  void Read(std::int16_t dx, std::int16_t dy) {
    fx += static_cast<std::int64_t>(dx) * (1 << Shift());
    fy += static_cast<std::int64_t>(dy) * (1 << Shift());
    if ((fx >> 16) < 1) fx = 65536;
    if ((fx >> 16) > maxX - 1) fx = static_cast<std::int64_t>(maxX - 1) * 65536;
    if ((fy >> 16) < 1) fy = 65536;
    if ((fy >> 16) > maxY - 1) fy = static_cast<std::int64_t>(maxY - 1) * 65536;
  }
  int X() const { return static_cast<int>(fx >> 16); }
  int Y() const { return static_cast<int>(fy >> 16); }
};

}  // namespace platform
