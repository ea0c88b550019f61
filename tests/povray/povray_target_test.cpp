// The preview shaded as POV-Ray 3.7 renders it, against POV-Ray's own
// render of the "PoV 3.7" export in the preview scene: seeded random
// textures of every class, in scenes of different indexes, cameras and
// lights. Per class, the mean |dRGB| per channel over the edited surface's
// pixels must stay within 3 on average over the textures and within 6 for
// every texture.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/pov_scene.h"
#include "precalc/precalc_settings.h"
#include "precalc/vector.h"
#include "shade/shading.h"
#include "tests/povray/povray_support.h"

namespace {

using namespace povray_test;
using shade::TextureParams;

constexpr double kClassMean = 3.0;
constexpr double kWorstTexture = 6.0;
// Two scenes, six classes and five textures make 60 renders in a full run.
constexpr int kTexturesPerClass = 5;

// The class decides which fields RandomTexture draws and which surface is edited: the floor for
// kSeeThroughFloor, the sphere for the others. Its number also enters the seed, where scenes lie
// 16 apart: Side133 with kClear starts from 0x5eed0000 + 16 + 2. Reordering the values changes the
// textures drawn, and more than 16 would let seeds of two scenes coincide.
enum class Look { kOpaque, kMirror, kClear, kGlass, kGlassTransmit, kSeeThroughFloor };

struct ClassCase {
  const char* name;
  Look look;
};

struct SceneCase {
  // Must equal the entry's position, as it picks both the cache slot in ScenePreview and the seed.
  int index;  // in kScenes
  const char* name;
  float ior;
  // When true, ScenePreview returns DefaultPreview and reads neither ior nor the three vectors, so
  // ior has to agree with kIor by hand.
  bool defaultCamera;
  precalc::Vector cameraPos;
  precalc::Vector lookAt;
  precalc::Vector lightPos;
  std::int16_t light[3];
};

// The default scene at 1.5, and a lower camera off to the side under a
// warm light from the left, at 1.33.
const SceneCase kScenes[] = {
    {0, "Default15", 1.5f, true, {}, {}, {}, {255, 255, 255}},
    {1, "Side133", 1.33f, false, {1.8f, -5.2f, 0.6f}, {0.0f, 0.0f, -0.2f}, {-4.0f, -5.0f, 7.0f}, {255, 225, 190}},
};

const ClassCase kClasses[] = {
    {"MatteAndShiny", Look::kOpaque},
    {"Mirror", Look::kMirror},
    {"Clear", Look::kClear},
    {"Glass", Look::kGlass},
    {"GlassWithTransmit", Look::kGlassTransmit},
    {"SeeThroughFloor", Look::kSeeThroughFloor},
};

// Traces a scene at its first use and keeps it for the later classes. The pointers are needed
// because a Preview can be neither copied nor moved, its scene pointing into its own buffers.
const Preview& ScenePreview(const SceneCase& s) {
  if (s.defaultCamera) return DefaultPreview();
  static std::vector<std::unique_ptr<Preview>> made(std::size(kScenes));
  const std::size_t i = static_cast<std::size_t>(s.index);
  if (!made[i]) {
    precalc::PrecalcSettings settings;
    settings.camera.origin = s.cameraPos;
    // From the camera towards the point looked at, then scaled to the unit length the tracer's
    // set-up expects. For Side133 this is (-1.8, 5.2, -0.8), of length about 5.56, which becomes
    // roughly (-0.32, 0.94, -0.14).
    precalc::Vector dir{s.lookAt.x - s.cameraPos.x, s.lookAt.y - s.cameraPos.y, s.lookAt.z - s.cameraPos.z};
    precalc::VecNormalize(dir);
    settings.camera.dir = dir;
    settings.lightPos = s.lightPos;
    made[i] = std::make_unique<Preview>(settings, s.ior);
  }
  return *made[i];
}

// A texture of the class, every field drawn from the ranges a designer
// uses: the floor or the sphere, whichever the class edits.
TextureParams RandomTexture(Look look, std::mt19937& rng) {
  // Both ends are included: in(40, 255) adds a remainder from 0 to 215 to 40. The standard fixes
  // the sequence of mt19937 but not that of its distributions, so the plain remainder gives the
  // same textures with every standard library.
  const auto in = [&rng](int low, int high) { return static_cast<std::int16_t>(low + rng() % (high - low + 1)); };
  TextureParams t =
      shade::StartupTexture(look == Look::kSeeThroughFloor ? shade::kFloorTexture : shade::kSphereTexture);
  // The order of the draws is part of the result: a draw added, removed or moved changes the
  // fields after it and the textures that follow in the case.
  t.red = in(0, 255);
  t.green = in(0, 255);
  t.blue = in(0, 255);
  t.ambient = in(0, 120);
  t.diffuse = in(40, 255);
  t.brilliance = in(1, 6);
  t.phong = in(0, 255);
  t.phongSize = in(1, 120);
  // Cleared first, so that a class has only the effects its branch below turns on, whatever the
  // start-up texture holds.
  t.alpha = 0;
  t.reflection = 0;
  t.refraction = 0;
  t.transmit = 0;
  switch (look) {
    case Look::kOpaque:
      break;
    case Look::kMirror:
      t.reflection = in(60, 255);
      break;
    case Look::kClear:
      t.alpha = in(40, 255);
      t.transmit = in(0, 255);  // not read without refraction
      break;
    case Look::kGlass:
      t.alpha = in(40, 255);
      t.refraction = in(40, 255);
      break;
    case Look::kGlassTransmit:
      t.alpha = in(40, 255);
      t.refraction = in(40, 255);
      t.transmit = in(40, 255);
      break;
    case Look::kSeeThroughFloor:
      t.alpha = in(40, 255);
      // About half of the floors reflect as well, so the class covers transparency with and
      // without reflection.
      t.reflection = rng() % 2 == 0 ? 0 : in(20, 160);
      break;
  }
  return t;
}

class PovrayAsTarget : public testing::TestWithParam<std::tuple<SceneCase, ClassCase>> {};

TEST_P(PovrayAsTarget, PreviewFollowsTheRender) {
  REQUIRE_POVRAY();
  const SceneCase& s = std::get<0>(GetParam());
  const ClassCase& c = std::get<1>(GetParam());
  const Preview& preview = ScenePreview(s);
  ASSERT_TRUE(precalc::CameraProblem(preview.settings).empty());
  const bool floorEdited = c.look == Look::kSeeThroughFloor;
  const std::uint8_t edited = floorEdited ? precalc::kSurfaceFloor : precalc::kSurfaceSphere;
  // A seed of each scene and class, so that every case draws textures of its own.
  std::mt19937 rng(0x5eed0000u + static_cast<unsigned>(s.index) * 16u + static_cast<unsigned>(c.look));

  double sum = 0.0;
  double worst = 0.0;
  for (int n = 0; n < kTexturesPerClass; ++n) {
    shade::TextureTable textures = shade::StartupTextures();
    // The surface code doubles as the index into the texture table, which relies on the floor and
    // the sphere having the same numbers in both.
    textures[edited] = RandomTexture(c.look, rng);
    TextureParams& light = textures[shade::kLightTexture];
    light.red = s.light[0];
    light.green = s.light[1];
    light.blue = s.light[2];

    // Made anew for each texture and removed at the end of the pass. The directory's name depends
    // only on the test and the process, so two alive at once would share it, and the second would
    // wipe the first.
    Scratch scratch;
    PovrayRun run;
    std::vector<std::uint8_t> rgb;
    // The index comes from the preview, not from the scene case, so the render refracts exactly as
    // the trace did.
    ASSERT_NO_FATAL_FAILURE(Render(scratch,
                                   exports::PovPreviewScene(preview.settings, light, textures[shade::kFloorTexture],
                                                            textures[shade::kSphereTexture], preview.ior),
                                   run, rgb));
    EXPECT_TRUE(Complaints(run.messages).empty()) << run.messages;

    long total = 0;
    int pixels = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t surface =
            precalc::GetRayPar(preview.scene.blocks.primary, preview.scene.blocks.size, x, y).surface;
        // The other surface keeps its start-up texture and would only blur the result.
        if (surface != edited) continue;
        shade::Rgb shaded;
        // Asks for the kPov37 model by name; the call without this argument takes the function's
        // default.
        ASSERT_TRUE(shade::ShadePixel(preview.scene, textures, x, y, surface, shaded, shade::ShadingModel::kPov37));
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        total += std::abs(p[0] - shaded.red) + std::abs(p[1] - shaded.green) + std::abs(p[2] - shaded.blue);
        ++pixels;
      }
    }
    ASSERT_GT(pixels, 1000);
    // A channel mean, as in the limits: a total of 18000 over 1000 pixels is 6.0, just within
    // kWorstTexture.
    const double mean = static_cast<double>(total) / (3.0 * pixels);
    const TextureParams& t = textures[edited];
    // Prints the drawn fields, so a texture that misses the limit can be rebuilt without replaying
    // the generator.
    std::printf(
        "%s %s %d: mean |dRGB| %.2f (colour %d %d %d alpha %d ambient %d diffuse %d brilliance %d phong %d/%d "
        "reflection %d refraction %d transmit %d)\n",
        s.name, c.name, n, mean, t.red, t.green, t.blue, t.alpha, t.ambient, t.diffuse, t.brilliance, t.phong,
        t.phongSize, t.reflection, t.refraction, t.transmit);
    EXPECT_LE(mean, kWorstTexture) << "texture " << n;
    sum += mean;
    worst = std::max(worst, mean);
  }
  // Each texture weighs the same, however its pixels vary. Means of 1, 2, 2, 3 and 6 give 14 / 5 =
  // 2.8 and pass both limits; a second 6 in place of the 3 gives 3.4 and fails this one.
  const double classMean = sum / kTexturesPerClass;
  RecordProperty("class_mean_abs_drgb", std::to_string(classMean));
  RecordProperty("worst_mean_abs_drgb", std::to_string(worst));
  EXPECT_LE(classMean, kClassMean);
}

// Each scene is paired with each class, 12 tests in all, with names such as Side133_Glass.
INSTANTIATE_TEST_SUITE_P(Classes, PovrayAsTarget,
                         testing::Combine(testing::ValuesIn(kScenes), testing::ValuesIn(kClasses)),
                         [](const testing::TestParamInfo<std::tuple<SceneCase, ClassCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
