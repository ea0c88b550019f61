#pragma once
// The export button: appends the active texture (the sphere's or the
// floor's) to a text file as a declaration for the chosen ray tracer,
// asking for the file name and, for the named formats, the texture name.
#include <string>

#include "shade/texture.h"

namespace lustr {

// texture is the active one. Uses Program()'s exportTarget, precision, dialogRect, outputName and
// textureName and the scene's index of refraction. A file that cannot be
// opened or written is reported in a message box; the program goes on.
// The file is created or touched only when the text is appended; then the
// main menu's status line (widget kStatusLine) tells what went where.
// Sets lostBackground when the message box could not save the screen
// under it.
void ExportTexture(shade::TextureParams texture, bool& lostBackground);

// The remembered file name as offered for target: a name that ends in the
// default extension of another target (in either case) gets target's
// extension instead, so that accepting it after a change of target does
// not append one syntax to a file of another.
std::string OfferedOutputName(const std::string& remembered, int target, bool lowerExtensions);

// The title of the file name dialog that fits width pixels in the current
// font: "Output Filename (PoV 3.7, .INC)", else "PoV 3.7 file (.INC)", else
// "Output Filename".
std::string OutputNameTitle(int target, bool lowerExtensions, int width);

// The status line after an export: "Sphere as PoV 3.7 in glass.inc"
// ("Floor as ..." for the floor). Where that is wider than width pixels in
// the current font: "Sphere: PoV 3.7, glass.inc", the file name cut at its
// front ("...") until it fits.
std::string ExportedLine(int target, const std::string& file, bool floor, int width);

}  // namespace lustr
