/*
 * Clears the screen and draws three bevels on it, the first two one inside the other, with the
 * cursor hidden throughout.
 */
#include "lustr/desktop.h"

#include <cstdint>

#include "common/numeric.h"
#include "common/types.h"
#include "gui/cursor.h"
#include "gui/rect_ops.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "shade/render_pass.h"

namespace lustr {

void DrawDesktop() {
  gui::HideCursor();
  gui::ClearScreen();
  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  common::Rect r{1, 1, common::Wrap16(maxX - 1), common::Wrap16(maxY - 1)};
  gui::DrawBevel(r, true);
  // One inset per unit of frame width puts the sunken bevel inside the raised one.
  for (std::int16_t i = 0; i < gui::FrameWidth(); ++i) gui::InsetRect(r);
  gui::DrawBevel(r, false);
  gui::DrawBevel(shade::RenderPass().place.frame, false);
  gui::ShowCursor();
}

}  // namespace lustr
