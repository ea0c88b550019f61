/*
 * Works out the preview's shading from the user's choice, the configured setting and the export
 * target. The captions and the model put into the shading state all derive from ShadingAsTarget,
 * so they agree.
 */
#include "lustr/shading_choice.h"

#include "export/export_text.h"
#include "lustr/lustr_program.h"

namespace lustr {

bool ShadingAsTarget() {
  const ProgramState& p = Program();
  // An empty choice lets the setting decide; a stored false still overrides a setting of true.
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
      return "As PoV 3.7 renders";
    case shade::ShadingModel::kPolyRay:
      return "As PolyRay renders";
    default:
      // The design's model is also shown for a target without its own, so the two cases are told
      // apart here.
      if (!ShadingAsTarget()) return "As designed";
      return std::string(exports::ExportTargetName(Program().exportTarget)) + ": as designed";
  }
}

std::string ShadingSwitchCaption() { return ShadingAsTarget() ? "Shading: target" : "Shading: design"; }

bool ShadingIgnores(std::int16_t sliderId) {
  return sliderId == ids::kBrilliance && ShownShading() == shade::ShadingModel::kPolyRay;
}

}  // namespace lustr
