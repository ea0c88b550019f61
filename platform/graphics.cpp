#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

struct GraphicsState {
  bool open = false;
  int colour = 15;
  FillPattern pattern = FillPattern::kSolid;
  int fillColour = 15;
  int x = 0;  // current position
  int y = 0;
};

GraphicsState& State() {
  static GraphicsState state;
  return state;
}

// The wide-dot pattern of the old library, one byte per row, bit 7 the
// leftmost pixel; aligned to screen coordinates so adjacent bars join.
constexpr std::uint8_t kWideDot[8] = {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};

// Coordinates beyond this are far off any screen; clamping them keeps the
// line arithmetic in 64 bits.
constexpr std::int64_t kFar = std::int64_t{1} << 28;

std::uint8_t Index(int colour) { return static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0xFFu); }

bool Inside(const Surface& s, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

void Plot(Surface& s, std::int64_t x, std::int64_t y, std::uint8_t c) {
  if (Inside(s, x, y)) s.pixels[y * s.width + x] = c;
}

// Floor division for a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (q * b > a) --q;
  return q;
}

// Bresenham's line written in closed form: along the major axis, step i
// puts the minor coordinate at start + floor((2 * i * dminor + dmajor) /
// (2 * dmajor)), the nearest pixel with halves going away from the start.
// Both end points are drawn. Only the steps whose major coordinate is on
// the screen are visited, so a far-reaching line costs no more than one
// across the screen.
void DrawLine(Surface& s, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t c) {
  x1 = std::clamp(x1, -kFar, kFar);
  y1 = std::clamp(y1, -kFar, kFar);
  x2 = std::clamp(x2, -kFar, kFar);
  y2 = std::clamp(y2, -kFar, kFar);
  const std::int64_t dx = std::llabs(x2 - x1);
  const std::int64_t dy = std::llabs(y2 - y1);
  const std::int64_t sx = x2 >= x1 ? 1 : -1;
  const std::int64_t sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const std::int64_t major = xMajor ? dx : dy;
  const std::int64_t minor = xMajor ? dy : dx;
  const std::int64_t majorStart = xMajor ? x1 : y1;
  const std::int64_t majorStep = xMajor ? sx : sy;
  const std::int64_t majorLimit = xMajor ? s.width : s.height;
  if (major == 0) {
    Plot(s, x1, y1, c);
    return;
  }
  // Steps i for which majorStart + majorStep * i lies in [0, majorLimit).
  std::int64_t first = 0;
  std::int64_t last = major;
  if (majorStep > 0) {
    first = std::max<std::int64_t>(first, -majorStart);
    last = std::min<std::int64_t>(last, majorLimit - 1 - majorStart);
  } else {
    first = std::max<std::int64_t>(first, majorStart - (majorLimit - 1));
    last = std::min<std::int64_t>(last, majorStart);
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t along = FloorDiv(2 * i * minor + major, 2 * major);
    if (xMajor) {
      Plot(s, x1 + sx * i, y1 + sy * along, c);
    } else {
      Plot(s, x1 + sx * along, y1 + sy * i, c);
    }
  }
}

}  // namespace

void ResetGraphicsState() { State() = GraphicsState{}; }

bool InitGraphics(int width, int height, const std::string& title, std::string& error) {
  ResetGraphicsState();
  if (!OpenVideo(width, height, title, error)) return false;
  State().open = true;
  return true;
}

void CloseGraphics() {
  if (!State().open) return;
  CloseVideo();
  State().open = false;
}

bool GraphicsOpen() { return State().open; }

int GetMaxX() { return GetSurface().width - 1; }
int GetMaxY() { return GetSurface().height - 1; }

void SetColor(int colour) { State().colour = Index(colour); }
int GetColor() { return State().colour; }

void SetFillStyle(FillPattern pattern, int colour) {
  State().pattern = pattern;
  State().fillColour = Index(colour);
}

void MoveTo(int x, int y) {
  State().x = x;
  State().y = y;
}
int GetX() { return State().x; }
int GetY() { return State().y; }

void Line(int x1, int y1, int x2, int y2) {
  DrawLine(GetSurface(), x1, y1, x2, y2, Index(State().colour));
  SurfaceChanged();
}

void LineTo(int x, int y) {
  Line(State().x, State().y, x, y);
  MoveTo(x, y);
}

void LineRel(int dx, int dy) {
  const std::int64_t x = std::clamp<std::int64_t>(std::int64_t{State().x} + dx, INT32_MIN, INT32_MAX);
  const std::int64_t y = std::clamp<std::int64_t>(std::int64_t{State().y} + dy, INT32_MIN, INT32_MAX);
  LineTo(static_cast<int>(x), static_cast<int>(y));
}

void Bar(int x1, int y1, int x2, int y2) {
  Surface& s = GetSurface();
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), s.width - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), s.height - 1);
  if (left > right || top > bottom) return;
  const std::uint8_t c = Index(State().fillColour);
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* row = s.pixels + static_cast<std::ptrdiff_t>(y) * s.width;
    if (State().pattern == FillPattern::kSolid) {
      std::memset(row + left, c, static_cast<std::size_t>(right - left + 1));
      continue;
    }
    const std::uint8_t bits = kWideDot[y & 7];
    if (bits == 0) continue;
    for (int x = left; x <= right; ++x) {
      if ((bits & (0x80u >> (x & 7))) != 0) row[x] = c;
    }
  }
  SurfaceChanged();
}

void PutPixel(int x, int y, int colour) {
  Surface& s = GetSurface();
  if (!Inside(s, x, y)) return;
  s.pixels[y * s.width + x] = Index(colour);
  SurfaceChanged();
}

int GetPixel(int x, int y) {
  const Surface& s = GetSurface();
  if (!Inside(s, x, y)) return 0;
  return s.pixels[y * s.width + x];
}

std::int32_t ImageSize(int x1, int y1, int x2, int y2) {
  // A side may reach 2^32; capped below 2^31 so that the product stays in 64 bits.
  const std::int64_t w = std::min<std::int64_t>(std::llabs(std::int64_t{x2} - x1) + 1, INT32_MAX);
  const std::int64_t h = std::min<std::int64_t>(std::llabs(std::int64_t{y2} - y1) + 1, INT32_MAX);
  const std::int64_t size = w * h + 4;
  return static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
}

// The image format: width and height as 16-bit little-endian words, then
// the pixels row by row. Pixels of the block that lie off the screen are
// saved as 0.
void GetImage(int x1, int y1, int x2, int y2, void* buffer) {
  if (buffer == nullptr) return;
  const Surface& s = GetSurface();
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const std::int64_t w = std::llabs(std::int64_t{x2} - x1) + 1;
  const std::int64_t h = std::llabs(std::int64_t{y2} - y1) + 1;
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (w > 0xFFFF || h > 0xFFFF) {
    // Not representable in the header; save an empty image.
    std::memset(out, 0, 4);
    return;
  }
  out[0] = static_cast<std::uint8_t>(w & 0xFF);
  out[1] = static_cast<std::uint8_t>(w >> 8);
  out[2] = static_cast<std::uint8_t>(h & 0xFF);
  out[3] = static_cast<std::uint8_t>(h >> 8);
  std::uint8_t* p = out + 4;
  for (std::int64_t j = 0; j < h; ++j) {
    const std::int64_t y = top + j;
    for (std::int64_t i = 0; i < w; ++i) {
      const std::int64_t x = left + i;
      *p++ = Inside(s, x, y) ? s.pixels[y * s.width + x] : 0;
    }
  }
}

void PutImage(int x, int y, const void* buffer) {
  if (buffer == nullptr) return;
  Surface& s = GetSurface();
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const std::int64_t w = in[0] | (in[1] << 8);
  const std::int64_t h = in[2] | (in[3] << 8);
  const std::uint8_t* p = in + 4;
  for (std::int64_t j = 0; j < h; ++j) {
    const std::int64_t sy = y + j;
    if (sy < 0 || sy >= s.height) continue;
    const std::int64_t i0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
    const std::int64_t i1 = std::min<std::int64_t>(w, s.width - static_cast<std::int64_t>(x));
    if (i0 < i1) std::memcpy(s.pixels + sy * s.width + x + i0, p + j * w + i0, static_cast<std::size_t>(i1 - i0));
  }
  SurfaceChanged();
}

namespace {

// One row into the surface, clipped; false when nothing of it is on the screen.
bool CopyRow(Surface& s, const std::uint8_t* pixels, int x, std::int64_t y, int n) {
  if (y < 0 || y >= s.height) return false;
  const std::int64_t i0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
  const std::int64_t i1 = std::min<std::int64_t>(n, s.width - static_cast<std::int64_t>(x));
  if (i0 >= i1) return false;
  std::memcpy(s.pixels + y * s.width + x + i0, pixels + i0, static_cast<std::size_t>(i1 - i0));
  return true;
}

}  // namespace

void WriteRow(const std::uint8_t* pixels, int x, int y, int n) { WriteRows(pixels, 0, x, y, n, 1); }

void WriteRows(const std::uint8_t* pixels, int stride, int x, int y, int n, int rows) {
  Surface& s = GetSurface();
  if (pixels == nullptr || n <= 0 || rows <= 0) return;
  bool changed = false;
  for (int j = 0; j < rows; ++j) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(j) * stride;
    if (CopyRow(s, row, x, static_cast<std::int64_t>(y) + j, n)) changed = true;
  }
  if (changed) SurfaceChanged();
}

}  // namespace platform
