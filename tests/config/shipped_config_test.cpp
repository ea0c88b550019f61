// The configuration LUSTR ships with, loaded by the real menu loader in
// each of the seven screen modes: every widget the program dispatches on is
// there, nothing overlaps or leaves its screen or pop-up, the main menu
// keeps off the preview, and every text fits its widget in that mode's font.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/config.h"
#include "export/export_text.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/menu_loader.h"
#include "gui/object_list.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "lustr/dialogs.h"
#include "lustr/edit_session.h"
#include "lustr/exact_value.h"
#include "lustr/export_dialog.h"
#include "lustr/lustr_program.h"
#include "lustr/preview_place.h"
#include "lustr/settings.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "shade/texture.h"
#include "tests/support/scratch_dir.h"

namespace {

using common::Rect;

struct ModeCase {
  const char* word;  // the MODE value
  int width;
  int height;
};
void PrintTo(const ModeCase& m, std::ostream* os) { *os << m.word; }

const ModeCase kModes[] = {
    {"320X200", 320, 200}, {"640X480", 640, 480}, {"800X600", 800, 600}, {"320X400", 320, 400},
    {"320X480", 320, 480}, {"360X480", 360, 480}, {"320X240", 320, 240},
};

std::string ShippedPath() { return std::string(LUSTR_SOURCE_DIR) + "/data/LUSTR.CFG"; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Overlap(const Rect& a, const Rect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

bool Inside(const Rect& r, const Rect& area) {
  return r.x1 >= area.x1 && r.y1 >= area.y1 && r.x2 <= area.x2 && r.y2 <= area.y2;
}

std::string Show(const Rect& r) {
  return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
         std::to_string(r.y2) + ")";
}

std::vector<gui::Widget*> Widgets(const gui::Menu* menu) {
  std::vector<gui::Widget*> out;
  for (gui::ListNode* n = menu->First(); n != nullptr; n = gui::ObjectList::Next(n))
    out.push_back(static_cast<gui::Widget*>(n));
  return out;
}

// What a widget can show: its caption or text, and for the widgets whose
// text the program replaces, the replacements.
std::vector<std::string> TextsOf(const gui::Widget* w) {
  if (auto* label = dynamic_cast<const gui::Label*>(w)) return label->Lines();
  if (auto* button = dynamic_cast<const gui::TextButton*>(w)) return {button->caption};
  return {};
}

struct MenuDeleter {
  void operator()(gui::Menu* m) const { gui::Dispose(m); }
};
using MenuPtr = std::unique_ptr<gui::Menu, MenuDeleter>;

class ShippedConfigTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void SetUp() override {
    common::ResetConfigState();
    platform::ResetPlatformState();
    platform::ResetGraphicsState();
    platform::SetHeapLimit(-1);
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend->SetQuitTimeout(0);
    platform::InstallBackend(std::move(backend));
    gui::ResetScreenState();
    gui::ResetFontState();
    gui::ResetPointerState();
    lustr::ResetProgramState();

    // The shipped file with this mode's SCREEN section in front: the
    // screen set-up reads the first one it finds.
    dir_ =
        std::filesystem::temp_directory_path() / ("lustr_config_" + std::to_string(::getpid()) + "_" + GetParam().word);
    std::filesystem::create_directories(dir_);
    config_ = (dir_ / "LUSTR.CFG").string();
    std::ofstream out(config_, std::ios::binary);
    out << "[SCREEN]\r\nMODE " << GetParam().word << "\r\n" << ReadFile(ShippedPath());
    out.close();

    gui::InitScreen(config_);
    ASSERT_EQ(platform::GetMaxX() + 1, GetParam().width);
    ASSERT_EQ(platform::GetMaxY() + 1, GetParam().height);
  }

  void TearDown() override {
    lustr::ResetProgramState();
    gui::CloseScreen();
    platform::ResetPlatformState();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  MenuPtr Load(const std::string& name) { return MenuPtr(gui::LoadMenu(config_, name)); }

  // Checks the layout rules for one menu; area is where its widgets must
  // stay (inside the desktop's or the pop-up's bevel).
  void CheckLayout(const std::string& name, const gui::Menu* menu, const Rect& area, bool keepOffPreview,
                   const std::map<std::int16_t, std::vector<std::string>>& extraTexts) {
    std::vector<gui::Widget*> ws = Widgets(menu);
    for (std::size_t i = 0; i < ws.size(); ++i) {
      const gui::Widget* w = ws[i];
      std::string where = name + " widget " + std::to_string(w->id) + " at " + Show(w->bounds);
      EXPECT_TRUE(Inside(w->bounds, area)) << where << " leaves " << Show(area);
      if (keepOffPreview) {
        EXPECT_FALSE(Overlap(w->bounds, PreviewFrame())) << where << " covers the preview";
      }
      for (std::size_t j = i + 1; j < ws.size(); ++j) {
        EXPECT_FALSE(Overlap(w->bounds, ws[j]->bounds))
            << where << " overlaps widget " << ws[j]->id << " at " << Show(ws[j]->bounds);
      }

      // A caption starts 2 frame widths inside the bevel; keep that margin
      // on both sides, and room for the bevel above and below the text.
      std::int16_t fw = w->frameWidth;
      std::int32_t width = w->bounds.x2 - w->bounds.x1 + 1;
      std::int32_t height = w->bounds.y2 - w->bounds.y1 + 1;
      std::vector<std::string> texts = TextsOf(w);
      if (auto* slider = dynamic_cast<const gui::Slider*>(w)) {
        // Both ends of the range, as the slider prints them.
        gui::Slider probe(0, slider->bounds, slider->minimum, slider->maximum, slider->fieldWidth, slider->decimals,
                          slider->unit);
        probe.SetValue(slider->maximum);
        texts.push_back(probe.ValueText());
        probe.SetValue(slider->minimum);
        texts.push_back(probe.ValueText());
        fw = gui::FrameWidth();
      }
      auto extra = extraTexts.find(w->id);
      if (extra != extraTexts.end() && dynamic_cast<const gui::Slider*>(w) == nullptr)
        texts.insert(texts.end(), extra->second.begin(), extra->second.end());
      // A label's lines stand one under the other.
      const auto* label = dynamic_cast<const gui::Label*>(w);
      const std::int32_t lines = label != nullptr ? static_cast<std::int32_t>(label->Lines().size()) : 1;
      for (const std::string& t : texts) {
        EXPECT_LE(gui::FontTextWidth(t) + 4 * fw, width) << where << ": \"" << t << "\" is too wide";
        EXPECT_LE(gui::LabelBlockHeight(static_cast<std::size_t>(lines)) + 2 * fw, height)
            << where << ": \"" << t << "\" is too high";
      }
    }
  }

  // The frame round the preview that the shipped PREVIEWRECT gives, as
  // the program places it (cut to the desktop).
  Rect PreviewFrame() {
    lustr::ReadRendererSettings(config_);
    const lustr::ProgramState& p = lustr::Program();
    EXPECT_TRUE(p.hasPreviewRect);
    return lustr::PlacePreview(&p.previewRect, 101, 67, DesktopArea(), {}).frame;
  }

  // Inside the desktop's double bevel.
  Rect DesktopArea() const {
    std::int16_t edge = static_cast<std::int16_t>(1 + 2 * gui::FrameWidth());
    return Rect{edge, edge, static_cast<std::int16_t>(platform::GetMaxX() - edge),
                static_cast<std::int16_t>(platform::GetMaxY() - edge)};
  }

  // Checks a pop-up: it and its shadow stay on the screen, its widgets
  // inside its bevel (twice the default frame width).
  void CheckPopup(const std::string& name, const gui::Menu* menu,
                  const std::map<std::int16_t, std::vector<std::string>>& extraTexts = {}) {
    auto* pop = dynamic_cast<const gui::PopMenu*>(menu);
    ASSERT_NE(pop, nullptr) << name << " is not a pop-up";
    Rect frame{pop->originX, pop->originY, pop->x2, pop->y2};
    Rect shadowed{frame.x1, frame.y1, static_cast<std::int16_t>(frame.x2 + 3), static_cast<std::int16_t>(frame.y2 + 3)};
    EXPECT_TRUE(Inside(shadowed, Rect{0, 0, static_cast<std::int16_t>(platform::GetMaxX()),
                                      static_cast<std::int16_t>(platform::GetMaxY())}))
        << name << " at " << Show(frame) << " runs off the screen";
    std::int16_t bevel = static_cast<std::int16_t>(2 * gui::FrameWidth());
    Rect area{static_cast<std::int16_t>(frame.x1 + bevel), static_cast<std::int16_t>(frame.y1 + bevel),
              static_cast<std::int16_t>(frame.x2 - bevel), static_cast<std::int16_t>(frame.y2 - bevel)};
    CheckLayout(name, menu, area, false, extraTexts);
  }

  std::filesystem::path dir_;
  std::string config_;
};

TEST_P(ShippedConfigTest, MainMenuHasEveryWidgetTheProgramDispatchesOn) {
  MenuPtr menu = Load("RENDER");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(dynamic_cast<gui::PopMenu*>(menu.get()), nullptr) << "the main menu is a plain MENU";

  // Slider identifiers with the range their field needs: weights and
  // colours are stored as value x 255, the HLS values as they are; the two
  // exponents start at 1.
  struct SliderCase {
    std::int16_t id;
    float minimum;
    float maximum;  // 0: any maximum above the minimum
  };
  const SliderCase sliders[] = {
      {lustr::ids::kAmbient, 0, 1},      {lustr::ids::kDiffuse, 0, 1},  {lustr::ids::kPhong, 0, 1},
      {lustr::ids::kPhongSize, 1, 0},    {lustr::ids::kRed, 0, 1},      {lustr::ids::kGreen, 0, 1},
      {lustr::ids::kBlue, 0, 1},         {lustr::ids::kHue, 0, 360},    {lustr::ids::kLightness, 0, 100},
      {lustr::ids::kSaturation, 0, 100}, {lustr::ids::kAlpha, 0, 1},    {lustr::ids::kReflection, 0, 1},
      {lustr::ids::kBrilliance, 1, 0},   {lustr::ids::kTransmit, 0, 1}, {lustr::ids::kRefraction, 0, 1},
  };
  std::vector<gui::Widget*> all = Widgets(menu.get());
  for (const SliderCase& c : sliders) {
    auto* s = dynamic_cast<gui::Slider*>(menu->FindById(c.id));
    ASSERT_NE(s, nullptr) << "slider " << c.id;
    EXPECT_FLOAT_EQ(s->minimum, c.minimum) << "slider " << c.id;
    if (c.maximum > 0) {
      EXPECT_FLOAT_EQ(s->maximum, c.maximum) << "slider " << c.id;
    } else {
      EXPECT_GT(s->maximum, s->minimum) << "slider " << c.id;
    }
    // Each slider is named by a label on its left, on the same row.
    bool named = false;
    for (const gui::Widget* w : all) {
      auto* label = dynamic_cast<const gui::Label*>(w);
      if (label != nullptr && !label->text.empty() && label->bounds.x2 < s->bounds.x1 &&
          label->bounds.y1 <= s->bounds.y2 && s->bounds.y1 <= label->bounds.y2)
        named = true;
    }
    EXPECT_TRUE(named) << "slider " << c.id << " has no label on its left";
  }

  // The exponents of both start-up textures must be reachable, or the
  // slider could not show them.
  for (int t : {shade::kFloorTexture, shade::kSphereTexture}) {
    shade::TextureParams start = shade::StartupTexture(t);
    auto* size = dynamic_cast<gui::Slider*>(menu->FindById(lustr::ids::kPhongSize));
    auto* brilliance = dynamic_cast<gui::Slider*>(menu->FindById(lustr::ids::kBrilliance));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(brilliance, nullptr);
    EXPECT_LE(start.phongSize, size->maximum);
    EXPECT_LE(start.brilliance, brilliance->maximum);
  }

  for (std::int16_t id : {lustr::ids::kHelp, lustr::ids::kExport, lustr::ids::kOptions, lustr::ids::kLink,
                          lustr::ids::kDither, lustr::ids::kQuit}) {
    gui::Widget* w = menu->FindById(id);
    EXPECT_NE(dynamic_cast<gui::TextButton*>(w), nullptr) << "button " << id;
    EXPECT_EQ(dynamic_cast<gui::Switch*>(w), nullptr) << "button " << id << " must not be a switch";
    EXPECT_EQ(dynamic_cast<gui::Label*>(w), nullptr) << "button " << id << " must not be a label";
  }
  auto* dither = dynamic_cast<gui::TextButton*>(menu->FindById(lustr::ids::kDither));
  ASSERT_NE(dither, nullptr);
  EXPECT_EQ(dither->caption, "Dither  D");
  EXPECT_EQ(dither->hotkey, 'D');
  for (std::int16_t id : {lustr::ids::kSphere, lustr::ids::kFloor})
    EXPECT_NE(dynamic_cast<gui::Switch*>(menu->FindById(id)), nullptr) << "switch " << id;
}

TEST_P(ShippedConfigTest, MainMenuLayoutFitsTheMode) {
  MenuPtr menu = Load("RENDER");
  ASSERT_NE(menu, nullptr);
  std::map<std::int16_t, std::vector<std::string>> extra;
  // The program marks the active texture and renames the dither button.
  for (std::int16_t id : {lustr::ids::kSphere, lustr::ids::kFloor})
    if (auto* s = dynamic_cast<gui::TextButton*>(menu->FindById(id))) extra[id] = {s->caption + " (ACTIVE)"};
  extra[lustr::ids::kDither] = {"Optimal Map"};
  CheckLayout("RENDER", menu.get(), DesktopArea(), true, extra);
}

// The preview takes more than a quarter of every screen, and the design's
// scene is shown at least at its own size.
TEST_P(ShippedConfigTest, ThePreviewTakesAQuarterOfTheScreen) {
  const Rect frame = PreviewFrame();
  const std::int32_t area = (frame.x2 - frame.x1 + 1) * (frame.y2 - frame.y1 + 1);
  EXPECT_GE(area * 4, GetParam().width * GetParam().height) << Show(frame);
  const shade::PreviewPlace place = lustr::PlacePreview(&lustr::Program().previewRect, 101, 67, DesktopArea(), {});
  EXPECT_FALSE(place.cut) << Show(frame);
  if (GetParam().width >= 640) {
    EXPECT_GE(place.scale, 3) << Show(frame);
  }
}

// tools/run.sh and tools/web.sh write their default scene at the size the
// shipped preview shows at scale 1 in 640 x 480: exactly its area.
// The size tools/default_scene.sh traces its scene at, from its size line.
void ToolsSceneSize(int& columns, int& rows) {
  const std::string script = ReadFile(std::string(LUSTR_SOURCE_DIR) + "/tools/default_scene.sh");
  const std::size_t at = script.find("\nsize=\"");
  ASSERT_NE(at, std::string::npos) << "no size line in tools/default_scene.sh";
  std::istringstream words(script.substr(at + 7));
  ASSERT_TRUE(words >> columns >> rows);
}

class ToolsSceneTest : public ShippedConfigTest {};

TEST_P(ToolsSceneTest, TheToolsDefaultSceneFillsThePreviewOf640x480) {
  int columns = 0;
  int rows = 0;
  ASSERT_NO_FATAL_FAILURE(ToolsSceneSize(columns, rows));
  const Rect frame = PreviewFrame();
  const shade::PreviewPlace place =
      lustr::PlacePreview(&lustr::Program().previewRect, columns, rows, DesktopArea(), {});
  EXPECT_EQ(place.scale, 1);
  EXPECT_FALSE(place.cut);
  const Rect picture = place.Picture();
  EXPECT_EQ(picture, (Rect{static_cast<std::int16_t>(frame.x1 + 2), static_cast<std::int16_t>(frame.y1 + 2),
                           static_cast<std::int16_t>(frame.x2 - 2), static_cast<std::int16_t>(frame.y2 - 2)}))
      << columns << " x " << rows << " in " << Show(frame);
}

// The Open pop-up draws the highlighted texture on the scene in its label
// 2: the shipped scene shows whole there too, not only its middle part.
TEST_P(ToolsSceneTest, TheToolsDefaultSceneShowsWholeInTheOpenPopUp) {
  int columns = 0;
  int rows = 0;
  ASSERT_NO_FATAL_FAILURE(ToolsSceneSize(columns, rows));
  MenuPtr open = Load("OPEN");
  ASSERT_NE(open, nullptr);
  const gui::Widget* frame = open->FindById(2);
  ASSERT_NE(frame, nullptr);
  const shade::PreviewPlace place = lustr::PlacePreview(&frame->bounds, columns, rows, frame->bounds, {});
  EXPECT_FALSE(place.cut) << columns << " x " << rows << " in " << Show(frame->bounds);
}

// The folder tools/run.sh makes keeps a configuration whose camera is the
// one its scene was traced with (default_scene.sh --config): GLAZBAKE there
// traces the same scene again, and lustr-batch's scene for POV-Ray takes a
// round sphere's ASPECT from it, not the design's 1.33333.
TEST(ToolsScene, TheFolderConfigurationHasTheCameraOfItsScene) {
  const test_support::ScratchDir scratch("tools_scene");
  const std::string dir = scratch.path().string();
  const std::string tools = std::string(LUSTR_SOURCE_DIR) + "/tools/default_scene.sh";
  const std::string shipped = std::string(LUSTR_SOURCE_DIR) + "/data/LUSTR.CFG";
  ASSERT_EQ(
      std::system(("bash '" + tools + "' '" GLAZBAKE_EXE "' '" + shipped + "' '" + dir + "' >/dev/null 2>&1").c_str()),
      0);
  std::filesystem::rename(scratch.path() / "TRACE.PRE", scratch.path() / "MADE.PRE");
  ASSERT_EQ(std::system(("bash '" + tools + "' --config '" + shipped + "' >'" + dir + "/LUSTR.CFG'").c_str()), 0);
  ASSERT_EQ(std::system(("cd '" + dir + "' && echo 1.5 | '" GLAZBAKE_EXE "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(ReadFile(dir + "/TRACE.PRE"), ReadFile(dir + "/MADE.PRE"));
  const std::string folderConfig = ReadFile(dir + "/LUSTR.CFG");
  EXPECT_NE(folderConfig.find("\nASPECT     1.0\n"), std::string::npos) << folderConfig;
  EXPECT_EQ(folderConfig.find("\nASPECT     1.33333"), std::string::npos) << folderConfig;
  // Taken again, the configuration stays as it is: one SIZE line.
  ASSERT_EQ(std::system(("bash '" + tools + "' --config '" + dir + "/LUSTR.CFG' >'" + dir + "/AGAIN.CFG'").c_str()), 0);
  EXPECT_EQ(ReadFile(dir + "/AGAIN.CFG"), folderConfig);
}

TEST_P(ShippedConfigTest, OpenPopUpFitsTheMode) {
  MenuPtr open = Load("OPEN");
  ASSERT_NE(open, nullptr);
  CheckPopup("OPEN", open.get());
}

TEST_P(ShippedConfigTest, OptionsAndLinkPopUps) {
  MenuPtr options = Load("OPTIONS");
  ASSERT_NE(options, nullptr);
  EXPECT_NE(dynamic_cast<gui::TextButton*>(options->FindById(1)), nullptr) << "step target";
  EXPECT_NE(dynamic_cast<gui::TextButton*>(options->FindById(2)), nullptr) << "reset textures";
  ASSERT_NE(dynamic_cast<gui::TextButton*>(options->FindById(11)), nullptr) << "target name";
  std::vector<std::string> targets;
  for (int t = 0; t < exports::kExportTargetCount; ++t) targets.emplace_back(exports::ExportTargetName(t));
  CheckPopup("OPTIONS", options.get(), {{11, targets}, {2, {lustr::kTexturesResetCaption}}});

  MenuPtr link = Load("LINK");
  ASSERT_NE(link, nullptr);
  std::map<std::int16_t, std::vector<std::string>> marks;
  for (std::int16_t id : {1, 3, 5}) {
    auto* s = dynamic_cast<gui::Switch*>(link->FindById(id));
    ASSERT_NE(s, nullptr) << "link switch " << id;
    EXPECT_EQ(s->caption, "") << "the program writes the mark";
    marks[id] = {"X"};
  }
  auto* total = dynamic_cast<gui::Slider*>(link->FindById(7));
  ASSERT_NE(total, nullptr);
  // Every run starts with a total of 1.0, which the slider must be able to show.
  EXPECT_LE(total->minimum, 1.0f);
  EXPECT_GE(total->maximum, 1.0f);
  CheckPopup("LINK", link.get(), marks);

  // A pop-up gives the screen under it back only when that fits one saved
  // image. The small dialogs do in every mode, except the link dialog in
  // 800x600: the width its labels need in 320x480, with the same font,
  // makes it too large there.
  auto keepsScreen = [](const gui::Menu* m) {
    auto* pop = static_cast<const gui::PopMenu*>(m);
    return gui::SavedImageSize(pop->originX, pop->originY, static_cast<std::int16_t>(pop->x2 + 3),
                               static_cast<std::int16_t>(pop->y2 + 3)) +
               16 <=
           64000;
  };
  EXPECT_TRUE(keepsScreen(options.get()));
  if (std::string(GetParam().word) != "800X600") {
    EXPECT_TRUE(keepsScreen(link.get()));
  }
}

TEST_P(ShippedConfigTest, HelpPagesLinkToPagesThatExist) {
  std::set<int> seen;
  std::vector<int> todo{0};
  while (!todo.empty()) {
    int page = todo.back();
    todo.pop_back();
    if (!seen.insert(page).second) continue;
    std::string name = "HELP" + std::to_string(page);
    MenuPtr menu = Load(name);
    ASSERT_NE(menu, nullptr) << name << " is linked but missing";
    CheckPopup(name, menu.get());
    bool closes = false;
    for (const gui::Widget* w : Widgets(menu.get())) {
      if (dynamic_cast<const gui::Label*>(w) != nullptr) continue;
      ASSERT_TRUE(w->id >= 0 && w->id <= 99) << name << " button " << w->id << " leads nowhere";
      if (w->id == 99) {
        closes = true;
      } else {
        todo.push_back(w->id);
      }
    }
    EXPECT_TRUE(closes) << name << " has no close button";
  }
  EXPECT_GT(seen.size(), 1u) << "the index links to no page";
}

// The help tells every key the main screen and the dialogs answer, and
// what the right button does with each preview setting.
TEST_P(ShippedConfigTest, HelpTellsTheKeysAndTheRightButton) {
  std::string help;
  for (int page = 0; page <= 98; ++page) {
    MenuPtr menu = Load("HELP" + std::to_string(page));
    if (menu == nullptr) continue;
    for (const gui::Widget* w : Widgets(menu.get())) {
      if (auto* label = dynamic_cast<const gui::Label*>(w)) help += label->text + " ";
    }
  }
  for (const char* said : {"Ctrl+Z", "Ctrl+Y", "Enter", "Left and Right", "Esc", "0 and 1", "right button",
                           "PREVIEW LIVE", "PREVIEW CLICK", "F1"}) {
    EXPECT_NE(help.find(said), std::string::npos) << "the help does not mention " << said;
  }
}

TEST_P(ShippedConfigTest, InputDialogFitsTheMode) {
  lustr::ReadRendererSettings(config_);
  Rect r = lustr::Program().dialogRect;
  EXPECT_TRUE(Inside(r, DesktopArea())) << Show(r);
  // The dialog saves the screen under it and does not open above 64000 bytes.
  EXPECT_LE(gui::SavedImageSize(r.x1, r.y1, r.x2, r.y2) + 256, 64000);
  // Its layout in units of half a line: title, separator at 3, the field
  // from 4 to the bottom less one unit, the text half a unit into it.
  std::int16_t h2 = static_cast<std::int16_t>(gui::FontTextHeight() / 2);
  Rect inner{static_cast<std::int16_t>(r.x1 + 1), static_cast<std::int16_t>(r.y1 + 1),
             static_cast<std::int16_t>(r.x2 - 1), static_cast<std::int16_t>(r.y2 - 1)};
  std::int32_t fieldTop = inner.y1 + 4 * h2;
  std::int32_t fieldBottom = inner.y2 - (h2 - 1);
  EXPECT_GE(fieldBottom - (fieldTop + h2 / 2), gui::FontTextHeight()) << "the typed text leaves the field";
  for (const char* title : {"Output Filename", "Texture Name"})
    EXPECT_LE(gui::FontTextWidth(title) + 24, inner.x2 - inner.x1 + 1) << title;
  // The file name's title names the target and its extension.
  for (int target = 0; target < exports::kExportTargetCount; ++target) {
    const std::string title = lustr::OutputNameTitle(target, lustr::Program().lowerExtensions, 10000);
    const std::string fitting =
        lustr::OutputNameTitle(target, lustr::Program().lowerExtensions, inner.x2 - inner.x1 + 1 - 24);
    EXPECT_NE(fitting, "Output Filename") << title << " has no form that fits";
  }
  // Room for a typical name.
  EXPECT_LE(gui::FontTextWidth("C:\\TEXTURES\\GLASS.DAT") + 24, inner.x2 - inner.x1 + 1);
  // The exact value of each slider of the main menu: its name as the
  // title, and the reasons a typed value is refused.
  MenuPtr menu = Load("RENDER");
  ASSERT_NE(menu, nullptr);
  for (const gui::Widget* w : Widgets(menu.get())) {
    auto* slider = dynamic_cast<const gui::Slider*>(w);
    if (slider == nullptr) continue;
    const std::string outOfRange = lustr::ParseExactValue("99999", *slider).reason;
    for (const std::string& title : {lustr::SliderName(slider->id), outOfRange, std::string("Not a number")})
      EXPECT_LE(gui::FontTextWidth(title) + 24, inner.x2 - inner.x1 + 1) << title;
    EXPECT_LE(gui::FontTextWidth(slider->ValueText()) + 24, inner.x2 - inner.x1 + 1) << slider->ValueText();
  }
}

// The shipped file asks for the live preview, and every SETTINGS line is
// one the reader knows.
TEST_P(ShippedConfigTest, SettingsAskForTheLivePreview) {
  testing::internal::CaptureStdout();
  lustr::ReadRendererSettings(config_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(lustr::Program().livePreview);
  // Its exports carry the comment line, so that Open reads them back whole.
  EXPECT_TRUE(lustr::Program().exportComment);
}

INSTANTIATE_TEST_SUITE_P(ShippedMode, ToolsSceneTest, ::testing::Values(ModeCase{"640X480", 640, 480}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.word); });

INSTANTIATE_TEST_SUITE_P(AllModes, ShippedConfigTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return std::string("Mode") + info.param.word;
                         });

// The shipped file itself, as the programs read it.
TEST(ShippedConfigFile, ChoosesAModeAndParsesCleanly) {
  common::ResetConfigState();
  ASSERT_TRUE(common::OpenConfig(ShippedPath()));
  ASSERT_TRUE(common::FindSection("SCREEN"));
  common::NextConfigLine();
  EXPECT_EQ(common::GetWord(), "MODE");
  EXPECT_EQ(common::GetWord(), "640X480");
  common::CloseConfig();

  // Every line of the menu sections starts with a keyword the loader
  // knows; anything else would be skipped without a word.
  const std::set<std::string> known{"MENU", "POPMENU", "TEXT", "SWITCH", "LABEL", "SLIDER", "LIST"};
  std::string text = ReadFile(ShippedPath());
  std::istringstream lines(text);
  std::string line;
  bool inMenu = false;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 255u) << "line " << lineNo << " is cut by the reader";
    std::size_t semi = line.find(';');
    if (semi != std::string::npos) line.erase(semi);
    if (line.empty()) continue;
    if (line[0] == '[') {
      std::string name = line.substr(1, line.find(']') - 1);
      inMenu = name == "RENDER" || name == "OPTIONS" || name == "LINK" || name.rfind("HELP", 0) == 0;
      continue;
    }
    if (!inMenu) continue;
    std::istringstream words(line.substr(0, line.find('\'')));
    std::string keyword;
    words >> keyword;
    if (keyword.empty()) continue;
    EXPECT_TRUE(known.count(keyword) == 1) << "line " << lineNo << ": " << line;
    // A text with a single apostrophe runs to the end of the line and eats
    // the fields after it.
    std::size_t quotes = 0;
    for (char c : line) quotes += c == '\'' ? 1 : 0;
    EXPECT_TRUE(quotes == 0 || quotes == 2) << "line " << lineNo << ": " << line;
  }
}

}  // namespace
