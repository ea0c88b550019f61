#include "lustr/preview_place.h"

#include <algorithm>
#include <cstdint>

namespace lustr {
namespace {

// The preview's pixels lie two pixels inside its frame.
constexpr int kFrameMargin = 2;

bool Overlap(const common::Rect& a, const common::Rect& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

std::int32_t Area(const common::Rect& r) {
  if (r.x2 < r.x1 || r.y2 < r.y1) return 0;
  return (static_cast<std::int32_t>(r.x2) - r.x1 + 1) * (static_cast<std::int32_t>(r.y2) - r.y1 + 1);
}

// What is left of r beside the obstacle w: the larger of the parts left of
// it and above it, which keep r's top-left corner; when w covers that
// corner, the larger of the parts right of it and below it.
common::Rect Beside(const common::Rect& r, const common::Rect& w) {
  const common::Rect left{r.x1, r.y1, static_cast<std::int16_t>(w.x1 - 1), r.y2};
  const common::Rect above{r.x1, r.y1, r.x2, static_cast<std::int16_t>(w.y1 - 1)};
  const common::Rect right{static_cast<std::int16_t>(w.x2 + 1), r.y1, r.x2, r.y2};
  const common::Rect below{r.x1, static_cast<std::int16_t>(w.y2 + 1), r.x2, r.y2};
  if (Area(left) > 0 || Area(above) > 0) return Area(left) >= Area(above) ? left : above;
  return Area(right) >= Area(below) ? right : below;
}

// One axis: the scene's n pixels at the scale into an area of the given
// length from start. Sets where they begin, the first shown and how many.
void FitAxis(int start, int length, int n, int scale, bool centre, std::int16_t& at, int& first, int& shown) {
  const int need = n * scale;
  if (need <= length) {
    at = static_cast<std::int16_t>(start + (centre ? (length - need) / 2 : 0));
    first = 0;
    shown = n;
    return;
  }
  at = static_cast<std::int16_t>(start);
  shown = std::max(0, length);
  first = centre ? (n - shown) / 2 : 0;
}

}  // namespace

shade::PreviewPlace PlacePreview(const common::Rect* rect, int columns, int rows, const common::Rect& desktop,
                                 const std::vector<common::Rect>& menu) {
  shade::PreviewPlace place;
  common::Rect frame = rect != nullptr ? *rect
                                       : common::Rect{shade::kPreviewFrame.x1, shade::kPreviewFrame.y1,
                                                      static_cast<std::int16_t>(shade::kPreviewFrame.x1 + columns + 3),
                                                      static_cast<std::int16_t>(shade::kPreviewFrame.y1 + rows + 3)};
  frame.x1 = std::max(frame.x1, desktop.x1);
  frame.y1 = std::max(frame.y1, desktop.y1);
  frame.x2 = std::min(frame.x2, desktop.x2);
  frame.y2 = std::min(frame.y2, desktop.y2);
  for (const common::Rect& w : menu) {
    if (Area(frame) > 0 && Overlap(frame, w)) frame = Beside(frame, w);
  }
  place.frame = frame;

  const int width = frame.x2 - frame.x1 + 1 - 2 * kFrameMargin;
  const int height = frame.y2 - frame.y1 + 1 - 2 * kFrameMargin;
  const bool centre = rect != nullptr;
  int scale = 1;
  if (centre && width > 0 && height > 0) scale = std::max(1, std::min(width / columns, height / rows));
  place.scale = scale;
  FitAxis(frame.x1 + kFrameMargin, width, columns, scale, centre, place.left, place.firstColumn, place.columns);
  FitAxis(frame.y1 + kFrameMargin, height, rows, scale, centre, place.top, place.firstRow, place.rows);
  place.cut = place.columns < columns || place.rows < rows;
  return place;
}

std::string CutPreviewLine(const shade::PreviewPlace& place, int columns, int rows) {
  if (!place.cut) return "";
  return "The scene's " + std::to_string(columns) + "x" + std::to_string(rows) + " pixels do not fit the preview (" +
         std::to_string(place.columns) + "x" + std::to_string(place.rows) + " shown)";
}

}  // namespace lustr
