#pragma once
// Screenshots of the logical screen as PNG files.
#include <string>

#include "platform/platform.h"

namespace platform {

/// One 6-bit DAC component as 8 bits, (d << 2) | (d >> 4), so 0 stays 0 and
/// 63 becomes 255; what the backends show and the screenshots hold.
constexpr std::uint8_t Expand6(std::uint8_t d) {
  return static_cast<std::uint8_t>(((d & 0x3F) << 2) | ((d & 0x3F) >> 4));
}

/// Writes the surface as an 8-bit RGB PNG of width x height, each pixel the
/// colour of its palette entry through Expand6, or of the true-colour
/// picture where that shows (ForEachTrueColourPixel). The file is written under a
/// temporary name and renamed, so a failure (no such directory, full disk)
/// leaves an existing file alone; false with the cause then.
bool WritePng(const Surface& surface, const std::string& path, std::string& error);

/// The first free name LUSTRnnn.PNG (000 to 999) in directory dir; empty
/// when all are taken.
std::string NextScreenshotName(const std::string& dir);

}  // namespace platform
