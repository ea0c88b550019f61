#pragma once
// Open: the texture library of the working folder. The pop-up lists the
// declarations of the folder's export files for every target, draws the
// highlighted one on the preview scene, and loads it into the active
// texture.
#include <cstdint>
#include <string>

#include "export/texture_library.h"
#include "shade/texture.h"

namespace lustr {

// Widget identifiers of the OPEN pop-up.
constexpr std::int16_t kOpenList = 1;     // LIST: the declarations
constexpr std::int16_t kOpenPreview = 2;  // LABEL: where the preview is drawn
constexpr std::int16_t kOpenInfo = 3;     // LABEL: what the highlighted row holds
constexpr std::int16_t kOpenLoad = 4;     // TEXT: load the highlighted row

// A row of the list: name (or place), file and target; a file that cannot
// be read with the reason.
std::string OpenRowText(const exports::LibraryEntry& e);

// What the info label says of a row: the file, the line and the target,
// then the fields only estimated, or why it cannot be loaded.
std::string OpenInfoText(const exports::LibraryEntry& e);

// The declaration's fields put into texture t as Open loads them: the floor
// keeps its alpha (LUSTR keeps it opaque), and under the transmit flag a
// positive transmit becomes 255.
void LoadDeclaration(shade::TextureParams& t, const exports::ReadDeclaration& d, bool floor, bool transmitIsFlag);

// The pop-up, from the section OPEN: Up and Down (or a click) move the
// highlight, Enter or the Load button loads the highlighted declaration
// into the active texture, Esc or the right button closes it and changes
// nothing. True when a texture was loaded. Sets lostBackground as the
// other dialogs do.
bool OpenDialog(bool& lostBackground);

}  // namespace lustr
