/*
 * Encodes an RGB image through libpng with callbacks that append to a string. The wrapper checks
 * the input and builds the row pointers, and the inner function makes the libpng calls and catches
 * their errors by setjmp.
 */
#include "common/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace common {
namespace {

struct PngSink {
  std::string* out = nullptr;
  std::string message;
};

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  if (sink != nullptr) sink->message = message;
  // libpng requires that an error handler does not return; the jump lands in the setjmp branch of
  // Encode.
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Everything that libpng may leave with longjmp lives here, outside any
// object with a destructor.
bool Encode(int width, int height, png_bytep* rows, PngSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) {
    sink.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    sink.message = "out of memory";
    return false;
  }
  // Reached a second time, with a value other than 0, when a later libpng call fails; the message
  // is already in sink.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodeRgbPng(int width, int height, const std::uint8_t* rgb, std::string& out, std::string& error) {
  if (width < 1 || height < 1 || rgb == nullptr) {
    error = "no image";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // libpng takes row pointers without const. For a width of 2, row 1 starts at byte 1 * 2 * 3 =
    // 6.
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * width * 3);
  }
  PngSink sink;
  // Bytes arrive in out as they are produced, so a failed encode may leave a part there.
  sink.out = &out;
  if (!Encode(width, height, rows.data(), sink)) {
    error = sink.message;
    return false;
  }
  return true;
}

}  // namespace common
