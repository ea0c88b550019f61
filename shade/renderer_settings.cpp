#include "shade/renderer_settings.h"

#include "common/config.h"

namespace shade {

namespace {

void ReadLight(const std::string& configName, TextureParams& light) {
  if (!common::OpenConfig(configName)) return;
  if (common::FindSection("LIGHT")) {
    common::NextConfigLine();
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

void ReadSettings(const std::string& configName, RendererSettings& s, std::FILE* messages) {
  if (!common::OpenConfig(configName)) return;
  if (common::FindSection("SETTINGS")) {
    common::NextConfigLine();
    while (!common::EndOfSection()) {
      const std::string word = common::GetWord();
      if (word == "TRANSMIT") {
        // Only FLOAT turns the flag off; anything else, nothing included, sets it.
        s.transmitIsFlag = common::GetWord() != "FLOAT";
      } else if (word == "PREVIEW") {
        // Only LIVE renders while editing; CLICK, anything else or nothing
        // keeps rendering for the right button alone.
        s.livePreview = common::GetWord() == "LIVE";
      } else if (word == "SHADING") {
        // Only TARGET shades as the export target renders; DESIGN, anything
        // else or nothing keeps the old program's preview.
        s.shadingTarget = common::GetWord() == "TARGET";
      } else if (word == "EXPORT") {
        // EXPORT COMMENT ON adds the line with the exact fields to every
        // export; OFF, or anything else, keeps the plain text.
        const std::string what = common::GetWord();
        if (what == "COMMENT") {
          s.exportComment = common::GetWord() == "ON";
        } else {
          std::fprintf(messages, "Unknown token <%s %s>\n", word.c_str(), what.c_str());
          std::fflush(messages);
        }
      } else if (word == "EXTENSIONS") {
        // The design's upper case unless LOWER is asked for.
        const std::string which = common::GetWord();
        if (which == "LOWER" || which == "UPPER") {
          s.lowerExtensions = which == "LOWER";
        } else {
          std::fprintf(messages, "Unknown token <%s %s>\n", word.c_str(), which.c_str());
          std::fflush(messages);
        }
      } else if (word == "PRECISION") {
        s.precision = common::GetInt();
      } else if (word == "STRDIALOG") {
        s.dialogThousandths = common::GetRect();
        s.dialogRead = true;
      } else if (word == "PREVIEWRECT") {
        s.previewRectThousandths = common::GetRect();
        s.previewRectRead = true;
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

void ReadRendererSettings(const std::string& configName, TextureParams& light, RendererSettings& settings,
                          std::FILE* messages) {
  ReadLight(configName, light);
  // The reader only searches forward, so the second section needs the file anew.
  ReadSettings(configName, settings, messages);
}

}  // namespace shade
