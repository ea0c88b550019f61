/*
 * Runs the interactive texture designer from start-up to exit code. RunRenderer sets defaults,
 * reads arguments and options, reserves the ray buffers, opens the screen, loads menu and scene,
 * and enters MainLoop. That loop alternates a preview render with a run of the menu:
 * DispatchWidget writes a moved slider into the active texture, and SyncTextureWidgets copies the
 * texture back to the widgets. The shared state is the single ProgramState behind Program(),
 * together with the texture table and the shading scene. Exits go through FinishProgram, which
 * closes the screen before it prints.
 */
#include "render/lustr_program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "colour/hls.h"
#include "colour/palette.h"
#include "colour/quantiser.h"
#include "common/config.h"
#include "common/numeric.h"
#include "common/text.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/menu_loader.h"
#include "gui/rect_ops.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "render/command_line.h"
#include "render/dialogs.h"
#include "render/export.h"
#include "render/options_file.h"
#include "render/render_pass.h"
#include "render/settings.h"
#include "render/shading.h"
#include "render/texture.h"

namespace render {

// Not the same string as the closing banner, which has one more blank after the name. RunRenderer
// prints this one before the screen opens, FinishProgram the other after it closes.
const char* const kBannerLine = "LUSTR    V1.5  Texture designer for ray tracers";
const char* const kClosingBannerLine = "LUSTR     V1.5  Texture designer for ray tracers";

namespace {

constexpr std::int16_t kBusyCursor = 5;
constexpr std::int16_t kArrowCursor = 1;

ProgramState& State() {
  static ProgramState state;
  return state;
}

void WriteLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

// The reference is to the texture active at the time of the call, so it has to be fetched again
// after activeTexture changes.
TextureParams& Active() { return Textures().textures[static_cast<std::size_t>(Program().activeTexture)]; }

// A null menu, a missing identifier and a widget that is not a slider all give null, so a menu
// file may leave sliders out.
gui::Slider* SliderById(gui::Menu* menu, std::int16_t id) {
  if (menu == nullptr) return nullptr;
  return dynamic_cast<gui::Slider*>(menu->FindById(id));
}

// v / 255 as the 4-byte real a slider shows for a byte field.
float Unit(std::int16_t field) {
  return static_cast<float>(static_cast<long double>(field) / 255.0L);
}

void SetSlider(gui::Menu* menu, std::int16_t id, float value) {
  gui::Slider* slider = SliderById(menu, id);
  if (slider != nullptr) slider->SetValue(value);
}

std::uint8_t LowByte(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The HLS fields of a texture from its colour (low bytes), and back.
void HlsFromColour(TextureParams& t) {
  const colour::Rgb rgb{LowByte(t.red), LowByte(t.green), LowByte(t.blue)};
  colour::Hls hls;
  colour::RgbToHls(rgb, hls);
  t.hue = hls.hue;
  t.lightness = hls.lightness;
  t.saturation = hls.saturation;
}

void ColourFromHls(TextureParams& t) {
  const colour::Hls hls{t.hue, t.lightness, t.saturation};
  colour::Rgb rgb;
  colour::HlsToRgb(hls, rgb);
  t.red = rgb.red;
  t.green = rgb.green;
  t.blue = rgb.blue;
}

// Changes a palette entry and draws nothing. RunRenderer gives the sphere and floor buttons these
// entries as their colour, so a new texture colour reaches them through the palette.
void ShowSwatch(std::int16_t texture) {
  const TextureParams& t = Textures().textures[static_cast<std::size_t>(texture)];
  colour::SetPaletteEntryNow(static_cast<std::int16_t>(kSwatchBase + texture), LowByte(t.red), LowByte(t.green),
                             LowByte(t.blue));
}

// A menu file may define the item as a plain text button; it then has no state to set, and the
// caption alone shows which texture is active.
void SetSwitch(gui::TextButton* button, bool on, const std::string& caption) {
  if (button == nullptr) return;
  if (auto* sw = dynamic_cast<gui::Switch*>(button)) sw->SetState(on);
  button->SetCaption(caption);
}

bool ReserveBuffer(std::int32_t size, std::uint8_t*& buffer) {
  if (platform::LargestFreeBlock() < size) return false;
  buffer = static_cast<std::uint8_t*>(platform::HeapAlloc(static_cast<std::size_t>(size)));
  return buffer != nullptr;
}

// Step 6 of the start-up: 0 when all five buffers are there, else the exit code.
std::int16_t ReserveBuffers() {
  // The order decides which exit code a short heap gives. Buffers already reserved stay in the
  // program state when a later one fails, and ResetProgramState frees them.
  ProgramState& p = Program();
  if (!ReserveBuffer(kColourStoreSize, p.colourStore)) return kExitNoColourStore;
  if (!ReserveBuffer(precalc::kParBlockSize, p.blocks.primary)) return kExitNoPrimary;
  if (!ReserveBuffer(precalc::kParBlockSize, p.blocks.reflected)) return kExitNoReflected;
  if (!ReserveBuffer(precalc::kParBlockSize, p.blocks.refracted)) return kExitNoRefracted;
  if (!ReserveBuffer(precalc::kParBlockSize, p.blocks.transmitted)) return kExitNoTransmitted;
  return 0;
}

PersistentOptions CurrentOptions() {
  const ProgramState& p = Program();
  PersistentOptions o;
  o.textures = Textures().textures;
  o.linkTotal = p.linkTotal;
  o.linkMode = p.linkMode;
  o.exportTarget = p.exportTarget;
  o.textureName = p.textureName;
  o.outputName = p.outputName;
  return o;
}

void ReadOptionsFile() {
  ProgramState& p = Program();
  // Loaded into a copy of the present values, so a false return from LoadOptions leaves the
  // program as it was.
  PersistentOptions o = CurrentOptions();
  if (!LoadOptions(ResolveNameCase(p.optionsName), o)) return;
  TextureTable& t = Textures().textures;
  t[kFloorTexture] = o.textures[kFloorTexture];
  t[kSphereTexture] = o.textures[kSphereTexture];
  t[kLightTexture] = o.textures[kLightTexture];
  p.linkTotal = o.linkTotal;
  p.linkMode = o.linkMode;
  p.exportTarget = o.exportTarget;
  p.textureName = o.textureName;
  p.outputName = o.outputName;
}

// The coupled pairs: under a link mode, moving `selected` sets `partner`.
struct LinkPair {
  std::uint8_t mode;
  std::int16_t selected;
  std::int16_t partner;
};
constexpr LinkPair kLinkPairs[] = {
    {1, ids::kAmbient, ids::kDiffuse}, {1, ids::kDiffuse, ids::kAmbient}, {2, ids::kAmbient, ids::kPhong},
    {2, ids::kPhong, ids::kAmbient},   {3, ids::kDiffuse, ids::kPhong},   {3, ids::kPhong, ids::kDiffuse},
};

// The partner slider of the selected one under the link mode (null when it
// has none or it is missing from the menu) and the field it stands for.
gui::Slider* LinkPartner(std::int16_t id, std::int16_t*& field) {
  ProgramState& p = Program();
  TextureParams& a = Active();
  for (const LinkPair& pair : kLinkPairs) {
    if (pair.mode != p.linkMode || pair.selected != id) continue;
    switch (pair.partner) {
      case ids::kAmbient: field = &a.ambient; return p.ambientSlider;
      case ids::kDiffuse: field = &a.diffuse; return p.diffuseSlider;
      default: field = &a.phong; return p.phongSlider;
    }
  }
  field = nullptr;
  return nullptr;
}

void SelectTexture(std::int16_t texture) {
  ProgramState& p = Program();
  // Selecting the texture that is already active does nothing. Otherwise the widgets are refilled
  // at once, so the sliders do not go on showing the other texture's values.
  if (p.activeTexture == texture) return;
  p.activeTexture = texture;
  SyncTextureWidgets(p.mainMenu);
}

// The keystroke rule of the event loop: a key that nothing consumed for two
// passes is thrown away, so a stray key cannot sit in the buffer for ever.
void DiscardStaleKey() {
  ProgramState& p = Program();
  if (platform::KeyWaiting()) {
    if (p.keySeen) {
      platform::ReadKeyCode();
      p.keySeen = false;
    } else {
      p.keySeen = true;
    }
  } else {
    p.keySeen = false;
  }
}

int SaveAndQuit() {
  ProgramState& p = Program();
  gui::SetCursorShape(kBusyCursor);
  // The file read at start-up, whatever the case of its name, is the one replaced.
  const common::FileResult saved = SaveOptions(ResolveNameCase(p.optionsName), CurrentOptions());
  if (!saved.ok) {
    // The textures must not vanish silently: say so once the screen is
    // closed, and end with the I/O error number rather than a normal end.
    FinishProgram(0);
    WriteLine(saved.message);
    std::fflush(stdout);
    // A failure that carries no I/O number of its own ends with the disk write code instead of 0.
    return saved.ioError != 0 ? saved.ioError : common::kIoDiskWrite;
  }
  return FinishProgram(kExitNormal);
}

// The outer loop draws one preview per turn, the inner one serves the menu until Run returns false
// or quit is chosen. Moving a slider therefore changes the texture and the widgets but not the
// preview, which waits for the next outer turn.
int MainLoop() {
  ProgramState& p = Program();
  while (!p.quitRequested) {
    gui::SetCursorShape(kBusyCursor);
    RenderPreview();
    gui::SetCursorShape(kArrowCursor);
    bool firstPass = true;
    bool lastPass = false;
    while (!lastPass) {
      // The first pass skips the menu and just refreshes the widgets. At start-up this matters:
      // RunRenderer synchronises them before the scene is loaded, so the scene's flags first take
      // effect on the sliders here.
      if (!firstPass) {
        gui::Widget* selected = nullptr;
        if (p.mainMenu->Run(selected)) {
          DispatchWidget(selected, lastPass);
        } else {
          lastPass = true;
          // A closed window ends the program the way the quit button does.
          if (platform::QuitRequested()) p.quitRequested = true;
        }
      }
      firstPass = false;
      SyncTextureWidgets(p.mainMenu);
      DiscardStaleKey();
    }
  }
  return SaveAndQuit();
}

}  // namespace

ProgramState& Program() { return State(); }

// The menu and the buffers are released before the assignment, which would otherwise lose their
// addresses. RunRenderer also hands those buffer addresses to the shading scene and the render
// pass, so copies kept there are stale after this call.
void ResetProgramState() {
  ProgramState& p = State();
  gui::Dispose(p.mainMenu);
  platform::HeapFree(p.colourStore);
  platform::HeapFree(p.blocks.primary);
  platform::HeapFree(p.blocks.reflected);
  platform::HeapFree(p.blocks.refracted);
  platform::HeapFree(p.blocks.transmitted);
  p = ProgramState{};
  ResetRenderPassState();
}

// The program state goes first, so that the menu and the buffers are given back before the modules
// they came from are reset.
void ResetAllModules() {
  ResetProgramState();
  gui::ResetPointerState();
  platform::ResetPlatformState();
  platform::ResetGraphicsState();
  common::ResetConfigState();
  gui::ResetScreenState();
  gui::ResetFontState();
  colour::ResetPaletteState();
  colour::ResetQuantState();
  ResetTextureState();
  ResetShadingState();
  platform::SetHeapLimit(-1);
}

// The text for kExitNormal says that the options were saved, so the code belongs after a
// successful SaveOptions, as in SaveAndQuit. A code without a case prints nothing.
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
      return {"Cannot load scene " + Program().sceneName + "!"};
    case kExitNormal:
      return {"", "Options saved in " + Program().optionsName + ".", ""};
    default:
      return {};
  }
}

// Returns the code and does not end the process. The screen is closed before the first line is
// written, so the messages appear on the ordinary console; clearing graphicsOpen keeps a second
// call from closing it again.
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

void ExitProgram(std::int16_t code) { std::exit(FinishProgram(code)); }

int RunRenderer(const std::vector<std::string>& args) {
  ProgramState& p = Program();
  p.graphicsOpen = false;
  p.sphereLabel.clear();
  p.floorLabel.clear();
  p.sphereSwitch = nullptr;
  p.floorSwitch = nullptr;
  // This must differ from kSphereTexture, the first active texture. SyncTextureWidgets rewrites
  // the switches when the two numbers differ, and would otherwise leave them without their first
  // state and caption.
  p.shownActive = 0;
  p.exportTarget = 3;
  p.precision = 2;
  p.transmitIsFlag = false;
  TextureTable& textures = Textures().textures;
  textures[kLightTexture] = StartupTexture(kLightTexture);
  textures[kFloorTexture] = StartupTexture(kFloorTexture);
  textures[kSphereTexture] = StartupTexture(kSphereTexture);
  p.sceneName = "TRACE.PRE";
  p.configName = "LUSTR.CFG";
  p.optionsName = kOptionsFileName;

  WriteLine(kBannerLine);
  std::fflush(stdout);

  // The result goes straight to FinishProgram as the exit code, so the usage text appears if the
  // parser's numbers agree with kExitUsage and kExitBadSwitch.
  const std::int16_t commandLine = ParseCommandLine(args, p.sceneName, p.configName);
  if (commandLine != kCommandLineOk) return FinishProgram(commandLine);
  p.sceneFile = ResolveNameCase(p.sceneName);
  p.configFile = ResolveNameCase(p.configName);

  // Done while the screen is still closed, so a short heap is reported as plain text without a
  // change of screen mode.
  const std::int16_t memory = ReserveBuffers();
  if (memory != 0) return FinishProgram(memory);

  // Cleared before the options are read, because ReadOptionsFile starts from the present values:
  // without a readable file both names stay empty.
  p.textureName.clear();
  p.outputName.clear();
  ReadOptionsFile();

  gui::InitScreen(p.configFile);
  gui::InitCursor();
  gui::SetCursorShape(kBusyCursor);

  // From here on FinishProgram has a screen to close, which the exits for a missing menu or scene
  // below depend on.
  p.graphicsOpen = true;
  p.activeTexture = kSphereTexture;
  // The link always starts off, whatever the options file held.
  p.linkMode = 0;
  p.linkTotal = 1.0f;
  p.quitRequested = false;
  p.keySeen = false;

  colour::SetFrameColours({64, 64, 64}, {166, 166, 166}, {132, 132, 132}, {108, 108, 108});
  colour::SetBackgroundColours({118, 118, 118}, {48, 48, 48});
  ShowSwatch(kFloorTexture);
  ShowSwatch(kSphereTexture);
  const TextureParams& light = textures[kLightTexture];
  colour::SetPaletteEntryNow(kLightSwatch, LowByte(light.red), LowByte(light.green), LowByte(light.blue));
  colour::ApplyPalette(0, 255);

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
  // With a text height of 8 this is 2 + 20 + 2 + 7 = 31, half of it rounded up is 16, and the
  // minimum of 18 keeps the box 36 high. With 16 it is 2 + 40 + 4 + 15 = 61, so half becomes 31
  // and the box 62 high.
  const std::int16_t needed = static_cast<std::int16_t>(2 + 5 * h2 + h2 / 2 + textHeight);
  const std::int16_t half = std::max<std::int16_t>(18, static_cast<std::int16_t>((needed + 1) / 2));
  p.dialogRect = common::Rect{common::Wrap16(cx - 80), common::Wrap16(cy - half), common::Wrap16(cx + 80),
                              common::Wrap16(cy + half)};
  ReadRendererSettings(p.configFile);

  p.mainMenu = gui::LoadMenu(p.configFile, "RENDER");
  if (p.mainMenu == nullptr) return FinishProgram(kExitNoMenu);

  if (gui::Widget* w = p.mainMenu->FindById(ids::kSphere)) w->SetColour(kSwatchBase + kSphereTexture);
  if (gui::Widget* w = p.mainMenu->FindById(ids::kFloor)) w->SetColour(kSwatchBase + kFloorTexture);
  p.sphereSwitch = dynamic_cast<gui::TextButton*>(p.mainMenu->FindById(ids::kSphere));
  p.floorSwitch = dynamic_cast<gui::TextButton*>(p.mainMenu->FindById(ids::kFloor));
  // The bare captions are kept before the first SyncTextureWidgets, which appends " (ACTIVE)" to
  // one of them. Taken later, a label would carry that suffix for good.
  if (p.sphereSwitch != nullptr) p.sphereLabel = common::CutString(p.sphereSwitch->caption, kMaxLabel);
  if (p.floorSwitch != nullptr) p.floorLabel = common::CutString(p.floorSwitch->caption, kMaxLabel);

  // Runs before Show, so the menu opens with the texture's values already in its sliders.
  SyncTextureWidgets(p.mainMenu);
  p.mainMenu->Show();

  // These pointers lead into the loaded menu and are good as long as it is. They save LinkPartner
  // and the dither button a lookup, and are null where the menu file lacks the item.
  p.ditherButton = dynamic_cast<gui::TextButton*>(p.mainMenu->FindById(ids::kDither));
  p.ambientSlider = SliderById(p.mainMenu, ids::kAmbient);
  p.diffuseSlider = SliderById(p.mainMenu, ids::kDiffuse);
  p.phongSlider = SliderById(p.mainMenu, ids::kPhong);

  ShadingScene& scene = Shading().scene;
  // The scene works on the buffers reserved earlier, which still belong to the program state. They
  // have to be in place before LoadScene is given them to fill.
  scene.blocks = p.blocks;
  if (!precalc::LoadScene(p.sceneFile, scene.blocks, scene.flags)) return FinishProgram(kExitNoScene);

  RenderPass().ditherMode = false;
  RenderPass().zeroRow.fill(0);
  RenderPass().colourStore = p.colourStore;

  return MainLoop();
}

void RendererMain(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1, since ParseCommandLine would take the program's own path for a scene name.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::exit(RunRenderer(args));
}

void DrawDesktop() {
  gui::HideCursor();
  gui::ClearScreen();
  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  common::Rect r{1, 1, common::Wrap16(maxX - 1), common::Wrap16(maxY - 1)};
  gui::DrawBevel(r, true);
  // Moves the rectangle in by one step per pixel of frame width, so that the sunken bevel lies
  // inside the raised one.
  for (std::int16_t i = 0; i < gui::FrameWidth(); ++i) gui::InsetRect(r);
  gui::DrawBevel(r, false);
  // Two pixels outside the preview area of 9 to 109 by 9 to 75. The preview itself is not drawn
  // here; whoever clears the screen has to put it back.
  gui::DrawBevel(common::Rect{7, 7, 111, 77}, false);
  gui::ShowCursor();
}

// The inverse of Unit: a field from 0 to 255 survives the way to a slider value and back. Halves
// go to the even number, so 0.5 gives 127.5 and is stored as 128.
std::int16_t ByteField(float v) {
  return common::Wrap16(common::RoundHalfEven(static_cast<long double>(v) * 255.0L));
}

std::int16_t WordField(float v) { return common::Wrap16(common::RoundHalfEven(static_cast<long double>(v))); }

void SyncTextureWidgets(gui::Menu* menu) {
  ProgramState& p = Program();
  // Captions and switch states are touched just when the active texture has changed, while the
  // sliders below are set on each call with a menu.
  if (p.shownActive != p.activeTexture) {
    const bool sphere = p.activeTexture == kSphereTexture;
    SetSwitch(p.sphereSwitch, sphere, sphere ? p.sphereLabel + " (ACTIVE)" : p.sphereLabel);
    SetSwitch(p.floorSwitch, !sphere, sphere ? p.floorLabel : p.floorLabel + " (ACTIVE)");
    p.shownActive = p.activeTexture;
  }
  if (menu == nullptr) return;
  TextureParams& a = Active();
  SetSlider(menu, ids::kAmbient, Unit(a.ambient));
  SetSlider(menu, ids::kDiffuse, Unit(a.diffuse));
  SetSlider(menu, ids::kPhong, Unit(a.phong));
  SetSlider(menu, ids::kReflection, Unit(a.reflection));
  SetSlider(menu, ids::kTransmit, Unit(a.transmit));
  SetSlider(menu, ids::kRefraction, Unit(a.refraction));
  SetSlider(menu, ids::kBrilliance, static_cast<float>(a.brilliance));
  SetSlider(menu, ids::kPhongSize, static_cast<float>(a.phongSize));
  SetSlider(menu, ids::kRed, Unit(a.red));
  SetSlider(menu, ids::kGreen, Unit(a.green));
  SetSlider(menu, ids::kBlue, Unit(a.blue));
  SetSlider(menu, ids::kAlpha, Unit(a.alpha));
  // Red, green and blue are the master copy and the HLS fields are worked out from them again
  // here. A hue just set by the user may therefore settle on the value that the rounded colour
  // gives.
  HlsFromColour(a);
  SetSlider(menu, ids::kHue, static_cast<float>(a.hue));
  SetSlider(menu, ids::kLightness, static_cast<float>(a.lightness));
  SetSlider(menu, ids::kSaturation, static_cast<float>(a.saturation));
  ShowSwatch(p.activeTexture);

  const precalc::SceneFlags& flags = Shading().scene.flags;
  auto enable = [menu](std::int16_t id, bool on) {
    if (on) {
      menu->EnableItem(id);
    } else {
      menu->DisableItem(id);
    }
  };
  enable(ids::kAlpha, p.activeTexture != kFloorTexture);
  // An alpha of 255 leaves ambient and diffuse without use and locks both sliders.
  enable(ids::kAmbient, a.alpha != 255);
  enable(ids::kDiffuse, a.alpha != 255);
  // With alpha 0 both sliders are locked. With alpha 100 and a scene that has transmitted rays,
  // refraction is open, and transmit opens once refraction is above 0.
  if (a.alpha == 0) {
    enable(ids::kTransmit, false);
    enable(ids::kRefraction, false);
  } else if (flags.sceneHasTransmitted) {
    enable(ids::kTransmit, a.refraction > 0);
    enable(ids::kRefraction, true);
  }
  enable(ids::kBrilliance, a.diffuse != 0);
  enable(ids::kPhongSize, a.phong != 0);
  // These two tests come last to have the final word: a scene with transmitted but no refracted
  // rays has just had its refraction slider enabled above, and it must end up locked.
  if (!flags.sceneHasTransmitted) enable(ids::kTransmit, false);
  if (!flags.sceneHasRefracted) enable(ids::kRefraction, false);
}

namespace {

// A dialog whose pop-up could not save the screen under it (too large an
// area, or a short heap) leaves its pixels behind when it closes. The main
// screen is then drawn again, with the preview as it was before the dialog:
// it changes only when the user asks for a render.
constexpr int kPreviewX1 = 9;
constexpr int kPreviewY1 = 9;
constexpr int kPreviewX2 = 109;
constexpr int kPreviewY2 = 75;
// Kept outside the program's heap so that a short heap leaves all of it to
// the dialog itself.
std::array<std::uint8_t, 101 * 67 + 4> previewCopy;

template <typename Dialog>
void KeepMainScreen(Dialog&& dialog) {
  // The count is compared before and after the dialog, so a pop-up that it opens in turn and that
  // could not save its background is noticed too.
  const std::uint32_t lostBefore = gui::PopUpsShownWithoutBackground();
  gui::HideCursor();
  // Taken with the cursor hidden, or the pointer would become part of the picture. Both corners
  // are included, 101 columns by 67 rows, which is what previewCopy is sized for.
  platform::GetImage(kPreviewX1, kPreviewY1, kPreviewX2, kPreviewY2, previewCopy.data());
  gui::ShowCursor();
  dialog();
  if (gui::PopUpsShownWithoutBackground() != lostBefore) {
    // The desktop leaves the last column and row alone; they hold colour 0
    // since the screen opened, and a pop-up may have drawn over them.
    std::int16_t maxX = 0;
    std::int16_t maxY = 0;
    gui::GetScreenSize(maxX, maxY);
    gui::HideCursor();
    gui::SetDrawColour(0);
    gui::FillRect(common::Rect{0, 0, maxX, maxY});
    gui::ShowCursor();
    DrawDesktop();
    gui::HideCursor();
    platform::PutImage(kPreviewX1, kPreviewY1, previewCopy.data());
    gui::ShowCursor();
    gui::Menu* menu = Program().mainMenu;
    // The desktop has painted over the menu, so it is taken down and shown again to draw its
    // widgets anew.
    if (menu != nullptr) {
      menu->Hide();
      menu->Show();
    }
  }
}

}  // namespace

// Stores the widget's value first, then brings everything that depends on it into line: the linked
// partner, the transmit flag, the other colour model and the swatch. It sets lastPass on quit and
// otherwise leaves it alone. A null selection changes nothing.
void DispatchWidget(gui::Widget* selected, bool& lastPass) {
  ProgramState& p = Program();
  if (selected == nullptr) return;
  const std::int16_t id = selected->id;
  // Only a slider has a value; a button given a slider's identifier in the
  // menu file changes nothing.
  gui::Slider* slider = dynamic_cast<gui::Slider*>(selected);
  const float v = slider != nullptr ? slider->GetValue() : 0.0f;
  const bool valued = slider != nullptr;
  TextureParams& a = Active();
  switch (id) {
    case ids::kAmbient: if (valued) a.ambient = ByteField(v); break;
    case ids::kDiffuse: if (valued) a.diffuse = ByteField(v); break;
    case ids::kPhong: if (valued) a.phong = ByteField(v); break;
    case ids::kPhongSize: if (valued) a.phongSize = WordField(v); break;
    case ids::kRed: if (valued) a.red = ByteField(v); break;
    case ids::kGreen: if (valued) a.green = ByteField(v); break;
    case ids::kBlue: if (valued) a.blue = ByteField(v); break;
    case ids::kHue: if (valued) a.hue = WordField(v); break;
    case ids::kLightness: if (valued) a.lightness = WordField(v); break;
    case ids::kSaturation: if (valued) a.saturation = WordField(v); break;
    case ids::kAlpha: if (valued) a.alpha = ByteField(v); break;
    case ids::kReflection: if (valued) a.reflection = ByteField(v); break;
    case ids::kBrilliance: if (valued) a.brilliance = WordField(v); break;
    case ids::kTransmit: if (valued) a.transmit = ByteField(v); break;
    case ids::kRefraction: if (valued) a.refraction = ByteField(v); break;
    case ids::kHelp: KeepMainScreen([] { HelpBrowser(); }); break;
    // Exports the sphere's texture even while the floor is the active one.
    case ids::kExport: KeepMainScreen([] { ExportTexture(Textures().textures[kSphereTexture]); }); break;
    case ids::kOptions:
      // After a reset the swatch of the texture that is not active would
      // otherwise keep the old colour until it is selected.
      KeepMainScreen([] {
        if (OptionsDialog()) {
          ShowSwatch(kFloorTexture);
          ShowSwatch(kSphereTexture);
        }
      });
      break;
    case ids::kLink: KeepMainScreen([] { LinkDialog(); }); break;
    case ids::kDither: {
      RenderPassState& r = RenderPass();
      r.ditherMode = !r.ditherMode;
      // The caption names the mode the button switches to.
      if (p.ditherButton != nullptr) p.ditherButton->SetCaption(r.ditherMode ? "Optimal Map" : "Dither  D");
      break;
    }
    case ids::kQuit:
      // Both flags are needed: lastPass ends the inner loop of MainLoop, and quitRequested keeps
      // the outer one from rendering another preview.
      p.quitRequested = true;
      lastPass = true;
      break;
    case ids::kSphere: SelectTexture(kSphereTexture); break;
    case ids::kFloor: SelectTexture(kFloorTexture); break;
    default: break;
  }

  // What follows applies to the texture active now (30 and 31 may have
  // changed it).
  TextureParams& t = Active();
  if (p.linkMode != 0 && valued) {
    std::int16_t* field = nullptr;
    gui::Slider* partner = LinkPartner(id, field);
    if (partner != nullptr && field != nullptr) {
      // With a total of 1, ambient moved to 0.4 asks for a diffuse of 0.6, and the fields become
      // 102 and 153.
      partner->SetValue(static_cast<float>(static_cast<long double>(p.linkTotal) - static_cast<long double>(v)));
      // Read back: a total that would push the partner out of its range
      // leaves it, and its field, where they were.
      *field = ByteField(partner->GetValue());
    }
  }
  // In this mode transmission is either off or full: a field of 1 already becomes 255, and 0 stays
  // 0.
  if (p.transmitIsFlag && t.transmit > 0) t.transmit = 255;
  gui::Menu* menu = p.mainMenu;
  // The range tests rely on the numbering of the identifiers: green has to lie between red and
  // blue, and lightness between hue and saturation.
  if (id >= ids::kRed && id <= ids::kBlue) {
    HlsFromColour(t);
    SetSlider(menu, ids::kHue, static_cast<float>(t.hue));
    SetSlider(menu, ids::kLightness, static_cast<float>(t.lightness));
    SetSlider(menu, ids::kSaturation, static_cast<float>(t.saturation));
  }
  if (id >= ids::kHue && id <= ids::kSaturation) {
    // The colour follows from the HLS fields here, before the next SyncTextureWidgets derives them
    // from the colour again. Without this step that call would undo the user's change.
    ColourFromHls(t);
    SetSlider(menu, ids::kRed, Unit(t.red));
    SetSlider(menu, ids::kGreen, Unit(t.green));
    SetSlider(menu, ids::kBlue, Unit(t.blue));
  }
  // This range has to span both colour groups. It comes after the conversions, so a moved hue
  // slider shows its new red, green and blue in the swatch.
  if (id >= ids::kRed && id <= ids::kSaturation) ShowSwatch(p.activeTexture);
}

}  // namespace render
