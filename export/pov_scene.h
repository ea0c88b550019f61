#pragma once
// The preview scene as a POV-Ray 3.7 scene file: GLAZBAKE's camera, light,
// floor and sphere, with the floor's and the sphere's textures as the
// "PoV 3.7" export writes them, so that POV-Ray renders what the preview
// shows and a texture can be checked in the real tracer. One hidden disc
// gives the floor the preview's full shadow under a transparent sphere.
#include <string>
#include <string_view>

#include "precalc/precalc_settings.h"
#include "precalc/scene_size.h"
#include "shade/texture.h"

namespace exports {

// Decimals of the textures in the scene: finer than the export's default so
// that the render follows the texture, not its rounding.
constexpr int kPovScenePrecision = 6;

// The whole scene text. settings are GLAZBAKE's PRECALC settings after
// ReadPrecalcSettings (unit camera direction) and must have screen axes
// (precalc::CameraProblem empty). light is textures[3] (only its colour is
// used), floor and sphere textures[1] and [2], sceneIor the scene's index of
// refraction, size the scene file's. Rendered at that size without
// antialiasing, the centre of every pixel lies on GLAZBAKE's eye ray of that
// column and row; at any other size the picture covers the same view.
// fileName only names the file in the command lines of the leading comment,
// which render at the scene's size and four times it; a control character
// of it is written as "?".
std::string PovPreviewScene(const precalc::PrecalcSettings& settings, const shade::TextureParams& light,
                            const shade::TextureParams& floor, const shade::TextureParams& sphere, float sceneIor,
                            std::string_view fileName = "preview.pov",
                            precalc::SceneSize size = precalc::kDefaultSceneSize);

}  // namespace exports
