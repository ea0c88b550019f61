/*
 * Takes the program from its command line to its exit code. RunRenderer answers help and version
 * itself; otherwise it calls StartRenderer, runs the main loop and ends in SaveAndQuit.
 * StartRenderer fills Program() and the shading state in an order that matters: defaults, command
 * line, buffers, options, screen, settings, menu, scene, preview place. Its failures return
 * through FinishProgram, which closes an open screen and prints the lines for the code.
 * StartupState remembers whether the options file was refused and whether a session is running,
 * which governs how the options are saved.
 */
#include "lustr/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "colour/palette.h"
#include "common/config_lookup.h"
#include "common/io_error.h"
#include "common/numeric.h"
#include "common/text.h"
#include "common/types.h"
#include "export/export_text.h"
#include "export/options_file.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/menu_loader.h"
#include "gui/palette_display.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "lustr/command_line.h"
#include "lustr/desktop.h"
#include "lustr/edit_session.h"
#include "lustr/lustr_program.h"
#include "lustr/main_loop.h"
#include "lustr/preview_place.h"
#include "lustr/settings.h"
#include "lustr/shading_choice.h"
#include "lustr/texture_widgets.h"
#include "lustr/user_folder.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "shade/render_pass.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace lustr {

const char* const kBannerLine = "LUSTR    V1.5  Texture designer for ray tracers";
const char* const kClosingBannerLine = "LUSTR     V1.5  Texture designer for ray tracers";

namespace {

void WriteLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

// Tests the largest free block first, so a request that cannot fit fails without an allocation and
// leaves buffer as it was.
bool ReserveBuffer(std::int32_t size, std::uint8_t*& buffer) {
  if (platform::LargestFreeBlock() < size) return false;
  buffer = static_cast<std::uint8_t*>(platform::HeapAlloc(static_cast<std::size_t>(size)));
  return buffer != nullptr;
}

// Step 6 of the start-up: 0 when all five buffers are there, else the exit
// code. They take the size the scene file's header gives; a file that
// gives none gets the design's size, and the load refuses it later.
std::int16_t ReserveBuffers() {
  ProgramState& p = Program();
  precalc::SceneSize size = precalc::kDefaultSceneSize;
  // Set again after a failed read, so nothing that read may have left in size is used.
  if (!precalc::ReadSceneSize(p.sceneFile, size)) size = precalc::kDefaultSceneSize;
  p.blocks.size = size;
  // The four ray buffers share this size; only the colour store has its own.
  const auto block = static_cast<std::int32_t>(precalc::BlockBytes(size));
  if (!ReserveBuffer(shade::ColourStoreSize(size), p.colourStore)) return kExitNoColourStore;
  if (!ReserveBuffer(block, p.blocks.primary)) return kExitNoPrimary;
  if (!ReserveBuffer(block, p.blocks.reflected)) return kExitNoReflected;
  if (!ReserveBuffer(block, p.blocks.refracted)) return kExitNoRefracted;
  if (!ReserveBuffer(block, p.blocks.transmitted)) return kExitNoTransmitted;
  return 0;
}

// The counterpart of ReadOptionsFile: a persistent field added here must be copied back there too,
// or it is saved but never restored.
exports::PersistentOptions CurrentOptions() {
  const ProgramState& p = Program();
  exports::PersistentOptions o;
  o.textures = shade::Textures().textures;
  o.linkTotal = p.linkTotal;
  o.linkMode = p.linkMode;
  o.exportTarget = p.exportTarget;
  o.textureName = p.textureName;
  o.outputName = p.outputName;
  o.shadingTarget = p.shadingTargetChoice;
  o.trueColourView = shade::RenderPass().trueColourMode;
  return o;
}

struct StartupState {
  // The options file was there at start-up but could not be used: it is
  // kept aside before the save at quit replaces it.
  bool optionsRefused = false;
  // Between the start-up and the end of the main loop.
  bool sessionRunning = false;
};

// The state lives in a function static, so it lasts for the whole process until ResetStartupState
// clears it.
StartupState& State() {
  static StartupState state;
  return state;
}

// Starts from the current values and copies them back only when the file was taken. In the other
// cases the program keeps its defaults, and a refusal is noted for SaveAndQuit.
void ReadOptionsFile() {
  ProgramState& p = Program();
  exports::PersistentOptions o = CurrentOptions();
  const exports::OptionsRead read = exports::ReadOptions(ResolveNameCase(p.optionsName), o);
  State().optionsRefused = read == exports::OptionsRead::kRefused;
  if (read != exports::OptionsRead::kTaken) return;
  shade::TextureTable& t = shade::Textures().textures;
  t[shade::kFloorTexture] = o.textures[shade::kFloorTexture];
  t[shade::kSphereTexture] = o.textures[shade::kSphereTexture];
  t[shade::kLightTexture] = o.textures[shade::kLightTexture];
  p.linkTotal = o.linkTotal;
  p.linkMode = o.linkMode;
  p.exportTarget = o.exportTarget;
  p.textureName = o.textureName;
  p.outputName = o.outputName;
  p.shadingTargetChoice = o.shadingTarget;
  shade::RenderPass().trueColourMode = o.trueColourView;
}

// A failure at quit: said once the screen is closed, ending with the I/O
// error number rather than a normal end, so that nothing vanishes silently.
int QuitFailure(const std::string& note, const common::FileResult& failure) {
  // The screen is closed first, because the messages go to standard output.
  FinishProgram(0);
  if (!note.empty()) WriteLine(note);
  WriteLine(failure.message);
  std::fflush(stdout);
  // A failure that carries no I/O number is returned as a disk write error.
  return failure.ioError != 0 ? failure.ioError : common::kIoDiskWrite;
}

int SaveAndQuit() {
  // Cleared before anything is written, so OptionsToSaveNow offers nothing while the regular save
  // is under way.
  State().sessionRunning = false;
  ProgramState& p = Program();
  gui::SetCursorShape(kBusyCursor);
  // The file read at start-up, whatever the case of its name, is the one replaced.
  const std::string file = ResolveNameCase(p.optionsName);
  std::string note;
  if (State().optionsRefused) {
    // A file of a later version, or one that could not be read, is the
    // user's too: it is kept aside, or nothing is written over it.
    const std::string backup = file + ".BAK";
    const common::FileResult kept = exports::KeepRefusedOptions(file, backup);
    // Without the backup the refused file must not be replaced, so the save below is skipped.
    if (!kept.ok) return QuitFailure("", kept);
    note = "The options file " + file + " could not be used; it is kept as " + backup + ".";
  }
  const common::FileResult saved = exports::SaveOptions(file, CurrentOptions());
  if (!saved.ok) return QuitFailure(note, saved);
  // Comes after the save has succeeded, because the lines for kExitNormal say that the options
  // were saved.
  const int code = FinishProgram(kExitNormal);
  if (!note.empty()) {
    WriteLine(note);
    std::fflush(stdout);
  }
  return code;
}

// The preview's place, once the settings, the main menu and the scene are
// known. The desktop was drawn with the design's frame; another frame
// means drawing it again. A scene that does not fit is told in one line.
void PlaceThePreview(int columns, int rows) {
  ProgramState& p = Program();
  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  // With a frame width of 2 the edge is 1 + 2 * 2 = 5, so a screen whose maxX is 639 has a desktop
  // from 5 to 634.
  const std::int16_t edge = static_cast<std::int16_t>(1 + 2 * gui::FrameWidth());
  const common::Rect desktop{edge, edge, common::Wrap16(maxX - edge), common::Wrap16(maxY - edge)};
  std::vector<common::Rect> menu;
  // Each widget of the main menu is an obstacle of its own, so the preview may use the space
  // between them.
  for (gui::ListNode* n = p.mainMenu->First(); n != nullptr; n = gui::ObjectList::Next(n))
    menu.push_back(static_cast<gui::Widget*>(n)->bounds);
  shade::PreviewPlace& place = shade::RenderPass().place;
  // A copy, since place is a reference and the next line overwrites the frame.
  const common::Rect drawn = place.frame;
  place = PlacePreview(p.hasPreviewRect ? &p.previewRect : nullptr, columns, rows, desktop, menu);
  const common::Rect picture = place.Picture();
  // The buffer is sized for this picture, so the place must be settled first.
  p.previewCopy.assign(static_cast<std::size_t>(platform::ImageSize(picture.x1, picture.y1, picture.x2, picture.y2)),
                       0);
  if (!(place.frame == drawn)) {
    // The fresh desktop would cover the main menu, so the menu is hidden and shown again on top of
    // it.
    DrawDesktop();
    p.mainMenu->Hide();
    p.mainMenu->Show();
  }
  const std::string cut = CutPreviewLine(place, columns, rows);
  if (!cut.empty()) WriteLine(cut);
  std::fflush(stdout);
}

}  // namespace

// A code without a case gives no lines, so FinishProgram prints nothing more for it. The file
// names come from Program() at the time of the call.
std::vector<std::string> ExitLines(std::int16_t code) {
  switch (code) {
    case kExitUsage:
    case kExitBadSwitch:
      return {"     Usage : LUSTR [ -Tdatafile[.PRE] ] [ -Cmenu[.CFG]",
              "             -T specifies the scene file, created with GLAZBAKE.EXE.",
              "                Default is TRACE.PRE",
              "             -C specifies the menu definition file. Default is LUSTR.CFG"};
    case kExitNoColourStore:
      return {"Not enough memory for Colors!"};
    case kExitNoPrimary:
      return {"Not enough memory for Primary Rays !"};
    case kExitNoReflected:
      return {"Not enough memory for Reflected Rays !"};
    case kExitNoRefracted:
      return {"Not enough memory for Refracted Rays !"};
    case kExitNoTransmitted:
      return {"Not enough memory for Transmitted Rays !"};
    case kExitNoMenu:
      return {"Cannot load main menu! ([RENDER] in " + Program().configName + ")"};
    case kExitNoScene:
      return {"Cannot load scene " + Program().sceneName + "!", "GLAZBAKE makes one: echo 1.5 | glazbake " +
                                                                    Program().sceneName +
                                                                    "   (1.5 is the sphere's index of refraction)"};
    case kExitNormal:
      return {"", "Options saved in " + Program().optionsName + ".", ""};
    default:
      return {};
  }
}

// Returns the code and leaves ending the process to the caller. Clearing graphicsOpen keeps a
// second call from closing the screen twice.
int FinishProgram(std::int16_t code) {
  ProgramState& p = Program();
  if (p.graphicsOpen) {
    gui::HideCursor();
    gui::CloseScreen();
    p.graphicsOpen = false;
    WriteLine(kClosingBannerLine);
  }
  for (const std::string& line : ExitLines(code)) WriteLine(line);
  std::fflush(stdout);
  return code;
}

// Ends the process on the spot; the options are not saved on this way out.
void ExitProgram(std::int16_t code) { std::exit(FinishProgram(code)); }

// Returns 0 when the main loop can run; any other value is an exit code whose message has already
// been printed.
int StartRenderer(const std::vector<std::string>& args) {
  ProgramState& p = Program();
  p.graphicsOpen = false;
  p.sphereLabel.clear();
  p.floorLabel.clear();
  p.sphereSwitch = nullptr;
  p.floorSwitch = nullptr;
  p.shownActive = 0;
  p.exportTarget = exports::kDefaultExportTarget;
  p.precision = 2;
  p.transmitIsFlag = false;
  p.livePreview = false;
  p.lowerExtensions = false;
  p.shadingTargetSetting = false;
  p.shadingTargetChoice.reset();
  shade::TextureTable& textures = shade::Textures().textures;
  // The built-in textures go in before ReadOptionsFile, so they remain when that file is missing
  // or refused.
  textures[shade::kLightTexture] = shade::StartupTexture(shade::kLightTexture);
  textures[shade::kFloorTexture] = shade::StartupTexture(shade::kFloorTexture);
  textures[shade::kSphereTexture] = shade::StartupTexture(shade::kSphereTexture);
  p.sceneName = "TRACE.PRE";
  p.configName = "LUSTR.CFG";
  p.optionsName = exports::kOptionsFileName;

  WriteLine(kBannerLine);
  std::fflush(stdout);

  // Stay empty unless a switch or a name sets them.
  std::string namedScene;
  std::string namedConfig;
  const std::int16_t commandLine = ParseCommandLine(args, namedScene, namedConfig);
  if (!namedScene.empty()) p.sceneName = namedScene;
  if (!namedConfig.empty()) p.configName = namedConfig;
  if (commandLine != kCommandLineOk) return FinishProgram(commandLine);
  // Without a scene here and none named, the shipped one, as for the
  // configuration.
  p.sceneFile = common::ChooseFile(p.sceneName, !namedScene.empty(), common::kDefaultSceneName);
  p.configFile = common::ChooseConfigFile(p.configName, !namedConfig.empty());

  // Needs sceneFile, whose header sets the sizes, and runs before the screen opens.
  const std::int16_t memory = ReserveBuffers();
  if (memory != 0) return FinishProgram(memory);

  // ReadOptionsFile starts from the current values, so the names are emptied first and stay empty
  // unless the file is taken.
  p.textureName.clear();
  p.outputName.clear();
  ReadOptionsFile();

  gui::InitScreen(p.configFile);
  gui::InitCursor();
  gui::SetCursorShape(kBusyCursor);

  // From here on FinishProgram has a screen to close.
  p.graphicsOpen = true;
  p.activeTexture = shade::kSphereTexture;
  // The link always starts off, whatever the options file held.
  p.linkMode = 0;
  p.linkTotal = 1.0f;
  p.quitRequested = false;
  p.keySeen = false;

  colour::SetFrameColours({64, 64, 64}, {166, 166, 166}, {132, 132, 132}, {108, 108, 108});
  colour::SetBackgroundColours({118, 118, 118}, {48, 48, 48});
  ShowSwatch(shade::kFloorTexture);
  ShowSwatch(shade::kSphereTexture);
  ShowSwatch(shade::kLightTexture);
  gui::ApplyPalette(0, 255);

  DrawDesktop();
  gui::ShowCursor();

  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  const std::int16_t cx = static_cast<std::int16_t>(maxX / 2);
  const std::int16_t cy = static_cast<std::int16_t>(maxY / 2);
  // 36 pixels high, or taller when the mode's font needs it: the dialog's
  // layout is counted in half lines of text, and with the large fonts a
  // 36-pixel box would put the edit line below the box.
  const std::int16_t h2 = static_cast<std::int16_t>(gui::FontTextHeight() / 2);
  const std::int16_t textHeight = static_cast<std::int16_t>(gui::FontTextHeight() - 1);
  // A text height of 8 gives h2 = 4 and needed = 2 + 20 + 2 + 7 = 31, so half stays at 18. A
  // height of 16 gives 2 + 40 + 4 + 15 = 61, and half becomes 31.
  const std::int16_t needed = static_cast<std::int16_t>(2 + 5 * h2 + h2 / 2 + textHeight);
  const std::int16_t half = std::max<std::int16_t>(18, static_cast<std::int16_t>((needed + 1) / 2));
  p.dialogRect = common::Rect{common::Wrap16(cx - 80), common::Wrap16(cy - half), common::Wrap16(cx + 80),
                              common::Wrap16(cy + half)};
  // Follows the default dialogRect, which the file may replace, and needs the open screen to turn
  // thousandths into pixels.
  ReadRendererSettings(p.configFile);
  // Depends on the options file for the export target and the user's choice, and on the settings
  // just read for the default.
  ShowChosenShading();

  p.mainMenu = gui::LoadMenu(p.configFile, "RENDER");
  if (p.mainMenu == nullptr) return FinishProgram(kExitNoMenu);
  StartEditSession(*p.mainMenu);

  if (gui::Widget* w = p.mainMenu->FindById(ids::kSphere)) w->SetColour(kSwatchBase + shade::kSphereTexture);
  if (gui::Widget* w = p.mainMenu->FindById(ids::kFloor)) w->SetColour(kSwatchBase + shade::kFloorTexture);
  // The cast gives null when the menu lacks the widget or holds another kind under that
  // identifier; the label then stays empty.
  p.sphereSwitch = dynamic_cast<gui::TextButton*>(p.mainMenu->FindById(ids::kSphere));
  p.floorSwitch = dynamic_cast<gui::TextButton*>(p.mainMenu->FindById(ids::kFloor));
  if (p.sphereSwitch != nullptr) p.sphereLabel = common::CutString(p.sphereSwitch->caption, kMaxLabel);
  if (p.floorSwitch != nullptr) p.floorLabel = common::CutString(p.floorSwitch->caption, kMaxLabel);

  SyncTextureWidgets(p.mainMenu);
  p.mainMenu->Show();

  p.ditherButton = dynamic_cast<gui::TextButton*>(p.mainMenu->FindById(ids::kDither));
  p.ambientSlider = SliderById(p.mainMenu, ids::kAmbient);
  p.diffuseSlider = SliderById(p.mainMenu, ids::kDiffuse);
  p.phongSlider = SliderById(p.mainMenu, ids::kPhong);

  shade::ShadingScene& scene = shade::Shading().scene;
  // Hands the size and the reserved buffers to the scene, so LoadScene has memory to fill.
  scene.blocks = p.blocks;
  if (!precalc::LoadScene(p.sceneFile, scene.blocks, scene.flags)) return FinishProgram(kExitNoScene);

  PlaceThePreview(scene.blocks.size.columns, scene.blocks.size.rows);
  shade::RenderPass().ditherMode = false;
  shade::RenderPass().colourStore = p.colourStore;
  return 0;
}

// Forgets a refused options file and a running session, so a further start in the same process
// begins afresh.
void ResetStartupState() { State() = StartupState{}; }

int RunRenderer(const std::vector<std::string>& commandLine) {
  std::vector<std::string> args = commandLine;
  // Works on a copy of the command line, because what remains in args goes on to StartRenderer.
  const LongOptions options = TakeLongOptions(args);
  // Answered before the banner, without reading or writing a file.
  if (options.help) {
    const std::string shipped = common::ShippedConfig();
    std::fputs(
        HelpText(shipped.empty() ? "" : std::filesystem::path(shipped).parent_path().string(), UserFolder()).c_str(),
        stdout);
    std::fflush(stdout);
    return 0;
  }
  if (options.version) {
    WriteLine(kVersionLine);
    std::fflush(stdout);
    return 0;
  }
  if (options.userFolder) {
    // Comes before StartRenderer looks for its files; a failure ends the run with the I/O error
    // number.
    const common::FileResult entered = EnterUserFolder();
    if (!entered.ok) {
      WriteLine(entered.message);
      std::fflush(stdout);
      return entered.ioError;
    }
  }
  const int code = StartRenderer(args);
  if (code != 0) return code;
  // Set only after a complete start-up, so OptionsToSaveNow never offers half-initialised options.
  State().sessionRunning = true;
  RunMainLoop();
  return SaveAndQuit();
}

// Only encodes the options and names the file; writing is left to the caller. After a refusal it
// returns false, because the old file must first be set aside, which SaveAndQuit does. On false
// both outputs are left untouched.
bool OptionsToSaveNow(std::string& fileName, std::string& bytes) {
  if (!State().sessionRunning || State().optionsRefused) return false;
  fileName = ResolveNameCase(Program().optionsName);
  bytes = exports::EncodeOptions(CurrentOptions());
  return true;
}

void RendererMain(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::exit(RunRenderer(args));
}

}  // namespace lustr
