/*
 * Copies the active entry of the texture table into the menu's sliders, switches and swatch, and
 * converts between that entry's RGB and HLS fields when a colour slider has moved. The program
 * state's activeTexture picks the entry, and shownActive remembers which one the switches last
 * showed. SyncTextureWidgets does the full refresh; SyncColourSliders does the partial one and
 * expects the moved slider's value to be in the table already. Byte fields reach the sliders as
 * fractions of 255, so 51 shows as 0.2.
 */
#include "lustr/texture_widgets.h"

#include <cstddef>
#include <string>

#include "colour/hls.h"
#include "colour/palette.h"
#include "common/numeric.h"
#include "gui/palette_display.h"
#include "lustr/lustr_program.h"
#include "lustr/shading_choice.h"
#include "shade/shading.h"

namespace lustr {
namespace {

// v / 255 as the 4-byte real a slider shows for a byte field.
float Unit(std::int16_t field) { return static_cast<float>(static_cast<long double>(field) / 255.0L); }

// An id without a slider in this menu is skipped.
void SetSlider(gui::Menu* menu, std::int16_t id, float value) {
  gui::Slider* slider = SliderById(menu, id);
  if (slider != nullptr) slider->SetValue(value);
}

// Wraps instead of clamping: 256 becomes 0.
std::uint8_t LowByte(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// A button that is not a Switch still gets its caption, only no state.
void SetSwitch(gui::TextButton* button, bool on, const std::string& caption) {
  if (button == nullptr) return;
  if (auto* sw = dynamic_cast<gui::Switch*>(button)) sw->SetState(on);
  button->SetCaption(caption);
}

}  // namespace

// A reference into the table itself, so writes through it change the stored texture; activeTexture
// must be a valid index.
shade::TextureParams& ActiveTexture() {
  return shade::Textures().textures[static_cast<std::size_t>(Program().activeTexture)];
}

// The cast also gives null when the id belongs to another kind of widget.
gui::Slider* SliderById(gui::Menu* menu, std::int16_t id) {
  if (menu == nullptr) return nullptr;
  return dynamic_cast<gui::Slider*>(menu->FindById(id));
}

void ShowSwatch(std::int16_t texture) {
  const shade::TextureParams& t = shade::Textures().textures[static_cast<std::size_t>(texture)];
  gui::SetPaletteEntryNow(static_cast<std::int16_t>(kSwatchBase + texture), LowByte(t.red), LowByte(t.green),
                          LowByte(t.blue));
}

void SyncTextureWidgets(gui::Menu* menu) {
  ProgramState& p = Program();
  // The switches are touched only when the active texture differs from the one last shown. This
  // comes before the null test on the menu, so they follow even without one.
  if (p.shownActive != p.activeTexture) {
    const bool sphere = p.activeTexture == shade::kSphereTexture;
    SetSwitch(p.sphereSwitch, sphere, sphere ? p.sphereLabel + " (ACTIVE)" : p.sphereLabel);
    SetSwitch(p.floorSwitch, !sphere, sphere ? p.floorLabel : p.floorLabel + " (ACTIVE)");
    p.shownActive = p.activeTexture;
  }
  if (menu == nullptr) return;
  shade::TextureParams& a = ActiveTexture();
  SetSlider(menu, ids::kAmbient, Unit(a.ambient));
  SetSlider(menu, ids::kDiffuse, Unit(a.diffuse));
  SetSlider(menu, ids::kPhong, Unit(a.phong));
  SetSlider(menu, ids::kReflection, Unit(a.reflection));
  SetSlider(menu, ids::kTransmit, Unit(a.transmit));
  SetSlider(menu, ids::kRefraction, Unit(a.refraction));
  SetSlider(menu, ids::kBrilliance, static_cast<float>(a.brilliance));
  SetSlider(menu, ids::kPhongSize, static_cast<float>(a.phongSize));
  SetSlider(menu, ids::kRed, Unit(a.red));
  SetSlider(menu, ids::kGreen, Unit(a.green));
  SetSlider(menu, ids::kBlue, Unit(a.blue));
  SetSlider(menu, ids::kAlpha, Unit(a.alpha));
  // The HLS fields must be derived before the next three sliders read them, or those would show
  // the hue of an earlier colour.
  shade::UpdateHlsFromColour(a);
  SetSlider(menu, ids::kHue, static_cast<float>(a.hue));
  SetSlider(menu, ids::kLightness, static_cast<float>(a.lightness));
  SetSlider(menu, ids::kSaturation, static_cast<float>(a.saturation));
  ShowSwatch(p.activeTexture);

  const precalc::SceneFlags& flags = shade::Shading().scene.flags;
  auto enable = [menu](std::int16_t id, bool on) {
    if (on) {
      menu->EnableItem(id);
    } else {
      menu->DisableItem(id);
    }
  };
  enable(ids::kAlpha, p.activeTexture != shade::kFloorTexture);
  enable(ids::kAmbient, a.alpha != 255);
  enable(ids::kDiffuse, a.alpha != 255);
  // With alpha 0 both sliders are off. With alpha 128 and refraction 0 in a scene with transmitted
  // rays, transmit is off and refraction on.
  if (a.alpha == 0) {
    enable(ids::kTransmit, false);
    enable(ids::kRefraction, false);
  } else if (flags.sceneHasTransmitted) {
    enable(ids::kTransmit, a.refraction > 0);
    enable(ids::kRefraction, true);
  }
  // Dotted also where the shading shown ignores it (PolyRay's).
  enable(ids::kBrilliance, a.diffuse != 0 && !ShadingIgnores(ids::kBrilliance));
  enable(ids::kPhongSize, a.phong != 0);
  // The scene flags come last so that they override the choices made above from the texture alone.
  if (!flags.sceneHasTransmitted) enable(ids::kTransmit, false);
  if (!flags.sceneHasRefracted) enable(ids::kRefraction, false);
  if (auto* line = dynamic_cast<gui::TextButton*>(menu->FindById(ids::kShadingCaption))) {
    line->SetCaption(ShadingCaption());
  }
}

void SyncColourSliders(std::int16_t id) {
  ProgramState& p = Program();
  shade::TextureParams& t = ActiveTexture();
  gui::Menu* menu = p.mainMenu;
  // The range tests need the ids of red to blue, and of hue to saturation, to stay consecutive.
  if (id >= ids::kRed && id <= ids::kBlue) {
    shade::UpdateHlsFromColour(t);
    SetSlider(menu, ids::kHue, static_cast<float>(t.hue));
    SetSlider(menu, ids::kLightness, static_cast<float>(t.lightness));
    SetSlider(menu, ids::kSaturation, static_cast<float>(t.saturation));
  }
  // Only the other model's sliders are set, so the one being moved is not rewritten with a value
  // converted there and back.
  if (id >= ids::kHue && id <= ids::kSaturation) {
    shade::UpdateColourFromHls(t);
    SetSlider(menu, ids::kRed, Unit(t.red));
    SetSlider(menu, ids::kGreen, Unit(t.green));
    SetSlider(menu, ids::kBlue, Unit(t.blue));
  }
  if (id >= ids::kRed && id <= ids::kSaturation) ShowSwatch(p.activeTexture);
}

}  // namespace lustr
