#pragma once
// The four operations on the shared screen rectangle (both corners inclusive).
#include <cstdint>

#include "common/types.h"

namespace gui {

void SetRect(common::Rect& r, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// One pixel inwards on every side.
void InsetRect(common::Rect& r);
void OffsetRect(common::Rect& r, std::int16_t dx, std::int16_t dy);
// Edges included.
bool PointInRect(common::Point p, const common::Rect& r);

}  // namespace gui
