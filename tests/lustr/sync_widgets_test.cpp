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
#include "lustr/lustr_program.h"
#include "lustr/main_loop.h"
#include "lustr/texture_widgets.h"
#include "lustr_support.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "shade/shading.h"
#include "shade/slider_fields.h"
#include "shade/texture.h"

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
    lustr::ResetAllModules();
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
    gui::InitScreen(LUSTR_TEST_DATA_DIR "/lustr_test.cfg");
    gui::InitCursor();
    lustr::ProgramState& p = lustr::Program();
    p.mainMenu = gui::LoadMenu(LUSTR_TEST_DATA_DIR "/lustr_test.cfg", "RENDER");
    ASSERT_NE(p.mainMenu, nullptr);
    p.mainMenu->Show();
  }
  void TearDown() override { lustr::ResetAllModules(); }
};

TEST_P(SyncWidgetsTest, EnablesWhatTheTextureAndSceneCanShow) {
  const SyncCase& c = GetParam();
  lustr::ProgramState& p = lustr::Program();
  // As at start-up: the opaque sphere first, then the case.
  lustr::SyncTextureWidgets(p.mainMenu);
  p.activeTexture = static_cast<std::int16_t>(c.active);
  shade::TextureParams& t = shade::Textures().textures[static_cast<std::size_t>(c.active)];
  t.alpha = c.alpha;
  t.refraction = c.refraction;
  t.diffuse = c.diffuse;
  t.phong = c.phong;
  shade::Shading().scene.flags.sceneHasRefracted = c.refracted;
  shade::Shading().scene.flags.sceneHasTransmitted = c.transmitted;
  lustr::SyncTextureWidgets(p.mainMenu);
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
  lustr::ProgramState& p = lustr::Program();
  p.activeTexture = shade::kFloorTexture;
  lustr::SyncTextureWidgets(p.mainMenu);
  const shade::TextureParams& floor = shade::Textures().textures[shade::kFloorTexture];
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
  lustr::ProgramState& p = lustr::Program();
  p.activeTexture = shade::kSphereTexture;
  auto* transmit = dynamic_cast<gui::Slider*>(p.mainMenu->FindById(lustr::ids::kTransmit));
  ASSERT_NE(transmit, nullptr);
  for (const Case& c : cases) {
    p.transmitIsFlag = c.flag;
    transmit->SetValue(static_cast<float>(c.field / 255.0L));
    bool lastPass = false;
    lustr::DispatchWidget(transmit, lastPass);
    EXPECT_EQ(shade::Textures().textures[shade::kSphereTexture].transmit, c.expected)
        << c.field << (c.flag ? " as a flag" : " as a float");
  }
}

// Each slider of the main menu stores its value in its own field, scaled by
// 255 for a weight or a colour channel, as it is for an exponent or an HLS
// value, rounded halves to even; any other identifier stores nothing.
TEST(SliderFields, EachSliderStoresInItsOwnFieldWithItsScale) {
  namespace ids = lustr::ids;
  using Field = std::int16_t shade::TextureParams::*;
  struct Case {
    std::int16_t id;
    Field field;
    bool byte;
  };
  const Case cases[] = {
      {ids::kAmbient, &shade::TextureParams::ambient, true},
      {ids::kDiffuse, &shade::TextureParams::diffuse, true},
      {ids::kPhong, &shade::TextureParams::phong, true},
      {ids::kPhongSize, &shade::TextureParams::phongSize, false},
      {ids::kRed, &shade::TextureParams::red, true},
      {ids::kGreen, &shade::TextureParams::green, true},
      {ids::kBlue, &shade::TextureParams::blue, true},
      {ids::kHue, &shade::TextureParams::hue, false},
      {ids::kLightness, &shade::TextureParams::lightness, false},
      {ids::kSaturation, &shade::TextureParams::saturation, false},
      {ids::kAlpha, &shade::TextureParams::alpha, true},
      {ids::kReflection, &shade::TextureParams::reflection, true},
      {ids::kBrilliance, &shade::TextureParams::brilliance, false},
      {ids::kTransmit, &shade::TextureParams::transmit, true},
      {ids::kRefraction, &shade::TextureParams::refraction, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    shade::TextureParams t{};
    // 0.5 x 255 = 127.5 rounds to 128; 2.5 unscaled rounds to 2.
    const float v = c.byte ? 0.5f : 2.5f;
    ASSERT_TRUE(shade::StoreSliderValue(t, c.id, v));
    shade::TextureParams expected{};
    expected.*c.field = c.byte ? 128 : 2;
    EXPECT_EQ(std::memcmp(&t, &expected, sizeof t), 0) << "another field changed, or the wrong scale";
    EXPECT_EQ(shade::SliderTextureField(t, c.id), &(t.*c.field));
  }
  shade::TextureParams t{};
  for (std::int16_t other : {ids::kHelp, ids::kExport, ids::kQuit, ids::kSphere, std::int16_t{-1}}) {
    EXPECT_FALSE(shade::StoreSliderValue(t, other, 0.5f)) << other;
    EXPECT_EQ(shade::SliderTextureField(t, other), nullptr) << other;
  }
  const shade::TextureParams zero{};
  EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
}

}  // namespace
