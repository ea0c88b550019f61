/*
 * Finds which parts of an 8-bit surface look different since the previous call, and turns
 * stretches of its rows into colours. Changes gathers one span of columns per row from the index,
 * palette and picture differences, joins neighbouring rows into rectangles and keeps a copy of the
 * surface for the next comparison. ShownColours does not use that copy: it reads the surface
 * itself and needs a filled colour table, such as PaletteColours makes.
 */
#include "platform/shown_surface.h"

#include <algorithm>
#include <cstring>

#include "common/dac.h"

namespace platform {
namespace {

// The changed columns of each row, first to last inclusive; first > last
// when the row is unchanged.
struct RowSpans {
  std::vector<int> first;
  std::vector<int> last;

  // An untouched row holds first = width and last = -1, so the first Add wins both the min and the
  // max, and no separate flag is needed.
  RowSpans(int width, int height)
      : first(static_cast<std::size_t>(height), width), last(static_cast<std::size_t>(height), -1) {}

  void Add(int y, int x1, int x2) {
    first[y] = std::min(first[y], x1);
    last[y] = std::max(last[y], x2);
  }
  void AddArea(const TrueColourArea& t) {
    for (int y = t.y; y < t.y + t.height; ++y) Add(y, t.x, t.x + t.width - 1);
  }
};

// Leaves the colours out; Changes compares those row by row, and can use one offset for both rgb
// arrays because the sizes are equal here.
bool SamePicture(const TrueColourArea& a, const TrueColourArea& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.key == b.key;
}

}  // namespace

std::vector<ScreenRect> ShownSurface::Changes(const Surface& surface) {
  const int w = surface.width;
  const int h = surface.height;
  std::vector<ScreenRect> rects;
  if (w < 1 || h < 1) return rects;
  const std::size_t size = static_cast<std::size_t>(w) * h;
  const bool whole = !known_ || w != width_ || h != height_;

  RowSpans spans(w, h);
  if (!whole) {
    // The palette entries whose colour changed: every pixel of theirs too.
    bool entryChanged[256];
    bool anyEntry = false;
    for (int i = 0; i < 256; ++i) {
      entryChanged[i] = std::memcmp(surface.palette + i * 3, palette_.data() + i * 3, 3) != 0;
      anyEntry = anyEntry || entryChanged[i];
    }
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* now = surface.pixels + static_cast<std::size_t>(y) * w;
      const std::uint8_t* was = pixels_.data() + static_cast<std::size_t>(y) * w;
      // Equal indices prove a row unchanged only while the palette is the same; after a palette
      // change each pixel's entry has to be looked up.
      if (!anyEntry && std::memcmp(now, was, static_cast<std::size_t>(w)) == 0) continue;
      int x1 = 0;
      while (x1 < w && now[x1] == was[x1] && !entryChanged[now[x1]]) ++x1;
      if (x1 == w) continue;
      // This scan needs no lower bound: the pixel at x1 is known to differ, so it stops there at
      // the latest.
      int x2 = w - 1;
      while (now[x2] == was[x2] && !entryChanged[now[x2]]) --x2;
      spans.Add(y, x1, x2);
    }
    // A picture moved, resized, keyed differently, put or taken away: both
    // places; the same place: the rows whose colours differ.
    const TrueColourArea& t = surface.trueColour;
    if (!SamePicture(t, trueColour_)) {
      spans.AddArea(trueColour_);
      spans.AddArea(t);
    } else {
      const std::size_t rowBytes = static_cast<std::size_t>(t.width) * 3;
      for (int y = 0; y < t.height; ++y) {
        if (std::memcmp(t.rgb.data() + y * rowBytes, trueColour_.rgb.data() + y * rowBytes, rowBytes) != 0)
          spans.Add(t.y + y, t.x, t.x + t.width - 1);
      }
    }
  }

  // The copy is renewed before both returns below, so the next call has something to compare with
  // even after a whole-surface answer.
  known_ = true;
  width_ = w;
  height_ = h;
  pixels_.assign(surface.pixels, surface.pixels + size);
  std::memcpy(palette_.data(), surface.palette, palette_.size());
  trueColour_ = surface.trueColour;
  if (whole) {
    rects.push_back(ScreenRect{0, 0, w, h});
    return rects;
  }

  // Consecutive changed rows make one rectangle.
  for (int y = 0; y < h;) {
    if (spans.first[y] > spans.last[y]) {
      ++y;
      continue;
    }
    const int top = y;
    int x1 = w;
    int x2 = -1;
    for (; y < h && spans.first[y] <= spans.last[y]; ++y) {
      x1 = std::min(x1, spans.first[y]);
      x2 = std::max(x2, spans.last[y]);
    }
    // Spans 5 to 9 in row 3 and 2 to 6 in row 4 give x 2, top 3, width 9 - 2 + 1 = 8 and height 5
    // - 3 = 2.
    rects.push_back(ScreenRect{x1, top, x2 - x1 + 1, y - top});
  }
  return rects;
}

void PaletteColours(const Surface& surface, std::uint32_t* lut) {
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* c = surface.palette + i * 3;
    lut[i] = 0xFF000000u | (static_cast<std::uint32_t>(common::Expand6(c[0])) << 16) |
             (static_cast<std::uint32_t>(common::Expand6(c[1])) << 8) | common::Expand6(c[2]);
  }
}

void ShownColours(const Surface& surface, const std::uint32_t* lut, int x, int y, int n, std::uint32_t* out) {
  const std::uint8_t* src = surface.pixels + static_cast<std::size_t>(y) * surface.width + x;
  for (int i = 0; i < n; ++i) out[i] = lut[src[i]];
  const TrueColourArea& t = surface.trueColour;
  if (y < t.y || y >= t.y + t.height) return;
  // The stretch is clipped to the picture: x = 10, n = 20 and a picture starting at 25 with width
  // 40 leave px 25 to 29, written to out[15] to out[19]. Without overlap x1 >= x2 and the loop
  // does nothing.
  const int x1 = std::max(x, t.x);
  const int x2 = std::min(x + n, t.x + t.width);
  const std::uint8_t* rgb = t.rgb.data() + (static_cast<std::size_t>(y - t.y) * t.width + (x1 - t.x)) * 3;
  for (int px = x1; px < x2; ++px, rgb += 3) {
    if (src[px - x] == t.key)
      out[px - x] =
          0xFF000000u | (static_cast<std::uint32_t>(rgb[0]) << 16) | (static_cast<std::uint32_t>(rgb[1]) << 8) | rgb[2];
  }
}

}  // namespace platform
