#pragma once
// The program's pointer, written once: the pointer module (gui/cursor) adds
// the mouse driver's motion counters, shifted left by a speed shift that
// depends on the width of its limits, to a 16.16 fixed-point position and
// clamps the integer part to its limits. The backends keep a model of their
// own with the limits the cursor sets, (1, 1, maxX - 1, maxY - 1), to hand
// out exactly the mickeys that land the program's pointer on the host or
// scripted pointer.
#include <cstdint>

namespace platform {

/// Speed shift for limits of the given width (x2 - x1): 16 from 768 on,
/// 15 from 512, 14 from 384, 13 from 256, 12 below.
int SpeedShiftForWidth(int width);

/// Mickeys per screen pixel in a mode of the given width, 2^(16 - shift)
/// with the shift of the limits (1, maxX - 1).
int MickeysPerPixel(int screenWidth);

/// The integer part of a 16.16 position: its high word, signed.
constexpr int WholePart(std::int32_t fixed) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(fixed) >> 16);
}

/// One axis of a read: the signed 16-bit count, sign-extended and shifted,
/// added with the wrap-around of the old 32-bit register arithmetic.
std::int32_t AddMickeys(std::int32_t fixed, std::int16_t mickeys, int shift);

/// The position with its integer part held in lo..hi (the fraction cleared
/// when it is moved onto a limit).
std::int32_t ClampToLimits(std::int32_t fixed, int lo, int hi);

struct PointerModel {
  int maxX = 0;  // largest screen coordinates
  int maxY = 0;
  std::int32_t fixedX = 0;
  std::int32_t fixedY = 0;

  /// The driver reset: the pointer module then centres its position at
  /// (maxX * 32768, maxY * 32768).
  void Reset(int screenMaxX, int screenMaxY);
  int X() const { return WholePart(fixedX); }
  int Y() const { return WholePart(fixedY); }
  int SpeedShift() const { return SpeedShiftForWidth(maxX - 2); }
  /// What the pointer module does with one read of the motion counters.
  void Apply(std::int16_t dx, std::int16_t dy);
  /// The mickeys that bring the integer position to (x, y), taken into the
  /// limits first; 0 on an axis already there. Each count is cut to the
  /// 16-bit range, so a far target may need more than one read.
  void MickeysTo(int x, int y, std::int16_t& dx, std::int16_t& dy) const;
};

}  // namespace platform
