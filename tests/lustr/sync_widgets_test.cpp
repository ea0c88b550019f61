// What the main menu's widgets show for the active texture: slider values,
// the HLS view, the swatch and the enable rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gui/cursor.h"
#include "gui/menu_loader.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "lustr_support.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "render/lustr_program.h"
#include "render/shading.h"
#include "render/texture.h"

namespace {

struct SyncCase {
  const char* name;
  int active;
  std::int16_t alpha;
  std::int16_t refraction;
  std::int16_t diffuse;
  std::int16_t phong;
  bool refracted;    // scene file version 2 and later
  bool transmitted;  // version 3 and later
  // Disabled after the sync: ambient, diffuse, phong size, alpha, brilliance, transmit, refraction.
  bool disabled[7];
};

constexpr std::int16_t kWatched[7] = {1, 2, 4, 11, 14, 15, 16};

class SyncWidgetsTest : public testing::TestWithParam<SyncCase> {
 protected:
  void SetUp() override {
    render::ResetAllModules();
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
    gui::InitScreen(LUSTR_TEST_DATA_DIR "/lustr_test.cfg");
    gui::InitCursor();
    render::ProgramState& p = render::Program();
    p.mainMenu = gui::LoadMenu(LUSTR_TEST_DATA_DIR "/lustr_test.cfg", "RENDER");
    ASSERT_NE(p.mainMenu, nullptr);
    p.mainMenu->Show();
  }
  void TearDown() override { render::ResetAllModules(); }
};

TEST_P(SyncWidgetsTest, EnablesWhatTheTextureAndSceneCanShow) {
  const SyncCase& c = GetParam();
  render::ProgramState& p = render::Program();
  // As at start-up: the opaque sphere first, then the case.
  render::SyncTextureWidgets(p.mainMenu);
  p.activeTexture = static_cast<std::int16_t>(c.active);
  render::TextureParams& t = render::Textures().textures[static_cast<std::size_t>(c.active)];
  t.alpha = c.alpha;
  t.refraction = c.refraction;
  t.diffuse = c.diffuse;
  t.phong = c.phong;
  render::Shading().scene.flags.sceneHasRefracted = c.refracted;
  render::Shading().scene.flags.sceneHasTransmitted = c.transmitted;
  render::SyncTextureWidgets(p.mainMenu);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(p.mainMenu->FindById(kWatched[k])->disabled, c.disabled[k]) << "widget " << kWatched[k];
  }
  auto* diffuse = dynamic_cast<gui::Slider*>(p.mainMenu->FindById(2));
  EXPECT_FLOAT_EQ(diffuse->GetValue(), static_cast<float>(c.diffuse / 255.0L));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SyncWidgetsTest,
    testing::Values(
        //                                   1      2      4      11     14     15     16
        SyncCase{"OpaqueSphere", 2, 0, 0, 128, 64, true, true, {false, false, false, false, false, true, true}},
        SyncCase{"Floor", 1, 0, 0, 128, 64, true, true, {false, false, false, true, false, true, true}},
        SyncCase{"ClearSphere", 2, 255, 0, 128, 64, true, true, {true, true, false, false, false, true, false}},
        SyncCase{"Refracting", 2, 128, 10, 128, 64, true, true, {false, false, false, false, false, false, false}},
        SyncCase{"NoDiffuseNoPhong", 2, 0, 0, 0, 0, true, true, {false, false, true, false, true, true, true}},
        SyncCase{"VersionOne", 2, 128, 10, 128, 64, false, false, {false, false, false, false, false, true, true}},
        // Version 2 has refracted rays, but only a file with transmitted
        // ones enables the refraction slider once alpha rises above 0.
        SyncCase{"VersionTwo", 2, 128, 10, 128, 64, true, false, {false, false, false, false, false, true, true}}),
    [](const testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

TEST_F(SyncWidgetsTest, ShowsTheHlsViewAndTheSwatchOfTheActiveTexture) {
  render::ProgramState& p = render::Program();
  p.activeTexture = render::kFloorTexture;
  render::SyncTextureWidgets(p.mainMenu);
  const render::TextureParams& floor = render::Textures().textures[render::kFloorTexture];
  // The start-up HLS numbers are placeholders; the colour (100, 200, 255) decides.
  EXPECT_NE(floor.lightness, 200);
  EXPECT_EQ(dynamic_cast<gui::Slider*>(p.mainMenu->FindById(8))->GetValue(), static_cast<float>(floor.hue));
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  lustr_test::SurfacePalette(230, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{100 >> 2, 200 >> 2, 255 >> 2}));
}

// Under TRANSMIT FLAG any transmit above 0, the smallest step included,
// becomes full transmit; 0 stays off; as a float the value stays.
TEST_F(SyncWidgetsTest, TransmitFlagTurnsEveryValueAboveZeroIntoFull) {
  struct Case {
    std::int16_t field;  // the slider's value in 255ths
    bool flag;
    std::int16_t expected;
  };
  const Case cases[] = {{0, true, 0},  {1, true, 255}, {2, true, 255}, {254, true, 255},
                        {0, false, 0}, {1, false, 1},  {2, false, 2},  {254, false, 254}};
  render::ProgramState& p = render::Program();
  p.activeTexture = render::kSphereTexture;
  auto* transmit = dynamic_cast<gui::Slider*>(p.mainMenu->FindById(render::ids::kTransmit));
  ASSERT_NE(transmit, nullptr);
  for (const Case& c : cases) {
    p.transmitIsFlag = c.flag;
    transmit->SetValue(static_cast<float>(c.field / 255.0L));
    bool lastPass = false;
    render::DispatchWidget(transmit, lastPass);
    EXPECT_EQ(render::Textures().textures[render::kSphereTexture].transmit, c.expected)
        << c.field << (c.flag ? " as a flag" : " as a float");
  }
}

// Each slider of the main menu stores its value in its own field, scaled by
// 255 for a weight or a colour channel, as it is for an exponent or an HLS
// value, rounded halves to even; any other identifier stores nothing.
TEST(SliderFields, EachSliderStoresInItsOwnFieldWithItsScale) {
  namespace ids = render::ids;
  using Field = std::int16_t render::TextureParams::*;
  struct Case {
    std::int16_t id;
    Field field;
    bool byte;
  };
  const Case cases[] = {
      {ids::kAmbient, &render::TextureParams::ambient, true},
      {ids::kDiffuse, &render::TextureParams::diffuse, true},
      {ids::kPhong, &render::TextureParams::phong, true},
      {ids::kPhongSize, &render::TextureParams::phongSize, false},
      {ids::kRed, &render::TextureParams::red, true},
      {ids::kGreen, &render::TextureParams::green, true},
      {ids::kBlue, &render::TextureParams::blue, true},
      {ids::kHue, &render::TextureParams::hue, false},
      {ids::kLightness, &render::TextureParams::lightness, false},
      {ids::kSaturation, &render::TextureParams::saturation, false},
      {ids::kAlpha, &render::TextureParams::alpha, true},
      {ids::kReflection, &render::TextureParams::reflection, true},
      {ids::kBrilliance, &render::TextureParams::brilliance, false},
      {ids::kTransmit, &render::TextureParams::transmit, true},
      {ids::kRefraction, &render::TextureParams::refraction, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    render::TextureParams t{};
    // 0.5 x 255 = 127.5 rounds to 128; 2.5 unscaled rounds to 2.
    const float v = c.byte ? 0.5f : 2.5f;
    ASSERT_TRUE(render::StoreSliderValue(t, c.id, v));
    render::TextureParams expected{};
    expected.*c.field = c.byte ? 128 : 2;
    EXPECT_EQ(std::memcmp(&t, &expected, sizeof t), 0) << "another field changed, or the wrong scale";
    EXPECT_EQ(render::SliderTextureField(t, c.id), &(t.*c.field));
  }
  render::TextureParams t{};
  for (std::int16_t other : {ids::kHelp, ids::kExport, ids::kQuit, ids::kSphere, std::int16_t{-1}}) {
    EXPECT_FALSE(render::StoreSliderValue(t, other, 0.5f)) << other;
    EXPECT_EQ(render::SliderTextureField(t, other), nullptr) << other;
  }
  const render::TextureParams zero{};
  EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
}

}  // namespace
