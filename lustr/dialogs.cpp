/*
 * Runs the main menu's pop-ups on menus that LoadPopup builds from the configuration. The options
 * and link dialogs keep one menu open and act on the id of each widget RunPopUp hands back, until
 * it returns false; the help browser loads a new menu for each page. Edits go straight into the
 * shared ProgramState or texture table, so leaving a dialog does not take them back. Each dialog
 * owns its menu and has to read LostBackground before Dispose.
 */
#include "lustr/dialogs.h"

#include <cstdint>
#include <string>

#include "common/numeric.h"
#include "export/export_text.h"
#include "gui/menu_loader.h"
#include "gui/widgets.h"
#include "lustr/lustr_program.h"
#include "lustr/message_box.h"
#include "lustr/popup_loop.h"
#include "lustr/shading_choice.h"
#include "lustr/texture_widgets.h"
#include "shade/texture.h"

namespace lustr {

namespace {

constexpr std::int16_t kStepTarget = 1;
constexpr std::int16_t kResetTextures = 2;
constexpr std::int16_t kTargetCaption = 11;
constexpr std::int16_t kShadingSwitch = 5;

constexpr std::int16_t kLinkAmbientDiffuse = 1;  // mode 1
constexpr std::int16_t kLinkDiffusePhong = 3;    // mode 3
constexpr std::int16_t kLinkAmbientPhong = 5;    // mode 2
constexpr std::int16_t kLinkTotal = 7;

constexpr std::int16_t kHelpClose = 99;
constexpr std::int16_t kHelpLastPage = 98;

// Null both for an id that is not in the menu and for a widget of another type, since dynamic_cast
// passes null through.
gui::TextButton* ButtonById(gui::Menu* menu, std::int16_t id) {
  return dynamic_cast<gui::TextButton*>(menu->FindById(id));
}

// The switch that shows a link mode.
gui::TextButton* ModeSwitch(std::uint8_t mode, gui::TextButton* s1, gui::TextButton* s3, gui::TextButton* s5) {
  switch (mode) {
    case 1:
      return s1;
    case 2:
      return s5;
    case 3:
      return s3;
    // Mode 0, no link, has no switch; Mark skips the null.
    default:
      return nullptr;
  }
}

void Mark(gui::TextButton* button, const char* caption) {
  if (button != nullptr) button->SetCaption(caption);
}

}  // namespace

gui::Menu* LoadPopup(const std::string& section) {
  std::string problem;
  gui::Menu* menu = gui::LoadMenuOrTell(Program().configFile, section, problem);
  // A null menu with an empty problem goes back without a message.
  if (menu == nullptr && !problem.empty()) ShowMessageBox("Cannot load menu " + section + ": " + problem);
  return menu;
}

// The sum is an int, so a target of 255 gives 256 and falls under the restart at 0 instead of
// wrapping.
std::uint8_t NextExportTarget(std::uint8_t target) {
  // Every target in turn, back to the first after the last; a target from
  // an options file that this build does not know starts again at the first.
  if (target + 1 >= exports::kExportTargetCount) return 0;
  return static_cast<std::uint8_t>(target + 1);
}

bool OptionsDialog(bool& lostBackground) {
  ProgramState& p = Program();
  gui::Menu* menu = LoadPopup("OPTIONS");
  if (menu == nullptr) return false;
  gui::TextButton* target = ButtonById(menu, kTargetCaption);
  // The loop below uses target without a test, so a menu lacking this caption is given up before
  // it is shown.
  if (target == nullptr) {
    gui::Dispose(menu);
    return false;
  }
  target->SetCaption(exports::ExportTargetName(p.exportTarget));
  // The switch between the two shadings, where the menu has one.
  gui::TextButton* shading = ButtonById(menu, kShadingSwitch);
  if (shading != nullptr) shading->SetCaption(ShadingSwitchCaption());
  bool reset = false;
  gui::Widget* selected = nullptr;
  while (RunPopUp(*menu, selected)) {
    if (selected->id == kStepTarget) {
      p.exportTarget = NextExportTarget(p.exportTarget);
      target->SetCaption(exports::ExportTargetName(p.exportTarget));
      ShowChosenShading();
    } else if (selected->id == kShadingSwitch) {
      ToggleShadingChoice();
      if (shading != nullptr) shading->SetCaption(ShadingSwitchCaption());
    } else if (selected->id == kResetTextures) {
      shade::TextureTable& t = shade::Textures().textures;
      t[shade::kLightTexture] = shade::StartupTexture(shade::kLightTexture);
      t[shade::kFloorTexture] = shade::StartupTexture(shade::kFloorTexture);
      t[shade::kSphereTexture] = shade::StartupTexture(shade::kSphereTexture);
      reset = true;
      // Shown at once, while the pop-up stays: the swatches, which only
      // change the palette, and the button itself.
      ShowSwatch(shade::kFloorTexture);
      ShowSwatch(shade::kSphereTexture);
      ShowSwatch(shade::kLightTexture);
      if (auto* button = dynamic_cast<gui::TextButton*>(selected)) button->SetCaption(kTexturesResetCaption);
    }
  }
  menu->Hide();
  // Or-ed in, so that a true value from the caller survives. LostBackground keeps its answer after
  // Hide but cannot be asked after Dispose.
  lostBackground = lostBackground || menu->LostBackground();
  gui::Dispose(menu);
  return reset;
}

void LinkDialog(bool& lostBackground) {
  ProgramState& p = Program();
  gui::Menu* menu = LoadPopup("LINK");
  if (menu == nullptr) return;
  gui::TextButton* s1 = ButtonById(menu, kLinkAmbientDiffuse);
  gui::TextButton* s3 = ButtonById(menu, kLinkDiffusePhong);
  gui::TextButton* s5 = ButtonById(menu, kLinkAmbientPhong);
  auto* total = dynamic_cast<gui::Slider*>(menu->FindById(kLinkTotal));
  if (total != nullptr) total->SetValue(p.linkTotal);
  Mark(ModeSwitch(p.linkMode, s1, s3, s5), "X");
  // The mode whose switch carries the X, kept so that the mark can be moved after p.linkMode has
  // changed.
  std::uint8_t old = p.linkMode;
  gui::Widget* selected = nullptr;
  while (RunPopUp(*menu, selected)) {
    switch (selected->id) {
      case kLinkAmbientDiffuse:
        // A press on the marked switch unlinks. From mode 1, the mode 3 switch gives 3 and moves
        // the X; pressed again it gives 0, and the X is only cleared.
        p.linkMode = p.linkMode == 1 ? 0 : 1;
        break;
      case kLinkDiffusePhong:
        p.linkMode = p.linkMode == 3 ? 0 : 3;
        break;
      case kLinkAmbientPhong:
        p.linkMode = p.linkMode == 2 ? 0 : 2;
        break;
      case kLinkTotal:
        // The total is kept in tenths.
        if (total != nullptr) {
          // 1.26 becomes 12.6, then 13, and is stored as 1.3; a tie such as 0.25 goes to the even
          // tenth, 0.2.
          const long tenths = common::RoundHalfEven(static_cast<long double>(total->GetValue()) * 10.0L);
          p.linkTotal = static_cast<float>(static_cast<long double>(tenths) / 10.0L);
        }
        break;
      default:
        break;
    }
    if (p.linkMode != old) {
      Mark(ModeSwitch(old, s1, s3, s5), "");
      Mark(ModeSwitch(p.linkMode, s1, s3, s5), "X");
      old = p.linkMode;
    }
  }
  menu->Hide();
  lostBackground = lostBackground || menu->LostBackground();
  gui::Dispose(menu);
}

void HelpBrowser(bool& lostBackground) {
  std::string page = "HELP0";
  gui::Menu* menu = nullptr;
  for (;;) {
    menu = LoadPopup(page);
    if (menu == nullptr) break;
    gui::Widget* selected = nullptr;
    // selected is read only after a true result, and before Dispose ends the widget it points to.
    const bool goOn = RunPopUp(*menu, selected) && selected->id != kHelpClose;
    // Id 7 leads to HELP7; an id outside 0 to 98, other than the closing 99, shows the same page
    // again.
    if (goOn && selected->id >= 0 && selected->id <= kHelpLastPage) page = "HELP" + std::to_string(selected->id);
    lostBackground = lostBackground || menu->LostBackground();
    gui::Dispose(menu);
    menu = nullptr;
    if (!goOn) break;
  }
}

}  // namespace lustr
