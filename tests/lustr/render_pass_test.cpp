// The render pass on its own: a 320 x 200 headless screen, the scene of
// GLAZBAKE, and the heap lowered to reach the fallbacks.
#include "shade/render_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "colour/palette.h"
#include "colour/quantiser.h"
#include "gui/cursor.h"
#include "gui/palette_display.h"
#include "gui/screen.h"
#include "lustr/desktop.h"
#include "lustr/lustr_program.h"
#include "lustr/preview_view.h"
#include "lustr_support.h"
#include "platform/headless/headless_backend.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "precalc/scene_file.h"
#include "shade/preview_shading.h"
#include "shade/shading.h"
#include "shade/texture.h"
#include "tests/lustr/baked_scene.h"

namespace {

class RenderPassTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws_.ready) << "GLAZBAKE did not make a scene";
    lustr::ResetAllModules();
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend_ = backend.get();
    platform::InstallBackend(std::move(backend));
    gui::InitScreen(ws_.Path("none.cfg"));
    gui::InitCursor();
    gui::ShowCursor();
    colour::SetBackgroundColours({118, 118, 118}, {48, 48, 48});
    // The entries the preview must leave alone.
    for (std::int16_t i = 229; i <= 255; ++i) colour::SetPaletteEntry(i, static_cast<std::uint8_t>(i), 7, 9);
    gui::ApplyPalette(0, 255);
    lustr::DrawDesktop();
    ASSERT_TRUE(scene_.Load(ws_.Path("TRACE.PRE")));
    shade::Shading().scene = scene_.scene;
    shade::RenderPass().colourStore = store_.data();
  }
  void TearDown() override { lustr::ResetAllModules(); }

  // Bytes the program holds from the heap right now.
  static std::int64_t Outstanding() {
    platform::SetHeapLimit(1LL << 30);
    return (1LL << 30) - platform::LargestFreeBlock();
  }
  void ExpectTopEntriesKept() const {
    for (int i = 229; i <= 255; ++i) {
      std::uint8_t r = 0;
      std::uint8_t g = 0;
      std::uint8_t b = 0;
      lustr_test::SurfacePalette(i, r, g, b);
      EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{i >> 2, 7 >> 2, 9 >> 2})) << "entry " << i;
    }
  }
  const shade::TextureTable& Textures() const { return shade::Textures().textures; }

  lustr_test::Workspace ws_;
  platform::HeadlessBackend* backend_ = nullptr;
  lustr_test::LoadedScene scene_;
  std::array<std::uint8_t, 27068> store_{};
};

TEST_F(RenderPassTest, OptimalMapMatchesTheIndependentComputation) {
  lustr::RenderPreview();
  EXPECT_FALSE(shade::RenderPass().overflow);
  EXPECT_EQ(shade::RenderPass().lastPath, shade::RenderPath::kIndexBuffer);
  EXPECT_EQ(lustr_test::PreviewMismatches(lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), Textures())), 0);
  ExpectTopEntriesKept();
  EXPECT_TRUE(backend_->Tones().empty());
}

TEST_F(RenderPassTest, DitherModeMatchesAndLeavesTheQuantiserAlone) {
  shade::RenderPass().ditherMode = true;
  lustr::RenderPreview();
  EXPECT_EQ(colour::Quant().root, nullptr);
  EXPECT_EQ(lustr_test::PreviewMismatches(lustr_test::ExpectDithered(ws_.Path("TRACE.PRE"), Textures())), 0);
  ExpectTopEntriesKept();
}

TEST_F(RenderPassTest, ShortHeapDrawsPixelByPixelTheSamePicture) {
  lustr::RenderPreview();
  const std::vector<std::uint8_t> fast = lustr_test::ScreenPreview();
  // The quantiser's tree stays until the next render frees it; that render
  // needs it again, and no more than 6767 bytes are left beside it.
  const std::int64_t before = Outstanding();
  colour::ResetQuantState();
  const std::int64_t tree = before - Outstanding();
  gui::HideCursor();
  gui::SetDrawColour(255);
  gui::FillRect(common::Rect{9, 9, 109, 75});
  gui::ShowCursor();
  platform::SetHeapLimit(Outstanding() + tree + shade::kPreviewPixels);
  lustr::RenderPreview();
  ASSERT_FALSE(shade::RenderPass().overflow) << "the limit was too tight for the quantiser";
  EXPECT_EQ(shade::RenderPass().lastPath, shade::RenderPath::kPixelByPixel);
  EXPECT_EQ(lustr_test::ScreenPreview(), fast);
}

TEST_F(RenderPassTest, QuantiserOutOfMemoryBeepsAndDithersThisRenderOnly) {
  platform::SetHeapLimit(Outstanding() + 200);
  lustr::RenderPreview();
  EXPECT_TRUE(shade::RenderPass().overflow);
  EXPECT_EQ(shade::RenderPass().lastPath, shade::RenderPath::kDithered);
  EXPECT_FALSE(shade::RenderPass().ditherMode);
  ASSERT_EQ(backend_->Tones().size(), 1u);
  const platform::ToneRecord& tone = backend_->Tones()[0];
  EXPECT_EQ(tone.hz, 2000);
  EXPECT_TRUE(tone.stopped);
  EXPECT_EQ(tone.endMs - tone.startMs, 100u);
  EXPECT_EQ(lustr_test::PreviewMismatches(lustr_test::ExpectDithered(ws_.Path("TRACE.PRE"), Textures())), 0);
  ExpectTopEntriesKept();

  platform::SetHeapLimit(-1);
  lustr::RenderPreview();
  EXPECT_FALSE(shade::RenderPass().overflow);
  EXPECT_EQ(backend_->Tones().size(), 1u);
  EXPECT_EQ(lustr_test::PreviewMismatches(lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), Textures())), 0);
}

// Each shading kernel, both displays, and textures from the start-up ones
// to a glass sphere at the sliders' highest exponents: the picture of the
// independent computation, the colour store and shaded words of a pass of
// ShadePixel, and in a mode without direct video the rows still reach the
// screen as one block.
TEST_F(RenderPassTest, EveryKernelAndDisplayGivesTheSamePicture) {
  shade::TextureTable glass = shade::StartupTextures();
  glass[2].alpha = 160;
  glass[2].refraction = 200;
  glass[2].transmit = 100;
  glass[2].reflection = 128;
  glass[1].reflection = 60;
  shade::TextureTable highest = glass;
  for (const int i : {1, 2}) {
    highest[static_cast<std::size_t>(i)].brilliance = 100;
    highest[static_cast<std::size_t>(i)].phongSize = 200;
  }
  struct Kernel {
    const char* name;
    shade::ShadingPath path;
  };
  const Kernel kernels[] = {{"portable", shade::ShadingPath::kPortable}, {"simd", shade::ShadingPath::kSimd}};
  struct Look {
    const char* name;
    const shade::TextureTable* textures;
  };
  const shade::TextureTable startup = shade::StartupTextures();
  const Look looks[] = {{"start-up", &startup}, {"glass", &glass}, {"highest exponents", &highest}};
  for (const Kernel& k : kernels) {
    if (k.path == shade::ShadingPath::kSimd && !shade::SimdShadingAvailable()) continue;
    for (const Look& look : looks) {
      for (const bool dither : {false, true}) {
        for (const bool direct : {true, false}) {
          SCOPED_TRACE(k.name);
          SCOPED_TRACE(look.name);
          SCOPED_TRACE(dither ? "dithered" : "optimal map");
          SCOPED_TRACE(direct ? "direct video" : "no direct video");
          shade::Shading().path = k.path;
          shade::Textures().textures = *look.textures;
          shade::RenderPass().ditherMode = dither;
          gui::Screen().directVideo = direct;
          store_.fill(0xEE);
          // With the cursor hidden, the cursor's own drawing adds no changes.
          gui::HideCursor();
          const std::uint64_t before = backend_->SurfaceChanges();
          lustr::RenderPreview();
          EXPECT_LT(backend_->SurfaceChanges() - before, 8u) << "the preview went to the screen piece by piece";
          gui::ShowCursor();
          // The dithered display counts as an overflow of the optimal map.
          EXPECT_EQ(shade::RenderPass().overflow, dither);
          const lustr_test::ExpectedPreview e = dither
                                                    ? lustr_test::ExpectDithered(ws_.Path("TRACE.PRE"), *look.textures)
                                                    : lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), *look.textures);
          EXPECT_EQ(lustr_test::PreviewMismatches(e), 0);
          ExpectTopEntriesKept();

          shade::TextureTable byPixel = *look.textures;
          for (int y = 0; y < precalc::kRows; ++y) {
            for (int x = 0; x < precalc::kColumns; ++x) {
              const std::uint8_t code =
                  precalc::GetRayPar(scene_.scene.blocks.primary, scene_.scene.blocks.size, x, y).surface;
              shade::Rgb c;
              shade::ShadePixel(scene_.scene, byPixel, x, y, code, c);
              if (dither) continue;  // the dithered picture keeps no colours
              const std::uint8_t* entry = store_.data() + x * 268 + y * 4;
              ASSERT_EQ((std::vector<int>{entry[0], entry[1], entry[2], entry[3]}),
                        (std::vector<int>{c.red, c.green, c.blue, code}))
                  << "colour store " << x << "," << y;
            }
          }
          EXPECT_EQ(Textures(), byPixel) << "the shaded words differ from a pass of ShadePixel";
        }
      }
    }
  }
}

// The render shades from its copy of the scene's records: a scene in other
// blocks is copied anew, and records loaded into the same blocks are taken
// once the copy is dropped.
TEST_F(RenderPassTest, ANewSceneIsShadedNotTheCopyOfTheLastOne) {
  lustr::RenderPreview();
  const std::vector<std::uint8_t> first = lustr_test::ScreenPreview();
  ASSERT_NE(std::count(first.begin(), first.end(), std::uint8_t{0}), static_cast<long>(first.size()));

  lustr_test::LoadedScene empty;  // other blocks, nothing hit
  shade::Shading().scene = empty.scene;
  lustr::RenderPreview();
  for (std::uint8_t index : lustr_test::ScreenPreview()) ASSERT_EQ(index, 0);

  shade::Shading().scene = scene_.scene;
  lustr::RenderPreview();
  EXPECT_EQ(lustr_test::ScreenPreview(), first);

  std::fill(scene_.blocks[0].begin(), scene_.blocks[0].end(), 0);
  shade::InvalidatePreparedScene();
  lustr::RenderPreview();
  for (std::uint8_t index : lustr_test::ScreenPreview()) ASSERT_EQ(index, 0);
}

TEST_F(RenderPassTest, NothingHitGivesIndexZeroEverywhere) {
  std::fill(scene_.blocks[0].begin(), scene_.blocks[0].end(), 0);
  lustr::RenderPreview();
  EXPECT_FALSE(shade::RenderPass().overflow);
  for (std::uint8_t index : lustr_test::ScreenPreview()) ASSERT_EQ(index, 0);
  // The frame round the preview is not touched.
  EXPECT_NE(platform::GetSurface().pixels[8 * 320 + 8], 0);
}

}  // namespace
