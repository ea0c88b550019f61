/*
 * Turns the paletted screen into RGB bytes, encodes them as a PNG in memory and saves that, and
 * finds an unused numbered name for such a file. A failing step ends WritePng with false and the
 * cause in error. The name search only looks and creates nothing.
 */
#include "platform/screenshot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/file_write.h"
#include "common/png_writer.h"

namespace platform {

bool WritePng(const Surface& surface, const std::string& path, std::string& error) {
  if (surface.width < 1 || surface.height < 1) {
    error = "no screen to save";
    return false;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(surface.width) * surface.height * 3);
  for (int i = 0; i < surface.width * surface.height; ++i) {
    // Palette entries take three bytes each, so index 5 reads bytes 15 to 17.
    const std::uint8_t* entry = surface.palette + surface.pixels[i] * 3;
    rgb[i * 3] = Expand6(entry[0]);
    rgb[i * 3 + 1] = Expand6(entry[1]);
    rgb[i * 3 + 2] = Expand6(entry[2]);
  }
  // Has to follow the palette pass, since it overwrites the pixels where the true-colour picture
  // shows.
  ForEachTrueColourPixel(surface, [&rgb](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    rgb[i * 3] = r;
    rgb[i * 3 + 1] = g;
    rgb[i * 3 + 2] = b;
  });
  // The image is made in memory and written with the shared file writer, so
  // a screenshot replaces a file the way every other save does.
  std::string bytes;
  std::string cause;
  if (!common::EncodeRgbPng(surface.width, surface.height, rgb.data(), bytes, cause)) {
    error = "cannot write " + path + ": " + cause;
    return false;
  }
  const common::FileResult written = common::WriteFileAtomically(path, bytes);
  if (!written.ok) {
    error = written.message;
    return false;
  }
  return true;
}

std::string NextScreenshotName(const std::string& dir) {
  for (int n = 0; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "LUSTR%03d.PNG", n);
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    std::error_code ec;
    // A name whose check fails is passed over like a taken one, so a directory that cannot be
    // examined can also end in the empty result.
    if (!std::filesystem::exists(candidate, ec) && !ec) return candidate.string();
  }
  return "";
}

}  // namespace platform
