// Live preview, undo and redo, exact values and the keys of the pop-ups:
// sessions of the real program in this process on the headless backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colour/quantiser.h"
#include "gui/widgets.h"
#include "lustr/edit_session.h"
#include "lustr/lustr_program.h"
#include "lustr/startup.h"
#include "lustr_support.h"
#include "platform/heap.h"
#include "shade/render_pass.h"
#include "shade/slider_fields.h"
#include "shade/texture.h"

namespace {

using lustr_test::Click;
using lustr_test::Drag;
using lustr_test::RightClick;

// A pass of the main loop throws away a key that waits while another is
// taken (one pass over the main menu takes some milliseconds of virtual
// time), so the scripts leave time between two keys.
const std::string kUndo = "key Ctrl+Z\nwait 50\n";
const std::string kRedo = "key Ctrl+Y\nwait 50\n";
const std::string kRight = "key Right\nwait 50\n";
const std::string kLeft = "key Left\nwait 50\n";

std::string At(lustr_test::SliderSpot s, int k) {
  return "move " + std::to_string(s.trackX + k) + " " + std::to_string(s.y) + "\nwait 20\n";
}

// Over the slider, Enter, the offered text wiped, `typed` and Enter.
std::string Exact(lustr_test::SliderSpot s, const std::string& typed) {
  std::string script = At(s, 50) + "key Enter\nkey End\n";
  for (int i = 0; i < 5; ++i) script += "key Backspace\n";
  if (!typed.empty()) script += "type " + typed + "\n";
  return script + "key Enter\nwait 20\n";
}

class LiveEditTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ws_.ready) << "GLAZBAKE did not make a scene"; }
  void TearDown() override { lustr::ResetAllModules(); }

  void Live() { ws_.EditConfig("PRECISION 2\n", "PRECISION 2\nPREVIEW LIVE\n"); }
  lustr_test::InProcessResult Run(const std::string& script) {
    lustr_test::InProcessResult r = lustr_test::RunInProcess(ws_, {}, script);
    EXPECT_EQ(r.exitCode, 99) << r.out;
    return r;
  }
  // What the textures the run left look like: words 0 to 11 of the floor,
  // the sphere and the light (the HLS view follows the colour).
  static std::vector<int> Edited() {
    std::vector<int> words;
    for (int t = shade::kFloorTexture; t <= shade::kLightTexture; ++t) {
      for (std::size_t w = 0; w < 12; ++w) {
        words.push_back(shade::TextureWord(shade::Textures().textures[static_cast<std::size_t>(t)], w));
      }
    }
    return words;
  }
  const shade::TextureParams& Sphere() const { return shade::Textures().textures[shade::kSphereTexture]; }
  void ExpectPreview(bool dithered) const {
    const shade::TextureTable& t = shade::Textures().textures;
    const lustr_test::ExpectedPreview e = dithered ? lustr_test::ExpectDithered(ws_.Path("TRACE.PRE"), t)
                                                   : lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), t);
    EXPECT_EQ(lustr_test::PreviewMismatches(e), 0);
  }
  lustr_test::Workspace ws_;
};

// ---- When the preview is rendered -----------------------------------------

struct RenderCase {
  const char* name;
  bool live;
  std::string script;
  std::uint32_t renders;  // including the one at start-up
  bool current;           // the preview shows the textures as they ended
  bool dithered;
};

class RenderWhenTest : public LiveEditTest, public testing::WithParamInterface<RenderCase> {};

TEST_P(RenderWhenTest, RendersOnlyForAChangeOrTheRightButton) {
  const RenderCase& c = GetParam();
  if (c.live) Live();
  const lustr_test::InProcessResult r = Run(c.script);
  EXPECT_EQ(shade::RenderPass().renders, c.renders);
  // Every picture was put on the screen at once.
  EXPECT_EQ(r.backend->PresentsNow(), c.renders);
  if (c.current) ExpectPreview(c.dithered);
}

const std::string kTwoMoves = At(lustr_test::kDiffuse, 25) + "press left\nwait 20\n" + At(lustr_test::kDiffuse, 60) +
                              "wait 20\nrelease left\nwait 20\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderWhenTest,
    testing::Values(
        RenderCase{"ClickDragWaits", false, Drag(lustr_test::kDiffuse, 25), 1, false, false},
        RenderCase{"ClickRightButtonRenders", false, Drag(lustr_test::kDiffuse, 25) + RightClick(), 2, true, false},
        RenderCase{"ClickDitherWaits", false, Click(lustr_test::kDitherButton), 1, false, false},
        RenderCase{"ClickUndoWaitsForTheRightButton", false,
                   Drag(lustr_test::kDiffuse, 25) + RightClick() + kUndo + "wait 20\n" + RightClick(), 3, true, false},
        // A held slider reports on every pass; only the passes that move it render.
        RenderCase{"LiveDragRendersWhenTheValueMoves", true, kTwoMoves, 3, true, false},
        RenderCase{"LiveHeldStillRendersOnce", true, Drag(lustr_test::kDiffuse, 25), 2, true, false},
        RenderCase{"LiveIdleRendersNothing", true, "move 150 150\nwait 200\nmove 20 150\nwait 200\n", 1, true, false},
        RenderCase{"LiveSelectingATextureRendersNothing", true,
                   Click(lustr_test::kFloorButton) + Click(lustr_test::kSphereButton), 1, true, false},
        RenderCase{"LiveDitherRendersInItsNewMode", true, Click(lustr_test::kDitherButton), 2, true, true},
        RenderCase{"LiveDitherAndBack", true, Click(lustr_test::kDitherButton) + Click(lustr_test::kDitherButton), 3,
                   true, false},
        RenderCase{"LiveKeyOne", true, At(lustr_test::kDiffuse, 10) + "key 1\nwait 50\n", 2, true, false},
        RenderCase{"LiveHue", true, Drag(lustr_test::kHue, 50), 2, true, false},
        // The press already couples diffuse to 1 - ambient; the move then
        // changes both.
        RenderCase{"LiveLinkPartner", true,
                   Click(lustr_test::kLinkButton) + Click(lustr_test::kLinkSwitch1) + RightClick() +
                       Drag(lustr_test::kAmbient, 25),
                   3, true, false},
        RenderCase{"LiveResetFromOptions", true,
                   Drag(lustr_test::kDiffuse, 25) + Click(lustr_test::kOptionsButton) +
                       Click(lustr_test::kOptionsReset) + RightClick(),
                   3, true, false},
        RenderCase{"LiveRightButtonStillRenders", true, RightClick(), 2, true, false},
        RenderCase{"LiveUndoRenders", true, Drag(lustr_test::kDiffuse, 25) + kUndo + "wait 20\n", 3, true, false}),
    [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

// Two screenshots in the middle of a live drag, each against the model for
// the value the knob had then.
TEST_F(LiveEditTest, LiveDragShowsEachValueWhileTheButtonIsHeld) {
  Live();
  Run(At(lustr_test::kDiffuse, 25) + "press left\nwait 20\nscreenshot " + ws_.Path("a.png") + "\n" +
      At(lustr_test::kDiffuse, 80) + "wait 20\nscreenshot " + ws_.Path("b.png") + "\nrelease left\n");
  shade::TextureTable t = shade::Textures().textures;
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> a;
  std::vector<std::uint8_t> b;
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("a.png"), w, h, a));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("b.png"), w, h, b));
  t[shade::kSphereTexture].diffuse = 64;  // round(0.25 x 255)
  EXPECT_EQ(lustr_test::ShotPreviewMismatches(a, w, lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), t)), 0);
  t[shade::kSphereTexture].diffuse = 204;  // round(0.8 x 255)
  EXPECT_EQ(lustr_test::ShotPreviewMismatches(b, w, lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), t)), 0);
  EXPECT_NE(a, b);
}

// A headless backend that, once the first render is on the screen, leaves
// the quantiser too little memory: every later optimal-map render runs out.
class ShortHeapBackend : public platform::HeadlessBackend {
 public:
  std::uint16_t MouseButtons() override {
    if (!limited_ && shade::RenderPass().renders >= 1) {
      limited_ = true;
      colour::ResetQuantState();
      platform::SetHeapLimit(1LL << 30);
      platform::SetHeapLimit((1LL << 30) - platform::LargestFreeBlock() + 200);
    }
    return HeadlessBackend::MouseButtons();
  }

 private:
  bool limited_ = false;
};

TEST_F(LiveEditTest, OverflowBeepsOncePerDrag) {
  Live();
  lustr::ResetAllModules();
  auto backend = std::make_unique<ShortHeapBackend>();
  std::string error;
  // A drag through four values, then a right click, then a second drag.
  ASSERT_TRUE(backend->LoadScript(kTwoMoves + At(lustr_test::kDiffuse, 70) + "press left\nwait 20\n" +
                                      At(lustr_test::kDiffuse, 90) + "wait 20\nrelease left\nwait 20\n" + RightClick() +
                                      Drag(lustr_test::kDiffuse, 10),
                                  error))
      << error;
  ShortHeapBackend* b = backend.get();
  platform::InstallBackend(std::move(backend));
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(ws_.Dir());
  testing::internal::CaptureStdout();
  const int code = lustr::RunRenderer({});
  testing::internal::GetCapturedStdout();
  std::filesystem::current_path(old);
  EXPECT_EQ(code, 99);
  ASSERT_GE(shade::RenderPass().renders, 7u);
  EXPECT_TRUE(shade::RenderPass().overflow);
  // The first drag (two renders), the second (two), the right click, the
  // third drag: one beep each.
  EXPECT_EQ(b->Tones().size(), 4u);
  ExpectPreview(true);
}

// ---- Undo and redo ----------------------------------------------------------

struct UndoCase {
  const char* name;
  std::string script;
  std::string same;  // a session that must leave the same textures
};

class UndoTest : public LiveEditTest, public testing::WithParamInterface<UndoCase> {};

TEST_P(UndoTest, LeavesTheTexturesOfTheShorterSession) {
  const UndoCase& c = GetParam();
  Live();
  Run(c.same);
  const std::vector<int> expected = Edited();
  // Both sessions start from the start-up textures.
  std::filesystem::remove(ws_.Path("LUSTR.OPT"));
  Run(c.script);
  EXPECT_EQ(Edited(), expected);
  // The widgets show it, and the live preview followed at once.
  auto* diffuse = dynamic_cast<gui::Slider*>(lustr::Program().mainMenu->FindById(2));
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(shade::ByteField(diffuse->GetValue()), Sphere().diffuse);
  ExpectPreview(false);
}

const std::string kDrag = Drag(lustr_test::kDiffuse, 25);
const std::string kReset = Click(lustr_test::kOptionsButton) + Click(lustr_test::kOptionsReset) + RightClick();
const std::string kHls = Drag(lustr_test::kHue, 50);
const std::string kExact = Exact(lustr_test::kAmbient, "0.5");
const std::string kFour = kDrag + kReset + kHls + kExact;

INSTANTIATE_TEST_SUITE_P(
    Sessions, UndoTest,
    testing::Values(
        UndoCase{"UndoExact", kFour + kUndo, kDrag + kReset + kHls},
        UndoCase{"UndoHls", kFour + kUndo + kUndo, kDrag + kReset},
        UndoCase{"UndoReset", kFour + kUndo + kUndo + kUndo, kDrag},
        UndoCase{"UndoDrag", kFour + kUndo + kUndo + kUndo + kUndo, ""},
        UndoCase{"UndoMoreThanThereIs", kFour + kUndo + kUndo + kUndo + kUndo + kUndo, ""},
        UndoCase{"RedoOne", kFour + kUndo + kUndo + kRedo, kDrag + kReset + kHls},
        UndoCase{"RedoAll", kFour + kUndo + kUndo + kUndo + kUndo + kRedo + kRedo + kRedo + kRedo, kFour},
        UndoCase{"RedoMoreThanThereIs", kFour + kUndo + kRedo + kRedo, kFour},
        // A new edit forgets what could be redone.
        UndoCase{"NewEditEndsTheRedo", kFour + kUndo + kUndo + Drag(lustr_test::kPhong, 70) + kRedo,
                 kDrag + kReset + Drag(lustr_test::kPhong, 70)},
        // A drag through several values is one step.
        UndoCase{"DragIsOneStep", kDrag + kTwoMoves + kUndo, kDrag},
        // A reset brings back both textures, and its undo both edits.
        UndoCase{
            "ResetOfBothTextures",
            Click(lustr_test::kFloorButton) + Drag(lustr_test::kRed, 0) + Click(lustr_test::kSphereButton) + kDrag +
                kReset + kUndo,
            Click(lustr_test::kFloorButton) + Drag(lustr_test::kRed, 0) + Click(lustr_test::kSphereButton) + kDrag},
        // The floor's edit undone while the sphere is active.
        UndoCase{"StepOfTheOtherTexture",
                 Click(lustr_test::kFloorButton) + Drag(lustr_test::kRed, 0) + Click(lustr_test::kSphereButton) + kUndo,
                 ""},
        UndoCase{"KeyStepsAreStepsEach", At(lustr_test::kDiffuse, 10) + kRight + kRight + kRight + kUndo + kUndo,
                 At(lustr_test::kDiffuse, 10) + kRight}),
    [](const testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

TEST_F(LiveEditTest, HistoryKeepsAHundredSteps) {
  Live();
  std::string script;
  for (int i = 0; i < 101; ++i)
    script += At(lustr_test::kDiffuse, 10) + (i % 2 == 0 ? "key 1\n" : "key 0\n") + "wait 50\n";
  for (int i = 0; i < 100; ++i) script += kUndo;
  Run(script + "wait 20\n");
  // 101 edits, 100 undone: the first edit (diffuse 1) is what is left.
  EXPECT_EQ(Sphere().diffuse, 255);
  EXPECT_GE(lustr::EditSession().history.UndoSteps(), 1u);
  EXPECT_EQ(lustr::EditSession().history.RedoSteps(), 100u);
}

// ---- Exact values and key steps ----------------------------------------------

struct ExactCase {
  const char* name;
  std::string typed;
  bool accepted;
  std::int16_t diffuse;
};

class ExactValueTest : public LiveEditTest, public testing::WithParamInterface<ExactCase> {};

TEST_P(ExactValueTest, SetsTheSliderAsADragWouldOrChangesNothing) {
  const ExactCase& c = GetParam();
  Live();
  const std::string shot = "wait 20\nscreenshot ";
  // A refused value opens the dialog again, with the reason as its title;
  // Esc then closes it.
  const lustr_test::InProcessResult r =
      Run(At(lustr_test::kDiffuse, 50) + shot + ws_.Path("before.png") + "\n" + Exact(lustr_test::kDiffuse, c.typed) +
          shot + ws_.Path("open.png") + "\nkey Esc\n" + shot + ws_.Path("after.png") + "\n");
  EXPECT_EQ(Sphere().diffuse, c.diffuse);
  EXPECT_EQ(lustr::EditSession().history.UndoSteps(), c.accepted ? 1u : 0u);
  EXPECT_EQ(shade::RenderPass().renders, c.accepted ? 2u : 1u);
  ExpectPreview(false);
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> open;
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("before.png"), w, h, before));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("open.png"), w, h, open));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("after.png"), w, h, after));
  // After a refusal the dialog is open again until Esc; after an accepted
  // value it is closed, and the Esc then changes nothing.
  EXPECT_EQ(open == after, c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ExactValueTest,
    testing::Values(ExactCase{"ThreeQuarters", "0.75", true, 191}, ExactCase{"Blanks", "  0.25 ", true, 64},
                    ExactCase{"Plus", "+1", true, 255},
                    ExactCase{"Exponent", "1e-1", true, 26},  // 0.1f x 255 = 25.5000004
                    ExactCase{"Minimum", "0", true, 0}, ExactCase{"AboveTheRange", "1.01", false, 128},
                    ExactCase{"BelowTheRange", "-0.1", false, 128}, ExactCase{"Letters", "abc", false, 128},
                    ExactCase{"TrailingJunk", "0.5x", false, 128}, ExactCase{"Nothing", "", false, 128},
                    ExactCase{"NotANumber", "nan", false, 128}, ExactCase{"Infinity", "inf", false, 128},
                    ExactCase{"Hexadecimal", "0x1", false, 128}, ExactCase{"TwoSigns", "+-1", false, 128},
                    ExactCase{"ExponentWithoutDigits", "1e", false, 128}),
    [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

TEST_F(LiveEditTest, ExactValueTypedReplacesTheOfferedValue) {
  // The dialog offers "0.50" selected: typing 1 gives 1, not 10.50.
  Run(At(lustr_test::kDiffuse, 50) + "key Enter\ntype 1\nkey Enter\nwait 20\n");
  EXPECT_EQ(Sphere().diffuse, 255);
  EXPECT_EQ(lustr::EditSession().history.UndoSteps(), 1u);
}

TEST_F(LiveEditTest, EnterOverADisabledSliderOpensNothing) {
  // Brilliance is disabled while diffuse is 0.
  Run(At(lustr_test::kDiffuse, 10) + "key 0\nwait 50\n" + Exact({203, 63}, "50") + "wait 20\n");
  EXPECT_EQ(Sphere().brilliance, 1);
  EXPECT_EQ(Sphere().diffuse, 0);
}

struct StepCase {
  const char* name;
  std::string script;
  std::size_t word;
  std::int16_t expected;
  std::size_t steps;
};

class KeyStepTest : public LiveEditTest, public testing::WithParamInterface<StepCase> {};

TEST_P(KeyStepTest, LeftAndRightMoveOneShownUnit) {
  const StepCase& c = GetParam();
  Run(c.script + "wait 20\n");
  EXPECT_EQ(shade::TextureWord(Sphere(), c.word), c.expected);
  EXPECT_EQ(lustr::EditSession().history.UndoSteps(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyStepTest,
                         testing::Values(  // 0.50 (128) to 0.49 (125), 0.51 (130) and 0.52 (133).
                             StepCase{"WeightDown", At(lustr_test::kDiffuse, 90) + kLeft, 1, 125, 1},
                             StepCase{"WeightUpTwice", At(lustr_test::kDiffuse, 0) + kRight + kRight, 1, 133, 2},
                             StepCase{"WeightStopsAtItsEnd", At(lustr_test::kDiffuse, 0) + "key 0\nwait 50\n" + kLeft,
                                      1, 0, 1},
                             StepCase{"PhongSizeByOne", "move 250 41\nwait 20\n" + kRight, 7, 21, 1},
                             StepCase{"BrillianceStopsAtOne", "move 250 63\nwait 20\n" + kLeft + kRight, 4, 2, 1},
                             StepCase{"NotOverASlider", "move 5 195\nwait 20\n" + kRight, 1, 128, 0}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// ---- The keys of the pop-ups -----------------------------------------------

struct PopUpKeyCase {
  const char* name;
  std::string script;     // opens a pop-up, types into it and closes it
  const char* forbidden;  // a file that must not appear, or ""
};

class PopUpKeyTest : public LiveEditTest, public testing::WithParamInterface<PopUpKeyCase> {};

// After the pop-up the main menu still runs (the dither button works) and
// nothing typed in the pop-up fired there.
TEST_P(PopUpKeyTest, NothingTypedInAPopUpFiresLater) {
  const PopUpKeyCase& c = GetParam();
  Run(c.script + "wait 50\n" + Click(lustr_test::kDitherButton) + "wait 50\n");
  EXPECT_TRUE(shade::RenderPass().ditherMode) << "the main menu did not get the click";
  if (*c.forbidden != '\0') {
    EXPECT_FALSE(ws_.Exists(c.forbidden));
  }
}

INSTANTIATE_TEST_SUITE_P(
    PopUps, PopUpKeyTest,
    testing::Values(
        PopUpKeyCase{"QInOptions", Click(lustr_test::kOptionsButton) + "type q\n" + RightClick(), ""},
        PopUpKeyCase{"EqInOptions", Click(lustr_test::kOptionsButton) + "type eq\n" + RightClick(), "q.DAT"},
        PopUpKeyCase{"EqInLink", Click(lustr_test::kLinkButton) + "type eq\n" + RightClick(), "q.DAT"},
        PopUpKeyCase{"EqInHelp", Click(lustr_test::kHelpButton) + "type eq\n" + RightClick(), "q.DAT"},
        PopUpKeyCase{"EqAtTheMessageBox",
                     Click(lustr_test::kExportButton) + "type nodir/x\nkey Enter\nwait 50\ntype eq\n", "q.DAT"},
        PopUpKeyCase{"EscClosesOptions", Click(lustr_test::kOptionsButton) + "key Esc\n", ""},
        PopUpKeyCase{"EscClosesLink", Click(lustr_test::kLinkButton) + "key Esc\n", ""},
        PopUpKeyCase{"EscClosesHelp", Click(lustr_test::kHelpButton) + "key Esc\n", ""},
        PopUpKeyCase{"EscClosesAHelpPage",
                     Click(lustr_test::kHelpButton) + Click(lustr_test::kHelp0PageOne) + "key Esc\n", ""},
        PopUpKeyCase{"EscClosesTheMessageBox",
                     Click(lustr_test::kExportButton) + "type nodir/x\nkey Enter\nwait 50\nkey Esc\n", ""}),
    [](const testing::TestParamInfo<PopUpKeyCase>& info) { return std::string(info.param.name); });

// Esc in a pop-up does what the right button does: the options keep the
// target they stepped to, the textures stay.
TEST_F(LiveEditTest, EscClosesOptionsLikeTheRightButton) {
  Run(Click(lustr_test::kOptionsButton) + Click(lustr_test::kOptionsNextTarget) + "key Esc\nwait 20\n");
  EXPECT_EQ(ws_.Options().exportTarget, 4);
}

}  // namespace
