// The texture names each export target takes: identifiers of the target's
// scene language, so that a name never writes scene text of its own.
#include "export/texture_name.h"

#include <gtest/gtest.h>

#include <string>

#include "export/export_text.h"
#include "shade/texture.h"

namespace {

struct NameCase {
  int target;
  std::string name;
  std::string problem;  // empty: taken
};

TEST(TextureNameTest, OnlyIdentifiersOfTheTargetAreTaken) {
  using namespace exports;
  const NameCase cases[] = {
      {kExportPov37, "glass", ""},
      {kExportPov37, "my glass 2", ""},  // blanks are written as "_"
      {kExportPov37, "_x", ""},
      {kExportPov37, "Texture", ""},  // the keywords are lower case
      {kExportPov37, "texturex", ""},
      {kExportPov37, "", "Name needed"},
      {kExportPov37, "T=1;\n#fopen F \"x.txt\" write\n#declare U", "Letters, digits, _ only"},
      {kExportPov37, "a\tb", "Letters, digits, _ only"},
      {kExportPov37, "a}b", "Letters, digits, _ only"},
      {kExportPov37, "a-b", "Letters, digits, _ only"},
      {kExportPov37, "gl\xc3\xa4s", "Letters, digits, _ only"},
      {kExportPov37, "9lives", "No digit first"},
      {kExportPov37, std::string(40, 'n'), ""},
      {kExportPov37, std::string(41, 'n'), "At most 40 long"},
      {kExportPov37, "texture", "Reserved: texture"},
      {kExportPov37, "sphere", "Reserved: sphere"},
      {kExportPov37, "pigment", "Reserved: pigment"},
      {kExportPov37, "material", "Reserved: material"},
      {kExportPov37, "declare", "Reserved: declare"},
      {kExportPov37, "aa_level", "Reserved: aa_level"},  // the first of the list
      {kExportPov37, "z", "Reserved: z"},                // and the last
      {kExportPov37, "pi", "Reserved: pi"},
      {kExportPov37, "phong size", "Reserved: phong_size"},
      {kExportPov10, "texture", "Reserved: texture"},
      {kExportPov10, "phong_size", "Reserved: phong_size"},
      {kExportPov10, std::string(50, 'n'), ""},
      {kExportPov10, std::string(51, 'n'), "At most 50 long"},
      {kExportPov10, "a{b", "Letters, digits, _ only"},
      {kExportPov05, "end_texture", "Reserved: end_texture"},
      {kExportPov05, "phongsize", "Reserved: phongsize"},
      {kExportPov05, "declare", "Reserved: declare"},
      {kExportPov05, "Marble", ""},
      {kExportPolyRay, "surface", "Reserved: surface"},
      {kExportPolyRay, "define", "Reserved: define"},
      {kExportPolyRay, "white", "Reserved: white"},
      {kExportPolyRay, "Phong", "Reserved: Phong"},
      {kExportPolyRay, "glass", ""},
      {kExportPolyRay, "a;b", "Letters, digits, _ only"},
      // Targets that write no name take any.
      {kExportRayce, "a;b", ""},
      {kExportVivid, "", ""},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(TextureNameProblem(c.target, c.name), c.problem) << c.target << " \"" << c.name << "\"";
  }
}

// What reaches the writer unchecked is not written: no declaration at all
// rather than one whose name carries scene text.
TEST(TextureNameTest, TheDeclarationOfARefusedNameIsNotWritten) {
  const shade::TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  for (const int target :
       {exports::kExportPov05, exports::kExportPov10, exports::kExportPov37, exports::kExportPolyRay}) {
    EXPECT_EQ(exports::TextureDeclaration(target, t, "x\n#fopen F \"x\" write", 2, 1.0f), "") << target;
    EXPECT_EQ(exports::TextureDeclaration(target, t, "", 2, 1.0f, true), "") << target;
    EXPECT_NE(exports::TextureDeclaration(target, t, "glass", 2, 1.0f), "") << target;
  }
  EXPECT_NE(exports::TextureDeclaration(exports::kExportVivid, t, "a;b", 2, 1.0f), "");
}

}  // namespace
