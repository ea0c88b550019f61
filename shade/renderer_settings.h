#pragma once
// The renderer's own settings in the configuration file: the light colour
// (LIGHT) and the transmit flag, preview mode, shading, export comment and extensions, export
// precision, text dialog place and preview rectangle (SETTINGS), for LUSTR
// and lustr-batch alike.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/types.h"
#include "shade/texture.h"

namespace shade {

struct RendererSettings {
  bool transmitIsFlag = false;
  bool livePreview = false;
  // SHADING TARGET: the preview shaded as the export target renders (where
  // a model of it exists); the user's choice, kept in the options file,
  // goes before it.
  bool shadingTarget = false;
  // EXPORT COMMENT ON: every export carries the comment line with the
  // texture's exact fields, so that it reads back whole.
  bool exportComment = false;
  // EXTENSIONS LOWER: the exports' default extensions in lower case.
  bool lowerExtensions = false;
  std::int16_t precision = 2;
  // STRDIALOG and PREVIEWRECT: the text dialog's place and the preview's
  // frame, in thousandths of the screen.
  bool dialogRead = false;
  common::Rect dialogThousandths;
  bool previewRectRead = false;
  common::Rect previewRectThousandths;
};

// Sets the light's colour and the settings the file states; the others
// keep their values, and a file that cannot be opened changes nothing. An
// unknown SETTINGS token is reported on messages.
void ReadRendererSettings(const std::string& configName, TextureParams& light, RendererSettings& settings,
                          std::FILE* messages);

}  // namespace shade
