// Sessions of the real program in this process on the headless backend:
// each a short script, checked through the options file it leaves, the
// export files, the screen and the state of the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "colour/hls.h"
#include "export/export_text.h"
#include "export/options_file.h"
#include "gui/widgets.h"
#include "lustr/dialogs.h"
#include "lustr/lustr_program.h"
#include "lustr_support.h"
#include "shade/render_pass.h"
#include "shade/slider_fields.h"
#include "shade/texture.h"

namespace {

using lustr_test::Click;
using lustr_test::Drag;
using lustr_test::RightClick;
using lustr_test::RunInProcess;
using lustr_test::Workspace;

class SessionTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ws_.ready) << "GLAZBAKE did not make a scene"; }
  void TearDown() override { lustr::ResetAllModules(); }

  lustr_test::InProcessResult Run(const std::string& script, const std::vector<std::string>& args = {}) {
    lustr_test::InProcessResult r = RunInProcess(ws_, args, script);
    EXPECT_EQ(r.exitCode, 99) << r.out;
    return r;
  }
  shade::TextureParams Sphere() const { return ws_.Options().textures[shade::kSphereTexture]; }
  gui::Slider* MainSlider(std::int16_t id) const {
    return dynamic_cast<gui::Slider*>(lustr::Program().mainMenu->FindById(id));
  }
  // The preview on the screen against the independent computation.
  void ExpectPreview(bool dithered, const std::string& scene = "TRACE.PRE") const {
    const shade::TextureTable& t = shade::Textures().textures;
    const lustr_test::ExpectedPreview e =
        dithered ? lustr_test::ExpectDithered(ws_.Path(scene), t) : lustr_test::ExpectOptimal(ws_.Path(scene), t);
    EXPECT_EQ(lustr_test::PreviewMismatches(e), 0);
  }
  Workspace ws_;
};

TEST_F(SessionTest, StartAndQuitShowsTheStartTexturesAndSavesThem) {
  const lustr_test::InProcessResult r = Run("");
  EXPECT_EQ(r.out,
            "LUSTR    V1.5  Texture designer for ray tracers\nLUSTR     V1.5  Texture designer for ray tracers\n\n"
            "Options saved in LUSTR.OPT.\n\n");
  ExpectPreview(false);
  const exports::PersistentOptions o = ws_.Options();
  // The floor as it started, but for the last shaded colour the record carries along.
  for (std::size_t w = 0; w < 15; ++w) {
    EXPECT_EQ(shade::TextureWord(o.textures[shade::kFloorTexture], w),
              shade::TextureWord(shade::StartupTexture(shade::kFloorTexture), w))
        << "word " << w;
  }
  EXPECT_EQ(o.textures[shade::kSphereTexture].diffuse, 128);
  EXPECT_EQ(o.exportTarget, 3);
  // A preview without overflow: at most 228 colours, background in entry 0.
  EXPECT_FALSE(shade::RenderPass().overflow);
  std::uint8_t r0 = 0;
  std::uint8_t g0 = 0;
  std::uint8_t b0 = 0;
  lustr_test::SurfacePalette(0, r0, g0, b0);
  EXPECT_EQ((std::vector<int>{r0, g0, b0}), (std::vector<int>{118 >> 2, 118 >> 2, 118 >> 2}));
  // The swatches: 230 the floor, 231 the sphere.
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  lustr_test::SurfacePalette(230, red, green, blue);
  EXPECT_EQ((std::vector<int>{red, green, blue}), (std::vector<int>{100 >> 2, 200 >> 2, 255 >> 2}));
  lustr_test::SurfacePalette(231, red, green, blue);
  EXPECT_EQ((std::vector<int>{red, green, blue}), (std::vector<int>{63, 63, 0}));
  // The sphere is the active texture and its switch says so.
  EXPECT_EQ(lustr::Program().sphereSwitch->caption, "Sphere (ACTIVE)");
  EXPECT_EQ(lustr::Program().floorSwitch->caption, "Floor");
}

TEST_F(SessionTest, DraggedDiffuseChangesThePreviewAfterTheRightButton) {
  Run("");
  const std::vector<std::uint8_t> before = lustr_test::ScreenPreview();
  Run(Drag(lustr_test::kDiffuse, 25) + RightClick());
  EXPECT_EQ(Sphere().diffuse, 64);  // round(0.25 x 255) = round(63.75)
  EXPECT_NE(lustr_test::ScreenPreview(), before);
  ExpectPreview(false);
}

TEST_F(SessionTest, EditsWaitForTheRightButton) {
  Run("");
  const std::vector<std::uint8_t> before = lustr_test::ScreenPreview();
  Run(Drag(lustr_test::kDiffuse, 25));
  EXPECT_EQ(Sphere().diffuse, 64);
  EXPECT_EQ(lustr_test::ScreenPreview(), before);
}

// A key that no widget takes is thrown away after two passes, so it cannot
// wait in the buffer for a later dialog.
TEST_F(SessionTest, UnwantedKeyIsDiscarded) {
  const lustr_test::InProcessResult r = Run("key z\nwait 10\n");
  EXPECT_EQ(r.backend->KeysBuffered(), 0u);
  EXPECT_EQ(r.backend->DroppedKeys(), 0u);
}

struct SliderCase {
  const char* name;
  lustr_test::SliderSpot spot;
  int k;
  std::size_t word;  // of TextureParams
  std::int16_t expected;
};

class SliderFieldTest : public SessionTest, public testing::WithParamInterface<SliderCase> {};

TEST_P(SliderFieldTest, StoresTheRoundedValue) {
  const SliderCase& c = GetParam();
  Run(Drag(c.spot, c.k));
  EXPECT_EQ(shade::TextureWord(Sphere(), c.word), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sliders, SliderFieldTest,
                         testing::Values(
                             // v is a 4-byte real: 0.3f x 255 = 76.500003 rounds up.
                             SliderCase{"Ambient30", lustr_test::kAmbient, 30, 0, 77},
                             SliderCase{"AmbientHalf", lustr_test::kAmbient, 50, 0, 128},
                             // 0.7f x 255 = 178.499997.
                             SliderCase{"Phong70", lustr_test::kPhong, 70, 2, 178},
                             // 1 + 50 x 199 / 100 = 100.5: halves go to even.
                             SliderCase{"PhongSizeHalf", {203, 41}, 50, 7, 100},
                             SliderCase{"BrillianceHalf", {203, 63}, 50, 4, 50},
                             SliderCase{"ReflectionFull", {203, 52}, 100, 3, 255}),
                         [](const testing::TestParamInfo<SliderCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, RedRecomputesHlsAndTheSwatchAtOnce) {
  Run(Drag(lustr_test::kRed, 50));
  const shade::TextureParams s = Sphere();
  EXPECT_EQ(s.red, 128);
  colour::Hls hls;
  colour::RgbToHls(colour::Rgb{128, 255, 0}, hls);
  EXPECT_EQ(s.hue, hls.hue);
  EXPECT_EQ(s.lightness, hls.lightness);
  EXPECT_EQ(s.saturation, hls.saturation);
  EXPECT_EQ(MainSlider(8)->GetValue(), static_cast<float>(hls.hue));
  EXPECT_EQ(MainSlider(9)->GetValue(), static_cast<float>(hls.lightness));
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  lustr_test::SurfacePalette(231, red, green, blue);
  EXPECT_EQ((std::vector<int>{red, green, blue}), (std::vector<int>{128 >> 2, 63, 0}));
}

TEST_F(SessionTest, HueRecomputesTheColour) {
  // Hue slider 0..360: k = 50 gives 180; the sphere's yellow is (60, 50, 100).
  Run(Drag(lustr_test::kHue, 50));
  const shade::TextureParams s = Sphere();
  colour::Rgb rgb;
  colour::HlsToRgb(colour::Hls{180, 50, 100}, rgb);
  EXPECT_EQ((std::vector<int>{s.red, s.green, s.blue}), (std::vector<int>{rgb.red, rgb.green, rgb.blue}));
  EXPECT_EQ(s.hue, 180);
  EXPECT_FLOAT_EQ(MainSlider(6)->GetValue(), static_cast<float>(rgb.green / 255.0L));
}

TEST_F(SessionTest, FloorSwitchSelectsTheFloorTexture) {
  Run(Click(lustr_test::kFloorButton) + Drag(lustr_test::kDiffuse, 25) + Click(lustr_test::kFloorButton));
  const exports::PersistentOptions o = ws_.Options();
  EXPECT_EQ(o.textures[shade::kFloorTexture].diffuse, 64);
  EXPECT_EQ(o.textures[shade::kSphereTexture].diffuse, 128);
  EXPECT_EQ(lustr::Program().activeTexture, shade::kFloorTexture);
  EXPECT_EQ(lustr::Program().floorSwitch->caption, "Floor (ACTIVE)");
  EXPECT_EQ(lustr::Program().sphereSwitch->caption, "Sphere");
  // Alpha is only for the sphere.
  EXPECT_TRUE(lustr::Program().mainMenu->FindById(11)->disabled);
}

struct LinkCase {
  const char* name;
  lustr_test::Spot modeSwitch;
  int totalK;  // link slider position, or -1 to leave the total at 1.0
  lustr_test::SliderSpot moved;
  int k;
  std::size_t partnerWord;
  std::int16_t partnerField;
  float partnerSlider;
};

class LinkTest : public SessionTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, CouplesThePartnerSlider) {
  const LinkCase& c = GetParam();
  std::string script = Click(lustr_test::kLinkButton) + Click(c.modeSwitch);
  if (c.totalK >= 0) script += Drag(lustr_test::kLinkTotal, c.totalK);
  script += RightClick() + Drag(c.moved, c.k);
  Run(script);
  EXPECT_EQ(shade::TextureWord(Sphere(), c.partnerWord), c.partnerField);
  // The partner showed linkTotal - v; the end of the pass shows its field.
  const std::int16_t partnerId = c.partnerWord == 1 ? 2 : (c.partnerWord == 2 ? 3 : 1);
  EXPECT_FLOAT_EQ(MainSlider(partnerId)->GetValue(), static_cast<float>(c.partnerField / 255.0L));
  EXPECT_EQ(shade::ByteField(c.partnerSlider), c.partnerField);
  EXPECT_FLOAT_EQ(ws_.Options().linkTotal, c.totalK >= 0 ? 1.3f : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LinkTest,
    testing::Values(
        // 1.0 - 0.25 = 0.75 on the diffuse slider, round(191.25) = 191.
        LinkCase{"AmbientDiffuse", lustr_test::kLinkSwitch1, -1, lustr_test::kAmbient, 25, 1, 191, 0.75f},
        LinkCase{"AmbientPhong", lustr_test::kLinkSwitch5, -1, lustr_test::kAmbient, 25, 2, 191, 0.75f},
        LinkCase{"DiffusePhong", lustr_test::kLinkSwitch3, -1, lustr_test::kDiffuse, 40, 2, 153, 0.6f},
        LinkCase{"PhongDiffuse", lustr_test::kLinkSwitch3, -1, lustr_test::kPhong, 40, 1, 153, 0.6f},
        // The link slider at 1.26 (k = 63 on 0..2) keeps a total of 1.3: 1.3 - 0.5 = 0.8.
        LinkCase{"OtherTotal", lustr_test::kLinkSwitch1, 63, lustr_test::kAmbient, 50, 1, 204, 0.8f},
        // 1.3 - 0.1 = 1.2 is off the diffuse slider: diffuse stays.
        LinkCase{"OutOfRangeLeavesPartner", lustr_test::kLinkSwitch1, 65, lustr_test::kAmbient, 10, 1, 128,
                 128.0f / 255.0f}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, SecondSwitchMovesTheLinkAndTheLitOneTurnsItOff) {
  // Mode 1, then 5 moves it to mode 2 (ambient with phong).
  Run(Click(lustr_test::kLinkButton) + Click(lustr_test::kLinkSwitch1) + Click(lustr_test::kLinkSwitch5) +
      RightClick() + Drag(lustr_test::kAmbient, 25));
  EXPECT_EQ(lustr::Program().linkMode, 2);
  EXPECT_EQ(Sphere().phong, 191);
  EXPECT_EQ(Sphere().diffuse, 128);
  // Selecting the lit switch again turns the link off.
  Run(Click(lustr_test::kLinkButton) + Click(lustr_test::kLinkSwitch1) + Click(lustr_test::kLinkSwitch1) +
      RightClick() + Drag(lustr_test::kAmbient, 25));
  EXPECT_EQ(lustr::Program().linkMode, 0);
  EXPECT_EQ(Sphere().diffuse, 128);
}

// White caption pixels inside a rectangle of a screenshot.
int WhitePixels(const std::vector<std::uint8_t>& rgb, int width, lustr_test::Spot centre) {
  int n = 0;
  for (int y = centre.y - 9; y <= centre.y + 9; ++y) {
    for (int x = centre.x - 9; x <= centre.x + 9; ++x) {
      const std::size_t i = static_cast<std::size_t>((y * width + x) * 3);
      n += rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255 ? 1 : 0;
    }
  }
  return n;
}

TEST_F(SessionTest, LinkSwitchesShowTheModeWithAnX) {
  const std::string shot = "move 5 195\nwait 20\nscreenshot ";
  Run(Click(lustr_test::kLinkButton) + shot + ws_.Path("off.png") + "\n" + Click(lustr_test::kLinkSwitch1) + shot +
      ws_.Path("one.png") + "\n" + Click(lustr_test::kLinkSwitch5) + shot + ws_.Path("five.png") + "\n" +
      Click(lustr_test::kLinkSwitch5) + shot + ws_.Path("none.png") + "\n" + RightClick());
  const lustr_test::Spot switches[3] = {lustr_test::kLinkSwitch1, lustr_test::kLinkSwitch3, lustr_test::kLinkSwitch5};
  const struct {
    const char* file;
    bool marked[3];
  } expected[] = {{"off.png", {false, false, false}},
                  {"one.png", {true, false, false}},
                  {"five.png", {false, false, true}},
                  {"none.png", {false, false, false}}};
  for (const auto& e : expected) {
    std::vector<std::uint8_t> rgb;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(lustr_test::ReadPng(ws_.Path(e.file), w, h, rgb));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(WhitePixels(rgb, w, switches[k]) > 0, e.marked[k]) << e.file << " switch " << (2 * k + 1);
    }
  }
  EXPECT_EQ(lustr::Program().linkMode, 0);
}

struct TransmitCase {
  const char* setting;
  std::int16_t transmit;
};

class TransmitTest : public SessionTest, public testing::WithParamInterface<TransmitCase> {};

TEST_P(TransmitTest, FlagForcesFullTransmit) {
  ws_.EditConfig("TRANSMIT FLOAT", GetParam().setting);
  // Transmit needs alpha and refraction above 0 before it can be moved.
  Run(Drag(lustr_test::kAlpha, 50) + Drag(lustr_test::kRefraction, 50) + Drag(lustr_test::kTransmit, 10));
  const shade::TextureParams s = Sphere();
  EXPECT_EQ(s.alpha, 128);
  EXPECT_EQ(s.refraction, 128);
  EXPECT_EQ(s.transmit, GetParam().transmit);
}

INSTANTIATE_TEST_SUITE_P(Settings, TransmitTest,
                         testing::Values(TransmitCase{"TRANSMIT FLOAT", 26}, TransmitCase{"TRANSMIT FLAG", 255}));

TEST_F(SessionTest, TransmitAndRefractionStayDisabledWhileOpaque) {
  Run(Drag(lustr_test::kRefraction, 50) + Drag(lustr_test::kTransmit, 50));
  EXPECT_EQ(Sphere().refraction, 0);
  EXPECT_EQ(Sphere().transmit, 0);
  EXPECT_TRUE(lustr::Program().mainMenu->FindById(15)->disabled);
  EXPECT_TRUE(lustr::Program().mainMenu->FindById(16)->disabled);
}

TEST_F(SessionTest, DitherButtonTogglesTheDisplayAndItsCaption) {
  Run(Click(lustr_test::kDitherButton) + RightClick());
  EXPECT_TRUE(shade::RenderPass().ditherMode);
  EXPECT_EQ(lustr::Program().ditherButton->caption, "Optimal Map");
  ExpectPreview(true);

  Run(Click(lustr_test::kDitherButton) + RightClick() + Click(lustr_test::kDitherButton) + RightClick());
  EXPECT_FALSE(shade::RenderPass().ditherMode);
  EXPECT_EQ(lustr::Program().ditherButton->caption, "Dither  D");
  ExpectPreview(false);
}

const std::string kMyTex =
    "\n"
    "declare my_tex = texture {\n"
    "   colour  red   1.00 green   1.00 blue   0.00\n"
    "   ambient   0.30\n"
    "   diffuse   0.50\n"
    "   phong   0.25\n"
    "   phong_size   20\n"
    "}\n"
    "\n";

TEST_F(SessionTest, ExportWritesThePovDeclarationAndAppendsTheNext) {
  // The second export offers both names again; Enter twice appends.
  Run(Click(lustr_test::kExportButton) + "type OUT\nkey Enter\ntype my tex\nkey Enter\n" +
      Click(lustr_test::kExportButton) + "key Enter\nkey Enter\n");
  EXPECT_EQ(ws_.ReadFile("OUT.DAT"), kMyTex + kMyTex);
  const exports::PersistentOptions o = ws_.Options();
  EXPECT_EQ(o.outputName, "OUT.DAT");
  EXPECT_EQ(o.textureName, "my tex");
  // The names survive into the next run.
  Run(Click(lustr_test::kExportButton) + "key Enter\nkey Enter\n");
  EXPECT_EQ(ws_.ReadFile("OUT.DAT"), kMyTex + kMyTex + kMyTex);
}

TEST_F(SessionTest, OfferedUpperCaseNameAppendsToTheFileAsTyped) {
  Run(Click(lustr_test::kExportButton) + "type out\nkey Enter\ntype my tex\nkey Enter\n" +
      Click(lustr_test::kExportButton) + "key Enter\nkey Enter\n");
  EXPECT_EQ(ws_.ReadFile("out.DAT"), kMyTex + kMyTex);
  EXPECT_FALSE(ws_.Exists("OUT.DAT"));
  EXPECT_EQ(ws_.Options().outputName, "OUT.DAT");
}

struct ExportCase {
  const char* name;
  int target;  // put into the options file before the run
  std::string script;
  std::string startTextureName;
  const char* file;  // nullptr: no file may appear
  std::string content;
  std::string outputName;
  std::string textureName;
};

class ExportTest : public SessionTest, public testing::WithParamInterface<ExportCase> {};

TEST_P(ExportTest, WritesWhatTheDialogsAskFor) {
  const ExportCase& c = GetParam();
  exports::PersistentOptions start;
  start.exportTarget = static_cast<std::uint8_t>(c.target);
  start.textureName = c.startTextureName;
  ASSERT_TRUE(exports::SaveOptions(ws_.Path("LUSTR.OPT"), start).ok);
  Run(Click(lustr_test::kExportButton) + c.script);
  if (c.file != nullptr) {
    ASSERT_TRUE(ws_.Exists(c.file));
    EXPECT_EQ(ws_.ReadFile(c.file), c.content);
  } else {
    // No file may appear: none named as the remembered output name.
    for (const auto& e : std::filesystem::directory_iterator(ws_.Dir())) {
      std::string upper = e.path().filename().string();
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
      EXPECT_NE(upper, c.outputName) << e.path();
    }
  }
  const exports::PersistentOptions o = ws_.Options();
  EXPECT_EQ(o.outputName, c.outputName);
  EXPECT_EQ(o.textureName, c.textureName);
}

const std::string kRayce =
    "0  Opaque Texture\n   1.000    0.000   0.000\n   0.000    1.000   0.000\n   0.000    0.000   1.000\n"
    "   0.000    0.000   0.000\n  0.298\n  0.502\n  0.251  20\n  0.000   0.0\n  1.0  1.0  1.0\n"
    "Constant Shading\n  0.000\n  0.000\n  1.500\n  1.000  1.000  0.000\n";

const std::string kMyPolyRay =
    "\ndefine my_tex texture {\n   surface {\n      color <1.00, 1.00, 0.00>\n      ambient 0.30\n"
    "      diffuse 0.50\n      brilliance 1\n      specular white, 0.25\n      microfacet Phong 7.50\n   }\n}\n";

const std::string kMyPov37 =
    "\n#declare my_tex = material {\n  texture {\n    pigment { rgb <1.00, 1.00, 0.00> }\n"
    "    finish { ambient 0.30 diffuse 0.50 phong 0.25 phong_size 20 }\n  }\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportTest,
    testing::Values(
        // A typed extension is kept; the offered texture name is typed over.
        ExportCase{"ExtensionKept", 3, "type tex.inc\nkey Enter\nwait 20\ntype my tex\nkey Enter\n", "", "tex.inc",
                   kMyTex, "TEX.INC", "my tex"},
        // The offered name is cut to 50 characters; blanks become "_" in the file only.
        ExportCase{"LongTextureNameOffered", 3, "type t\nkey Enter\nkey Enter\n", std::string(60, 'n'), "t.DAT",
                   "\ndeclare " + std::string(50, 'n') + kMyTex.substr(15), "T.DAT", std::string(50, 'n')},
        // Cancelling the texture name creates no file but keeps the file name.
        ExportCase{"TextureNameCancelled", 2, "type a\nkey Enter\nkey Esc\n", "old name", nullptr, "", "A.DAT",
                   "old name"},
        ExportCase{"FileNameCancelled", 3, "type b\nkey Esc\n", "old name", nullptr, "", "", "old name"},
        ExportCase{"Rayce", 0, "type r\nkey Enter\n", "old name", "r.WLD", kRayce, "R.WLD", "old name"},
        // The modern targets ask for the texture name like the PoV formats.
        ExportCase{"PolyRay", 1, "type p\nkey Enter\nwait 20\ntype my tex\nkey Enter\n", "", "p.PL", kMyPolyRay, "P.PL",
                   "my tex"},
        ExportCase{"Pov37", 5, "type p\nkey Enter\nwait 20\ntype my tex\nkey Enter\n", "", "p.INC", kMyPov37, "P.INC",
                   "my tex"},
        // A texture name that is no identifier of the target is refused and
        // stays for editing; mended, it is taken.
        ExportCase{"RefusedTextureNameMended", 5,
                   "type p\nkey Enter\nwait 20\ntype my tex;\nkey Enter\nwait 20\nkey Backspace\nkey Enter\n", "",
                   "p.INC", kMyPov37, "P.INC", "my tex"},
        ExportCase{"ReservedTextureNameCancelled", 3,
                   "type a\nkey Enter\nwait 20\ntype sphere\nkey Enter\nwait 20\nkey Esc\n", "old name", nullptr, "",
                   "A.DAT", "old name"},
        // A remembered name that would carry scene text is offered, but not taken.
        ExportCase{"RememberedInjectingNameRefused", 2, "type a\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey Esc\n",
                   "x\n#fopen F \"x\" write", nullptr, "", "A.DAT", "x\n#fopen F \"x\" write"}),
    [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

// Esc at the texture name leaves no file behind, and an existing file as
// it was.
TEST_F(SessionTest, TextureNameCancelledTouchesNoFile) {
  Run(Click(lustr_test::kExportButton) + "type a\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(ws_.Exists("a.DAT"));
  EXPECT_FALSE(ws_.Exists("A.DAT"));
  ws_.WriteFile("b.DAT", "kept\n");
  const auto before = std::filesystem::last_write_time(ws_.Path("b.DAT"));
  Run(Click(lustr_test::kExportButton) + "type b\nkey Enter\nkey Esc\n");
  EXPECT_EQ(ws_.ReadFile("b.DAT"), "kept\n");
  EXPECT_EQ(std::filesystem::last_write_time(ws_.Path("b.DAT")), before);
}

struct OfferedCase {
  const char* name;
  int target;
  std::string remembered;
  const char* written;  // what Enter, Enter appends to
  std::string outputName;
};

class OfferedNameTest : public SessionTest, public testing::WithParamInterface<OfferedCase> {};

// The remembered name ends in another target's extension: it is offered
// with this target's, so that Enter does not append PolyRay text to a .INC.
TEST_P(OfferedNameTest, TakesTheExtensionOfTheTarget) {
  const OfferedCase& c = GetParam();
  exports::PersistentOptions start;
  start.exportTarget = static_cast<std::uint8_t>(c.target);
  start.outputName = c.remembered;
  start.textureName = "my tex";
  ASSERT_TRUE(exports::SaveOptions(ws_.Path("LUSTR.OPT"), start).ok);
  Run(Click(lustr_test::kExportButton) + "key Enter\nwait 20\nkey Enter\n");
  EXPECT_TRUE(ws_.Exists(c.written));
  EXPECT_EQ(ws_.Options().outputName, c.outputName);
  for (const char* other : {"GLASS.INC", "GLASS.PL", "GLASS.DAT", "NOTES.TXT"}) {
    if (std::string(other) != c.written) {
      EXPECT_FALSE(ws_.Exists(other)) << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OfferedNameTest,
    testing::Values(OfferedCase{"IncForPolyRay", exports::kExportPolyRay, "GLASS.INC", "GLASS.PL", "GLASS.PL"},
                    OfferedCase{"PlForPov10", exports::kExportPov10, "GLASS.PL", "GLASS.DAT", "GLASS.DAT"},
                    OfferedCase{"DatStaysForPov10", exports::kExportPov10, "GLASS.DAT", "GLASS.DAT", "GLASS.DAT"},
                    OfferedCase{"OwnExtensionStays", exports::kExportPov37, "NOTES.TXT", "NOTES.TXT", "NOTES.TXT"}),
    [](const testing::TestParamInfo<OfferedCase>& info) { return std::string(info.param.name); });

// EXTENSIONS LOWER: a new file gets a lower-case extension and the name is
// kept as typed; an existing file is still found whatever its case.
TEST_F(SessionTest, LowerCaseExtensions) {
  ws_.EditConfig("PRECISION 2\n", "PRECISION 2\nEXTENSIONS LOWER\n");
  Run(Click(lustr_test::kExportButton) + "type glass\nkey Enter\nwait 20\ntype my tex\nkey Enter\n");
  EXPECT_EQ(ws_.ReadFile("glass.dat"), kMyTex);
  EXPECT_EQ(ws_.Options().outputName, "glass.dat");
  ws_.WriteFile("OLD.DAT", "old\n");
  Run(Click(lustr_test::kExportButton) + "type old\nkey Enter\nwait 20\nkey Enter\n");
  EXPECT_EQ(ws_.ReadFile("OLD.DAT"), "old\n" + kMyTex);
  EXPECT_FALSE(ws_.Exists("old.dat"));
}

// After an export the status line says what went where.
TEST_F(SessionTest, StatusLineTellsTheExport) {
  auto status = [] {
    auto* label = dynamic_cast<gui::Label*>(lustr::Program().mainMenu->FindById(lustr::ids::kStatusLine));
    return label != nullptr ? label->text : std::string("no label");
  };
  Run(Click(lustr_test::kExportButton) + "type a\nkey Enter\nkey Esc\n");
  EXPECT_EQ(status(), "Right click: render") << "nothing appended, nothing said";
  Run(Click(lustr_test::kExportButton) + "type a\nkey Enter\nwait 20\ntype t\nkey Enter\n");
  EXPECT_EQ(status(), "Sphere as PoV 1.0 in a.DAT");
  // With the floor active, the floor's texture goes.
  Run(Click(lustr_test::kFloorButton) + Click(lustr_test::kExportButton) +
      "type f\nkey Enter\nwait 20\ntype t\nkey Enter\n");
  EXPECT_EQ(status(), "Floor as PoV 1.0 in f.DAT");
  const std::string floor =
      exports::TextureDeclaration(exports::kExportPov10, ws_.Options().textures[shade::kFloorTexture], "t", 2, 1.5f);
  EXPECT_EQ(ws_.ReadFile("f.DAT"), floor);
}

TEST_F(SessionTest, ExportIntoAMissingDirectoryShowsTheCauseAndGoesOn) {
  // The pointer rests on the export button for all three pictures.
  Run("move 197 130\nwait 50\nscreenshot " + ws_.Path("before.png") + "\n" + Click(lustr_test::kExportButton) +
      "type nodir/x\nkey Enter\nwait 50\nscreenshot " + ws_.Path("message.png") + "\nkey Space\nwait 50\n" +
      "screenshot " + ws_.Path("after.png") + "\n" + Click(lustr_test::kDitherButton));
  EXPECT_FALSE(ws_.Exists("nodir"));
  EXPECT_EQ(ws_.Options().outputName, "NODIR/X.DAT");
  // The program went on: the dither button still worked.
  EXPECT_EQ(lustr::Program().ditherButton->caption, "Optimal Map");
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> message;
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("before.png"), w, h, before));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("message.png"), w, h, message));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("after.png"), w, h, after));
  // The box in the middle of the screen, then the screen as it was.
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != message[i] ? 1 : 0;
  EXPECT_GT(changed, 1000);
  EXPECT_EQ(after, before);
  EXPECT_EQ(lustr::Program().outputName, "NODIR/X.DAT");
}

struct TargetCase {
  int start;
  int clicks;
  int target;
};

class OptionsTargetTest : public SessionTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(OptionsTargetTest, NextTargetSteps) {
  exports::PersistentOptions start;
  start.exportTarget = static_cast<std::uint8_t>(GetParam().start);
  ASSERT_TRUE(exports::SaveOptions(ws_.Path("LUSTR.OPT"), start).ok);
  std::string script = Click(lustr_test::kOptionsButton);
  for (int i = 0; i < GetParam().clicks; ++i) script += Click(lustr_test::kOptionsNextTarget);
  Run(script + RightClick());
  EXPECT_EQ(ws_.Options().exportTarget, GetParam().target);
}

// Every target in turn, the last followed by the first; a target this
// build does not know starts again at the first.
INSTANTIATE_TEST_SUITE_P(Steps, OptionsTargetTest,
                         testing::Values(TargetCase{3, 1, 4}, TargetCase{exports::kExportTargetCount - 1, 1, 0},
                                         TargetCase{0, 1, 1}, TargetCase{1, 1, 2}, TargetCase{2, 1, 3},
                                         TargetCase{3, 0, 3}, TargetCase{3, exports::kExportTargetCount, 3},
                                         TargetCase{200, 1, 0}));

// The shading of the preview: the SHADING setting, the choice the options
// file keeps and the Options pop-up's switch, for the export target. The
// screen's preview follows the tests' own model of the shading shown, the
// main screen's line names it, the Brilliance slider is dotted where the
// shading ignores it, and the choice made is kept for the next start.
struct ShadingCase {
  const char* what;
  const char* setting;  // a SHADING line, or null
  std::optional<bool> kept;
  int target;
  int switches;  // clicks on the Options pop-up's shading switch
  std::optional<shading_model::RefTarget> shown;
  const char* caption;
  std::optional<bool> saved;
};

void PrintTo(const ShadingCase& c, std::ostream* os) { *os << c.what; }

class ShadingChoiceTest : public SessionTest, public testing::WithParamInterface<ShadingCase> {};

TEST_P(ShadingChoiceTest, PreviewCaptionSliderAndOptionsFile) {
  const ShadingCase& c = GetParam();
  // The test configuration's pop-up with the switch, and the main screen's line.
  ws_.EditConfig("TEXT     3 (525,584,950,750)      CM NO 1 0 'Nothing'",
                 "TEXT     5 (525,584,950,750)      CM NO 1 0 'Nothing'");
  ws_.EditConfig("LABEL   28 (7,835,471,885)        CM 0 'Right click: render'",
                 "LABEL   32 (7,835,471,885)        CM 0 ''");
  if (c.setting != nullptr) ws_.EditConfig("PRECISION 2", std::string("PRECISION 2\n") + c.setting);
  exports::PersistentOptions start;
  start.textures[shade::kSphereTexture].alpha = 170;
  start.textures[shade::kSphereTexture].refraction = 160;
  start.textures[shade::kSphereTexture].transmit = 120;
  start.textures[shade::kSphereTexture].brilliance = 5;
  start.exportTarget = static_cast<std::uint8_t>(c.target);
  start.shadingTarget = c.kept;
  ASSERT_TRUE(exports::SaveOptions(ws_.Path("LUSTR.OPT"), start).ok);

  std::string script;
  if (c.switches > 0) {
    script += Click(lustr_test::kOptionsButton);
    for (int i = 0; i < c.switches; ++i) script += Click(lustr_test::kOptionsShadingSwitch);
    script += RightClick() + RightClick();
  }
  Run(script);
  EXPECT_EQ(lustr_test::PreviewMismatches(
                lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), shade::Textures().textures, c.shown)),
            0);
  auto* line = dynamic_cast<gui::TextButton*>(lustr::Program().mainMenu->FindById(lustr::ids::kShadingCaption));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(dynamic_cast<gui::Label*>(line)->text, c.caption);
  EXPECT_EQ(MainSlider(lustr::ids::kBrilliance)->disabled, c.shown == shading_model::RefTarget::kPolyRay);
  EXPECT_EQ(ws_.Options().shadingTarget, c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ShadingChoiceTest,
    testing::Values(ShadingCase{"NoSettingShowsTheDesigns", nullptr, std::nullopt, exports::kExportPov37, 0,
                                std::nullopt, "As designed", std::nullopt},
                    ShadingCase{"TheSettingShowsPov37", "SHADING TARGET", std::nullopt, exports::kExportPov37, 0,
                                shading_model::RefTarget::kPov37, "As PoV 3.7 renders", std::nullopt},
                    ShadingCase{"TheSwitchChoosesTheTarget", nullptr, std::nullopt, exports::kExportPov37, 1,
                                shading_model::RefTarget::kPov37, "As PoV 3.7 renders", true},
                    ShadingCase{"AKeptChoiceShowsPolyRay", nullptr, true, exports::kExportPolyRay, 0,
                                shading_model::RefTarget::kPolyRay, "As PolyRay renders", true},
                    ShadingCase{"TheSwitchGoesBackToTheDesign", "SHADING TARGET", true, exports::kExportPolyRay, 1,
                                std::nullopt, "As designed", false},
                    ShadingCase{"TwiceIsTheTargetAgain", nullptr, true, exports::kExportPolyRay, 2,
                                shading_model::RefTarget::kPolyRay, "As PolyRay renders", true},
                    ShadingCase{"ATargetWithoutAModelShowsTheDesigns", "SHADING TARGET", std::nullopt,
                                exports::kExportVivid, 0, std::nullopt, "Vivid 2.0: as designed", std::nullopt}),
    [](const testing::TestParamInfo<ShadingCase>& info) { return std::string(info.param.what); });

TEST(NextExportTarget, VisitsEveryTargetOnceAndWraps) {
  std::vector<int> seen;
  std::uint8_t t = 0;
  for (int i = 0; i < exports::kExportTargetCount; ++i) {
    seen.push_back(t);
    t = lustr::NextExportTarget(t);
    EXPECT_FALSE(exports::ExportTargetName(t).empty()) << "target " << int(t) << " has no name for the caption";
  }
  EXPECT_EQ(t, 0);
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < exports::kExportTargetCount; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST_F(SessionTest, OptionsResetBringsBackTheStartTextures) {
  Run(Click(lustr_test::kFloorButton) + Drag(lustr_test::kRed, 0) + Click(lustr_test::kSphereButton) +
      Drag(lustr_test::kDiffuse, 25) + Click(lustr_test::kOptionsButton) + Click(lustr_test::kOptionsReset) +
      RightClick());
  const exports::PersistentOptions o = ws_.Options();
  EXPECT_EQ(o.textures[shade::kSphereTexture].diffuse, 128);
  EXPECT_EQ(o.textures[shade::kFloorTexture].red, 100);
  // The sliders and both swatches show it at once.
  EXPECT_FLOAT_EQ(MainSlider(2)->GetValue(), static_cast<float>(128 / 255.0L));
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  lustr_test::SurfacePalette(230, red, green, blue);
  EXPECT_EQ(red, 100 >> 2);
}

// The reset shows while the pop-up is still open: the swatch of the floor
// (its switch lies beside the pop-up) already has the start-up colour.
TEST_F(SessionTest, OptionsResetShowsAtOnce) {
  const std::string shot = "wait 20\nscreenshot ";
  Run(Click(lustr_test::kFloorButton) + Drag(lustr_test::kRed, 0) + shot + ws_.Path("before.png") + "\n" +
      Click(lustr_test::kOptionsButton) + Click(lustr_test::kOptionsReset) + shot + ws_.Path("open.png") + "\n" +
      RightClick() + shot + ws_.Path("after.png") + "\n");
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> open;
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("before.png"), w, h, before));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("open.png"), w, h, open));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("after.png"), w, h, after));
  const std::size_t face = (static_cast<std::size_t>(100) * static_cast<std::size_t>(w) + 305) * 3;
  EXPECT_NE(before[face], after[face]) << "the reset changed the floor's red";
  EXPECT_EQ(open[face], after[face]);
}

TEST_F(SessionTest, OptionsCarryOverButTheLinkStartsOff) {
  Run(Click(lustr_test::kLinkButton) + Click(lustr_test::kLinkSwitch1) + RightClick() + Drag(lustr_test::kRed, 50));
  EXPECT_EQ(ws_.Options().linkMode, 1);
  Run(Drag(lustr_test::kAmbient, 25));
  const shade::TextureParams s = Sphere();
  EXPECT_EQ(s.red, 128);
  EXPECT_EQ(s.ambient, 64);
  EXPECT_EQ(s.diffuse, 128);  // not coupled
  EXPECT_EQ(ws_.Options().linkMode, 0);
  EXPECT_FLOAT_EQ(ws_.Options().linkTotal, 1.0f);
}

// Like the scene and the configuration, the options file is found whatever
// the case of its name, and the save replaces that file instead of leaving
// a second one beside it.
TEST_F(SessionTest, OptionsFileNamedInLowerCaseIsReadAndReplaced) {
  exports::PersistentOptions start;
  start.exportTarget = 0;
  start.textureName = "kept";
  start.textures[shade::kSphereTexture].red = 77;
  ASSERT_TRUE(exports::SaveOptions(ws_.Path("lustr.opt"), start).ok);
  Run(Drag(lustr_test::kDiffuse, 25));
  EXPECT_FALSE(ws_.Exists("LUSTR.OPT"));
  exports::PersistentOptions o;
  ASSERT_TRUE(exports::LoadOptions(ws_.Path("lustr.opt"), o));
  EXPECT_EQ(o.exportTarget, 0);
  EXPECT_EQ(o.textureName, "kept");
  EXPECT_EQ(o.textures[shade::kSphereTexture].red, 77);
  EXPECT_EQ(o.textures[shade::kSphereTexture].diffuse, 64);
}

TEST_F(SessionTest, HelpPagesFollowTheirButtonsAndAMissingPageEndsTheHelp) {
  const std::string rest = "move 5 195\nwait 20\nscreenshot ";
  Run(rest + ws_.Path("before.png") + "\n" + Click(lustr_test::kHelpButton) + rest + ws_.Path("h0.png") + "\n" +
      Click(lustr_test::kHelp0PageOne) + rest + ws_.Path("h1.png") + "\n" + Click(lustr_test::kHelp1Index) + rest +
      ws_.Path("h0again.png") + "\n" + Click(lustr_test::kHelp0Missing) + rest + ws_.Path("after.png") + "\n" +
      Click(lustr_test::kDitherButton));
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> h0;
  std::vector<std::uint8_t> h1;
  std::vector<std::uint8_t> h0again;
  std::vector<std::uint8_t> after;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("before.png"), w, h, before));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("h0.png"), w, h, h0));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("h1.png"), w, h, h1));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("h0again.png"), w, h, h0again));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("after.png"), w, h, after));
  EXPECT_NE(h0, before);
  EXPECT_NE(h1, h0);
  EXPECT_EQ(h0again, h0);
  // The missing page closed the help and the screen under it came back.
  EXPECT_EQ(after, before);
  EXPECT_EQ(lustr::Program().ditherButton->caption, "Optimal Map");
}

// A help page too large to save the screen under it: when it closes, the
// main screen is drawn again with the preview it showed before, not left
// covered by the page's pixels.
TEST_F(SessionTest, ClosingAPopUpThatSavedNothingDrawsTheMainScreenAgain) {
  ws_.EditConfig("POPMENU 189 202 627 604\nLABEL   -1 (50,84,950,250)        CM 1 'Help index'",
                 "POPMENU 0 0 1000 1000\nLABEL   -1 (50,84,950,250)        CM 1 'Help index'");
  const std::string rest = "move 5 195\nwait 20\nscreenshot ";
  Run(rest + ws_.Path("before.png") + "\n" + Click(lustr_test::kHelpButton) + rest + ws_.Path("open.png") + "\n" +
      Click(lustr_test::Spot{160, 130}) + rest + ws_.Path("after.png") + "\n" + Click(lustr_test::kQuitButton));
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> open;
  std::vector<std::uint8_t> after;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("before.png"), w, h, before));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("open.png"), w, h, open));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("after.png"), w, h, after));
  EXPECT_NE(open, before);
  EXPECT_EQ(after, before);
}

// Without a STRDIALOG setting the input dialog gets a box tall enough for
// the mode's font, so cancelling it leaves the screen as it was (a 36-pixel
// box would have the large fonts draw its edit line below the saved area).
TEST_F(SessionTest, DefaultInputDialogFitsTheLargeFont) {
  ws_.EditConfig("[LIGHT]", "[SCREEN]\nMODE 640X480\n\n[LIGHT]");
  const std::string shot = "move 5 470\nwait 20\nscreenshot ";
  Run(shot + ws_.Path("before.png") + "\nkey e\nwait 50\n" + shot + ws_.Path("open.png") + "\nkey Esc\nwait 50\n" +
      shot + ws_.Path("after.png") + "\nquit\n");
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> open;
  std::vector<std::uint8_t> after;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("before.png"), w, h, before));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("open.png"), w, h, open));
  ASSERT_TRUE(lustr_test::ReadPng(ws_.Path("after.png"), w, h, after));
  EXPECT_EQ(w, 640);
  EXPECT_NE(open, before);
  EXPECT_EQ(after, before);
  const common::Rect r = lustr::Program().dialogRect;
  EXPECT_GE(r.y2 - r.y1, 60);
}

struct VersionCase {
  int version;
  std::int16_t refraction;
  std::int16_t transmit;
};

class SceneVersionTest : public SessionTest, public testing::WithParamInterface<VersionCase> {};

// An older scene file (no index of refraction; version 1 without the two
// blocks through the sphere) made from GLAZBAKE's: its sliders for light
// through the sphere stay disabled when the file lacks the rays.
TEST_P(SceneVersionTest, DisablesTheSlidersTheFileCannotShow) {
  const std::string v4 = ws_.ReadFile("TRACE.PRE");
  const int version = GetParam().version;
  const std::size_t blockWithMarker = 33835 + 2;
  std::string old = v4.substr(0, 4) + std::string(1, static_cast<char>(version)) + std::string(1, '\0') +
                    v4.substr(8, 4) + v4.substr(12, (version > 1 ? 4 : 2) * blockWithMarker);
  ws_.WriteFile("OLD.PRE", old);
  Run(Drag(lustr_test::kAlpha, 50) + Drag(lustr_test::kRefraction, 50) + Drag(lustr_test::kTransmit, 10) + RightClick(),
      {"-Told"});
  EXPECT_EQ(Sphere().alpha, 128);
  EXPECT_EQ(Sphere().refraction, GetParam().refraction);
  EXPECT_EQ(Sphere().transmit, GetParam().transmit);
  ExpectPreview(false, "OLD.PRE");
}

INSTANTIATE_TEST_SUITE_P(Versions, SceneVersionTest,
                         testing::Values(VersionCase{1, 0, 0}, VersionCase{2, 0, 0}, VersionCase{3, 128, 26}));

// The program must work with any valid menu: here one without sliders,
// with a button where the ambient slider would be, and without the pop-up
// sections.
TEST_F(SessionTest, SparseMenuWithoutPopUps) {
  ws_.WriteFile("LUSTR.CFG",
                "[RENDER]\n"
                "MENU 0 0\n"
                "TEXT  1 (627,21,960,61) CM NO 1 0 'Not a slider'\n"  // (200,4)-(306,12)
                "TEXT 20 (502,845,734,945) CM F1 1 0 'Help'\n"        // the usual places
                "TEXT 24 (753,604,985,704) CM NO 1 0 'Options'\n"
                "TEXT 25 (502,724,734,825) CM NO 1 0 'Link'\n"
                "TEXT 22 (502,604,734,704) CM NO 1 0 'Export'\n");
  Run(Click({250, 8}) + Click(lustr_test::kHelpButton) + Click(lustr_test::kOptionsButton) +
      Click(lustr_test::kLinkButton) + "key F1\n" + RightClick() + Click(lustr_test::kExportButton) +
      "type s\nkey Enter\nwait 20\ntype tx\nkey Enter\n");
  const shade::TextureParams s = Sphere();
  EXPECT_EQ(s.ambient, 76);
  EXPECT_EQ(s.diffuse, 128);
  EXPECT_EQ(lustr::Program().linkMode, 0);
  EXPECT_EQ(lustr::Program().ditherButton, nullptr);
  EXPECT_TRUE(ws_.Exists("s.DAT"));
  ExpectPreview(false);
}

}  // namespace
