/*
 * Moves a 16.16 pointer position by mouse counts, and works out the counts that would bring it to
 * a given pixel. Both directions use the limits and speed shift that follow from Reset, so it
 * comes first. MickeysTo changes nothing itself; its counts take effect through Apply.
 */
#include "platform/pointer_model.h"

#include <algorithm>

namespace platform {
namespace {

std::int16_t MickeysAxis(std::int32_t fixed, int target, int shift, int lo, int hi) {
  target = std::clamp(target, lo, std::max(lo, hi));
  const int whole = WholePart(fixed);
  if (whole == target) return 0;
  // Smallest m with fixed + m * 2^shift >= target * 65536; as a step is at
  // most one pixel, that sum is still below (target + 1) * 65536.
  const std::int64_t need = static_cast<std::int64_t>(target) * 65536 - fixed;
  const std::int64_t step = std::int64_t{1} << shift;
  std::int64_t m = need / step;
  // Division truncates toward zero, so only a positive remainder needs rounding up: at shift 15 a
  // need of 40000 gives 1, then 2, while -40000 stays at -1.
  if (m * step < need) ++m;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(m, -32768, 32767));
}

}  // namespace

std::int32_t AddMickeys(std::int32_t fixed, std::int16_t mickeys, int shift) {
  const std::int64_t sum = static_cast<std::int64_t>(fixed) + (static_cast<std::int64_t>(mickeys) << shift);
  // Keeps the low 32 bits: from pixel 600, 32200 counts at shift 16 reach 32800, which WholePart
  // reads as -32736, so Apply ends at the low limit.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum)));
}

std::int32_t ClampToLimits(std::int32_t fixed, int lo, int hi) {
  const int whole = WholePart(fixed);
  if (whole < lo) return lo * 65536;
  if (whole > hi) return hi * 65536;
  return fixed;
}

int SpeedShiftForWidth(int width) {
  constexpr int kThresholds[8] = {768, 512, 384, 256, 128, 64, 32, 16};
  int i = 1;
  while (i <= 8 && width < kThresholds[i - 1]) ++i;
  return std::max(17 - i, 12);
}

// Width 640 gives limits 637 apart, hence shift 15 and 2 mickeys.
int MickeysPerPixel(int screenWidth) { return 1 << (16 - SpeedShiftForWidth(screenWidth - 3)); }

void PointerModel::Reset(int screenMaxX, int screenMaxY) {
  maxX = screenMaxX;
  maxY = screenMaxY;
  fixedX = screenMaxX * 32768;
  fixedY = screenMaxY * 32768;
}

void PointerModel::Apply(std::int16_t dx, std::int16_t dy) {
  // The shift depends on maxX alone and serves both axes.
  const int shift = SpeedShift();
  fixedX = ClampToLimits(AddMickeys(fixedX, dx, shift), 1, maxX - 1);
  fixedY = ClampToLimits(AddMickeys(fixedY, dy, shift), 1, maxY - 1);
}

void PointerModel::MickeysTo(int x, int y, std::int16_t& dx, std::int16_t& dy) const {
  const int shift = SpeedShift();
  dx = MickeysAxis(fixedX, x, shift, 1, maxX - 1);
  dy = MickeysAxis(fixedY, y, shift, 1, maxY - 1);
}

}  // namespace platform
