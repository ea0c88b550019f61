#include "lustr/main_loop.h"

#include <cstdint>

#include "gui/cursor.h"
#include "lustr/dialog_repaint.h"
#include "lustr/dialogs.h"
#include "lustr/edit_session.h"
#include "lustr/export_dialog.h"
#include "lustr/lustr_program.h"
#include "lustr/open_dialog.h"
#include "lustr/preview_view.h"
#include "lustr/slider_link.h"
#include "lustr/startup.h"
#include "lustr/texture_widgets.h"
#include "platform/platform.h"
#include "shade/render_pass.h"
#include "shade/slider_fields.h"
#include "shade/texture.h"

namespace lustr {
namespace {

void SelectTexture(std::int16_t texture) {
  ProgramState& p = Program();
  if (p.activeTexture == texture) return;
  p.activeTexture = texture;
  SyncTextureWidgets(p.mainMenu);
}

// The keystroke rule of the event loop: a key that nothing consumed for two
// passes is thrown away, so a stray key cannot sit in the buffer for ever.
void DiscardStaleKey() {
  ProgramState& p = Program();
  if (platform::KeyWaiting()) {
    if (p.keySeen) {
      platform::ReadKeyCode();
      p.keySeen = false;
    } else {
      p.keySeen = true;
    }
  } else {
    p.keySeen = false;
  }
}

}  // namespace

void RunMainLoop() {
  ProgramState& p = Program();
  while (!p.quitRequested) {
    gui::SetCursorShape(kBusyCursor);
    RenderPreview();
    gui::SetCursorShape(kArrowCursor);
    PreviewShown();
    bool firstPass = true;
    bool lastPass = false;
    while (!lastPass) {
      if (!firstPass) {
        gui::Widget* selected = nullptr;
        if (p.mainMenu->Run(selected)) {
          HandleSelected(selected, lastPass);
        } else {
          EndFinishedDrag();
          lastPass = true;
          // A closed window ends the program the way the quit button does.
          if (platform::QuitRequested()) p.quitRequested = true;
        }
      }
      firstPass = false;
      SyncTextureWidgets(p.mainMenu);
      RenderIfChanged();
      DiscardStaleKey();
    }
  }
}

void DispatchWidget(gui::Widget* selected, bool& lastPass) {
  ProgramState& p = Program();
  if (selected == nullptr) return;
  const std::int16_t id = selected->id;
  // Only a slider has a value; a button given a slider's identifier in the
  // menu file changes nothing.
  gui::Slider* slider = dynamic_cast<gui::Slider*>(selected);
  const float v = slider != nullptr ? slider->GetValue() : 0.0f;
  const bool valued = slider != nullptr;
  shade::TextureParams& a = ActiveTexture();
  if (valued) shade::StoreSliderValue(a, id, v);
  // clang-format off
  switch (id) {
    case ids::kHelp: KeepMainScreen([](bool& lost) { HelpBrowser(lost); }); break;
    case ids::kExport:
      // The texture the sliders show, as lustr-batch --floor does for the floor.
      KeepMainScreen([](bool& lost) { ExportTexture(ActiveTexture(), lost); });
      break;
    case ids::kOptions:
      // After a reset the swatch of the texture that is not active would
      // otherwise keep the old colour until it is selected.
      KeepMainScreen([](bool& lost) {
        if (OptionsDialog(lost)) {
          ShowSwatch(shade::kFloorTexture);
          ShowSwatch(shade::kSphereTexture);
        }
      });
      break;
    case ids::kLink: KeepMainScreen([](bool& lost) { LinkDialog(lost); }); break;
    case ids::kOpen:
      // The pop-up's preview used the palette and the preview's colour
      // store: the preview is rendered again, with the texture loaded.
      KeepMainScreen([](bool& lost) {
        if (OpenDialog(lost)) ShowSwatch(Program().activeTexture);
      });
      lastPass = true;
      break;
    case ids::kDither: {
      shade::RenderPassState& r = shade::RenderPass();
      // From the true-colour view the button goes to the view it names.
      r.trueColourMode = false;
      r.ditherMode = !r.ditherMode;
      // The caption names the mode the button switches to.
      if (p.ditherButton != nullptr) p.ditherButton->SetCaption(r.ditherMode ? "Optimal Map" : "Dither  D");
      break;
    }
    case ids::kQuit:
      p.quitRequested = true;
      lastPass = true;
      break;
    case ids::kSphere: SelectTexture(shade::kSphereTexture); break;
    case ids::kFloor: SelectTexture(shade::kFloorTexture); break;
    default: break;
  }
  // clang-format on

  // What follows applies to the texture active now (30 and 31 may have
  // changed it).
  if (valued) ApplySliderLink(id, v);
  shade::TextureParams& t = ActiveTexture();
  if (p.transmitIsFlag && t.transmit > 0) t.transmit = 255;
  SyncColourSliders(id);
}

}  // namespace lustr
