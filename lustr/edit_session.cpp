/*
 * Connects the main menu's reports with the undo history and the preview. HandleSelected brackets
 * what DispatchWidget does to the texture table with Begin and End, leaving the edit open while a
 * slider is held so that a whole drag is one step. RenderIfChanged draws when the table or a view
 * setting differs from what PreviewShown last recorded. All of it works on one static
 * EditSessionState, which StartEditSession has to set up before the editing keys work.
 */
#include "lustr/edit_session.h"

#include <algorithm>

#include "common/numeric.h"
#include "gui/input_dialog.h"
#include "lustr/exact_value.h"
#include "lustr/lustr_program.h"
#include "lustr/main_loop.h"
#include "lustr/preview_view.h"
#include "lustr/texture_widgets.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "shade/render_pass.h"
#include "shade/slider_fields.h"

namespace lustr {

namespace {

EditSessionState& State() {
  static EditSessionState state;
  return state;
}

struct SliderField {
  std::int16_t id;
  const char* name;
};

constexpr SliderField kSliderFields[] = {
    {ids::kAmbient, "Ambient"},
    {ids::kDiffuse, "Diffuse"},
    {ids::kPhong, "Phong"},
    {ids::kPhongSize, "Phong Size"},
    {ids::kRed, "Red"},
    {ids::kGreen, "Green"},
    {ids::kBlue, "Blue"},
    {ids::kHue, "Hue"},
    {ids::kLightness, "Lightness"},
    {ids::kSaturation, "Saturation"},
    {ids::kAlpha, "Alpha"},
    {ids::kReflection, "Reflection"},
    {ids::kBrilliance, "Brilliance"},
    {ids::kTransmit, "Transmit"},
    {ids::kRefraction, "Refraction"},
};

const SliderField* FieldOf(std::int16_t id) {
  for (const SliderField& f : kSliderFields) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

shade::TextureTable& Table() { return shade::Textures().textures; }

// A slider set by a key or the dialog, answered as a drag to that value
// would be, as one edit.
void SetAsOneEdit(gui::Slider& slider, float value, bool& lastPass) {
  EditSessionState& e = State();
  slider.SetValue(value);
  // Taken before DispatchWidget answers the new value; afterwards Differ would find nothing and no
  // step would be kept.
  e.history.Begin(Table());
  e.dragBeeped = false;
  DispatchWidget(&slider, lastPass);
  e.history.End(Table());
}

void AskExactValue(gui::Slider& slider, bool& lastPass) {
  std::string title = SliderName(slider.id);
  std::string text = slider.ValueText();
  ExactValue v;
  // Loops until the text parses or the dialog returns false, which leaves the slider untouched.
  for (;;) {
    if (!gui::InputDialog(Program().dialogRect, title, text)) return;
    v = ParseExactValue(text, slider);
    if (v.ok) break;
    // The reason takes the title line; the text stays to be mended.
    title = v.reason;
  }
  SetAsOneEdit(slider, v.value, lastPass);
}

void UndoOrRedo(bool undo) {
  EditSessionState& e = State();
  const bool changed = undo ? e.history.Undo(Table()) : e.history.Redo(Table());
  if (!changed) return;
  // The step may belong to the texture that is not active: both swatches.
  SyncTextureWidgets(Program().mainMenu);
  ShowSwatch(shade::kFloorTexture);
  ShowSwatch(shade::kSphereTexture);
}

void RunEditCommand(EditKeys& keys, bool& lastPass) {
  switch (keys.command) {
    case EditCommand::kUndo:
      UndoOrRedo(true);
      break;
    case EditCommand::kRedo:
      UndoOrRedo(false);
      break;
    case EditCommand::kExactValue:
      if (keys.slider != nullptr) AskExactValue(*keys.slider, lastPass);
      break;
    case EditCommand::kStepDown:
    case EditCommand::kStepUp:
      if (keys.slider != nullptr) {
        const float to = SliderStep(*keys.slider, keys.command == EditCommand::kStepUp);
        // At the end of the range, or for a slider without a field, the step equals the current
        // value and no edit is opened.
        if (to != keys.slider->GetValue()) SetAsOneEdit(*keys.slider, to, lastPass);
      }
      break;
    case EditCommand::kTrueColour: {
      shade::RenderPassState& r = shade::RenderPass();
      r.trueColourMode = !r.trueColourMode;
      break;
    }
    case EditCommand::kNone:
      break;
  }
}

}  // namespace

EditSessionState& EditSession() { return State(); }

void ResetEditSessionState() { State() = EditSessionState{}; }

void StartEditSession(gui::Menu& mainMenu) {
  EditSessionState& e = State();
  e = EditSessionState{};
  // The menu owns the widget; keys only points at it. Insert appends and widgets are polled in
  // that order, so the menu's own widgets must already be in it for their keys to come first.
  e.keys = platform::HeapNew<EditKeys>(mainMenu);
  // Without room for it the session goes on without the editing keys.
  mainMenu.Insert(e.keys);
}

// Call it once the preview is drawn: the state stored here is what RenderIfChanged compares with.
void PreviewShown() {
  EditSessionState& e = State();
  platform::PresentNow();
  e.shown = true;
  e.shownTextures = Table();
  e.shownDither = shade::RenderPass().ditherMode;
  e.shownTrueColour = shade::RenderPass().trueColourMode;
  e.shownShading = shade::Shading().model;
}

void EndFinishedDrag() {
  EditSessionState& e = State();
  if (e.heldSlider != nullptr && e.heldSlider->pressed) return;
  e.heldSlider = nullptr;
  e.history.End(Table());
}

void HandleSelected(gui::Widget* selected, bool& lastPass) {
  EditSessionState& e = State();
  // This test must come first: with keys null as well, the comparison with e.keys would match and
  // the null be dereferenced.
  if (selected == nullptr) return;
  auto* slider = dynamic_cast<gui::Slider*>(selected);
  // The release of the held slider is the last report of its drag.
  const bool sameDrag = slider != nullptr && slider == e.heldSlider;
  // Another widget closes the old drag first, so that the two changes become two steps.
  if (!sameDrag) EndFinishedDrag();
  if (selected == e.keys) {
    RunEditCommand(*e.keys, lastPass);
    return;
  }
  if (!sameDrag) e.dragBeeped = false;
  // Does nothing during a drag, whose start is already stored.
  e.history.Begin(Table());
  DispatchWidget(selected, lastPass);
  if (slider != nullptr && slider->pressed) {
    e.heldSlider = slider;
  } else {
    e.heldSlider = nullptr;
    e.history.End(Table());
  }
}

void RenderIfChanged() {
  EditSessionState& e = State();
  shade::RenderPassState& r = shade::RenderPass();
  if (!Program().livePreview) return;
  // While shown is false nothing has been recorded yet, so the preview is drawn without comparing.
  if (e.shown && !EditHistory::Differ(e.shownTextures, Table()) && e.shownDither == r.ditherMode &&
      e.shownTrueColour == r.trueColourMode && e.shownShading == shade::Shading().model)
    return;
  // After the first overflow of an edit, its later renders run with quietOverflow; the flag is
  // lowered again so that other renders are not affected.
  r.quietOverflow = e.dragBeeped;
  RenderPreview();
  r.quietOverflow = false;
  if (r.countOverflow) e.dragBeeped = true;
  PreviewShown();
}

std::string SliderName(std::int16_t id) {
  const SliderField* f = FieldOf(id);
  return f != nullptr ? f->name : "Value";
}

// With two decimals and a byte field at 128, the value 0.502 shows as 0.50; up wants 0.51, times
// 255 is 130.05, so field 130 is chosen and about 0.5098 comes back.
float SliderStep(const gui::Slider& slider, bool up) {
  const SliderField* f = FieldOf(slider.id);
  const float now = slider.GetValue();
  if (f == nullptr) return now;
  const int delta = up ? 1 : -1;
  // One unit of the value as the slider shows it (0.01 with two decimals),
  // from the shown value, to the nearest value the field can hold; at
  // least one unit of the field, so that every press moves it.
  long double scale = 1.0L;
  for (std::int16_t d = 0; d < slider.decimals && d < 9; ++d) scale *= 10.0L;
  const long double shown =
      static_cast<long double>(common::RoundHalfEven(static_cast<long double>(now) * scale)) / scale;
  const long double wanted = shown + delta / scale;
  const bool byte = shade::IsByteSlider(slider.id);
  const int current = byte ? shade::ByteField(now) : shade::WordField(now);
  int field = static_cast<int>(common::RoundHalfEven(byte ? wanted * 255.0L : wanted));
  // With three decimals the same value wants 0.503, times 255 is 128.27, which rounds to the
  // current 128, so the field is set to 129 instead.
  if (up ? field <= current : field >= current) field = current + delta;
  const float to = byte ? static_cast<float>(static_cast<long double>(field) / 255.0L) : static_cast<float>(field);
  return std::clamp(to, slider.minimum, slider.maximum);
}

}  // namespace lustr
