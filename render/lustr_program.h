#pragma once
// LUSTR's main program: start-up, the render and event loop of the main
// menu, the dispatch of its widgets and the way out with an exit code.
#include <cstdint>
#include <string>
#include <vector>

#include "common/types.h"
#include "gui/widgets.h"
#include "precalc/scene_file.h"

namespace render {

// Widget identifiers of the main menu.
namespace ids {
constexpr std::int16_t kAmbient = 1;
constexpr std::int16_t kDiffuse = 2;
constexpr std::int16_t kPhong = 3;
constexpr std::int16_t kPhongSize = 4;
constexpr std::int16_t kRed = 5;
constexpr std::int16_t kGreen = 6;
constexpr std::int16_t kBlue = 7;
constexpr std::int16_t kHue = 8;
constexpr std::int16_t kLightness = 9;
constexpr std::int16_t kSaturation = 10;
constexpr std::int16_t kAlpha = 11;
constexpr std::int16_t kReflection = 13;
constexpr std::int16_t kBrilliance = 14;
constexpr std::int16_t kTransmit = 15;
constexpr std::int16_t kRefraction = 16;
constexpr std::int16_t kHelp = 20;
constexpr std::int16_t kExport = 22;
constexpr std::int16_t kOptions = 24;
constexpr std::int16_t kLink = 25;
constexpr std::int16_t kDither = 26;
constexpr std::int16_t kQuit = 29;
constexpr std::int16_t kSphere = 30;
constexpr std::int16_t kFloor = 31;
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

constexpr std::int32_t kColourStoreSize = 27068;  // 101 x 67 x 4
constexpr std::size_t kMaxLabel = 40;

// Swatch palette entries: 229 + texture index (230 floor, 231 sphere), 232 light.
constexpr std::int16_t kSwatchBase = 229;
constexpr std::int16_t kLightSwatch = 232;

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
  std::uint8_t exportTarget = 3;
  std::int16_t precision = 2;
  bool transmitIsFlag = false;
  common::Rect dialogRect;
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
};

ProgramState& Program();
// Frees the buffers and the main menu and puts the defaults back (tests run
// the program more than once in one process).
void ResetProgramState();
// Every module of the program back to its program-start state, this one
// included, and the heap without a limit: for the tests and benchmarks
// that run the program, or parts of it, more than once in one process.
void ResetAllModules();

// The lines ExitProgram writes for a code (the closing banner not included).
std::vector<std::string> ExitLines(std::int16_t code);

// The first line LUSTR writes, and the one it repeats when it closes the screen.
extern const char* const kBannerLine;
extern const char* const kClosingBannerLine;

// Closes the screen when it is open (writing the closing banner), then
// writes the lines of the code; returns the code. ExitProgram = this and
// the end of the process.
int FinishProgram(std::int16_t code);
[[noreturn]] void ExitProgram(std::int16_t code);

// The whole program with the arguments after the program name; returns the
// exit code instead of ending the process.
int RunRenderer(const std::vector<std::string>& args);
// RunRenderer, then the end of the process with its code.
[[noreturn]] void RendererMain(int argc, char** argv);

void DrawDesktop();
void SyncTextureWidgets(gui::Menu* menu);

// The main menu's response to the widget that reported (the dispatch table
// and the link coupling, transmit flag and colour syncing that follow it).
// Sets lastPass when the event loop is to end after this pass.
void DispatchWidget(gui::Widget* selected, bool& lastPass);

// A slider's value v (a 4-byte real) as a byte field: v x 255 in extended
// precision, rounded halves to even, kept to 16 bits.
std::int16_t ByteField(float v);
// The same without the scale (exponents, HLS values).
std::int16_t WordField(float v);

}  // namespace render
