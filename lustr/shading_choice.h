#pragma once
// Which shading the preview shows: the design's, or the one that predicts
// how the chosen export target renders the exported texture. The setting
// in the configuration gives the default; the user's choice, kept in the
// options file, goes before it.
#include <cstdint>
#include <string>

#include "shade/shading.h"

namespace lustr {

// True when the preview is to be shaded as the export target renders.
bool ShadingAsTarget();

// The shading shown: the target's model when ShadingAsTarget() and the
// export target has one, else the design's.
shade::ShadingModel ShownShading();

// Puts ShownShading() into shade::Shading().model.
void ShowChosenShading();

// The user's switch between the two: a choice from now on, kept in the
// options file.
void ToggleShadingChoice();

// What the main screen says of the preview's shading: "As PoV 3.7
// renders", "As PolyRay renders", "As designed", or for a target without a
// model its name and that it is shown as designed ("Vivid 2.0: as
// designed").
std::string ShadingCaption();

// The caption of the Options pop-up's switch: the shading chosen,
// "Shading: target" or "Shading: design".
std::string ShadingSwitchCaption();

// Whether the shading shown ignores a texture field, by the main menu's
// identifier of its slider: PolyRay reads no brilliance.
bool ShadingIgnores(std::int16_t sliderId);

}  // namespace lustr
