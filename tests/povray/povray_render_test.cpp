// The "PoV 3.7" export rendered by the real POV-Ray in the preview scene,
// compared with the preview's own shading of the same texture.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_text.h"
#include "export/pov_scene.h"
#include "export/texture_name.h"
#include "precalc/precalc_settings.h"
#include "precalc/tracer.h"
#include "shade/shading.h"
#include "tests/povray/povray_support.h"

namespace {

namespace fs = std::filesystem;
using namespace povray_test;
using shade::TextureParams;

// One row of the table at the end of the suite: two textures that replace the start-up sphere and
// light, and how far the two pictures may differ. The name becomes part of the test's name, so it
// must be unique in the table and hold only letters, digits and underscores.
struct RenderCase {
  const char* name;
  TextureParams sphere;
  TextureParams light;
  // Counted per colour channel on the 0 to 255 scale: at 2.0 the three channel differences of a
  // pixel may add up to 6 on average.
  double limit;  // mean |dRGB| over the sphere's pixels
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

TextureParams Sphere() { return shade::StartupTexture(shade::kSphereTexture); }
TextureParams White() { return shade::StartupTexture(shade::kLightTexture); }

// A sphere texture: the start-up one with these fields changed.
struct Look {
  // The case table names only the fields that differ, and must name them in this order, since C++
  // refuses designated initialisers out of order. A field left out takes the default given here,
  // not zero.
  std::int16_t red = 255;
  std::int16_t green = 255;
  std::int16_t blue = 0;
  std::int16_t alpha = 0;
  std::int16_t ambient = 76;
  std::int16_t diffuse = 128;
  std::int16_t brilliance = 1;
  std::int16_t phong = 64;
  std::int16_t phongSize = 20;
  std::int16_t reflection = 0;
  std::int16_t refraction = 0;
  std::int16_t transmit = 0;
};

// All twelve fields of Look are copied, so its defaults and not the start-up texture decide what a
// case leaves out. StartupTexture still supplies whatever else TextureParams holds.
TextureParams Texture(const Look& look) {
  TextureParams t = Sphere();
  t.red = look.red;
  t.green = look.green;
  t.blue = look.blue;
  t.alpha = look.alpha;
  t.ambient = look.ambient;
  t.diffuse = look.diffuse;
  t.brilliance = look.brilliance;
  t.phong = look.phong;
  t.phongSize = look.phongSize;
  t.reflection = look.reflection;
  t.refraction = look.refraction;
  t.transmit = look.transmit;
  return t;
}

// Only the colour changes; the rest of the light stays as in the start-up texture.
TextureParams Light(std::int16_t red, std::int16_t green, std::int16_t blue) {
  TextureParams t = White();
  t.red = red;
  t.green = green;
  t.blue = blue;
  return t;
}

class PovrayRender : public testing::TestWithParam<RenderCase> {};

TEST_P(PovrayRender, MatchesThePreviewOnTheSphere) {
  // The macro leaves the function by a return inside FAIL or GTEST_SKIP, so it has to stand in the
  // test body itself, ahead of the tracing and the render.
  REQUIRE_POVRAY();
  const RenderCase& c = GetParam();
  // One trace serves all the cases: it holds where the rays go, and the textures come in only when
  // ShadePixel is called.
  const Preview& preview = DefaultPreview();
  shade::TextureTable textures = shade::StartupTextures();
  // The same sphere, light and floor go into this table and into the exported scene below. If one
  // side got another texture, the comparison would mean nothing.
  textures[shade::kSphereTexture] = c.sphere;
  textures[shade::kLightTexture] = c.light;

  Scratch scratch;
  PovrayRun run;
  std::vector<std::uint8_t> rgb;
  // An ASSERT inside Render returns only from Render. This wrapper ends the test as well, so the
  // loop below never indexes a picture that was not read.
  ASSERT_NO_FATAL_FAILURE(Render(
      scratch, exports::PovPreviewScene(preview.settings, c.light, textures[shade::kFloorTexture], c.sphere, kIor), run,
      rgb));
  EXPECT_TRUE(Complaints(run.messages).empty()) << run.messages;

  // Per surface of the primary ray: 1 floor, 2 sphere.
  struct Difference {
    // Sum over the pixels of the three channel differences added together, hence the 3 in Mean.
    long total = 0;
    int pixels = 0;
    int worst = 0;
    // A total of 6000 over 1000 pixels gives 6000 / 3000 = 2.0. With no pixels it gives 0.0
    // instead of dividing by zero, which would pass any limit; the pixel counts are therefore
    // asserted before the means are judged.
    double Mean() const { return pixels == 0 ? 0.0 : static_cast<double>(total) / (3.0 * pixels); }
  };
  // Indexed directly by the surface code, so slot 0 is there only to make 1 and 2 valid.
  Difference by[3];
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t surface =
          precalc::GetRayPar(preview.scene.blocks.primary, preview.scene.blocks.size, x, y).surface;
      // Pixels whose eye ray meets neither surface are left out of both means, so a matching
      // background cannot dilute a difference.
      if (surface != precalc::kSurfaceFloor && surface != precalc::kSurfaceSphere) continue;
      shade::Rgb shaded;
      ASSERT_TRUE(shade::ShadePixel(preview.scene, textures, x, y, surface, shaded));
      // Three bytes a pixel, row after row: column 2 of row 1 starts at (1 * 101 + 2) * 3 = 309.
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      // The bytes are promoted to int before the subtraction, so 10 against 200 is -190 and counts
      // as 190.
      const int d = std::abs(p[0] - shaded.red) + std::abs(p[1] - shaded.green) + std::abs(p[2] - shaded.blue);
      Difference& sum = by[surface];
      sum.total += d;
      sum.worst = std::max(sum.worst, d);
      ++sum.pixels;
    }
  }
  const Difference& sphere = by[precalc::kSurfaceSphere];
  const Difference& floor = by[precalc::kSurfaceFloor];
  // The picture has 101 * 67 = 6767 pixels; each surface must fill a fair part of it for its mean
  // to say anything.
  ASSERT_GT(sphere.pixels, 1000);
  ASSERT_GT(floor.pixels, 1000);
  // Goes into GoogleTest's XML or JSON report, so the figures can be followed even while the test
  // passes.
  RecordProperty("sphere_mean_abs_drgb", std::to_string(sphere.Mean()));
  RecordProperty("floor_mean_abs_drgb", std::to_string(floor.Mean()));
  std::printf("%s: mean |dRGB| %.2f over %d sphere pixels (worst pixel sum %d), floor %.2f\n", c.name, sphere.Mean(),
              sphere.pixels, sphere.worst, floor.Mean());
  EXPECT_LE(sphere.Mean(), c.limit);
  // The floor keeps its start-up texture: lit, and in the sphere's full
  // shadow as in the preview, whatever the sphere lets through.
  EXPECT_LE(floor.Mean(), 2.0);
}

// The limit is 2.0 where a case sets no alpha, 6.0 where it does, and 14.0 for the one case that
// combines refraction with transmit.
INSTANTIATE_TEST_SUITE_P(
    Textures, PovrayRender,
    testing::Values(
        RenderCase{"StartUp", Sphere(), White(), 2.0},
        RenderCase{
            "MatteUnderTintedLight",
            Texture({.red = 200, .green = 90, .blue = 40, .ambient = 40, .diffuse = 220, .brilliance = 3, .phong = 0}),
            Light(255, 200, 150), 2.0},
        RenderCase{"Highlight", Texture({.red = 40, .green = 90, .blue = 200, .phong = 230, .phongSize = 60}), White(),
                   2.0},
        RenderCase{"Mirror",
                   Texture({.red = 180, .green = 180, .blue = 200, .ambient = 30, .diffuse = 80, .reflection = 180}),
                   White(), 2.0},
        RenderCase{"ClearSphere", Texture({.red = 120, .green = 220, .blue = 255, .alpha = 200}), White(), 6.0},
        RenderCase{"RefractingGlass", Texture({.red = 255, .green = 220, .blue = 150, .alpha = 160, .refraction = 255}),
                   White(), 6.0},
        RenderCase{"FullGlass",
                   Texture({.red = 200,
                            .green = 255,
                            .blue = 220,
                            .alpha = 255,
                            .phong = 200,
                            .phongSize = 40,
                            .refraction = 255}),
                   White(), 6.0},
        RenderCase{"RefractionAndTransmit",
                   Texture({.red = 255, .green = 255, .blue = 255, .alpha = 200, .refraction = 150, .transmit = 100}),
                   White(), 14.0}),
    [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

// The camera on its own: a sphere that shows only its ambient white on a
// black floor must cover exactly the pixels whose eye ray GLAZBAKE sent to
// the sphere. Half a pixel or a percent of field off shows here, where the
// mean colour hardly moves.
TEST(PovrayCamera, SphereCoversTheSamePixels) {
  REQUIRE_POVRAY();
  const Preview& preview = DefaultPreview();
  // Diffuse and phong are zero and ambient is full, so the sphere's brightness does not depend on
  // the light or on the angle of its surface. The fields not named keep Look's zeros for alpha,
  // reflection and refraction.
  const TextureParams sphere =
      Texture({.red = 255, .green = 255, .blue = 255, .ambient = 255, .diffuse = 0, .phong = 0});
  TextureParams floor = shade::StartupTexture(shade::kFloorTexture);
  // With these three at zero the floor adds no brightness of its own, so a bright pixel can be put
  // down to the sphere.
  floor.ambient = 0;
  floor.diffuse = 0;
  floor.phong = 0;
  Scratch scratch;
  PovrayRun run;
  std::vector<std::uint8_t> rgb;
  ASSERT_NO_FATAL_FAILURE(
      Render(scratch, exports::PovPreviewScene(preview.settings, White(), floor, sphere, kIor), run, rgb));
  int differ = 0;
  int covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Nothing is shaded here: the preview's side of the comparison is only the surface code its
      // tracer stored for the pixel.
      const bool glazbake = precalc::GetRayPar(preview.scene.blocks.primary, preview.scene.blocks.size, x, y).surface ==
                            precalc::kSurfaceSphere;
      // The red byte alone is enough, as the sphere is white and the rest dark. Antialiasing is
      // off, so a pixel on the outline is one or the other and 128 parts them clearly.
      const bool povray = rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3] > 128;
      covered += povray ? 1 : 0;
      if (glazbake != povray) {
        ++differ;
        // This does not stop the loop, so each differing pixel is listed and the list shows which
        // way the outline is shifted.
        ADD_FAILURE() << "column " << x << ", row " << y << ": " << (glazbake ? "sphere" : "no sphere")
                      << " in the preview";
      }
    }
  }
  // Were the sphere missing from both pictures, differ would be 0 as well; this count rules that
  // out.
  EXPECT_GT(covered, 1000);
  EXPECT_EQ(differ, 0);
}

// Declarations appended to one file, twice the same name among them, are
// #included by a plain 3.7 scene without a word from POV-Ray.
TEST(PovrayInclude, AppendedExportsIncludeCleanly) {
  REQUIRE_POVRAY();
  Scratch scratch;
  // Povray changes into the scratch directory before it runs, so the scene can include the file by
  // its bare name.
  const std::string file = (scratch.Dir() / "TEXTURES.INC").string();
  ASSERT_TRUE(exports::AppendTextureDeclaration(file, exports::kExportPov37, Sphere(), "my tex", 2, kIor).ok);
  const TextureParams glass = Texture({.alpha = 200, .refraction = 150, .transmit = 100});
  const TextureParams mirror = Texture({.reflection = 180});
  // A different texture under the name already in the file: this is the repeated declaration the
  // include has to bear. The scene below refers to it as my_tex, with the blank turned into an
  // underscore.
  ASSERT_TRUE(exports::AppendTextureDeclaration(file, exports::kExportPov37, glass, "my tex", 2, kIor).ok);
  ASSERT_TRUE(exports::AppendTextureDeclaration(file, exports::kExportPov37, mirror, "mirror", 4, kIor).ok);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before POV-Ray opens it.
  std::ofstream(scratch.Dir() / "plain.pov") << "#version 3.7;\n"
                                                "global_settings { assumed_gamma 1.0 }\n"
                                                "#include \"TEXTURES.INC\"\n"
                                                "camera { location <0, -5, 1> look_at <0, 0, 0> }\n"
                                                "light_source { <5, -5, 6> color rgb 1 }\n"
                                                "sphere { <-1, 0, 0>, 1 material { my_tex } }\n"
                                                "sphere { <1, 0, 0>, 1 material { mirror } }\n";
  const PovrayRun run = Povray(scratch.Dir(), "plain.pov");
  ASSERT_EQ(run.exitCode, 0) << run.messages;
  EXPECT_TRUE(Complaints(run.messages).empty()) << run.messages;
}

// The check above must see what POV-Ray says when something is wrong.
TEST(PovrayInclude, AWarningIsSeen) {
  REQUIRE_POVRAY();
  Scratch scratch;
  // There is no #version line here, which POV-Ray 3.7 answers with a warning. The exit code is not
  // checked, because a warning need not fail the render.
  std::ofstream(scratch.Dir() / "old.pov") << "camera { location <0, -5, 1> look_at <0, 0, 0> }\n"
                                              "sphere { 0, 1 pigment { rgb 1 } }\n";
  const PovrayRun run = Povray(scratch.Dir(), "old.pov");
  EXPECT_FALSE(Complaints(run.messages).empty()) << run.messages;
}

// The texture names the export takes are names POV-Ray takes: a sample of
// the edge cases, declared and used in one scene, parses without a word;
// and a sample of the words refused as reserved is refused by POV-Ray too.
TEST(PovrayInclude, TheNamesTakenAreThoseOfPovRay) {
  REQUIRE_POVRAY();
  Scratch scratch;
  // Words that differ from a reserved one only in case or by a suffix, a blank to be replaced, a
  // lone underscore, a digit after an underscore, and a name of 40 characters.
  const std::vector<std::string> taken = {"glass", "Texture",  "Sphere",     "my tex 2",          "_",
                                          "_x9",   "texturex", "interior_2", std::string(40, 'n')};
  const std::string file = (scratch.Dir() / "NAMES.INC").string();
  std::string uses;
  for (const std::string& name : taken) {
    // An empty answer means the name is accepted.
    ASSERT_EQ(exports::TextureNameProblem(exports::kExportPov37, name), "") << name;
    ASSERT_TRUE(exports::AppendTextureDeclaration(file, exports::kExportPov37, Sphere(), name, 2, kIor).ok) << name;
    // BlanksToUnderscores changes its argument, so it works on a copy: "my tex 2" is declared by
    // that name and used as my_tex_2.
    std::string written = name;
    exports::BlanksToUnderscores(written);
    uses += "sphere { <0, 0, 0>, 1 material { " + written + " } }\n";
  }
  // The include stands before the uses, since POV-Ray must have read a declaration before its name
  // can be used.
  std::ofstream(scratch.Dir() / "names.pov") << "#version 3.7;\n"
                                                "global_settings { assumed_gamma 1.0 }\n"
                                                "#include \"NAMES.INC\"\n"
                                                "camera { location <0, -5, 1> look_at <0, 0, 0> }\n"
                                             << uses;
  const PovrayRun run = Povray(scratch.Dir(), "names.pov");
  ASSERT_EQ(run.exitCode, 0) << run.messages;
  EXPECT_TRUE(Complaints(run.messages).empty()) << run.messages;

  // Each word gets a scene and a run of its own. POV-Ray stops at the first parse error, so ten
  // declarations in one file would prove only the first word reserved.
  for (const char* word : {"texture", "sphere", "pigment", "material", "x", "pi", "clock", "ior", "srgb", "steps"}) {
    EXPECT_EQ(exports::TextureNameProblem(exports::kExportPov37, word), std::string("Reserved: ") + word);
    std::ofstream(scratch.Dir() / "word.pov") << "#version 3.7;\n#declare " << word << " = 1;\n";
    EXPECT_NE(Povray(scratch.Dir(), "word.pov").exitCode, 0) << word << " is no word of POV-Ray's";
  }
}

}  // namespace
