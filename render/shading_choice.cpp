/*
 * Decides whether the preview is shaded as designed or with the export target's model. A choice
 * made by toggling overrides the setting, and ShowChosenShading passes the result to the shared
 * shading state.
 */
#include "render/shading_choice.h"

#include "render/export_text.h"
#include "render/lustr_program.h"

namespace render {

bool ShadingAsTarget() {
  const ProgramState& p = Program();
  return p.shadingTargetChoice.value_or(p.shadingTargetSetting);
}

ShadingModel ShownShading() {
  return ShadingAsTarget() ? TargetShadingModel(Program().exportTarget) : ShadingModel::kDesign;
}

void ShowChosenShading() { Shading().model = ShownShading(); }

void ToggleShadingChoice() {
  Program().shadingTargetChoice = !ShadingAsTarget();
  ShowChosenShading();
}

std::string ShadingCaption() {
  switch (ShownShading()) {
    case ShadingModel::kPov37:
      return "as PoV 3.7 renders";
    case ShadingModel::kPolyRay:
      return "as PolyRay renders";
    default:
      // Reached with ShadingAsTarget true when the target's model is neither of the two above.
      return ShadingAsTarget() ? "as designed (no model)" : "as designed";
  }
}

bool ShadingIgnores(std::int16_t sliderId) {
  return sliderId == ids::kBrilliance && ShownShading() == ShadingModel::kPolyRay;
}

}  // namespace render
