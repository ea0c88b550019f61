#pragma once
// The keys of the main screen that no widget of the menu file owns: undo,
// redo and T (the true-colour view) anywhere, and over an enabled slider Enter (type an exact value)
// and Left / Right (one step). A widget without a face, polled after the
// menu's own widgets, so that their keys come first.
#include <cstdint>

#include "gui/widgets.h"
#include "platform/platform.h"

namespace lustr {

constexpr std::uint16_t kUndoKey = platform::keys::kCtrlZ;
constexpr std::uint16_t kRedoKey = platform::keys::kCtrlY;
// T, either case: the true-colour view on or off.
constexpr std::uint16_t kTrueColourKey = 0x1474;
constexpr std::uint16_t kTrueColourShiftKey = 0x1454;

enum class EditCommand { kNone, kUndo, kRedo, kExactValue, kStepDown, kStepUp, kTrueColour };

class EditKeys : public gui::Widget {
 public:
  // The sliders looked at are those of `menu`, which must outlive the widget.
  explicit EditKeys(const gui::Menu& menu);

  // True when it took one of its keys; command and slider say which.
  bool Poll() override;
  bool Contains(gui::Point) override { return false; }
  void Draw() override { drawn = true; }
  void DrawDisabled() override {}

  EditCommand command = EditCommand::kNone;
  gui::Slider* slider = nullptr;  // for the slider commands

 private:
  // The enabled slider of the menu under the pointer, or null.
  gui::Slider* SliderUnderPointer() const;

  const gui::Menu& menu_;
};

}  // namespace lustr
