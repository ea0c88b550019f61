#include "export/pov_scene.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "export/export_text.h"
#include "precalc/vector.h"

namespace exports {
namespace {

// POV-Ray reads its numbers as doubles; 17 digits bring the same double back.
std::string Real(long double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17Lg", v);
  return text;
}

struct Vec3 {
  long double x = 0.0L;
  long double y = 0.0L;
  long double z = 0.0L;
};

Vec3 Wide(const precalc::Vector& v) { return {v.x, v.y, v.z}; }
Vec3 Times(const Vec3& v, long double s) { return {v.x * s, v.y * s, v.z * s}; }
long double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// v without its part along n.
Vec3 Without(const Vec3& v, const Vec3& n) {
  const long double k = Dot(v, n) / Dot(n, n);
  return {v.x - k * n.x, v.y - k * n.y, v.z - k * n.z};
}

std::string Vec(const Vec3& v) { return "<" + Real(v.x) + ", " + Real(v.y) + ", " + Real(v.z) + ">"; }

// The preview's sphere shadows the floor fully whatever its texture, where
// POV-Ray lets filtered light through a transparent one. A black disc
// across the sphere where its lit side ends stops every ray from the light
// that would pass through the sphere, and none that reaches its lit side;
// it is hidden from the camera, from what is seen through the sphere and
// from reflections. A light inside the sphere has no such disc.
void WriteShadowDisc(std::ostream& out, const precalc::Vector& lightPos) {
  const Vec3 light = Wide(lightPos);
  const long double distance = std::sqrt(Dot(light, light));
  if (!(distance > 1.0L)) return;
  const Vec3 normal = Times(light, 1.0L / distance);
  const Vec3 centre = Times(normal, 1.0L / distance);
  const long double radius = std::sqrt(1.0L - 1.0L / (distance * distance));
  out << "disc { " << Vec(centre) << ", " << Vec(normal) << ", " << Real(radius)
      << " pigment { rgb 0 } no_image no_reflection }\n";
}

// The command line of the comment: a control character of the file's name
// (a line end above all, which would end the comment) is written as "?".
std::string CommandLine(std::string_view fileName, precalc::SceneSize size, int scale) {
  std::string line = "//   povray +W" + std::to_string(size.columns * scale) + " +H" +
                     std::to_string(size.rows * scale) + " -A File_Gamma=1.0 Display_Gamma=1.0 +I";
  for (const char c : fileName) {
    const auto u = static_cast<unsigned char>(c);
    line += u < 32 || u == 127 ? '?' : c;
  }
  return line + "\n";
}

}  // namespace

std::string PovPreviewScene(const precalc::PrecalcSettings& settings, const shade::TextureParams& light,
                            const shade::TextureParams& floor, const shade::TextureParams& sphere, float sceneIor,
                            std::string_view fileName, precalc::SceneSize size) {
  precalc::ScreenAxes axes;
  precalc::BuildScreenAxes(settings.camera, settings.aperture, settings.aspect, size, axes);
  // GLAZBAKE's axes are perpendicular up to float rounding; POV-Ray warns
  // unless they are so in doubles. Taking out the rest moves no eye ray by
  // more than that rounding.
  const Vec3 direction = Wide(settings.camera.dir);
  const Vec3 right = Without(Times(Wide(axes.right), size.columns), direction);
  const Vec3 up = Without(Without(Times(Wide(axes.up), size.rows), direction), right);

  std::ostringstream out;
  out << "// LUSTR's preview scene: a unit sphere on the floor z = -1, one point light.\n";
  out << "// At the preview's size every pixel centre lies on GLAZBAKE's eye ray:\n";
  out << CommandLine(fileName, size, 1);
  out << "// and at four times the size:\n";
  out << CommandLine(fileName, size, 4);
  out << "#version 3.7;\n";
  // The preview's colours are linear; so is this scene's output with
  // File_Gamma=1.0.
  out << "global_settings { assumed_gamma 1.0 }\n";
  out << "\n";
  // POV-Ray's ray for the pixel at (x, y) of a w x h picture is direction +
  // ((x + 0.5) / w - 0.5) right + (0.5 - (y + 0.5) / h) up: with w the
  // scene's columns that is direction + (column - (w - 1) / 2) axes.right,
  // and with h its rows the rows step by axes.up, as GLAZBAKE's eye rays do.
  out << "camera {\n";
  out << "  perspective\n";
  out << "  location " << Vec(Wide(settings.camera.origin)) << "\n";
  out << "  direction " << Vec(direction) << "\n";
  out << "  right " << Vec(right) << "\n";
  out << "  up " << Vec(up) << "\n";
  out << "}\n";
  out << "\n";
  out << "light_source { " << Vec(Wide(settings.lightPos)) << " color rgb "
      << Vec(Vec3{light.red / 255.0L, light.green / 255.0L, light.blue / 255.0L}) << " }\n";
  WriteTextureDeclaration(out, kExportPov37, floor, "PreviewFloor", kPovScenePrecision, sceneIor);
  WriteTextureDeclaration(out, kExportPov37, sphere, "PreviewSphere", kPovScenePrecision, sceneIor);
  out << "\n";
  // GLAZBAKE takes a ray whose unit direction rises or falls by less than
  // 0.001 as parallel to the floor: from the eye, the floor ends where it
  // is 1000 times the eye's height above it away. The same clip here keeps
  // the sky band at the horizon.
  const long double height = std::fabs(static_cast<long double>(settings.camera.origin.z) + 1.0L);
  if (height > 0.0L) {
    out << "plane { z, -1 clipped_by { sphere { " << Vec(Wide(settings.camera.origin)) << ", "
        << Real(height / static_cast<long double>(precalc::kSmall)) << " } } material { PreviewFloor } }\n";
  }
  out << "sphere { <0, 0, 0>, 1 material { PreviewSphere } }\n";
  WriteShadowDisc(out, settings.lightPos);
  return out.str();
}

}  // namespace exports
