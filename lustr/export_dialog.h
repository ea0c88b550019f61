#pragma once
// The export button: appends the sphere's texture to a text file as a
// declaration for the chosen ray tracer, asking for the file name and, for
// the PoV formats, the texture name.
#include "shade/texture.h"

namespace lustr {

// Uses Program()'s exportTarget, precision, dialogRect, outputName and
// textureName and the scene's index of refraction. A file that cannot be
// opened or written is reported in a message box; the program goes on.
// Sets lostBackground when the message box could not save the screen
// under it.
void ExportTexture(shade::TextureParams texture, bool& lostBackground);

}  // namespace lustr
