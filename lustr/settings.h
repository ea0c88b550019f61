#pragma once
// The renderer's own settings in the configuration file: the light colour
// (LIGHT) and the transmit flag, preview mode, export precision, text
// dialog place and preview rectangle (SETTINGS). Read once, after the screen is open so that its
// size is known.
#include <cstdio>
#include <string>

namespace lustr {

// Sets the light colour in Textures() and transmitIsFlag, livePreview,
// exportComment, shadingTargetSetting, precision, dialogRect and
// previewRect in Program(). A file that cannot be opened changes nothing.
// An unknown SETTINGS token is reported on messages.
void ReadRendererSettings(const std::string& configName, std::FILE* messages = stdout);

}  // namespace lustr
