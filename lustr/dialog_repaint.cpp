#include "lustr/dialog_repaint.h"

#include <cstdint>

#include "common/types.h"
#include "gui/cursor.h"
#include "gui/rect_ops.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "lustr/desktop.h"
#include "lustr/lustr_program.h"
#include "platform/graphics.h"
#include "shade/render_pass.h"

namespace lustr {

void KeepMainScreen(const std::function<void(bool& lostBackground)>& dialog) {
  ProgramState& p = Program();
  const common::Rect picture = shade::RenderPass().place.Picture();
  p.previewCopy.resize(static_cast<std::size_t>(platform::ImageSize(picture.x1, picture.y1, picture.x2, picture.y2)));
  gui::HideCursor();
  platform::GetImage(picture.x1, picture.y1, picture.x2, picture.y2, p.previewCopy.data());
  gui::ShowCursor();
  bool lostBackground = false;
  dialog(lostBackground);
  if (!lostBackground) return;
  // The desktop leaves the last column and row alone; they hold colour 0
  // since the screen opened, and a pop-up may have drawn over them.
  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  gui::HideCursor();
  gui::SetDrawColour(0);
  gui::FillRect(common::Rect{0, 0, maxX, maxY});
  gui::ShowCursor();
  DrawDesktop();
  gui::HideCursor();
  platform::PutImage(picture.x1, picture.y1, p.previewCopy.data());
  gui::ShowCursor();
  gui::Menu* menu = p.mainMenu;
  if (menu != nullptr) {
    menu->Hide();
    menu->Show();
  }
}

}  // namespace lustr
