/*
 * Sets, shrinks, moves and tests rectangles held as two inclusive corners, changing them in place.
 */
#include "gui/rect_ops.h"

#include "common/numeric.h"

namespace gui {

void SetRect(common::Rect& r, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  r.x1 = x1;
  r.y1 = y1;
  r.x2 = x2;
  r.y2 = y2;
}

// The coordinates are 16-bit words; the old arithmetic wrapped, and so does this.
void InsetRect(common::Rect& r) {
  r.x1 = common::Wrap16(std::int32_t{r.x1} + 1);
  r.y1 = common::Wrap16(std::int32_t{r.y1} + 1);
  r.x2 = common::Wrap16(std::int32_t{r.x2} - 1);
  r.y2 = common::Wrap16(std::int32_t{r.y2} - 1);
}

void OffsetRect(common::Rect& r, std::int16_t dx, std::int16_t dy) {
  // Widened to 32 bits before adding, then wrapped: 32767 moved by 1 becomes -32768.
  r.x1 = common::Wrap16(std::int32_t{r.x1} + dx);
  r.x2 = common::Wrap16(std::int32_t{r.x2} + dx);
  r.y1 = common::Wrap16(std::int32_t{r.y1} + dy);
  r.y2 = common::Wrap16(std::int32_t{r.y2} + dy);
}

// All four edges count as inside, so a rectangle with equal corners holds one point and a reversed
// one holds none.
bool PointInRect(common::Point p, const common::Rect& r) {
  return r.x1 <= p.x && p.x <= r.x2 && r.y1 <= p.y && p.y <= r.y2;
}

}  // namespace gui
