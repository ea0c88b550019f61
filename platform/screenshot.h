#pragma once
// Screenshots of the logical screen as PNG files.
#include <string>

#include "common/dac.h"
#include "platform/platform.h"

namespace platform {

using common::Expand6;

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
