#pragma once
// PNG encoding of an 8-bit RGB image in memory, for the screenshots and
// the command-line renders; the caller writes the bytes to a file.
#include <cstdint>
#include <string>

namespace common {

/// Encodes width x height pixels of rgb (3 bytes each, row after row) as
/// an 8-bit RGB PNG appended to out; false with the cause in error.
bool EncodeRgbPng(int width, int height, const std::uint8_t* rgb, std::string& out, std::string& error);

}  // namespace common
