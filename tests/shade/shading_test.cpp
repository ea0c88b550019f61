/*
 * Checks the shading code three ways: against values worked by hand, against an independent
 * reference model, and its implementations against one another. Tests build records in memory or
 * load a baked scene, shade them with ShadePixel, and compare both the colour and the shaded words
 * that shading leaves in the texture table. The whole-preview tests take ShadePixel in row order
 * as the yardstick: they prepare the scene once, run ShadePreview on each kernel the CPU can run,
 * and expect the same pixels and the same table. Because shading writes into the table it is
 * given, a comparison starts from fresh copies of it. The last part repeats this for the shading
 * models of the export targets.
 */
#include "shade/shading.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "shade/preview_shading.h"
#include "shade/shading_kernel.h"
#include "tests/lustr/baked_scene.h"
#include "tests/support/shading_model.h"

namespace {

using precalc::RayPar;
using shade::ByteModulate;
using shade::ByteScale;
using shade::FixedPower;
using shade::Rgb;
using shade::ShadePixel;
using shade::ShadingScene;
using shade::TextureParams;
using shade::TextureTable;
using namespace shading_model;

// ---------------------------------------------------------------------------
// The arithmetic helpers.

struct ByteCase {
  std::uint16_t a;
  // Wider than a byte because ByteModulate is also tried with second operands such as 256 and
  // 0x8000; its first operand is cast down to a byte at the call.
  std::uint16_t b;
  int expected;
};

// The expected values follow (a * b >> 8) + 1. For 100 and 200 the product 20000 shifts to 78 and
// gives 79, and 255 times 255 shifts to 254 and gives 255. So a zero operand still yields 1, which
// is why shaded channels further down do not reach 0.
TEST(ShadingHelpers, ByteScaleAddsOneAfterTheShift) {
  const ByteCase cases[] = {
      {0, 0, 1}, {0, 255, 1}, {255, 0, 1}, {1, 255, 1}, {255, 255, 255}, {128, 128, 65}, {16, 16, 2}, {100, 200, 79},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(ByteScale(c.a, c.b), c.expected) << c.a << " x " << c.b;
  }
}

// Unlike ByteScale, this product over 256 is rounded up and has no added 1: 200 times 100 is
// 20000, or 78.1, and gives 79, while 128 times 128 is exactly 64. Rounding up is what makes a
// weight of 255 return the byte unchanged and a weight of 0 return 0.
TEST(ShadingHelpers, ByteModulateKeepsFullWeightAndZero) {
  for (int a = 0; a <= 255; ++a) {
    const std::uint8_t byte = static_cast<std::uint8_t>(a);
    EXPECT_EQ(ByteModulate(byte, 255), a);
    EXPECT_EQ(ByteModulate(byte, 0), 0);
  }
  const ByteCase cases[] = {
      {128, 128, 64},
      {1, 1, 1},
      {200, 100, 79},
      // A whole 16-bit texture word: the product wraps in 16 bits.
      {255, 256, 255},
      {2, 0x8000, 0},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(ByteModulate(static_cast<std::uint8_t>(c.a), c.b), c.expected) << c.a << " x " << c.b;
  }
}

// The power is a chain of n - 1 products, each shifted right by 15. A factor of 16384 halves at
// each step, so 14 products bring it to 1 and the 15th to 0. A factor of 32767 loses exactly 1 per
// step, hence 32767 - 19 = 32748 for exponent 20. The count n - 1 wraps in 16 bits, so exponent 0
// means 65535 products.
TEST(ShadingHelpers, FixedPowerRepeatsWithTruncationAndAWrappedCount) {
  struct Case {
    std::int16_t f;
    std::int16_t n;
    std::int16_t expected;
  };
  const Case cases[] = {
      {12345, 1, 12345},  // exponent 1: the factor itself
      {16384, 2, 8192},
      {16384, 15, 1},
      {16384, 16, 0},  // reaches 0 and stays there
      {1, 2, 0},       // the first product already truncates to 0
      {32767, 2, 32766},
      {32767, 20, 32748},
      {32767, 32767, 1},
      // An exponent of 0 repeats 65535 times (as 65536 would): far enough
      // for even the largest factor to reach 0.
      {32767, 0, 0},
      {32767, -1, 0},
      {20000, 2, 12207},
      {20000, 3, 7450},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedPower(c.f, c.n), c.expected) << c.f << " ^ " << c.n;
  }
}

// ---------------------------------------------------------------------------
// A small scene: four blocks that hold only the records a test puts there.

class SceneFixture {
 public:
  SceneFixture() {
    // The blocks get their full size before their addresses are taken, because assign allocates.
    // Zero bytes read as surface code 0, nothing hit, so a pixel that a test does not fill is a
    // miss.
    for (std::vector<std::uint8_t>& b : blocks_) b.assign(precalc::kParBlockSize, 0);
    // Put indexes blocks_ by Block, so the order of these pointers has to match the values of that
    // enumeration, or records would land in another ray's block.
    scene_.blocks = {blocks_[0].data(), blocks_[1].data(), blocks_[2].data(), blocks_[3].data()};
    scene_.flags.sceneHasRefracted = true;
    scene_.flags.sceneHasTransmitted = true;
  }

  // Writes one five-byte record in the layout of the scene blocks. There is no range check: x and
  // y must lie in the default grid, whose column length is used here, so this fixture does not
  // suit scenes of other sizes.
  void Put(Block block, int x, int y, const RayPar& par) {
    // Records are stored column by column, so x steps a whole column and y steps one record inside
    // it.
    std::uint8_t* r = blocks_[block].data() + x * precalc::kColumnSize + y * precalc::kRayParSize;
    // The signed factors become unsigned first so that their bit patterns split cleanly into a low
    // and a high byte: -100 is 0xFF9C and is stored as 9C, FF.
    const std::uint16_t s = static_cast<std::uint16_t>(par.specular);
    const std::uint16_t d = static_cast<std::uint16_t>(par.diffuse);
    r[0] = static_cast<std::uint8_t>(s & 0xFF);
    r[1] = static_cast<std::uint8_t>(s >> 8);
    r[2] = static_cast<std::uint8_t>(d & 0xFF);
    r[3] = static_cast<std::uint8_t>(d >> 8);
    r[4] = par.surface;
  }

  // The scene handed out points into blocks_. A copy of it shares those buffers and is valid only
  // while this fixture lives, but its flags and pointers can be changed without touching the
  // fixture.
  ShadingScene& scene() { return scene_; }

 private:
  std::array<std::vector<std::uint8_t>, 4> blocks_;
  ShadingScene scene_;
};

// ---------------------------------------------------------------------------
// ShadePixel on hand-made records.

constexpr int kX = 50;
// Together with kX this is the single pixel that the hand-made tests fill; the rest of the grid
// stays at nothing hit.
constexpr int kY = 33;
constexpr RayPar kLitFront{0, 32767, 2};          // full diffuse, no highlight
constexpr RayPar kLitHighlight{32767, 32767, 2};  // full diffuse and highlight

// A new fixture is built for each test, but inside one test textures_ lives on from one Shade call
// to the next. Shaded words therefore carry over, and tests that look at them have to allow for
// that.
class ShadePixelTest : public ::testing::Test {
 protected:
  // Shades the test pixel and fails the test if it counts as a miss, in which case the black
  // starting colour comes back. The code is passed separately from the record, so it has to agree
  // with what the test has Put there; 2 is the sphere.
  Rgb Shade(std::uint8_t code = 2) {
    Rgb colour{};
    EXPECT_TRUE(ShadePixel(scene_.scene(), textures_, kX, kY, code, colour));
    return colour;
  }

  SceneFixture scene_;
  TextureTable textures_ = shade::StartupTextures();
};

TEST_F(ShadePixelTest, PrimaryMissOrUnknownSurfaceLeavesColourUntouched) {
  // As the primary surface, 3 is refused just like 0 and the codes beyond the table, although the
  // same code is shaded when a secondary ray hits it.
  for (const std::uint8_t code : {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{4}, std::uint8_t{255}}) {
    scene_.Put(kPrimary, kX, kY, RayPar{100, 100, code});
    Rgb colour{7, 8, 9};
    EXPECT_FALSE(ShadePixel(scene_.scene(), textures_, kX, kY, code, colour)) << int{code};
    EXPECT_EQ(colour, (Rgb{7, 8, 9})) << int{code};
  }
  // The surface code is a good one here, so the coordinates alone, one column past the end and one
  // row before the start, must make the call return false and leave the colour as it was.
  Rgb colour{7, 8, 9};
  EXPECT_FALSE(ShadePixel(scene_.scene(), textures_, precalc::kColumns, 0, 2, colour));
  EXPECT_FALSE(ShadePixel(scene_.scene(), textures_, 0, -1, 2, colour));
  EXPECT_EQ(colour, (Rgb{7, 8, 9}));
}

TEST_F(ShadePixelTest, HandComputedColoursOfTheStartupSphere) {
  // ambient 76, diffuse 128, phong 64, phong size 20, colour (255, 255, 0).
  struct Case {
    const char* what;
    RayPar entry;
    Rgb expected;
  };
  // For the first case, ambient gives ByteScale(76, 255) = 76. The diffuse weight is 32767 * 128
  // >> 15 = 127, and ByteScale(127, 255) = 127, so red is 76 + 127 = 203. Blue is 0 in the
  // texture, yet each of the two terms leaves its minimum of 1, which makes 2. The highlight adds
  // 63 to every channel: blue becomes 65, and red would be 266.
  const Case cases[] = {
      {"ambient and diffuse", kLitFront, {203, 203, 2}},
      // 32767 to the 20th is 32748, weighed 63: red and green pass 255.
      {"highlight clamps", kLitHighlight, {255, 255, 65}},
      {"diffuse 0 means ambient only", {30000, 0, 2}, {76, 76, 1}},
      {"negative diffuse means ambient only", {30000, -100, 2}, {76, 76, 1}},
      {"specular 0 adds no highlight", {0, 32767, 2}, {203, 203, 2}},
      {"negative specular adds no highlight", {-5000, 32767, 2}, {203, 203, 2}},
      {"nothing lit", {0, 0, 2}, {76, 76, 1}},
  };
  for (const Case& c : cases) {
    scene_.Put(kPrimary, kX, kY, c.entry);
    EXPECT_EQ(Shade(), c.expected) << c.what;
  }
}

// The ambient term is always added and has a minimum of 1 from ByteScale. With weights of 0 the
// diffuse, highlight and mirror terms drop out entirely rather than adding their own 1, so the
// result is 1 and not 2 or more.
TEST_F(ShadePixelTest, AllZeroWeightsStillGiveOneInEveryChannel) {
  TextureParams& t = textures_[2];
  t.ambient = 0;
  t.diffuse = 0;
  t.phong = 0;
  t.reflection = 0;
  scene_.Put(kPrimary, kX, kY, kLitHighlight);
  scene_.Put(kReflected, kX, kY, RayPar{32767, 32767, 1});
  EXPECT_EQ(Shade(), (Rgb{1, 1, 1}));
}

TEST_F(ShadePixelTest, ExponentZeroActsAsAHugePower) {
  scene_.Put(kPrimary, kX, kY, kLitHighlight);
  // The record holds the largest factors, yet 65535 products take them to 0. Both the diffuse term
  // and the highlight vanish, and the ambient (76, 76, 1) is left.
  textures_[2].brilliance = 0;
  textures_[2].phongSize = 0;
  EXPECT_EQ(Shade(), (Rgb{76, 76, 1}));
  // Exponent 1 passes the diffuse factor through unchanged and brings back its 127. The phong size
  // is still 0, so blue stays at 2 instead of the 65 it has with a highlight.
  textures_[2].brilliance = 1;
  EXPECT_EQ(Shade(), (Rgb{203, 203, 2}));
}

TEST_F(ShadePixelTest, OnlyTheLowByteOfTheShadedWordsIsWritten) {
  scene_.Put(kPrimary, kX, kY, kLitFront);
  // The high bytes are set to recognisable values that must survive. 203 is 0xCB, so 0x1200
  // becomes 0x12CB and 0xFF34 becomes 0xFFCB. A full 16-bit store would clear them.
  textures_[2].shadedRed = 0x1200;
  textures_[2].shadedGreen = static_cast<std::int16_t>(0xFF34);
  textures_[2].shadedBlue = 0x00FF;
  EXPECT_EQ(Shade(), (Rgb{203, 203, 2}));
  EXPECT_EQ(static_cast<std::uint16_t>(textures_[2].shadedRed), 0x12CB);
  EXPECT_EQ(static_cast<std::uint16_t>(textures_[2].shadedGreen), 0xFFCB);
  EXPECT_EQ(static_cast<std::uint16_t>(textures_[2].shadedBlue), 0x0002);
}

// Equal colours alone would not show that the mirrored ray was skipped, so the floor's shaded word
// is checked as well: it stays 0 while the reflection is 0 and changes once the reflection is 128.
TEST_F(ShadePixelTest, ReflectionZeroSkipsTheReflectedRay) {
  scene_.Put(kPrimary, kX, kY, kLitFront);
  scene_.Put(kReflected, kX, kY, RayPar{32767, 32767, 1});
  EXPECT_EQ(Shade(), (Rgb{203, 203, 2}));
  EXPECT_EQ(textures_[1].shadedRed, 0) << "the floor was shaded for a reflection of 0";

  textures_[2].reflection = 128;
  RefPixelInput in;
  in.rays[kPrimary] = kLitFront;
  in.rays[kReflected] = RayPar{32767, 32767, 1};
  const Rgb expected = ToRgb(RefPixel(in, textures_));
  EXPECT_EQ(Shade(), expected);
  // Guards the comparison above: if the mirrored floor added nothing, the model and ShadePixel
  // could agree without the reflection having been tested.
  EXPECT_NE(expected, (Rgb{203, 203, 2}));
  EXPECT_NE(textures_[1].shadedRed, 0);
}

TEST_F(ShadePixelTest, SecondarySurfaceCodes) {
  // With a reflection of 255 ByteModulate passes the mirrored colour on unchanged, so the light's
  // minimum of 1 arrives as exactly 1 per channel: 203 becomes 204 and 2 becomes 3.
  textures_[2].reflection = 255;
  scene_.Put(kPrimary, kX, kY, kLitFront);
  struct Case {
    std::uint8_t code;
    Rgb expected;
  };
  const Case cases[] = {
      {0, {203, 203, 2}},
      // The light's texture has all weights 0: its ambient minimum of 1 is added.
      {3, {204, 204, 3}},
      // Codes beyond the table are taken as nothing hit.
      {4, {203, 203, 2}},
      {255, {203, 203, 2}},
  };
  for (const Case& c : cases) {
    // The table is kept between cases, so the word is cleared for each one. Without this the 1
    // left by code 3 would still be there for codes 4 and 255 and would look like a shaded ray.
    textures_[3].shadedRed = 0;
    scene_.Put(kReflected, kX, kY, RayPar{32767, 32767, c.code});
    EXPECT_EQ(Shade(), c.expected) << int{c.code};
    EXPECT_EQ(textures_[3].shadedRed, c.code == 3 ? 1 : 0) << int{c.code};
  }
}

TEST_F(ShadePixelTest, SecondaryContributionsClampAt255) {
  TextureParams& t = textures_[2];
  t.red = t.green = t.blue = 255;
  t.reflection = 255;
  t.alpha = 128;
  scene_.Put(kPrimary, kX, kY, kLitHighlight);
  scene_.Put(kReflected, kX, kY, RayPar{32767, 32767, 1});
  scene_.Put(kTransmitted, kX, kY, RayPar{32767, 32767, 1});
  // A white floor with ambient 255 already gives ByteScale(255, 255) = 255 by itself, and the
  // reflection of 255 passes it on whole. Added to the sphere's own light the sum exceeds a byte,
  // so a sum that wrapped would come out dark instead of white.
  textures_[1].ambient = 255;
  textures_[1].red = textures_[1].green = textures_[1].blue = 255;
  EXPECT_EQ(Shade(), (Rgb{255, 255, 255}));
}

// What is seen through the sphere, by its alpha and refraction and the
// version of the scene file.
TEST_F(ShadePixelTest, LightThroughTheSphere) {
  struct Case {
    const char* what;
    std::int16_t alpha;
    std::int16_t refraction;
    std::int16_t transmit;
    bool hasRefracted;
    bool hasTransmitted;
  };
  const Case cases[] = {
      {"opaque: nothing seen through", 0, 200, 100, true, true},
      {"plain transparency", 128, 0, 0, true, true},
      {"plain transparency ignores transmit", 128, 0, 200, true, true},
      {"fully clear", 255, 0, 0, true, true},
      {"refraction only", 200, 180, 0, true, true},
      {"refraction and transmit", 200, 180, 90, true, true},
      {"version 1: nothing seen through", 255, 0, 0, false, false},
      {"version 2: nothing seen through", 255, 180, 90, true, false},
  };
  // The refracted and the transmitted ray see differently lit floor.
  const RayPar refracted{0, 30000, 1};
  const RayPar transmitted{20000, 12000, 1};
  for (const Case& c : cases) {
    TextureTable textures = shade::StartupTextures();
    textures[2].alpha = c.alpha;
    textures[2].refraction = c.refraction;
    textures[2].transmit = c.transmit;
    // The start-up sphere has blue 0. A value of 40 lets the third channel take part in the
    // comparison with something other than its minimum.
    textures[2].blue = 40;
    // Scene and textures are built anew for each case, so neither flags nor shaded words from one
    // row can affect the next.
    SceneFixture scene;
    scene.scene().flags.sceneHasRefracted = c.hasRefracted;
    scene.scene().flags.sceneHasTransmitted = c.hasTransmitted;
    scene.Put(kPrimary, kX, kY, kLitFront);
    scene.Put(kRefracted, kX, kY, refracted);
    scene.Put(kTransmitted, kX, kY, transmitted);

    RefPixelInput in;
    in.rays[kPrimary] = kLitFront;
    in.rays[kRefracted] = refracted;
    in.rays[kTransmitted] = transmitted;
    in.hasRefracted = c.hasRefracted;
    in.hasTransmitted = c.hasTransmitted;
    // The sphere's own light without any secondary ray, taken with the case's alpha already in the
    // texture. It is the colour the pixel must keep when nothing is seen through.
    const RefColour primaryOnly = RefRay(kLitFront, textures[2], 255, textures[3]);

    Rgb colour{};
    ASSERT_TRUE(ShadePixel(scene.scene(), textures, kX, kY, 2, colour)) << c.what;
    EXPECT_EQ(colour, ToRgb(RefPixel(in, textures))) << c.what;
    // A second check that does not rest on the full model: the colour may differ from the sphere's
    // own light only when there is some alpha and the scene has both extra blocks. The version 2
    // row has refracted records but no transmitted ones, and still shows nothing.
    const bool seesThrough = c.alpha != 0 && c.hasRefracted && c.hasTransmitted;
    EXPECT_EQ(colour != ToRgb(primaryOnly), seesThrough) << c.what;
  }
}

TEST_F(ShadePixelTest, FullyClearSurfaceKeepsOnlyTheMinimumOfItsOwnLight) {
  textures_[2].alpha = 255;
  scene_.Put(kPrimary, kX, kY, kLitFront);
  scene_.scene().flags.sceneHasTransmitted = false;
  // Opacity 1: ambient and diffuse shrink to 1 each.
  EXPECT_EQ(Shade(), (Rgb{2, 2, 2}));
}

TEST_F(ShadePixelTest, NullBlocksReadAsNothingHit) {
  textures_[2].reflection = 255;
  textures_[2].alpha = 255;
  scene_.Put(kPrimary, kX, kY, kLitFront);
  // This is a copy, so clearing its pointers leaves the fixture alone. The flags in it still say
  // that refracted and transmitted records exist, which means the null pointers themselves must be
  // taken as nothing hit. The result equals that of a fully clear sphere with nothing behind it.
  ShadingScene scene = scene_.scene();
  scene.blocks.reflected = nullptr;
  scene.blocks.refracted = nullptr;
  scene.blocks.transmitted = nullptr;
  Rgb colour{};
  ASSERT_TRUE(ShadePixel(scene, textures_, kX, kY, 2, colour));
  EXPECT_EQ(colour, (Rgb{2, 2, 2}));
}

// ---------------------------------------------------------------------------
// The whole-preview pass, on each kernel.

using shade::ShadingPath;

struct PathCase {
  const char* name;
  ShadingPath path;
};
const PathCase kPaths[] = {{"portable", ShadingPath::kPortable}, {"simd", ShadingPath::kSimd}};

// The SIMD kernel is only tried where the CPU has it; the portable one
// everywhere.
bool PathRuns(const PathCase& p) { return p.path != ShadingPath::kSimd || shade::SimdShadingAvailable(); }

// ShadePixel over every pixel in row order, as the render pass shaded.
std::vector<Rgb> ShadePixelByPixel(const ShadingScene& scene, TextureTable& textures, int last = -1,
                                   shade::ShadingModel model = shade::ShadingModel::kDesign) {
  // Pixels start out black, and ShadePixel leaves a missed pixel as it is, so misses and pixels
  // after last are (0, 0, 0) in the result. The textures argument is changed: it ends up with the
  // shaded words of this pass.
  std::vector<Rgb> out(static_cast<std::size_t>(shade::kPreviewPixels));
  // A negative last stands for the whole preview here. StoreShadedThrough takes -1 differently, as
  // no pixel at all.
  const int end = last < 0 ? shade::kPreviewPixels - 1 : last;
  // The order matters although pixels do not affect each other's colour: a texture's shaded words
  // are those of the last ray that used it, so another order would leave another table.
  for (int i = 0; i <= end; ++i) {
    const int x = i % precalc::kColumns;
    const int y = i / precalc::kColumns;
    const std::uint8_t code =
        scene.blocks.primary == nullptr ? 0 : precalc::GetRayPar(scene.blocks.primary, scene.blocks.size, x, y).surface;
    ShadePixel(scene, textures, x, y, code, out[static_cast<std::size_t>(i)], model);
  }
  return out;
}

// The prepared scene is built from the scene alone. Textures, flags, kernel and shading model are
// given later, so one prepared scene serves several passes with different tables.
std::unique_ptr<shade::PreparedScene> Prepare(const ShadingScene& scene) {
  auto prepared = std::make_unique<shade::PreparedScene>();
  shade::PrepareScene(scene, *prepared);
  return prepared;
}

// Random textures and records over the whole grid against the model above.
TEST(ShadePixelSweep, MatchesTheIndependentModel) {
  std::mt19937 rng(20240611u);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // A quarter of the factors are 0 and another quarter are 0 or negative, down to -32767. That
  // keeps the rules for unlit surfaces in play, which evenly spread values would rarely reach.
  const auto randomFactor = [&]() -> std::int16_t {
    switch (below(4)) {
      case 0:
        return 0;
      case 1:
        return static_cast<std::int16_t>(-below(32768));
      default:
        return static_cast<std::int16_t>(below(32768));
    }
  };
  for (int round = 0; round < 4; ++round) {
    TextureTable textures = shade::StartupTextures();
    for (int i = 1; i <= 3; ++i) {
      TextureParams& t = textures[static_cast<std::size_t>(i)];
      // A quarter of the weights are forced to 0 or 255, an eighth to each, because those ends
      // have rules of their own: a weight of 0 drops a term and 255 passes a byte unchanged.
      for (std::int16_t* w : {&t.ambient, &t.diffuse, &t.phong, &t.reflection, &t.transmit, &t.refraction, &t.red,
                              &t.green, &t.blue, &t.alpha}) {
        *w = static_cast<std::int16_t>(below(4) == 0 ? (below(2) ? 0 : 255) : below(256));
      }
      t.brilliance = static_cast<std::int16_t>(below(8) == 0 ? 0 : 1 + below(40));
      t.phongSize = static_cast<std::int16_t>(below(8) == 0 ? 0 : 1 + below(40));
    }
    SceneFixture scene;
    std::vector<RefPixelInput> inputs(static_cast<std::size_t>(precalc::kColumns * precalc::kRows));
    for (int x = 0; x < precalc::kColumns; ++x) {
      for (int y = 0; y < precalc::kRows; ++y) {
        // Inputs are indexed column by column here, and the reading loop below uses the same
        // formula. The preview sweeps further down index row by row instead, to match the order of
        // the output pixels.
        RefPixelInput& in = inputs[static_cast<std::size_t>(x * precalc::kRows + y)];
        for (int b = 0; b < 4; ++b) {
          // A primary ray gets codes 0 to 2, so a hit is simply a code other than 0. Secondary
          // rays may also hit the light, code 3.
          in.rays[b] = RayPar{randomFactor(), randomFactor(), static_cast<std::uint8_t>(below(b == 0 ? 3 : 4))};
          scene.Put(static_cast<Block>(b), x, y, in.rays[b]);
        }
      }
    }
    for (int x = 0; x < precalc::kColumns; ++x) {
      for (int y = 0; y < precalc::kRows; ++y) {
        const RefPixelInput& in = inputs[static_cast<std::size_t>(x * precalc::kRows + y)];
        Rgb colour{};
        const bool hit = ShadePixel(scene.scene(), textures, x, y, in.rays[kPrimary].surface, colour);
        ASSERT_EQ(hit, in.rays[kPrimary].surface != 0);
        if (hit) {
          ASSERT_EQ(colour, ToRgb(RefPixel(in, textures))) << "round " << round << " pixel " << x << "," << y;
        }
      }
    }
  }
}

// A scene as GLAZBAKE writes it (index of refraction 1.5), shaded with the
// start-up textures and with a glass sphere, against the model.
TEST(ShadePixelOnGlazbakeScene, MatchesTheIndependentModel) {
  // The process id keeps test processes that run side by side out of each other's directory, and
  // leftovers under the same name are removed before baking.
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("shade_scene_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(lustr_test::BakeScene(dir)) << "GLAZBAKE did not write a scene in " << dir;
  lustr_test::LoadedScene loaded;
  ASSERT_TRUE(loaded.Load((dir / "TRACE.PRE").string()));
  // The files can go already, because Load has filled the blocks in memory and shading reads from
  // those.
  std::filesystem::remove_all(dir);
  const ShadingScene& scene = loaded.scene;
  ASSERT_TRUE(scene.flags.sceneHasRefracted && scene.flags.sceneHasTransmitted);

  TextureTable glass = shade::StartupTextures();
  glass[2].alpha = 160;
  glass[2].refraction = 200;
  glass[2].transmit = 100;
  glass[2].reflection = 128;
  glass[1].reflection = 60;
  // The sliders' highest exponents, and exponent 0 (65535 repeats).
  TextureTable highest = glass;
  TextureTable zero = glass;
  for (const int i : {1, 2}) {
    highest[static_cast<std::size_t>(i)].brilliance = 100;
    highest[static_cast<std::size_t>(i)].phongSize = 200;
    zero[static_cast<std::size_t>(i)].brilliance = 0;
    // The floor's phong size of 0 runs the 65535 products, while the sphere's 1 uses the specular
    // factor as it is, so one table covers both ends of the exponent range.
    zero[static_cast<std::size_t>(i)].phongSize = static_cast<std::int16_t>(i == 1 ? 0 : 1);
  }
  const auto prepared = Prepare(scene);
  for (const TextureTable& start : {shade::StartupTextures(), glass, highest, zero}) {
    // Both passes start from the same table but work on separate copies, so the comparison of the
    // tables below tests what each pass wrote.
    TextureTable byPixel = start;
    const std::vector<Rgb> expected = ShadePixelByPixel(scene, byPixel);
    for (const PathCase& p : kPaths) {
      if (!PathRuns(p)) continue;
      TextureTable shaded = start;
      std::vector<shade::PackedRgb> colours(static_cast<std::size_t>(shade::kPreviewPixels));
      shade::ShadePreview(*prepared, scene.flags, shaded, colours.data(), p.path);
      std::vector<Rgb> unpacked;
      for (const shade::PackedRgb c : colours) unpacked.push_back(shade::Unpack(c));
      EXPECT_EQ(unpacked, expected) << p.name;
      EXPECT_EQ(shaded, byPixel) << p.name;
    }
  }
  for (const TextureTable& start : {shade::StartupTextures(), glass}) {
    TextureTable textures = start;
    int lit = 0;
    for (int x = 0; x < precalc::kColumns; ++x) {
      for (int y = 0; y < precalc::kRows; ++y) {
        RefPixelInput in;
        for (int b = 0; b < 4; ++b)
          in.rays[b] =
              precalc::GetRayPar(loaded.blocks[static_cast<std::size_t>(b)].data(), precalc::kDefaultSceneSize, x, y);
        Rgb colour{};
        const bool hit = ShadePixel(scene, textures, x, y, in.rays[kPrimary].surface, colour);
        ASSERT_EQ(hit, in.rays[kPrimary].surface != 0) << x << "," << y;
        if (!hit) continue;
        ASSERT_EQ(colour, ToRgb(RefPixel(in, textures))) << x << "," << y;
        // Counts clearly lit pixels. A scene of misses or black records would agree with the model
        // just as well, so the threshold of 1000 proves that there was something to shade.
        if (colour.red > 100) ++lit;
      }
    }
    EXPECT_GT(lit, 1000) << "the preview came out dark";
  }
}

// Scenes of other sizes: each record is read with the column length of its
// scene, fewer rows than the default's as well as more.
TEST(ShadePixelOnGlazbakeScene, ScenesOfOtherSizesMatchTheModel) {
  // With 11 rows, a reader that used the default column length would step too far per column; with
  // 90 it would step too short. Either mistake gives records of other pixels, which the comparison
  // with the model exposes.
  for (const precalc::SceneSize size : {precalc::SceneSize{23, 11}, precalc::SceneSize{40, 90}}) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      ("shade_sized_" + std::to_string(::getpid()) + "_" + std::to_string(size.rows));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(lustr_test::BakeSizedScene(dir, size.columns, size.rows)) << dir;
    lustr_test::LoadedScene loaded;
    ASSERT_TRUE(loaded.Load((dir / "TRACE.PRE").string()));
    std::filesystem::remove_all(dir);
    // Makes sure that the loaded scene carries its own size, since ShadePixel finds its records
    // through it while the loop below reads them with the size asked for.
    ASSERT_EQ(loaded.scene.blocks.size, size);
    TextureTable textures = shade::StartupTextures();
    textures[2].alpha = 160;
    textures[2].refraction = 200;
    textures[2].transmit = 100;
    textures[2].reflection = 128;
    int hits = 0;
    for (int x = 0; x < size.columns; ++x) {
      for (int y = 0; y < size.rows; ++y) {
        RefPixelInput in;
        for (int b = 0; b < 4; ++b)
          in.rays[b] = precalc::GetRayPar(loaded.blocks[static_cast<std::size_t>(b)].data(), size, x, y);
        Rgb colour{};
        const bool hit = ShadePixel(loaded.scene, textures, x, y, in.rays[kPrimary].surface, colour);
        ASSERT_EQ(hit, in.rays[kPrimary].surface != 0) << size.columns << "x" << size.rows << " " << x << "," << y;
        if (!hit) continue;
        ++hits;
        ASSERT_EQ(colour, ToRgb(RefPixel(in, textures))) << size.columns << "x" << size.rows << " " << x << "," << y;
      }
    }
    // More than half of the pixels must hit something. For 23 by 11 the limit is 253 / 2 = 126, so
    // at least 127 hits are needed.
    EXPECT_GT(hits, size.columns * size.rows / 2);
  }
}

// Random textures and records, scene files of every version, now and then
// whole 16-bit texture words beyond the sliders' ranges and missing blocks:
// each kernel gives the colours of ShadePixel and of the model (where the
// model applies, weights 0..255) and leaves the same shaded words.
TEST(ShadePreviewSweep, EveryKernelMatchesShadePixelAndTheModel) {
  std::mt19937 rng(7130911u);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto factor = [&]() -> std::int16_t {
    switch (below(6)) {
      case 0:
        return 0;
      case 1:
        // The bound is one higher than in the sweep above, so that -32768, the one value without a
        // positive counterpart in 16 bits, can occur too.
        return static_cast<std::int16_t>(-below(32769));
      case 2:
        return static_cast<std::int16_t>(32767 - below(40));  // the longest chains
      default:
        return static_cast<std::int16_t>(below(32768));
    }
  };
  // Codes 3 and 255 count as misses for a primary ray. In the secondary list 3 is a real hit on
  // the light, and 4 and 255 are misses. Codes 1 and 2 are listed twice so that hits are frequent.
  const std::uint8_t primaryCodes[] = {0, 1, 2, 1, 2, 3, 255};
  const std::uint8_t secondaryCodes[] = {0, 1, 2, 3, 1, 2, 4, 255};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Versions 1, 2 and 3 or later of the scene file.
    precalc::SceneFlags flags;
    // The variations repeat every 3, 4 and 5 rounds. These periods share no factor, so they meet
    // in changing combinations: round 19, for instance, has whole-word textures and missing blocks
    // at once.
    flags.sceneHasRefracted = round % 3 != 0;
    flags.sceneHasTransmitted = round % 3 == 2;
    const bool wholeWords = round % 4 == 3;
    TextureTable textures = shade::StartupTextures();
    for (int i = 0; i < 4; ++i) {
      TextureParams& t = textures[static_cast<std::size_t>(i)];
      if (wholeWords) {
        // Fills the words of the texture with raw 16-bit values, negative ones included, and the
        // exponents are then overwritten. Weights outside 0 to 255 are beyond the model, so such
        // rounds only compare the kernels with ShadePixel.
        for (std::size_t w = 0; w < shade::kTextureWords; ++w) {
          shade::SetTextureWord(t, w, static_cast<std::int16_t>(rng()));
        }
        // Exponents stay where a chain ends in reasonable time, 0 included.
        t.brilliance = static_cast<std::int16_t>(below(3) == 0 ? 0 : below(3000) - 1000);
        // Values run from -1000 to 1999. The negative ones wrap to counts above 64000 products.
        t.phongSize = static_cast<std::int16_t>(below(3) == 0 ? 0 : below(3000) - 1000);
        continue;
      }
      for (std::int16_t* w : {&t.ambient, &t.diffuse, &t.phong, &t.reflection, &t.transmit, &t.refraction, &t.red,
                              &t.green, &t.blue, &t.alpha}) {
        *w = static_cast<std::int16_t>(below(4) == 0 ? (below(2) ? 0 : 255) : below(256));
      }
      t.brilliance = static_cast<std::int16_t>(below(6) == 0 ? 0 : 1 + below(100));
      t.phongSize = static_cast<std::int16_t>(below(6) == 0 ? 0 : 1 + below(200));
      // A random old value shows whether the high byte is kept and whether a texture that no ray
      // used is left alone.
      t.shadedRed = static_cast<std::int16_t>(rng());
    }
    SceneFixture fixture;
    std::vector<RefPixelInput> inputs(static_cast<std::size_t>(shade::kPreviewPixels));
    for (int x = 0; x < precalc::kColumns; ++x) {
      for (int y = 0; y < precalc::kRows; ++y) {
        RefPixelInput& in = inputs[static_cast<std::size_t>(y * precalc::kColumns + x)];
        in.hasRefracted = flags.sceneHasRefracted;
        in.hasTransmitted = flags.sceneHasTransmitted;
        for (int b = 0; b < 4; ++b) {
          const std::uint8_t code =
              b == 0 ? primaryCodes[below(std::size(primaryCodes))] : secondaryCodes[below(std::size(secondaryCodes))];
          in.rays[b] = RayPar{factor(), factor(), code};
          fixture.Put(static_cast<Block>(b), x, y, in.rays[b]);
        }
      }
    }
    ShadingScene scene = fixture.scene();
    scene.flags = flags;
    // Now and then a block is missing: its rays hit nothing.
    if (round % 5 == 4) {
      scene.blocks.reflected = nullptr;
      scene.blocks.transmitted = nullptr;
      // The model has no notion of a missing block, so its inputs are told the same thing in its
      // own terms: code 0 for both rays. The records themselves stay in the fixture, out of reach
      // of the scene copy.
      for (RefPixelInput& in : inputs) in.rays[kReflected].surface = in.rays[kTransmitted].surface = 0;
    }
    const auto prepared = Prepare(scene);

    TextureTable byPixel = textures;
    const std::vector<Rgb> expected = ShadePixelByPixel(scene, byPixel);
    if (!wholeWords) {
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::uint8_t code = inputs[i].rays[kPrimary].surface;
        // Primary codes other than 1 and 2 leave the output pixel at its initial black, so black
        // is what the model side has to expect for them.
        const Rgb model = code == 1 || code == 2 ? ToRgb(RefPixel(inputs[i], textures)) : Rgb{};
        ASSERT_EQ(expected[i], model) << "pixel " << i;
      }
    }
    for (const PathCase& p : kPaths) {
      if (!PathRuns(p)) continue;
      SCOPED_TRACE(p.name);
      TextureTable shaded = textures;
      // The buffer starts with a colour other than black, so a pass that skipped missed pixels
      // instead of writing black would be caught.
      std::vector<shade::PackedRgb> colours(static_cast<std::size_t>(shade::kPreviewPixels), 0x090909u);
      shade::ShadePreview(*prepared, scene.flags, shaded, colours.data(), p.path);
      for (std::size_t i = 0; i < colours.size(); ++i)
        ASSERT_EQ(shade::Unpack(colours[i]), expected[i]) << "pixel " << i;
      EXPECT_EQ(shaded, byPixel) << "the shaded words differ from a pass of ShadePixel";
    }
  }
}

// The shaded words after part of a pass: those of the last ray each
// texture shaded among the first pixels, and untouched for a texture that
// none of them used.
TEST(ShadePreviewSweep, ShadedWordsAfterPartOfThePass) {
  std::mt19937 rng(99u);
  SceneFixture fixture;
  for (int x = 0; x < precalc::kColumns; ++x) {
    for (int y = 0; y < precalc::kRows; ++y) {
      const int i = y * precalc::kColumns + x;
      // The floor only from row 40 on; the light's texture at one pixel.
      fixture.Put(kPrimary, x, y,
                  RayPar{static_cast<std::int16_t>(rng() % 32768), static_cast<std::int16_t>(rng() % 32768),
                         static_cast<std::uint8_t>(y < 40 ? 2 : 1 + rng() % 2)});
      // Texture 3 is used by this one reflected ray, so its shaded words must change exactly when
      // the partial pass includes pixel 3000. The values 2999 and 3000 for last lie on either side
      // of it.
      fixture.Put(kReflected, x, y, RayPar{12000, 20000, static_cast<std::uint8_t>(i == 3000 ? 3 : 2)});
      fixture.Put(kTransmitted, x, y, RayPar{100, static_cast<std::int16_t>(rng() % 32768), 2});
    }
  }
  TextureTable textures = shade::StartupTextures();
  textures[2].reflection = 100;
  textures[2].alpha = 90;
  // Marks each texture with its own word, such as 0x5A01 for the floor. A texture that is not used
  // must keep all of it, and a used one must keep the 5A in its high byte.
  for (int t = 1; t <= 3; ++t) textures[static_cast<std::size_t>(t)].shadedBlue = static_cast<std::int16_t>(0x5A00 + t);
  const auto prepared = Prepare(fixture.scene());
  for (const int last : {-1, 0, 1, 2999, 3000, 4039, 4040, 6766}) {
    SCOPED_TRACE(last);
    TextureTable byPixel = textures;
    // For -1 nothing is shaded and the table is expected back unchanged. The call has to be
    // skipped, because ShadePixelByPixel would take -1 as the whole preview.
    if (last >= 0) ShadePixelByPixel(fixture.scene(), byPixel, last);
    TextureTable shaded = textures;
    shade::StoreShadedThrough(*prepared, fixture.scene().flags, shaded, last);
    EXPECT_EQ(shaded, byPixel);
  }
}

// The kernels on their own: light factors at the edges of the exponent
// chains, exponents from 0 (65535 repeats, ending early at 0) to the
// highest, and counts that are not whole SIMD groups.
TEST(ShadingKernels, ExponentChainsEndExactlyAsTheModelSays) {
  // 181 is the largest factor whose square still truncates to 0, as 181 * 181 = 32761 is below
  // 32768. 23170 squared gives 16383, just short of one half, and the values near 32767 make the
  // longest chains. Negative factors and 0 must add no light.
  const std::int16_t factors[] = {1, 2, 3, 181, 16384, 23170, 30000, 32000, 32700, 32766, 32767, -1, -32768, 0};
  const std::int16_t exponents[] = {0, -1, -32768, 1, 2, 3, 15, 16, 100, 200, 1000, 32767};
  std::vector<std::int16_t> specularIn;
  std::vector<std::int16_t> diffuseIn;
  for (const std::int16_t a : factors) {
    for (const std::int16_t b : factors) {
      specularIn.push_back(a);
      diffuseIn.push_back(b);
    }
  }
  // The 14 factors make 196 pairs, and dropping three leaves 193 entries: twelve groups of 16 and
  // a single entry over, which exercises the incomplete last group.
  const int n = static_cast<int>(specularIn.size()) - 3;  // not a multiple of 16
  // A kernel that works in whole groups may touch entries past n, so inputs and output have room
  // for one more group. Only the first n results are checked.
  specularIn.resize(specularIn.size() + shade::kShadeLanes);
  diffuseIn.resize(diffuseIn.size() + shade::kShadeLanes);
  const TextureParams light = shade::StartupTexture(3);
  for (const std::int16_t brilliance : exponents) {
    for (const std::int16_t phongSize : {std::int16_t{0}, std::int16_t{1}, std::int16_t{20}, std::int16_t{200}}) {
      TextureParams t = shade::StartupTexture(2);
      t.brilliance = brilliance;
      t.phongSize = phongSize;
      // Full weights let the end of a chain show as strongly as it can; a small weight could hide
      // a difference of one step.
      t.diffuse = 255;
      t.phong = 255;
      // The full weights of 255 given here have to match the 255 passed to RefRay below, or the
      // two sides would compute different colours.
      const shade::RayShader shader = shade::MakeRayShader(t, shade::SurfaceColour(t), {255, 255, 255, 255}, light);
      for (const PathCase& p : kPaths) {
        if (!PathRuns(p)) continue;
        std::vector<shade::PackedRgb> out(specularIn.size(), 0);
        if (p.path == ShadingPath::kSimd) {
          shade::ShadeEntriesSimd(shader, specularIn.data(), diffuseIn.data(), n, out.data());
        } else {
          shade::ShadeEntriesPortable(shader, specularIn.data(), diffuseIn.data(), n, out.data());
        }
        for (int i = 0; i < n; ++i) {
          const RefColour m =
              RefRay(RayPar{specularIn[static_cast<std::size_t>(i)], diffuseIn[static_cast<std::size_t>(i)], 2}, t, 255,
                     light);
          const Rgb got = shade::Unpack(out[static_cast<std::size_t>(i)]);
          ASSERT_EQ(got, ToRgb(m)) << p.name << ": factors " << specularIn[static_cast<std::size_t>(i)] << ", "
                                   << diffuseIn[static_cast<std::size_t>(i)] << " exponents " << brilliance << ", "
                                   << phongSize;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The shading as the export targets render.

using shade::ShadingModel;

struct TargetCase {
  const char* name;
  ShadingModel model;
  RefTarget ref;
};
const TargetCase kTargets[] = {{"PoV 3.7", ShadingModel::kPov37, RefTarget::kPov37},
                               {"PolyRay", ShadingModel::kPolyRay, RefTarget::kPolyRay}};

// Pixel (kX, kY) of scene shaded as model says by ShadePixel and by the
// whole pass on every kernel, which must agree with each other and leave
// the same shaded words; ShadePixel's colour.
Rgb ShadeEveryWay(const ShadingScene& scene, const TextureTable& textures, std::uint8_t code, ShadingModel model) {
  // ShadePixel shades one pixel while ShadePreview runs over the whole grid, yet their shaded
  // words are compared. That works only if the scene has no other hit than (kX, kY), and the code
  // must be 1 or 2 for the pixel to count as one.
  TextureTable byPixel = textures;
  Rgb colour{};
  EXPECT_TRUE(ShadePixel(scene, byPixel, kX, kY, code, colour, model));
  const auto prepared = Prepare(scene);
  for (const PathCase& p : kPaths) {
    if (!PathRuns(p)) continue;
    TextureTable shaded = textures;
    std::vector<shade::PackedRgb> colours(static_cast<std::size_t>(shade::kPreviewPixels));
    shade::ShadePreview(*prepared, scene.flags, shaded, colours.data(), p.path, model);
    // Preview pixels are in row order, unlike the records in the scene blocks, so the index is y
    // times the number of columns plus x.
    EXPECT_EQ(shade::Unpack(colours[static_cast<std::size_t>(kY * precalc::kColumns + kX)]), colour) << p.name;
    EXPECT_EQ(shaded, byPixel) << p.name << ": shaded words";
  }
  return colour;
}

// One pixel's records: a lit sphere, the floor in the mirror, the floor
// seen through differently along the refracted and the straight ray.
struct TargetPixel {
  RefPixelInput in;
  TextureTable textures = shade::StartupTextures();
  // The surface seen at the pixel. It replaces the code stored in the primary record, both in the
  // scene and in the model's input, so a test can change from sphere to floor by setting this
  // alone.
  std::uint8_t code = 2;

  TargetPixel() {
    in.rays[kPrimary] = RayPar{9000, 20000, 2};
    in.rays[kReflected] = RayPar{0, 25000, 1};
    in.rays[kRefracted] = RayPar{0, 30000, 1};
    in.rays[kTransmitted] = RayPar{15000, 12000, 1};
    TextureParams& t = textures[2];
    t.red = 200;
    t.green = 100;
    t.blue = 50;
    t.brilliance = 3;
  }
  // The scene returned points into the caller's fixture, which must therefore outlive it. The
  // fixture is a parameter and not a local for that reason.
  ShadingScene Scene(SceneFixture& fixture) const {
    for (int b = 0; b < 4; ++b) fixture.Put(static_cast<Block>(b), kX, kY, in.rays[b]);
    // Writes the primary record a second time with the same factors but the chosen surface code,
    // replacing the one that the loop has just put there.
    fixture.Put(kPrimary, kX, kY, RayPar{in.rays[kPrimary].specular, in.rays[kPrimary].diffuse, code});
    ShadingScene scene = fixture.scene();
    scene.flags.sceneHasRefracted = in.hasRefracted;
    scene.flags.sceneHasTransmitted = in.hasTransmitted;
    return scene;
  }
  Rgb Shade(ShadingModel model) const {
    SceneFixture fixture;
    return ShadeEveryWay(Scene(fixture), textures, code, model);
  }
  Rgb Model(RefTarget target) const {
    // Works on a copy so that the pixel keeps its own input and can be changed and shaded again.
    RefPixelInput copy = in;
    copy.rays[kPrimary].surface = code;
    return ToRgb(RefPixelAsTarget(copy, textures, target));
  }
};

// The rows of the targets' shading, one case each: the pixel shaded as
// the target says (every way, against the model), then changed in a way
// that the row says must change the colour, or must not.
TEST(TargetShading, EachRuleOfTheTargetsShading) {
  struct Case {
    const char* what;
    // Plain function pointers are enough because the lambdas below capture nothing; the pixel to
    // work on is handed to them.
    void (*setUp)(TargetPixel&);
    void (*change)(TargetPixel&);
    bool changes;  // whether the change shows in the target's colour
  };
  const Case cases[] = {
      {"a see-through floor shows nothing through it",
       [](TargetPixel& p) {
         p.code = 1;
         p.textures[1].alpha = 200;
         p.textures[1].reflection = 90;
       },
       [](TargetPixel& p) {
         p.in.rays[kTransmitted] = RayPar{0, 32767, 2};
       },
       false},
      {"the floor's own light and mirror still count",
       [](TargetPixel& p) {
         p.code = 1;
         p.textures[1].alpha = 200;
         p.textures[1].reflection = 90;
       },
       [](TargetPixel& p) {
         p.in.rays[kReflected] = RayPar{0, 32767, 2};
       },
       true},
      {"an opaque sphere shows nothing through it", [](TargetPixel&) {},
       [](TargetPixel& p) { p.in.rays[kRefracted].diffuse = 1000; }, false},
      {"refraction: the refracted record only",
       [](TargetPixel& p) {
         p.textures[2].alpha = 160;
         p.textures[2].refraction = 200;
       },
       [](TargetPixel& p) {
         p.in.rays[kTransmitted] = RayPar{0, 32767, 2};
       },
       false},
      {"refraction and transmit: still the refracted record only",
       [](TargetPixel& p) {
         p.textures[2].alpha = 160;
         p.textures[2].refraction = 150;
         p.textures[2].transmit = 100;
       },
       [](TargetPixel& p) {
         p.in.rays[kTransmitted] = RayPar{0, 32767, 2};
       },
       false},
      {"refraction and transmit: transmit weighs the refracted record",
       [](TargetPixel& p) {
         p.textures[2].alpha = 160;
         p.textures[2].refraction = 150;
         p.textures[2].transmit = 100;
       },
       [](TargetPixel& p) { p.textures[2].transmit = 0; }, true},
      {"plain transparency: the straight record only", [](TargetPixel& p) { p.textures[2].alpha = 160; },
       [](TargetPixel& p) {
         p.in.rays[kRefracted] = RayPar{0, 32767, 2};
       },
       false},
      {"plain transparency ignores transmit", [](TargetPixel& p) { p.textures[2].alpha = 160; },
       [](TargetPixel& p) { p.textures[2].transmit = 200; }, false},
      {"a scene without the straight block shows nothing through",
       [](TargetPixel& p) {
         p.textures[2].alpha = 255;
         p.in.hasTransmitted = false;
       },
       [](TargetPixel& p) {
         p.in.rays[kTransmitted] = RayPar{0, 32767, 2};
       },
       false},
  };
  for (const TargetCase& target : kTargets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(target.name) + ": " + c.what);
      TargetPixel pixel;
      c.setUp(pixel);
      const Rgb before = pixel.Shade(target.model);
      EXPECT_EQ(before, pixel.Model(target.ref));
      c.change(pixel);
      // The model is checked before and after the change, and the two colours are then compared
      // with each other. A rule is thus tested directly, even for the rows where the right answer
      // is that nothing happens.
      const Rgb after = pixel.Shade(target.model);
      EXPECT_EQ(after, pixel.Model(target.ref));
      EXPECT_EQ(before != after, c.changes)
          << "before " << int{before.red} << "," << int{before.green} << "," << int{before.blue};
    }
  }
}

// Where the targets agree with the design and where they part: an opaque
// texture is the design's for POV-Ray and the design's with brilliance 1
// for PolyRay, on floor and sphere, in the mirror too.
TEST(TargetShading, BrillianceAndOpaqueTextures) {
  for (const std::uint8_t code : {std::uint8_t{1}, std::uint8_t{2}}) {
    SCOPED_TRACE(int{code});
    TargetPixel pixel;
    pixel.code = code;
    for (const int i : {1, 2}) {
      // Brilliance 4 reduces the primary diffuse factor from 20000 through 12207 and 7450 to 4547.
      // Ignoring it, as PolyRay shading does, keeps 20000 and gives a visibly different colour.
      // Both textures are changed because the mirrored ray hits the floor.
      pixel.textures[static_cast<std::size_t>(i)].brilliance = 4;
      pixel.textures[static_cast<std::size_t>(i)].reflection = 120;
    }
    const Rgb design = pixel.Shade(ShadingModel::kDesign);
    EXPECT_EQ(pixel.Shade(ShadingModel::kPov37), design);
    const Rgb polyray = pixel.Shade(ShadingModel::kPolyRay);
    EXPECT_EQ(polyray, pixel.Model(RefTarget::kPolyRay));
    EXPECT_NE(polyray, design);
    // The PolyRay colour was taken with brilliance 4. It has to equal the design's colour with
    // brilliance 1, which shows that the exponent is the only point where the two part for opaque
    // textures.
    for (const int i : {1, 2}) pixel.textures[static_cast<std::size_t>(i)].brilliance = 1;
    EXPECT_EQ(polyray, pixel.Shade(ShadingModel::kDesign));
  }
}

// The record seen through is shaded as if seen directly: a white sphere
// adds to its own faint light exactly the floor pixel that the straight
// record would be, weighed only by the target's alpha (the design also
// dims the floor's own light by the sphere's alpha).
TEST(TargetShading, AWhiteSphereAddsTheFloorAsSeenDirectly) {
  for (const std::int16_t alpha : {std::int16_t{255}, std::int16_t{200}}) {
    TargetPixel pixel;
    pixel.in.rays[kPrimary] = RayPar{0, 20000, 2};
    TextureParams& t = pixel.textures[2];
    t.red = t.green = t.blue = 255;
    t.alpha = alpha;
    // Splits the pixel into its two parts: own is the sphere with nothing behind it, and floor is
    // the transmitted record used as a primary hit on the floor. Their weighted sum has to give
    // the whole pixel.
    TargetPixel own = pixel;
    own.in.hasTransmitted = false;
    TargetPixel floor = pixel;
    floor.code = 1;
    floor.in.rays[kPrimary] = pixel.in.rays[kTransmitted];
    for (const TargetCase& target : kTargets) {
      SCOPED_TRACE(std::string(target.name) + " alpha " + std::to_string(alpha));
      const Rgb a = own.Shade(target.model);
      const Rgb b = floor.Shade(target.model);
      const std::uint8_t w = shade::SeenThroughAlpha(target.model, static_cast<std::uint8_t>(alpha));
      // A white sphere tints with 255, which ByteModulate passes unchanged, so the alpha is the
      // one weight left. The sum is cast to a byte without clamping, so the chosen records and
      // weights must keep it at 255 or below.
      const auto add = [w](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(x + ByteModulate(y, w));
      };
      EXPECT_EQ(pixel.Shade(target.model), (Rgb{add(a.red, b.red), add(a.green, b.green), add(a.blue, b.blue)}));
    }
  }
}

// Worked by hand: a glass sphere (colour 200, 100, 50, alpha 128,
// refraction 150, transmit 100) in front of the start-up floor, lit fully,
// seen as if directly: (96, 191, 243). The sphere's own ambient light is
// (30, 15, 8); the two terms add what the target's alpha lets through,
// 71 for POV-Ray, 64 for PolyRay.
TEST(TargetShading, HandComputedGlass) {
  TargetPixel pixel;
  pixel.in.rays[kPrimary] = RayPar{0, 0, 2};
  pixel.in.rays[kRefracted] = RayPar{0, 32767, 1};
  TextureParams& t = pixel.textures[2];
  t.alpha = 128;
  t.refraction = 150;
  t.transmit = 100;
  t.brilliance = 1;
  EXPECT_EQ(shade::SeenThroughAlpha(ShadingModel::kPov37, 128), 71);
  EXPECT_EQ(shade::SeenThroughAlpha(ShadingModel::kPolyRay, 128), 64);
  // The light seen through adds (22, 22, 14) to the sphere's own (30, 15, 8), which makes (52, 37,
  // 22). With the lower alpha of 64 it adds (20, 19, 12) and makes (50, 34, 20).
  EXPECT_EQ(pixel.Shade(ShadingModel::kPov37), (Rgb{52, 37, 22}));
  EXPECT_EQ(pixel.Shade(ShadingModel::kPolyRay), (Rgb{50, 34, 20}));
  EXPECT_EQ(pixel.Model(RefTarget::kPov37), (Rgb{52, 37, 22}));
  EXPECT_EQ(pixel.Model(RefTarget::kPolyRay), (Rgb{50, 34, 20}));
}

TEST(TargetShading, SeenThroughAlphaOfEveryAlpha) {
  for (int a = 0; a < 256; ++a) {
    const auto alpha = static_cast<std::uint8_t>(a);
    // The design uses alpha as it stands. The targets bend it, so a middle value such as 128 lets
    // less through, while 0 and 255 stay where they are on the POV-Ray curve.
    EXPECT_EQ(shade::SeenThroughAlpha(ShadingModel::kDesign, alpha), a);
    for (const TargetCase& target : kTargets)
      EXPECT_EQ(shade::SeenThroughAlpha(target.model, alpha), RefSeenAlpha(target.ref, a)) << target.name << " " << a;
  }
  // The ends and a few points of POV-Ray's curve.
  const int pov[][2] = {{0, 0}, {1, 0}, {64, 20}, {200, 163}, {254, 253}, {255, 255}};
  for (const auto& [a, expected] : pov)
    EXPECT_EQ(shade::SeenThroughAlpha(ShadingModel::kPov37, static_cast<std::uint8_t>(a)), expected) << a;
}

// Random textures and records over the whole grid, scene files of every
// version, and now and then whole 16-bit words: for each target, every
// kernel gives ShadePixel's colours and shaded words, and with weights in
// 0..255 the model's colours.
TEST(TargetShading, EveryKernelMatchesShadePixelAndTheModel) {
  std::mt19937 rng(5150417u);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto factor = [&]() -> std::int16_t {
    switch (below(5)) {
      case 0:
        return 0;
      case 1:
        return static_cast<std::int16_t>(-below(32769));
      default:
        return static_cast<std::int16_t>(below(32768));
    }
  };
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const TargetCase& target = kTargets[round % 2];
    precalc::SceneFlags flags;
    // Unlike the sweep above, this also covers a scene that has transmitted records but no
    // refracted ones.
    flags.sceneHasRefracted = round % 6 != 0;
    flags.sceneHasTransmitted = round % 6 != 1;
    const bool wholeWords = round % 8 == 7;
    TextureTable textures = shade::StartupTextures();
    for (int i = 0; i < 4; ++i) {
      TextureParams& t = textures[static_cast<std::size_t>(i)];
      for (std::int16_t* w : {&t.ambient, &t.diffuse, &t.phong, &t.reflection, &t.transmit, &t.refraction, &t.red,
                              &t.green, &t.blue, &t.alpha}) {
        *w = wholeWords ? static_cast<std::int16_t>(rng())
                        : static_cast<std::int16_t>(below(4) == 0 ? (below(2) ? 0 : 255) : below(256));
      }
      t.brilliance = static_cast<std::int16_t>(below(6) == 0 ? 0 : 1 + below(60));
      t.phongSize = static_cast<std::int16_t>(below(6) == 0 ? 0 : 1 + below(200));
    }
    SceneFixture fixture;
    std::vector<RefPixelInput> inputs(static_cast<std::size_t>(shade::kPreviewPixels));
    for (int x = 0; x < precalc::kColumns; ++x) {
      for (int y = 0; y < precalc::kRows; ++y) {
        RefPixelInput& in = inputs[static_cast<std::size_t>(y * precalc::kColumns + x)];
        in.hasRefracted = flags.sceneHasRefracted;
        in.hasTransmitted = flags.sceneHasTransmitted;
        for (int b = 0; b < 4; ++b) {
          // Primary codes are 0 to 2, so a code of 0 is the only miss the model side has to
          // handle. Secondary codes go up to 4, which lies beyond the table and counts as nothing
          // hit.
          in.rays[b] = RayPar{factor(), factor(), static_cast<std::uint8_t>(below(b == 0 ? 3 : 5))};
          fixture.Put(static_cast<Block>(b), x, y, in.rays[b]);
        }
      }
    }
    ShadingScene scene = fixture.scene();
    scene.flags = flags;
    const auto prepared = Prepare(scene);
    TextureTable byPixel = textures;
    const std::vector<Rgb> expected = ShadePixelByPixel(scene, byPixel, -1, target.model);
    if (!wholeWords) {
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::uint8_t code = inputs[i].rays[kPrimary].surface;
        const Rgb model = code == 0 ? Rgb{} : ToRgb(RefPixelAsTarget(inputs[i], textures, target.ref));
        ASSERT_EQ(expected[i], model) << target.name << " pixel " << i;
      }
    }
    for (const PathCase& p : kPaths) {
      if (!PathRuns(p)) continue;
      SCOPED_TRACE(p.name);
      TextureTable shaded = textures;
      // The colour already in the buffer must be replaced at every pixel, also where the expected
      // result is black because nothing was hit.
      std::vector<shade::PackedRgb> colours(static_cast<std::size_t>(shade::kPreviewPixels), 0x090909u);
      shade::ShadePreview(*prepared, scene.flags, shaded, colours.data(), p.path, target.model);
      for (std::size_t i = 0; i < colours.size(); ++i)
        ASSERT_EQ(shade::Unpack(colours[i]), expected[i]) << target.name << " pixel " << i;
      EXPECT_EQ(shaded, byPixel) << target.name << ": the shaded words differ from a pass of ShadePixel";
    }
    // The shaded words after part of the pass, as a partial pass leaves them.
    for (const int last : {0, 3000, 6766}) {
      TextureTable partial = textures;
      ShadePixelByPixel(scene, partial, last, target.model);
      // Starts from the original table and not from the one a full pass has left, since the result
      // must depend on the pixels up to last alone. StoreShadedThrough produces no colours, only
      // the words.
      TextureTable stored = textures;
      shade::StoreShadedThrough(*prepared, scene.flags, stored, last, target.model);
      EXPECT_EQ(stored, partial) << target.name << " through pixel " << last;
    }
  }
}

TEST(ShadingModule, ModuleStateShadesWithTheProgramsTextures) {
  // The module keeps its textures and scene in global state that other tests in the same process
  // can see, so the test begins from a known state.
  shade::ResetTextureState();
  shade::ResetShadingState();
  SceneFixture scene;
  scene.Put(kPrimary, kX, kY, kLitFront);
  shade::Shading().scene = scene.scene();
  Rgb colour{};
  // This overload takes no scene and no textures: it reads both from the module's state and writes
  // the shaded words back there, which the check of shadedRed confirms.
  ASSERT_TRUE(ShadePixel(kX, kY, 2, colour));
  EXPECT_EQ(colour, (Rgb{203, 203, 2}));
  EXPECT_EQ(shade::Textures().textures[2].shadedRed, 203);

  // The module's scene still points into the local fixture, whose buffers are freed when the test
  // ends. Resetting it drops those pointers, and resetting the textures clears the 203 for
  // whatever runs next.
  shade::ResetShadingState();
  shade::ResetTextureState();
  EXPECT_EQ(shade::Shading().scene.blocks.primary, nullptr);
  EXPECT_EQ(shade::Textures().textures[2].shadedRed, 0);
}

}  // namespace
