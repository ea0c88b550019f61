#pragma once
// What the main loop does with the edits of a session beyond the dispatch
// table: each edit becomes one undo step, the editing keys (undo, redo, an
// exact value, one step of a slider) are answered, and with PREVIEW LIVE the
// preview is rendered in the pass that changed what it shows.
#include <cstdint>
#include <string>

#include "gui/widgets.h"
#include "lustr/edit_history.h"
#include "lustr/edit_keys.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace lustr {

struct EditSessionState {
  EditHistory history;
  EditKeys* keys = nullptr;           // in the main menu, which owns it
  gui::Slider* heldSlider = nullptr;  // the slider of the drag going on
  bool dragBeeped = false;            // this drag's renders sounded the overflow beep
  bool shown = false;                 // a render showed shownTextures / shownDither
  shade::TextureTable shownTextures{};
  bool shownDither = false;
  bool shownTrueColour = false;
  shade::ShadingModel shownShading = shade::ShadingModel::kDesign;
};

EditSessionState& EditSession();
void ResetEditSessionState();

// Adds the editing keys to the main menu (after its own widgets).
void StartEditSession(gui::Menu& mainMenu);

// A render of the preview finished: the picture goes to the screen now, and
// it shows the textures and the display mode as they are.
void PreviewShown();

// The main loop's response to the widget Run handed back: an editing key,
// or the dispatch of the widget as one edit (a held slider's edit lasts
// until its release). Sets lastPass as DispatchWidget does.
void HandleSelected(gui::Widget* selected, bool& lastPass);

// Ends the edit of a drag whose slider is no longer held (the pointer left
// it, or the right button ended the menu).
void EndFinishedDrag();

// End of a pass of the event loop: with PREVIEW LIVE, renders the preview
// when the textures or the display mode differ from what it shows; a pass
// that changed nothing renders nothing. No busy cursor: it would flicker.
void RenderIfChanged();

// The name the exact-value dialog gives a main-menu slider ("Diffuse",
// "Hue", ...); "Value" for an identifier without a texture field.
std::string SliderName(std::int16_t id);

// Where Left (up false) or Right takes a main-menu slider: one unit of the
// value as shown (0.01 with two decimals, 1 without), from the shown value
// to the nearest value its field holds (a weight's n / 255), and at least
// one unit of the field; kept in the slider's range. The current value
// when there is no step.
float SliderStep(const gui::Slider& slider, bool up);

}  // namespace lustr
