/*
 * Carries the renderer's settings from the configuration file into the program state. The present
 * values are copied into a RendererSettings, handed to the reader and copied back, so a setting it
 * leaves alone keeps its value. The light colour goes straight into the texture table.
 */
#include "lustr/settings.h"

#include <cstdio>
#include <string>

#include "common/numeric.h"
#include "gui/screen.h"
#include "lustr/lustr_program.h"
#include "shade/renderer_settings.h"
#include "shade/texture.h"

namespace lustr {

namespace {

// Thousandths of the screen to pixels: a 32-bit product, truncating division.
std::int16_t Scale(std::int16_t v, std::int16_t basis) {
  // The product needs 32 bits: 500 thousandths of 639 is 319500, which gives 319 pixels.
  const std::int32_t product = static_cast<std::int32_t>(v) * static_cast<std::int32_t>(basis);
  return common::Wrap16(product / 1000);
}

// A rectangle in thousandths of the screen in pixels.
common::Rect ScreenRect(const common::Rect& r) {
  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  return common::Rect{Scale(r.x1, maxX), Scale(r.y1, maxY), Scale(r.x2, maxX), Scale(r.y2, maxY)};
}

}  // namespace

void ReadRendererSettings(const std::string& configName, std::FILE* messages) {
  ProgramState& p = Program();
  shade::RendererSettings s;
  s.transmitIsFlag = p.transmitIsFlag;
  s.livePreview = p.livePreview;
  s.shadingTarget = p.shadingTargetSetting;
  s.exportComment = p.exportComment;
  s.lowerExtensions = p.lowerExtensions;
  s.precision = p.precision;
  shade::ReadRendererSettings(configName, shade::Textures().textures[shade::kLightTexture], s, messages);
  p.transmitIsFlag = s.transmitIsFlag;
  p.livePreview = s.livePreview;
  p.shadingTargetSetting = s.shadingTarget;
  p.exportComment = s.exportComment;
  p.lowerExtensions = s.lowerExtensions;
  p.precision = s.precision;
  // Rectangles are taken only when the file gave them, so the dialog place set by StartRenderer
  // otherwise stands.
  if (s.dialogRead) p.dialogRect = ScreenRect(s.dialogThousandths);
  if (s.previewRectRead) {
    p.previewRect = ScreenRect(s.previewRectThousandths);
    p.hasPreviewRect = true;
  }
}

}  // namespace lustr
