#include "platform/screenshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/file_write.h"

namespace platform {
namespace {

struct PngFailure {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  if (failure != nullptr) failure->message = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The image is made in memory and written with the shared file writer, so
// a screenshot replaces a file the way every other save does.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Everything that libpng may leave with longjmp lives here, outside any
// object with a destructor.
bool Encode(std::string* out, const Surface& surface, const std::vector<png_bytep>& rows, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    failure.message = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width), static_cast<png_uint_32>(surface.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path, std::string& error) {
  if (surface.width < 1 || surface.height < 1) {
    error = "no screen to save";
    return false;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(surface.width) * surface.height * 3);
  for (int i = 0; i < surface.width * surface.height; ++i) {
    const std::uint8_t* entry = surface.palette + surface.pixels[i] * 3;
    rgb[i * 3] = Expand6(entry[0]);
    rgb[i * 3 + 1] = Expand6(entry[1]);
    rgb[i * 3 + 2] = Expand6(entry[2]);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(surface.height));
  for (int y = 0; y < surface.height; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * surface.width * 3;

  std::string bytes;
  PngFailure failure;
  if (!Encode(&bytes, surface, rows, failure)) {
    error = "cannot write " + path + ": " + failure.message;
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
    if (!std::filesystem::exists(candidate, ec) && !ec) return candidate.string();
  }
  return "";
}

}  // namespace platform
