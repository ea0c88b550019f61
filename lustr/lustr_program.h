#pragma once
// LUSTR's main program: the identifiers of the main menu, the exit codes,
// and the state that lives for the whole run. Each part of the program has
// a header of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/types.h"
#include "export/export_text.h"
#include "precalc/scene_file.h"
#include "shade/slider_fields.h"
#include "shade/texture.h"

namespace gui {
class Menu;
class Slider;
class TextButton;
}  // namespace gui

namespace lustr {

// Widget identifiers of the main menu.
namespace ids {
// The sliders'.
using namespace shade::slider_ids;
constexpr std::int16_t kHelp = 20;
constexpr std::int16_t kExport = 22;
constexpr std::int16_t kOptions = 24;
constexpr std::int16_t kLink = 25;
constexpr std::int16_t kDither = 26;
constexpr std::int16_t kOpen = 27;
constexpr std::int16_t kQuit = 29;
constexpr std::int16_t kSphere = 30;
constexpr std::int16_t kFloor = 31;
// A label the program fills with the shading the preview shows.
constexpr std::int16_t kShadingCaption = 32;
// A label that tells what the last export appended where.
constexpr std::int16_t kStatusLine = 28;
}  // namespace ids

// Exit codes and their causes.
constexpr std::int16_t kExitUsage = 1;
constexpr std::int16_t kExitBadSwitch = 2;
constexpr std::int16_t kExitNoColourStore = 3;
constexpr std::int16_t kExitNoPrimary = 4;
constexpr std::int16_t kExitNoReflected = 5;
constexpr std::int16_t kExitNoRefracted = 6;
constexpr std::int16_t kExitNoMenu = 7;
constexpr std::int16_t kExitNoScene = 8;
constexpr std::int16_t kExitNoTransmitted = 9;
constexpr std::int16_t kExitNormal = 99;

// Cursor shapes of the main program.
constexpr std::int16_t kBusyCursor = 5;
constexpr std::int16_t kArrowCursor = 1;

constexpr std::size_t kMaxLabel = 40;

// Swatch palette entries: 229 + texture index (230 floor, 231 sphere), 232 light.
constexpr std::int16_t kSwatchBase = 229;
constexpr std::int16_t kLightSwatch = 232;
static_assert(kSwatchBase + shade::kLightTexture == kLightSwatch, "the light's swatch follows the textures'");

// The program's state, living for the whole run.
struct ProgramState {
  std::string sceneName = "TRACE.PRE";
  std::string configName = "LUSTR.CFG";
  std::string optionsName = "LUSTR.OPT";
  // The files the two names stand for (ResolveNameCase); the messages show
  // the names.
  std::string sceneFile = "TRACE.PRE";
  std::string configFile = "LUSTR.CFG";

  // The preview buffers, reserved once at start-up.
  std::uint8_t* colourStore = nullptr;
  precalc::SceneBlocks blocks;

  std::int16_t activeTexture = 2;
  std::int16_t shownActive = 0;
  std::uint8_t linkMode = 0;
  float linkTotal = 1.0f;
  std::uint8_t exportTarget = exports::kDefaultExportTarget;
  std::int16_t precision = 2;
  bool transmitIsFlag = false;
  // PREVIEW LIVE: every change renders the preview at once; otherwise
  // (PREVIEW CLICK, or no such line) only the right button renders.
  bool livePreview = false;
  // SHADING TARGET: the preview shaded as the export target renders (where
  // a model of it exists); the user's choice on the Options pop-up, kept in
  // the options file, goes before it.
  bool shadingTargetSetting = false;
  std::optional<bool> shadingTargetChoice;
  // EXPORT COMMENT ON: every export carries the comment line with the
  // texture's exact fields, so that it reads back whole.
  bool exportComment = false;
  // EXTENSIONS LOWER: the targets' default extensions in lower case, and
  // the remembered file name kept as typed instead of upper-cased.
  bool lowerExtensions = false;
  common::Rect dialogRect;
  // PREVIEWRECT: the preview's frame in screen pixels; without the line
  // the design's place.
  bool hasPreviewRect = false;
  common::Rect previewRect;
  std::string textureName;
  std::string outputName;

  bool graphicsOpen = false;
  bool quitRequested = false;
  bool keySeen = false;

  gui::Menu* mainMenu = nullptr;
  gui::TextButton* sphereSwitch = nullptr;  // a Switch, or any button with the id
  gui::TextButton* floorSwitch = nullptr;
  std::string sphereLabel;
  std::string floorLabel;
  gui::TextButton* ditherButton = nullptr;
  gui::Slider* ambientSlider = nullptr;
  gui::Slider* diffuseSlider = nullptr;
  gui::Slider* phongSlider = nullptr;

  // The preview saved before a dialog, to put back if the dialog's pop-up
  // could not save the screen under it. Kept outside the program's heap so
  // that a short heap leaves all of it to the dialog itself.
  // Sized for the picture once the preview is placed.
  std::vector<std::uint8_t> previewCopy;
};

ProgramState& Program();
// Frees the buffers and the main menu and puts the defaults back (tests run
// the program more than once in one process).
void ResetProgramState();
// Every module of the program back to its program-start state, this one
// included, and the heap without a limit: for the tests and benchmarks
// that run the program, or parts of it, more than once in one process.
void ResetAllModules();

}  // namespace lustr
