#include "export/export_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "common/file_append.h"
#include "common/format.h"
#include "export/texture_name.h"

namespace exports {
namespace {

constexpr std::string_view kTargetNames[kExportTargetCount] = {"RAYCE",   "PolyRay 1.0", "PoV 0.5",
                                                               "PoV 1.0", "Vivid 2.0",   "PoV 3.7"};
constexpr std::string_view kExtensions[kExportTargetCount] = {"WLD", "PL", "DAT", "DAT", "V", "INC"};

bool KnownTarget(int target) { return target >= 0 && target < kExportTargetCount; }

// A weight word as the real it stands for: word / 255.
long double Unit(std::int16_t word) { return static_cast<long double>(word) / 255.0L; }

std::string Fixed(long double v, int width, int decimals) { return common::FormatFixed(v, width, decimals); }
std::string Int(long n, int width) { return common::FormatInt(n, width); }

// The two PoV formats differ only in the opening, the phong size keyword
// and the closing line.
void WritePov(std::ostream& out, bool pov10, const shade::TextureParams& t, const std::string& name, int p, float ior) {
  out << "\n";
  out << "declare " << name << (pov10 ? " = texture {" : " = texture ") << "\n";
  out << "   colour  red " << Fixed(Unit(t.red), 6, p) << " green " << Fixed(Unit(t.green), 6, p) << " blue "
      << Fixed(Unit(t.blue), 6, p);
  if (t.alpha > 0) out << " alpha " << Fixed(Unit(t.alpha), 6, p);
  out << "\n";
  if (t.alpha > 0 && t.refraction != 0) {
    out << "   refraction " << Fixed(Unit(t.refraction), 6, p) << "\n";
    out << "   ior " << Fixed(ior, 5, p) << "\n";
    if (t.transmit != 0) out << "   transmit " << Fixed(Unit(t.transmit), 6, p) << "\n";
  }
  if (t.alpha < 255) {
    out << "   ambient " << Fixed(Unit(t.ambient), 6, p) << "\n";
    out << "   diffuse " << Fixed(Unit(t.diffuse), 6, p);
    if (t.brilliance != 1) out << "   brilliance " << Int(t.brilliance, 6);
    out << "\n";
  }
  if (t.reflection != 0) out << "   reflection " << Fixed(Unit(t.reflection), 6, p) << "\n";
  out << "   phong " << Fixed(Unit(t.phong), 6, p) << "\n";
  out << (pov10 ? "   phong_size " : "   phongsize ") << Int(t.phongSize, 4) << "\n";
  out << (pov10 ? "}" : "end_texture") << "\n";
  out << "\n";
}

void WriteRayce(std::ostream& out, const shade::TextureParams& t, float ior) {
  out << "0  Opaque Texture\n";
  out << "   1.000    0.000   0.000\n";
  out << "   0.000    1.000   0.000\n";
  out << "   0.000    0.000   1.000\n";
  out << "   0.000    0.000   0.000\n";
  out << " " << Fixed(Unit(t.ambient), 6, 3) << "\n";
  out << " " << Fixed(Unit(t.diffuse), 6, 3) << "\n";
  out << " " << Fixed(Unit(t.phong), 6, 3) << " " << Int(t.phongSize, 3) << "\n";
  out << "  0.000   0.0\n";
  out << "  1.0  1.0  1.0\n";
  out << "Constant Shading\n";
  out << " " << Fixed(Unit(t.reflection), 6, 3) << "\n";
  out << "  0.000\n";
  out << "  " << Fixed(ior, 5, 3) << "\n";
  out << " " << Fixed(Unit(t.red), 6, 3) << " " << Fixed(Unit(t.green), 6, 3) << " " << Fixed(Unit(t.blue), 6, 3)
      << "\n";
}

// colour * weight / (255 * 255), the product formed in 32 bits.
std::string VividProduct(std::int16_t colour, std::int16_t weight) {
  const std::int32_t product = static_cast<std::int32_t>(colour) * static_cast<std::int32_t>(weight);
  return Fixed(static_cast<long double>(product) / 65025.0L, 6, 3);
}

// The three numbers of a line are kept apart by their own leading blanks;
// a number that fills its six places (10 or more, or below 0) has none and
// gets one blank, so that the line can still be read.
std::string Apart(const std::string& a, const std::string& b) {
  return (b.empty() || b.front() == ' ') ? a + b : a + " " + b;
}

std::string Three(const std::string& x, const std::string& y, const std::string& z) { return Apart(Apart(x, y), z); }

std::string Thrice(const std::string& s) { return Three(s, s, s); }

void WriteVivid(std::ostream& out, const shade::TextureParams& t, float ior) {
  out << "\n";
  out << "surface {\n";
  out << "   diffuse     "
      << Three(VividProduct(t.red, t.diffuse), VividProduct(t.green, t.diffuse), VividProduct(t.blue, t.diffuse))
      << "\n";
  out << "   ambient     "
      << Three(VividProduct(t.red, t.ambient), VividProduct(t.green, t.ambient), VividProduct(t.blue, t.ambient))
      << "\n";
  if (t.reflection == 0) {
    out << "   shine " << Int(t.phongSize, 4) << "  " << Thrice(Fixed(Unit(t.phong), 6, 3)) << "\n";
  } else {
    out << "   specular    " << Thrice(Fixed(Unit(t.reflection), 6, 3)) << " " << Int(t.phongSize, 3) << "\n";
    out << "   shine " << Int(t.phongSize, 4) << "  "
        << "\n";
  }
  if (t.refraction != 0) {
    out << "   transparent " << Thrice(Fixed(Unit(t.refraction), 6, 3)) << "\n";
    out << "   IoR  " << Fixed(ior, 5, 2) << "\n";
  }
  out << "}\n";
  out << "\n";
}

// A number of the modern formats: precision decimals and no field, so no
// blanks around it.
std::string Num(long double v, int p) {
  std::string s = Fixed(v, 0, p);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::string Vec3(long double x, long double y, long double z, int p) {
  return "<" + Num(x, p) + ", " + Num(y, p) + ", " + Num(z, p) + ">";
}

// How much of the light seen through a transparent texture comes through:
// all of it without refraction, else the refracted and straight weights
// together. It may exceed 1: the preview adds both weights to what it sees
// through the sphere, and so must the tracer.
long double ThroughWeight(const shade::TextureParams& t) {
  if (t.refraction == 0) return 1.0L;
  return (static_cast<long double>(t.refraction) + t.transmit) / 255.0L;
}

// A POV-Ray 3.7 material. POV-Ray's sphere has a back surface the preview
// never shows: an inner texture that only filters by a grey g makes the
// colour apply once and weighs what is seen through as the preview does,
// about alpha^1.85 in all (0.85 here, the outer filter gives the other 1).
void WritePov37(std::ostream& out, const shade::TextureParams& t, const std::string& name, int p, float ior) {
  out << "\n";
  out << "#declare " << name << " = material {\n";
  out << "  texture {\n";
  if (t.alpha > 0) {
    out << "    pigment { rgbf <" << Num(Unit(t.red), p) << ", " << Num(Unit(t.green), p) << ", "
        << Num(Unit(t.blue), p) << ", " << Num(Unit(t.alpha), p) << "> }\n";
  } else {
    out << "    pigment { rgb " << Vec3(Unit(t.red), Unit(t.green), Unit(t.blue), p) << " }\n";
  }
  out << "    finish { ambient " << Num(Unit(t.ambient), p) << " diffuse " << Num(Unit(t.diffuse), p);
  if (t.brilliance != 1) out << " brilliance " << t.brilliance;
  out << " phong " << Num(Unit(t.phong), p) << " phong_size " << t.phongSize;
  if (t.reflection != 0) out << " reflection { " << Num(Unit(t.reflection), p) << " }";
  out << " }\n";
  out << "  }\n";
  if (t.alpha > 0) {
    const long double g = ThroughWeight(t) * std::pow(Unit(t.alpha), 0.85L);
    const std::string grey = Num(g, p);
    out << "  interior_texture { pigment { rgbf <" << grey << ", " << grey << ", " << grey
        << ", 1> } finish { ambient 0 diffuse 0 } }\n";
  }
  if (t.refraction > 0) out << "  interior { ior " << Num(ior, p) << " }\n";
  out << "}\n";
}

// The exponent the preview's highlight really uses: its repeat count is a
// 16-bit unsigned number, so 0 stands for 65536.
long double EffectivePhongSize(std::int16_t phongSize) {
  return static_cast<long double>(static_cast<std::uint16_t>(phongSize - 1)) + 1.0L;
}

// Polyray's microfacet Phong angle (degrees): where the highlight falls to
// half. Polyray turns angle back into n = -ln 2 / ln cos(2 angle).
long double MicrofacetAngle(std::int16_t phongSize) {
  const long double half = std::pow(2.0L, -1.0L / EffectivePhongSize(phongSize));
  return std::acos(half) / 2.0L * 180.0L / 3.14159265358979323846264338327950288L;
}

// A Polyray surface. Its lexer reads lines of fewer than 200 characters, so
// every keyword has a line of its own. A ray crosses two surfaces of the
// sphere in Polyray and one in the preview, hence the square roots; a
// transparent texture lights only the front face (a special surface with
// the mask on every light term), as the preview shows no lit inside.
// Polyray 1.8 reads no brilliance; it is still written for the versions
// that may.
void WritePolyRay(std::ostream& out, const shade::TextureParams& t, const std::string& name, int p, float ior) {
  const long double a = Unit(t.alpha);
  const bool seeThrough = t.alpha > 0;
  const std::string mask = seeThrough ? std::string(kPolyRayFrontFaceMask) : "";
  out << "\n";
  out << "define " << name << " texture {\n";
  out << (seeThrough ? "   special surface {\n" : "   surface {\n");
  out << "      color " << Vec3(Unit(t.red), Unit(t.green), Unit(t.blue), p) << "\n";
  out << "      ambient " << Num((1.0L - a) * Unit(t.ambient), p) << mask << "\n";
  out << "      diffuse " << Num((1.0L - a) * Unit(t.diffuse), p) << mask << "\n";
  out << "      brilliance " << t.brilliance << "\n";
  out << "      specular white, " << Num(Unit(t.phong), p) << mask << "\n";
  out << "      microfacet Phong " << Num(MicrofacetAngle(t.phongSize), p) << "\n";
  if (t.reflection != 0) out << "      reflection white, " << Num(Unit(t.reflection), p) << mask << "\n";
  if (seeThrough) {
    const long double index = t.refraction > 0 ? static_cast<long double>(ior) : 1.0L;
    out << "      transmission " << Vec3(std::sqrt(Unit(t.red)), std::sqrt(Unit(t.green)), std::sqrt(Unit(t.blue)), p)
        << ", " << Num(a * std::sqrt(ThroughWeight(t)), p) << ", " << Num(index, p) << "\n";
  }
  out << "   }\n";
  out << "}\n";
}

}  // namespace

std::string_view ExportTargetName(int target) {
  return KnownTarget(target) ? kTargetNames[target] : std::string_view{};
}

std::string_view ExportExtension(int target) { return KnownTarget(target) ? kExtensions[target] : std::string_view{}; }

std::string ExportExtension(int target, bool lowerCase) {
  std::string ext(ExportExtension(target));
  if (lowerCase) {
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return ext;
}

bool ExportNeedsTextureName(int target) {
  return target == kExportPov05 || target == kExportPov10 || target == kExportPov37 || target == kExportPolyRay;
}

shade::ShadingModel TargetShadingModel(int target) {
  switch (target) {
    case kExportPov37:
      return shade::ShadingModel::kPov37;
    case kExportPolyRay:
      return shade::ShadingModel::kPolyRay;
    default:
      return shade::ShadingModel::kDesign;
  }
}

shade::ShadingModel ShadingShown(bool asTarget, int target) {
  return asTarget ? TargetShadingModel(target) : shade::ShadingModel::kDesign;
}

void BlanksToUnderscores(std::string& s) {
  for (char& c : s) {
    if (c == ' ') c = '_';
  }
}

std::string ExportCommentLine(int target, const shade::TextureParams& t) {
  if (!KnownTarget(target) || target == kExportRayce) return std::string();
  std::string line = target == kExportPov05 ? "{ LUSTR texture" : "// LUSTR texture";
  for (std::size_t i = 0; i < kCommentWords; ++i) line += " " + std::to_string(shade::TextureWord(t, i));
  if (target == kExportPov05) line += " }";
  return line + "\n";
}

void WriteTextureDeclaration(std::ostream& out, int target, const shade::TextureParams& t, std::string_view name,
                             std::int16_t precision, float sceneIor, bool comment) {
  // A name that is no identifier of the target would put scene text of its
  // own into the file: such a declaration is not written.
  if (!TextureNameProblem(target, name).empty()) return;
  if (comment && target != kExportRayce) {
    // Every target with a comment syntax opens with an empty line; the
    // comment follows it, right before the declaration it belongs to.
    std::ostringstream plain;
    WriteTextureDeclaration(plain, target, t, name, precision, sceneIor, false);
    std::string text = plain.str();
    text.insert(!text.empty() && text.front() == '\n' ? 1 : 0, ExportCommentLine(target, t));
    out << text;
    return;
  }
  std::string written(name);
  BlanksToUnderscores(written);
  switch (target) {
    case kExportRayce:
      WriteRayce(out, t, sceneIor);
      break;
    case kExportPolyRay:
      WritePolyRay(out, t, written, precision, sceneIor);
      break;
    case kExportPov05:
    case kExportPov10:
      WritePov(out, target == kExportPov10, t, written, precision, sceneIor);
      break;
    case kExportVivid:
      WriteVivid(out, t, sceneIor);
      break;
    case kExportPov37:
      WritePov37(out, t, written, precision, sceneIor);
      break;
    default:
      break;
  }
}

std::string TextureDeclaration(int target, const shade::TextureParams& t, std::string_view name, std::int16_t precision,
                               float sceneIor, bool comment) {
  std::ostringstream out;
  WriteTextureDeclaration(out, target, t, name, precision, sceneIor, comment);
  return out.str();
}

common::FileResult AppendTextFile(const std::string& fileName, std::string_view text) {
  return common::AppendToFile(fileName, text);
}

common::FileResult AppendTextureDeclaration(const std::string& fileName, int target, const shade::TextureParams& t,
                                            std::string_view name, std::int16_t precision, float sceneIor,
                                            bool comment) {
  return AppendTextFile(fileName, TextureDeclaration(target, t, name, precision, sceneIor, comment));
}

}  // namespace exports
