/*
 * Pins down the exact text written for each ray tracer target and how it is appended to a file.
 * Lines splits a declaration so that the parameterized suite can compare it line for line with the
 * literal lists in its cases, whose textures are variants of Glass and the start-up sphere.
 * Separate tests cover scientific numbers, PolyRay's highlight angle, its front-face mask and its
 * line length. The ExportFileTest fixture gives the file tests a scratch directory, where they
 * check that appending keeps old content, creates missing files, and leaves the file as it was
 * when the write fails.
 */
#include "export/export_text.h"

#include <cctype>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>
#include "tests/support/scratch_dir.h"

namespace {

using exports::TextureDeclaration;
using shade::TextureParams;

// Splits at line ends and drops them, so a text that opens with one yields an empty first entry.
// Empty text gives no lines at all, which is what the unknown target case expects.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Characters after the last line end would otherwise be lost without notice, as only finished
  // lines are pushed.
  EXPECT_TRUE(line.empty()) << "text does not end with a line end";
  return lines;
}

using LineList = std::vector<std::string>;

// Every optional line: alpha, refraction, transmit, brilliance, reflection.
TextureParams Glass() {
  // As weights over 255 these read 0.502 for 128, 0.784 for 200, 0.392 for 100 and 0.200 for 51.
  // Ambient 76, phong 64 and phong size 20 stay as the start-up sphere has them. The variants
  // further down change one or a few fields of this texture.
  TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.red = 255;
  t.green = 128;
  t.blue = 0;
  t.alpha = 128;
  t.refraction = 200;
  t.transmit = 100;
  t.brilliance = 5;
  t.reflection = 51;
  return t;
}

TEST(ExportTables, NamesAndExtensions) {
  // The three tables are indexed by target number, so they tie each number to its name, its
  // extension and whether its declaration needs a name.
  const char* names[] = {"RAYCE", "PolyRay 1.0", "PoV 0.5", "PoV 1.0", "Vivid 2.0", "PoV 3.7"};
  const char* extensions[] = {"WLD", "PL", "DAT", "DAT", "V", "INC"};
  const bool named[] = {false, true, true, true, false, true};
  // Fatal on purpose: the loop runs to the target count, and with a larger one it would read past
  // the six entries.
  ASSERT_EQ(exports::kExportTargetCount, 6);
  for (int i = 0; i < exports::kExportTargetCount; ++i) {
    EXPECT_EQ(exports::ExportTargetName(i), names[i]);
    EXPECT_EQ(exports::ExportExtension(i), extensions[i]);
    EXPECT_EQ(exports::ExportNeedsTextureName(i), named[i]) << i;
  }
  // One below the range, one past its end and one far outside; each must give empty text and not
  // index a table.
  for (const int bad : {-1, 6, 255}) {
    EXPECT_TRUE(exports::ExportTargetName(bad).empty());
    EXPECT_TRUE(exports::ExportExtension(bad).empty());
  }
}

TEST(ExportText, BlanksToUnderscoresTouchesOnlyBlanks) {
  // Each blank becomes one underscore, so leading, trailing and doubled blanks keep their number.
  // The tab stays, since only the blank character counts.
  const std::pair<std::string, std::string> cases[] = {
      {"my tex", "my_tex"}, {"  a  b ", "__a__b_"}, {"", ""}, {"no\tblank", "no\tblank"}};
  for (const auto& [in, out] : cases) {
    std::string s = in;
    exports::BlanksToUnderscores(s);
    EXPECT_EQ(s, out);
  }
}

TEST(ExportText, PovOneExampleToTheCharacter) {
  const TextureParams sphere = shade::StartupTexture(shade::kSphereTexture);
  // Numbers are right-aligned in six places after one blank, so 1.00 has three blanks before it.
  // Brilliance 1 and the zero weights for alpha and reflection leave no trace, and the text closes
  // with an empty line.
  EXPECT_EQ(Lines(TextureDeclaration(exports::kExportPov10, sphere, "my tex", 2, 1.5f)),
            (LineList{"", "declare my_tex = texture {", "   colour  red   1.00 green   1.00 blue   0.00",
                      "   ambient   0.30", "   diffuse   0.50", "   phong   0.25", "   phong_size   20", "}", ""}));
}

// One row of the suite: what becomes the test's name, and precision is the number of decimals the
// writer is asked for.
struct TargetCase {
  const char* what;
  int target;
  TextureParams texture;
  std::int16_t precision;
  LineList expected;
};

class ExportTargetText : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ExportTargetText, LineForLine) {
  const TargetCase& c = GetParam();
  // The name holds a blank on purpose, so the targets that write a name must show it as
  // glass_ball.
  EXPECT_EQ(Lines(TextureDeclaration(c.target, c.texture, "glass ball", c.precision, 1.5f)), c.expected);
}

// Shared and constant; a test that needs another value copies it first, as the Phong angle test
// does.
const TextureParams kSphere = shade::StartupTexture(shade::kSphereTexture);

// At alpha 255 the factor 1 - alpha is 0. PoV 1.0 then drops the ambient and diffuse lines, and
// brilliance with them, while PolyRay writes both terms as 0. The see-through factor rises above
// 1, to 300 / 255 = 1.1765 in PoV 3.7 and its square root 1.0847 in PolyRay.
TextureParams ClearGlass() {
  TextureParams t = Glass();
  t.alpha = 255;
  return t;
}

TextureParams AlphaWithoutRefraction() {
  TextureParams t = Glass();
  t.refraction = 0;
  return t;
}

// Brilliance is left out of the PoV texts only at 1, so a 0 must be written and not be taken for
// an unset value.
TextureParams BrillianceZero() {
  TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.brilliance = 0;
  return t;
}

// Leaves refraction as the only weight, so the factor falls from 300 / 255 to 200 / 255 and shows
// that both are added when both are set.
TextureParams RefractionWithoutTransmit() {
  TextureParams t = Glass();
  t.transmit = 0;
  return t;
}

// Alpha 0 with the weights still set: PoV 1.0 writes none of the three see-through lines, while
// PoV 3.7 keeps an interior with the ior.
TextureParams OpaqueRefraction() {
  TextureParams t = Glass();
  t.alpha = 0;
  return t;
}

// A configuration's sliders may reach past 0 to 1: numbers of 10 or more,
// or below 0, fill their six places and have no leading blank of their own.
TextureParams PastTheShippedRanges() {
  // In Vivid diffuse is multiplied by each colour channel: 12 * 0.502 = 6.024 for green and 0 for
  // blue. Since 12.000 fills all six places, the writer has to supply the blank that keeps it
  // apart from the keyword.
  TextureParams t = Glass();
  t.diffuse = 3060;     // 12
  t.ambient = -128;     // -0.50
  t.reflection = 2805;  // 11
  t.refraction = 2550;  // 10
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ExportTargetText,
    ::testing::Values(
        TargetCase{
            "rayce sphere",
            exports::kExportRayce,
            kSphere,
            2,
            {"0  Opaque Texture", "   1.000    0.000   0.000", "   0.000    1.000   0.000", "   0.000    0.000   1.000",
             "   0.000    0.000   0.000", "  0.298", "  0.502", "  0.251  20", "  0.000   0.0", "  1.0  1.0  1.0",
             "Constant Shading", "  0.000", "  0.000", "  1.500", "  1.000  1.000  0.000"}},
        TargetCase{
            "rayce glass",
            exports::kExportRayce,
            Glass(),
            2,
            {"0  Opaque Texture", "   1.000    0.000   0.000", "   0.000    1.000   0.000", "   0.000    0.000   1.000",
             "   0.000    0.000   0.000", "  0.298", "  0.502", "  0.251  20", "  0.000   0.0", "  1.0  1.0  1.0",
             "Constant Shading", "  0.200", "  0.000", "  1.500", "  1.000  0.502  0.000"}},
        TargetCase{
            "pov 0.5 sphere",
            exports::kExportPov05,
            kSphere,
            2,
            {"", "declare glass_ball = texture ", "   colour  red   1.00 green   1.00 blue   0.00", "   ambient   0.30",
             "   diffuse   0.50", "   phong   0.25", "   phongsize   20", "end_texture", ""}},
        TargetCase{"pov 0.5 glass",
                   exports::kExportPov05,
                   Glass(),
                   3,
                   {"", "declare glass_ball = texture ", "   colour  red  1.000 green  0.502 blue  0.000 alpha  0.502",
                    "   refraction  0.784", "   ior 1.500", "   transmit  0.392", "   ambient  0.298",
                    "   diffuse  0.502   brilliance      5", "   reflection  0.200", "   phong  0.251",
                    "   phongsize   20", "end_texture", ""}},
        TargetCase{"pov 1.0 glass",
                   exports::kExportPov10,
                   Glass(),
                   2,
                   {"", "declare glass_ball = texture {", "   colour  red   1.00 green   0.50 blue   0.00 alpha   0.50",
                    "   refraction   0.78", "   ior  1.50", "   transmit   0.39", "   ambient   0.30",
                    "   diffuse   0.50   brilliance      5", "   reflection   0.20", "   phong   0.25",
                    "   phong_size   20", "}", ""}},
        TargetCase{"pov 1.0 clear glass has no ambient or diffuse",
                   exports::kExportPov10,
                   ClearGlass(),
                   2,
                   {"", "declare glass_ball = texture {", "   colour  red   1.00 green   0.50 blue   0.00 alpha   1.00",
                    "   refraction   0.78", "   ior  1.50", "   transmit   0.39", "   reflection   0.20",
                    "   phong   0.25", "   phong_size   20", "}", ""}},
        TargetCase{"pov 1.0 alpha without refraction",
                   exports::kExportPov10,
                   AlphaWithoutRefraction(),
                   2,
                   {"", "declare glass_ball = texture {", "   colour  red   1.00 green   0.50 blue   0.00 alpha   0.50",
                    "   ambient   0.30", "   diffuse   0.50   brilliance      5", "   reflection   0.20",
                    "   phong   0.25", "   phong_size   20", "}", ""}},
        TargetCase{
            "pov 1.0 refraction without transmit",
            exports::kExportPov10,
            RefractionWithoutTransmit(),
            2,
            {"", "declare glass_ball = texture {", "   colour  red   1.00 green   0.50 blue   0.00 alpha   0.50",
             "   refraction   0.78", "   ior  1.50", "   ambient   0.30", "   diffuse   0.50   brilliance      5",
             "   reflection   0.20", "   phong   0.25", "   phong_size   20", "}", ""}},
        // Refraction needs a transparent texture in the PoV formats: an
        // opaque one writes neither refraction nor ior nor transmit.
        TargetCase{"pov 1.0 refraction of an opaque texture is not written",
                   exports::kExportPov10,
                   OpaqueRefraction(),
                   2,
                   {"", "declare glass_ball = texture {", "   colour  red   1.00 green   0.50 blue   0.00",
                    "   ambient   0.30", "   diffuse   0.50   brilliance      5", "   reflection   0.20",
                    "   phong   0.25", "   phong_size   20", "}", ""}},
        TargetCase{
            "pov 0.5 brilliance 0 is written",
            exports::kExportPov05,
            BrillianceZero(),
            2,
            {"", "declare glass_ball = texture ", "   colour  red   1.00 green   1.00 blue   0.00", "   ambient   0.30",
             "   diffuse   0.50   brilliance      0", "   phong   0.25", "   phongsize   20", "end_texture", ""}},
        TargetCase{"vivid sphere",
                   exports::kExportVivid,
                   kSphere,
                   2,
                   {"", "surface {", "   diffuse      0.502 0.502 0.000", "   ambient      0.298 0.298 0.000",
                    "   shine   20   0.251 0.251 0.251", "}", ""}},
        TargetCase{"vivid glass",
                   exports::kExportVivid,
                   Glass(),
                   2,
                   {"", "surface {", "   diffuse      0.502 0.252 0.000", "   ambient      0.298 0.150 0.000",
                    "   specular     0.200 0.200 0.200  20", "   shine   20  ", "   transparent  0.784 0.784 0.784",
                    "   IoR   1.50", "}", ""}},
        // The modern targets: every optional line on, then off.
        TargetCase{"pov 3.7 start-up sphere",
                   exports::kExportPov37,
                   kSphere,
                   2,
                   {"", "#declare glass_ball = material {", "  texture {", "    pigment { rgb <1.00, 1.00, 0.00> }",
                    "    finish { ambient 0.30 diffuse 0.50 phong 0.25 phong_size 20 }", "  }", "}"}},
        TargetCase{
            "pov 3.7 glass",
            exports::kExportPov37,
            Glass(),
            4,
            {"", "#declare glass_ball = material {", "  texture {",
             "    pigment { rgbf <1.0000, 0.5020, 0.0000, 0.5020> }",
             "    finish { ambient 0.2980 diffuse 0.5020 brilliance 5 phong 0.2510 phong_size 20 "
             "reflection { 0.2000 } }",
             "  }",
             // (200 + 100) / 255 * 0.5020^0.85: both weights count, above 1 in all.
             "  interior_texture { pigment { rgbf <0.6549, 0.6549, 0.6549, 1> } finish { ambient 0 diffuse 0 } }",
             "  interior { ior 1.5000 }", "}"}},
        TargetCase{
            "pov 3.7 refraction without transmit weighs the grey",
            exports::kExportPov37,
            RefractionWithoutTransmit(),
            4,
            {"", "#declare glass_ball = material {", "  texture {",
             "    pigment { rgbf <1.0000, 0.5020, 0.0000, 0.5020> }",
             "    finish { ambient 0.2980 diffuse 0.5020 brilliance 5 phong 0.2510 phong_size 20 "
             "reflection { 0.2000 } }",
             "  }",
             // (200 / 255) * 0.5020^0.85
             "  interior_texture { pigment { rgbf <0.4366, 0.4366, 0.4366, 1> } finish { ambient 0 diffuse 0 } }",
             "  interior { ior 1.5000 }", "}"}},
        TargetCase{
            "pov 3.7 alpha without refraction has no interior",
            exports::kExportPov37,
            AlphaWithoutRefraction(),
            2,
            {"", "#declare glass_ball = material {", "  texture {", "    pigment { rgbf <1.00, 0.50, 0.00, 0.50> }",
             "    finish { ambient 0.30 diffuse 0.50 brilliance 5 phong 0.25 phong_size 20 reflection { 0.20 } }",
             "  }", "  interior_texture { pigment { rgbf <0.56, 0.56, 0.56, 1> } finish { ambient 0 diffuse 0 } }",
             "}"}},
        TargetCase{
            "pov 3.7 clear glass lets more than all through",
            exports::kExportPov37,
            ClearGlass(),
            4,
            {"", "#declare glass_ball = material {", "  texture {",
             "    pigment { rgbf <1.0000, 0.5020, 0.0000, 1.0000> }",
             "    finish { ambient 0.2980 diffuse 0.5020 brilliance 5 phong 0.2510 phong_size 20 "
             "reflection { 0.2000 } }",
             "  }",
             // (200 + 100) / 255: POV-Ray takes a filter above 1
             "  interior_texture { pigment { rgbf <1.1765, 1.1765, 1.1765, 1> } finish { ambient 0 diffuse 0 } }",
             "  interior { ior 1.5000 }", "}"}},
        TargetCase{"pov 3.7 clear glass at precision 0",
                   exports::kExportPov37,
                   ClearGlass(),
                   0,
                   {"", "#declare glass_ball = material {", "  texture {", "    pigment { rgbf <1, 1, 0, 1> }",
                    "    finish { ambient 0 diffuse 1 brilliance 5 phong 0 phong_size 20 reflection { 0 } }", "  }",
                    "  interior_texture { pigment { rgbf <1, 1, 1, 1> } finish { ambient 0 diffuse 0 } }",
                    "  interior { ior 2 }", "}"}},
        TargetCase{
            "pov 3.7 refraction of an opaque texture keeps the ior only",
            exports::kExportPov37,
            OpaqueRefraction(),
            2,
            {"", "#declare glass_ball = material {", "  texture {", "    pigment { rgb <1.00, 0.50, 0.00> }",
             "    finish { ambient 0.30 diffuse 0.50 brilliance 5 phong 0.25 phong_size 20 reflection { 0.20 } }",
             "  }", "  interior { ior 1.50 }", "}"}},
        TargetCase{"polyray start-up sphere",
                   exports::kExportPolyRay,
                   kSphere,
                   2,
                   {"", "define glass_ball texture {", "   surface {", "      color <1.00, 1.00, 0.00>",
                    "      ambient 0.30", "      diffuse 0.50", "      brilliance 1", "      specular white, 0.25",
                    "      microfacet Phong 7.50", "   }", "}"}},
        TargetCase{
            "polyray glass",
            exports::kExportPolyRay,
            Glass(),
            4,
            {"", "define glass_ball texture {", "   special surface {", "      color <1.0000, 0.5020, 0.0000>",
             // (1 - 128/255) * 76/255 and * 128/255, on the front face only
             "      ambient 0.1484 * ceil(-(N . I) / (2 * |I|))", "      diffuse 0.2500 * ceil(-(N . I) / (2 * |I|))",
             "      brilliance 5", "      specular white, 0.2510 * ceil(-(N . I) / (2 * |I|))",
             "      microfacet Phong 7.4988", "      reflection white, 0.2000 * ceil(-(N . I) / (2 * |I|))",
             // 128/255 * sqrt((200 + 100) / 255)
             "      transmission <1.0000, 0.7085, 0.0000>, 0.5445, 1.5000", "   }", "}"}},
        TargetCase{
            "polyray refraction without transmit",
            exports::kExportPolyRay,
            RefractionWithoutTransmit(),
            4,
            {"", "define glass_ball texture {", "   special surface {", "      color <1.0000, 0.5020, 0.0000>",
             "      ambient 0.1484 * ceil(-(N . I) / (2 * |I|))", "      diffuse 0.2500 * ceil(-(N . I) / (2 * |I|))",
             "      brilliance 5", "      specular white, 0.2510 * ceil(-(N . I) / (2 * |I|))",
             "      microfacet Phong 7.4988", "      reflection white, 0.2000 * ceil(-(N . I) / (2 * |I|))",
             // 128/255 * sqrt(200/255)
             "      transmission <1.0000, 0.7085, 0.0000>, 0.4445, 1.5000", "   }", "}"}},
        TargetCase{
            "polyray alpha without refraction sees through at ior 1",
            exports::kExportPolyRay,
            AlphaWithoutRefraction(),
            2,
            {"", "define glass_ball texture {", "   special surface {", "      color <1.00, 0.50, 0.00>",
             "      ambient 0.15 * ceil(-(N . I) / (2 * |I|))", "      diffuse 0.25 * ceil(-(N . I) / (2 * |I|))",
             "      brilliance 5", "      specular white, 0.25 * ceil(-(N . I) / (2 * |I|))",
             "      microfacet Phong 7.50", "      reflection white, 0.20 * ceil(-(N . I) / (2 * |I|))",
             "      transmission <1.00, 0.71, 0.00>, 0.50, 1.00", "   }", "}"}},
        TargetCase{"polyray clear glass at precision 0",
                   exports::kExportPolyRay,
                   ClearGlass(),
                   0,
                   {"", "define glass_ball texture {", "   special surface {", "      color <1, 1, 0>",
                    "      ambient 0 * ceil(-(N . I) / (2 * |I|))", "      diffuse 0 * ceil(-(N . I) / (2 * |I|))",
                    "      brilliance 5", "      specular white, 0 * ceil(-(N . I) / (2 * |I|))",
                    "      microfacet Phong 7", "      reflection white, 0 * ceil(-(N . I) / (2 * |I|))",
                    "      transmission <1, 1, 0>, 1, 2", "   }", "}"}},
        TargetCase{
            "polyray clear glass weighs both see-through weights",
            exports::kExportPolyRay,
            ClearGlass(),
            4,
            {"", "define glass_ball texture {", "   special surface {", "      color <1.0000, 0.5020, 0.0000>",
             "      ambient 0.0000 * ceil(-(N . I) / (2 * |I|))", "      diffuse 0.0000 * ceil(-(N . I) / (2 * |I|))",
             "      brilliance 5", "      specular white, 0.2510 * ceil(-(N . I) / (2 * |I|))",
             "      microfacet Phong 7.4988", "      reflection white, 0.2000 * ceil(-(N . I) / (2 * |I|))",
             // sqrt((200 + 100) / 255), above 1
             "      transmission <1.0000, 0.7085, 0.0000>, 1.0847, 1.5000", "   }", "}"}},
        TargetCase{"vivid numbers that fill their places are still apart",
                   exports::kExportVivid,
                   PastTheShippedRanges(),
                   2,
                   {"", "surface {", "   diffuse     12.000 6.024 0.000", "   ambient     -0.502 -0.252 0.000",
                    "   specular    11.000 11.000 11.000  20", "   shine   20  ", "   transparent 10.000 10.000 10.000",
                    "   IoR   1.50", "}", ""}},
        TargetCase{"unknown target writes nothing", 7, Glass(), 2, {}}),
    [](const ::testing::TestParamInfo<TargetCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and requires them
      // to be unique, so two descriptions must not differ in punctuation alone.
      std::string name = info.param.what;
      for (char& c : name) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(ExportText, NegativePrecisionWritesScientificNumbers) {
  const std::string text = TextureDeclaration(exports::kExportPov10, kSphere, "s", -1, 1.5f);
  const LineList lines = Lines(text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3].rfind("   ambient ", 0), 0u);
  EXPECT_NE(lines[3].find('E'), std::string::npos) << lines[3];
}

// Scientific numbers in the modern formats carry no blank of their own
// between the brackets and commas.
TEST(ExportText, NegativePrecisionInTheModernTargets) {
  for (const int target : {exports::kExportPov37, exports::kExportPolyRay}) {
    const std::string text = TextureDeclaration(target, Glass(), "s", -1, 1.5f);
    // Stops before the bracket closes because the two targets go on differently: PoV 3.7 adds a
    // fourth number to the colour, PolyRay ends it after blue.
    EXPECT_NE(text.find("<1.0E+00, 5.0E-01, 0.0E+00"), std::string::npos) << text;
    EXPECT_EQ(text.find("  1.0E"), std::string::npos) << text;
    // The two literals join into a comma followed by two blanks, which would mean that a number
    // brought a blank of its own.
    EXPECT_EQ(text.find(", "
                        " "),
              std::string::npos)
        << text;
  }
}

// The Phong angle is where the highlight falls to half; Polyray turns it
// back into the exponent by n = -ln 2 / ln cos(2 angle).
TEST(ExportText, PolyRayPhongAngle) {
  struct Case {
    std::int16_t phongSize;
    const char* angle;
  };
  // The angle is half of acos(2^(-1/n)). For n = 1 that is acos(0.5) / 2 = 30 degrees, and for n =
  // 20 it is acos(0.9659) / 2 = 7.4988. A larger exponent gives a tighter highlight and a smaller
  // angle.
  const Case cases[] = {{20, "7.4988"},
                        {5, "14.7387"},
                        {150, "2.7519"},
                        {1, "30.0000"},
                        // The preview's exponent 0 is 65536 repeats.
                        {0, "0.1318"}};
  for (const Case& c : cases) {
    TextureParams t = kSphere;
    t.phongSize = c.phongSize;
    const std::string text = TextureDeclaration(exports::kExportPolyRay, t, "s", 4, 1.0f);
    const std::string line = std::string("      microfacet Phong ") + c.angle + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << c.phongSize << "\n" << text;
    // Size 0 is written as if it were 65536, so turning its angle back would not give 0; only the
    // literal text is checked for it.
    if (c.phongSize > 0) {
      const double angle = std::stod(c.angle) * 3.14159265358979323846 / 180.0;
      // Feeds the printed angle through PolyRay's formula. The margin grows with the size because
      // the angle has just four decimals, and its rounding shifts the exponent in proportion.
      EXPECT_NEAR(-std::log(2.0) / std::log(std::cos(2.0 * angle)), c.phongSize, c.phongSize * 2e-4);
    }
  }
}

// A see-through Polyray texture lights its front face only: a special
// surface whose ambient, diffuse, specular and reflection, and nothing
// else, are multiplied by the mask; an opaque one stays a plain surface.
TEST(ExportText, PolyRayFrontFaceMask) {
  const std::string mask = " * ceil(-(N . I) / (2 * |I|))";
  // The blank after each word is part of the match, so only the full keyword at the start of a
  // line counts as a light term.
  const std::string lightTerms[] = {"ambient ", "diffuse ", "specular ", "reflection "};
  // Alpha 1 is here because the switch to a special surface has to happen at the first step above
  // 0, not at some visible amount.
  for (const std::int16_t alpha : {std::int16_t{0}, std::int16_t{1}, std::int16_t{128}, std::int16_t{255}}) {
    for (const std::int16_t reflection : {std::int16_t{0}, std::int16_t{90}}) {
      for (const std::int16_t refraction : {std::int16_t{0}, std::int16_t{200}}) {
        TextureParams t = Glass();
        t.alpha = alpha;
        t.reflection = reflection;
        t.refraction = refraction;
        const LineList lines = Lines(TextureDeclaration(exports::kExportPolyRay, t, "m", 2, 1.5f));
        SCOPED_TRACE("alpha " + std::to_string(alpha) + " reflection " + std::to_string(reflection) + " refraction " +
                     std::to_string(refraction));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], alpha > 0 ? "   special surface {" : "   surface {");
        int masked = 0;
        for (const std::string& line : lines) {
          // Strips the indent. A line of blanks or an empty one gives npos, and substr would throw
          // on that, so it falls back to 0.
          const std::string word =
              line.substr(line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '));
          bool light = false;
          for (const std::string& term : lightTerms) light = light || word.rfind(term, 0) == 0;
          // The length is tested first because the subtraction is unsigned and would wrap around
          // for a line shorter than the mask.
          const bool hasMask =
              line.size() >= mask.size() && line.compare(line.size() - mask.size(), mask.size(), mask) == 0;
          // Works in both directions: a light term without the mask fails, and so does brilliance,
          // the Phong angle or the transmission with it.
          EXPECT_EQ(hasMask, light && alpha > 0) << line;
          masked += hasMask ? 1 : 0;
        }
        // Without reflection its line is not written, which leaves ambient, diffuse and specular.
        // The count also catches a light line that is missing altogether, which the check for each
        // line cannot see.
        EXPECT_EQ(masked, alpha > 0 ? (reflection != 0 ? 4 : 3) : 0);
      }
    }
  }
}

// Polyray's lexer holds lines of fewer than 200 characters: the longest name
// the dialog lets through and every optional line must stay within it.
TEST(ExportText, PolyRayLinesFitItsLexer) {
  TextureParams t = Glass();
  t.phongSize = 0;
  // Built from the same constant that limits the name, so a longer limit is tested here without a
  // change to this test.
  const std::string name(exports::kTextureNameOffered, 'n');
  // Covers whole numbers, the usual four decimals, a long tail of twelve and the scientific form,
  // since the width of the numbers drives the length of the masked and transmission lines.
  for (const std::int16_t precision : {0, 4, 12, -1}) {
    for (const std::string& line : Lines(TextureDeclaration(exports::kExportPolyRay, t, name, precision, 32.767f)))
      EXPECT_LT(line.size(), 200u) << line;
  }
}

// GoogleTest builds a new fixture object for each test, so each gets its own ScratchDir member and
// the file names cannot collide between tests.
class ExportFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratch_.path(); }

  // Opened in binary so that line ends are compared as written. A file that cannot be opened gives
  // an empty string, the same as an empty file, so a test that cares about the difference must ask
  // the file system.
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test_support::ScratchDir scratch_{"export"};
  std::filesystem::path dir_;
};

TEST_F(ExportFileTest, AppendingTwiceAccumulates) {
  const std::string file = (dir_ / "TEX.DAT").string();
  const std::string one = TextureDeclaration(exports::kExportPov10, kSphere, "a", 2, 1.0f);
  const std::string two = TextureDeclaration(exports::kExportPov10, Glass(), "b", 2, 1.0f);
  ASSERT_TRUE(exports::AppendTextureDeclaration(file, exports::kExportPov10, kSphere, "a", 2, 1.0f).ok);
  ASSERT_TRUE(exports::AppendTextureDeclaration(file, exports::kExportPov10, Glass(), "b", 2, 1.0f).ok);
  // The file is exactly the two texts with nothing between them; each declaration brings its own
  // opening line end as a separator.
  EXPECT_EQ(Read(file), one + two);
}

TEST_F(ExportFileTest, AppendKeepsWhatTheFileHeldAndCreatesOnEmptyText) {
  const std::filesystem::path file = dir_ / "OLD.V";
  // The stream is a temporary and closes at the end of this statement, so its text is in the file
  // before the append starts.
  std::ofstream(file, std::ios::binary) << "keep me\n";
  ASSERT_TRUE(exports::AppendTextFile(file.string(), "more\n").ok);
  EXPECT_EQ(Read(file), "keep me\nmore\n");

  // Nothing to write (a cancelled name, an unknown target) still leaves the
  // file there.
  const std::filesystem::path fresh = dir_ / "NEW.PL";
  // Target 9 is unknown and produces empty text, yet the call must succeed and create the file
  // with a size of 0.
  ASSERT_TRUE(exports::AppendTextureDeclaration(fresh.string(), 9, kSphere, "", 2, 1.0f).ok);
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_EQ(std::filesystem::file_size(fresh), 0u);
}

// Makes the system refuse the write halfway. The file holds 100 bytes and may grow to 150, and the
// glass declaration is longer than the 50 that are left, so the writer has to undo whatever part
// it managed to add.
TEST_F(ExportFileTest, AnAppendThatRunsOutOfRoomLeavesTheFileAsItWas) {
  const std::filesystem::path file = dir_ / "FULL.DAT";
  const std::string old(100, 'o');
  std::ofstream(file, std::ios::binary) << old;

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past the limit raises SIGXFSZ, which ends the process by default. While it is ignored,
  // the write fails with an error the code under test can report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process is allowed to raise the
  // soft one again afterwards.
  small.rlim_cur = 150;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const common::FileResult r =
      exports::AppendTextureDeclaration(file.string(), exports::kExportPov10, Glass(), "g", 2, 1.5f);
  // The limit and the signal handling belong to the whole process, so both are put back before the
  // checks; output that goes to a file and the tests that follow would otherwise be bound by them.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ioError, common::kIoDiskWrite);
  EXPECT_NE(r.message.find(file.string()), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("file too large"), std::string::npos) << r.message;
  // The content is compared, not just the size, so the old bytes must also be unchanged.
  EXPECT_EQ(Read(file), old) << "a partial declaration was left behind";
}

TEST_F(ExportFileTest, FailuresNameTheFileAndTheCause) {
  // The parent directory is what is missing here, not only the file. Unlike a missing file, it
  // must not be created, which the last check of this part confirms.
  const std::string missing = (dir_ / "nodir" / "TEX.DAT").string();
  const common::FileResult r = exports::AppendTextFile(missing, "text\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ioError, common::kIoPathNotFound);
  EXPECT_NE(r.message.find(missing), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("path not found"), std::string::npos) << r.message;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nodir"));

  // A directory in the way of the file.
  std::filesystem::create_directory(dir_ / "TEX.WLD");
  const common::FileResult d = exports::AppendTextFile((dir_ / "TEX.WLD").string(), "text\n");
  EXPECT_FALSE(d.ok);
  // Only asks for some error and a message and leaves open which code a directory in the file's
  // place produces.
  EXPECT_NE(d.ioError, common::kIoOk);
  EXPECT_FALSE(d.message.empty());

  // An empty file name must come back as a failed result as well.
  EXPECT_FALSE(exports::AppendTextFile("", "text\n").ok);
}

}  // namespace
