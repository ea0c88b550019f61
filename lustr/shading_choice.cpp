#include "lustr/shading_choice.h"

#include "export/export_text.h"
#include "lustr/lustr_program.h"

namespace lustr {

bool ShadingAsTarget() {
  const ProgramState& p = Program();
  return p.shadingTargetChoice.value_or(p.shadingTargetSetting);
}

shade::ShadingModel ShownShading() { return exports::ShadingShown(ShadingAsTarget(), Program().exportTarget); }

void ShowChosenShading() { shade::Shading().model = ShownShading(); }

void ToggleShadingChoice() {
  Program().shadingTargetChoice = !ShadingAsTarget();
  ShowChosenShading();
}

std::string ShadingCaption() {
  switch (ShownShading()) {
    case shade::ShadingModel::kPov37:
      return "as PoV 3.7 renders";
    case shade::ShadingModel::kPolyRay:
      return "as PolyRay renders";
    default:
      return ShadingAsTarget() ? "as designed (no model)" : "as designed";
  }
}

bool ShadingIgnores(std::int16_t sliderId) {
  return sliderId == ids::kBrilliance && ShownShading() == shade::ShadingModel::kPolyRay;
}

}  // namespace lustr
