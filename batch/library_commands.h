#pragma once
// lustr-batch's import and list: textures read back from export files.
#include <ostream>

#include "batch/batch_command_line.h"

namespace batch {

// Sets the sphere's (or with --floor the floor's) texture from the
// declaration the command picks; the floor keeps its alpha, and under the
// transmit flag a positive transmit becomes 255, as in LUSTR. A note names
// the fields the text could only estimate. Returns kExitOk, kExitUsage
// (no such declaration, or one that cannot be mapped; the texture stays)
// or kExitReadFailed (the file cannot be read).
int ImportTexture(const Command& c, bool transmitIsFlag, std::ostream& err);

// Prints the declarations of each file, as a table or as JSON; a file that
// cannot be read is listed with the reason. Returns kExitOk, or
// kExitReadFailed when a file could not be read.
int ListDeclarations(const Command& c, std::ostream& out);

}  // namespace batch
