#include "export/pov_scene.h"

#include <cmath>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "export/export_text.h"
#include "precalc/vector.h"

namespace {

struct Wide {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The vector after keyword at the start of a line, as POV-Ray reads it.
bool VectorAfter(const std::string& text, const std::string& keyword, Wide& v) {
  const std::regex pattern("\n *" + keyword + " <([^,>]+), ([^,>]+), ([^,>]+)>");
  std::smatch m;
  if (!std::regex_search(text, m, pattern)) return false;
  v = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
  return true;
}

precalc::PrecalcSettings Settings(precalc::Vector dir, float aperture, float aspect) {
  precalc::PrecalcSettings s;
  s.camera.dir = dir;
  precalc::VecNormalize(s.camera.dir);
  s.aperture = aperture;
  s.aspect = aspect;
  return s;
}

// POV-Ray's perspective camera puts the centre of pixel (x, y) of a w x h
// picture on direction + ((x + 0.5) / w - 0.5) right + (0.5 - (y + 0.5) / h) up.
// At the scene's size that must be GLAZBAKE's eye ray of the same column
// and row, for odd and even sizes alike.
TEST(PovScene, EveryPixelCentreIsGlazbakesEyeRay) {
  struct Case {
    precalc::PrecalcSettings settings;
    precalc::SceneSize size;
  };
  const Case cases[] = {
      {Settings({-0.07f, 1.0f, -0.2f}, 15.0f, 1.33333f), precalc::kDefaultSceneSize},  // the default camera
      {Settings({0.6f, 0.3f, -0.5f}, 40.0f, 1.0f), precalc::kDefaultSceneSize},
      {Settings({-1.0f, -2.0f, 0.7f}, 5.0f, 2.0f), precalc::kDefaultSceneSize},
      {Settings({-0.07f, 1.0f, -0.2f}, 15.0f, 1.0f), {202, 134}},
      {Settings({0.6f, 0.3f, -0.5f}, 40.0f, 1.0f), {329, 245}},
      {Settings({-1.0f, -2.0f, 0.7f}, 5.0f, 2.0f), {2, 2}},
  };
  for (const Case& c : cases) {
    const precalc::PrecalcSettings& s = c.settings;
    const int w = c.size.columns;
    const int h = c.size.rows;
    const std::string text = exports::PovPreviewScene(
        s, shade::StartupTexture(shade::kLightTexture), shade::StartupTexture(shade::kFloorTexture),
        shade::StartupTexture(shade::kSphereTexture), 1.5f, "preview.pov", c.size);
    const std::string size = " +W" + std::to_string(w) + " +H" + std::to_string(h) + " ";
    const std::string four = " +W" + std::to_string(4 * w) + " +H" + std::to_string(4 * h) + " ";
    EXPECT_NE(text.find("povray" + size), std::string::npos) << text;
    EXPECT_NE(text.find("povray" + four), std::string::npos) << text;
    Wide location;
    Wide direction;
    Wide right;
    Wide up;
    ASSERT_TRUE(VectorAfter(text, "location", location)) << text;
    ASSERT_TRUE(VectorAfter(text, "direction", direction)) << text;
    ASSERT_TRUE(VectorAfter(text, "right", right)) << text;
    ASSERT_TRUE(VectorAfter(text, "up", up)) << text;
    EXPECT_EQ(location.x, s.camera.origin.x);
    EXPECT_EQ(location.y, s.camera.origin.y);
    EXPECT_EQ(location.z, s.camera.origin.z);
    // POV-Ray warns about camera vectors that are not perpendicular.
    const auto dot = [](const Wide& a, const Wide& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    EXPECT_NEAR(dot(direction, right), 0.0, 1e-12);
    EXPECT_NEAR(dot(direction, up), 0.0, 1e-12);
    EXPECT_NEAR(dot(right, up), 0.0, 1e-12);

    precalc::ScreenAxes axes;
    precalc::BuildScreenAxes(s.camera, s.aperture, s.aspect, c.size, axes);
    double worst = 0.0;
    for (int row = 0; row < h; ++row) {
      for (int column = 0; column < w; ++column) {
        const double u = (column + 0.5) / w - 0.5;
        const double v = 0.5 - (row + 0.5) / h;
        Wide d{direction.x + u * right.x + v * up.x, direction.y + u * right.y + v * up.y,
               direction.z + u * right.z + v * up.z};
        const double length = std::sqrt(dot(d, d));
        precalc::Ray eye;
        precalc::PrimaryRay(s.camera, axes, c.size, column, row, eye);
        const double e = std::fabs(d.x / length - eye.dir.x) + std::fabs(d.y / length - eye.dir.y) +
                         std::fabs(d.z / length - eye.dir.z);
        worst = std::max(worst, e);
      }
    }
    // GLAZBAKE's rays are floats: they agree to a few units of the last place.
    EXPECT_LT(worst, 1e-6) << "aperture " << s.aperture << ", " << w << " x " << h;
  }
}

TEST(PovScene, LightFloorSphereAndTheirTextures) {
  precalc::PrecalcSettings s = Settings({-0.07f, 1.0f, -0.2f}, 15.0f, 1.33333f);
  s.lightPos = {5.0f, -5.0f, 6.5f};
  shade::TextureParams light = shade::StartupTexture(shade::kLightTexture);
  light.green = 51;
  light.blue = 0;
  shade::TextureParams floor = shade::StartupTexture(shade::kFloorTexture);
  floor.reflection = 40;
  shade::TextureParams sphere = shade::StartupTexture(shade::kSphereTexture);
  sphere.alpha = 200;
  sphere.refraction = 100;
  const std::string text = exports::PovPreviewScene(s, light, floor, sphere, 1.25f, "ball.pov");

  // Renders without #version questions, with linear colours as the preview's.
  EXPECT_NE(text.find("\n#version 3.7;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("global_settings { assumed_gamma 1.0 }"), std::string::npos) << text;
  // The command lines at the preview's size and four times it.
  EXPECT_NE(text.find("povray +W101 +H67 -A File_Gamma=1.0 Display_Gamma=1.0 +Iball.pov\n"), std::string::npos) << text;
  EXPECT_NE(text.find("povray +W404 +H268 -A File_Gamma=1.0 Display_Gamma=1.0 +Iball.pov\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("light_source { <5, -5, 6.5> color rgb <1, 0.2, 0> }"), std::string::npos) << text;
  EXPECT_NE(text.find(exports::TextureDeclaration(exports::kExportPov37, floor, "PreviewFloor",
                                                  exports::kPovScenePrecision, 1.25f)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(exports::TextureDeclaration(exports::kExportPov37, sphere, "PreviewSphere",
                                                  exports::kPovScenePrecision, 1.25f)),
            std::string::npos)
      << text;
  // The floor ends where GLAZBAKE takes an eye ray as parallel to it: 1000
  // times the eye's height above it away from the eye.
  EXPECT_NE(text.find("\nplane { z, -1 clipped_by { sphere { <0, -6, 1.2999999523162842>, 2299.99995231628"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" } } material { PreviewFloor } }\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nsphere { <0, 0, 0>, 1 material { PreviewSphere } }\n"), std::string::npos) << text;
  // The preview's full shadow: a disc that no eye ray sees.
  EXPECT_NE(text.find("pigment { rgb 0 } no_image no_reflection }\n"), std::string::npos) << text;

  // A light inside the sphere has no edge of a lit side to put it at.
  s.lightPos = {0.2f, 0.0f, 0.3f};
  const std::string inside = exports::PovPreviewScene(s, light, floor, sphere, 1.25f);
  EXPECT_EQ(inside.find("disc"), std::string::npos) << inside;
  EXPECT_NE(inside.find("\nsphere { <0, 0, 0>, 1 material { PreviewSphere } }\n"), std::string::npos) << inside;
}

TEST(PovScene, AnEyeOnTheFloorSeesNoFloor) {
  // GLAZBAKE's floor hit needs a distance above 0, which an eye in the
  // floor's plane never has.
  precalc::PrecalcSettings s = Settings({-0.07f, 1.0f, 0.2f}, 15.0f, 1.33333f);
  s.camera.origin = {0.0f, -6.0f, -1.0f};
  const shade::TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  const std::string text = exports::PovPreviewScene(s, t, t, t, 1.0f);
  EXPECT_EQ(text.find("plane {"), std::string::npos) << text;
  EXPECT_NE(text.find("\nsphere { <0, 0, 0>, 1 material { PreviewSphere } }\n"), std::string::npos) << text;
}

// The file's name goes into the comment's command lines; a control
// character of it (a line end would end the comment and start scene text)
// is written as "?".
TEST(PovScene, TheFilesNameCannotLeaveTheComment) {
  const precalc::PrecalcSettings s = Settings({-0.07f, 1.0f, -0.2f}, 15.0f, 1.33333f);
  const shade::TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  const std::string text = exports::PovPreviewScene(s, t, t, t, 1.0f, "a\n#fopen F \"x\" write\r\t\x7f.pov");
  EXPECT_NE(text.find("+Ia?#fopen F \"x\" write???.pov\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n#fopen"), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}

}  // namespace
