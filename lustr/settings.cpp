#include "lustr/settings.h"

#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/numeric.h"
#include "gui/screen.h"
#include "lustr/lustr_program.h"
#include "shade/texture.h"

namespace lustr {

namespace {

// Thousandths of the screen to pixels: a 32-bit product, truncating division.
std::int16_t Scale(std::int16_t v, std::int16_t basis) {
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

void ReadLight(const std::string& configName) {
  if (!common::OpenConfig(configName)) return;
  if (common::FindSection("LIGHT")) {
    common::NextConfigLine();
    shade::TextureParams& light = shade::Textures().textures[shade::kLightTexture];
    if (common::GetWord() == "COLOR") {
      light.red = common::GetInt();
      light.green = common::GetInt();
      light.blue = common::GetInt();
    } else {
      light.red = 255;
      light.green = 255;
      light.blue = 255;
    }
  }
  common::CloseConfig();
}

void ReadSettings(const std::string& configName, std::FILE* messages) {
  if (!common::OpenConfig(configName)) return;
  if (common::FindSection("SETTINGS")) {
    ProgramState& p = Program();
    common::NextConfigLine();
    while (!common::EndOfSection()) {
      const std::string word = common::GetWord();
      if (word == "TRANSMIT") {
        // Only FLOAT turns the flag off; anything else, nothing included, sets it.
        p.transmitIsFlag = common::GetWord() != "FLOAT";
      } else if (word == "PREVIEW") {
        // Only LIVE renders while editing; CLICK, anything else or nothing
        // keeps rendering for the right button alone.
        p.livePreview = common::GetWord() == "LIVE";
      } else if (word == "SHADING") {
        // Only TARGET shades as the export target renders; DESIGN, anything
        // else or nothing keeps the old program's preview.
        p.shadingTargetSetting = common::GetWord() == "TARGET";
      } else if (word == "EXPORT") {
        // EXPORT COMMENT ON adds the line with the exact fields to every
        // export; OFF, or anything else, keeps the plain text.
        const std::string what = common::GetWord();
        if (what == "COMMENT") {
          p.exportComment = common::GetWord() == "ON";
        } else {
          std::fprintf(messages, "Unknown token <%s %s>\n", word.c_str(), what.c_str());
          std::fflush(messages);
        }
      } else if (word == "EXTENSIONS") {
        // The design's upper case unless LOWER is asked for.
        const std::string which = common::GetWord();
        if (which == "LOWER" || which == "UPPER") {
          p.lowerExtensions = which == "LOWER";
        } else {
          std::fprintf(messages, "Unknown token <%s %s>\n", word.c_str(), which.c_str());
          std::fflush(messages);
        }
      } else if (word == "PRECISION") {
        p.precision = common::GetInt();
      } else if (word == "STRDIALOG") {
        p.dialogRect = ScreenRect(common::GetRect());
      } else if (word == "PREVIEWRECT") {
        p.previewRect = ScreenRect(common::GetRect());
        p.hasPreviewRect = true;
      } else {
        std::fprintf(messages, "Unknown token <%s>\n", word.c_str());
        std::fflush(messages);
      }
      common::NextConfigLine();
    }
  }
  common::CloseConfig();
}

}  // namespace

void ReadRendererSettings(const std::string& configName, std::FILE* messages) {
  ReadLight(configName);
  // The reader only searches forward, so the second section needs the file anew.
  ReadSettings(configName, messages);
}

}  // namespace lustr
