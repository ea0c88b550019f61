/*
 * Checks that textures written as ray tracer declarations come back from the reader as the slider
 * values they were made from. The round trips build a texture, write it with TextureDeclaration,
 * read the text with ReadDeclarations under the family FamilyOf gives, and compare field by field.
 * With the LUSTR comment line the values must be exact. Without it, a field may differ by
 * Tolerance, or be listed as estimated if MayEstimate allows that for the target. The remaining
 * tests edit the text, join several declarations in one file, or feed hand-written ones that must
 * be read or refused with a stated problem and line.
 */
#include "export/export_reader.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "export/export_text.h"

namespace {

using exports::ExportFamily;
using exports::ReadDeclaration;
using shade::TextureParams;

// Index of refraction handed to the writer with each texture. It is an argument of its own beside
// the texture, and no test here compares it after reading.
constexpr float kIor = 1.5f;

// Several targets share the PoV family, so the family alone does not tell the reader which target
// wrote a text. The first round trip therefore also checks the target that comes back. A number
// without a case of its own falls to PoV.
ExportFamily FamilyOf(int target) {
  switch (target) {
    case exports::kExportPolyRay:
      return ExportFamily::kPolyRay;
    case exports::kExportVivid:
      return ExportFamily::kVivid;
    case exports::kExportRayce:
      return ExportFamily::kRayce;
    default:
      return ExportFamily::kPov;
  }
}

// Indexed by the same k as shade::TextureWord, and spelled as the reader spells the entries of its
// estimated list. Both the order and the spelling matter: the round trip looks these names up in
// that list to decide which words to compare.
constexpr const char* kFieldNames[] = {"ambient",    "diffuse",    "phong", "reflection", "brilliance", "transmit",
                                       "refraction", "phong-size", "red",   "green",      "blue",       "alpha"};

// A texture as the sliders make them, in all the classes the exports tell
// apart: opaque or see-through, with and without refraction, transmit and
// reflection, alpha at either end.
TextureParams RandomTexture(std::mt19937& rng) {
  // Holds the generator by reference, so each draw advances the caller's sequence. Adding,
  // removing or reordering draws below changes all later textures a test gets from its fixed seed.
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // weight(8) gives 0 once in eight draws and otherwise 1 to 255. An even draw over 0 to 255 would
  // give 0 only once in 256, and the texts that drop a line for a zero weight would hardly be
  // reached.
  auto weight = [&](int zeroOneIn) {
    return static_cast<std::int16_t>(pick(0, zeroOneIn - 1) == 0 ? 0 : pick(1, 255));
  };
  TextureParams t;
  t.ambient = weight(8);
  t.diffuse = weight(8);
  t.phong = weight(4);
  t.reflection = weight(2);
  // A third of the draws force 1, the value at which the PoV texts leave brilliance out; the
  // others spread over 1 to 100.
  t.brilliance = static_cast<std::int16_t>(pick(0, 2) == 0 ? 1 : pick(1, 100));
  t.transmit = weight(2);
  t.refraction = weight(2);
  t.phongSize = static_cast<std::int16_t>(pick(1, 200));
  t.red = weight(6);
  t.green = weight(6);
  t.blue = weight(6);
  // One draw in six gives 0, one in six gives 255, and the rest lie strictly between. At 0 the
  // see-through terms vanish, and at 255 the factor 1 - alpha is 0, so both ends take their own
  // path through the writer.
  const int a = pick(0, 5);
  t.alpha = static_cast<std::int16_t>(a == 0 ? 0 : a == 1 ? 255 : pick(1, 254));
  // These three lie outside the twelve words that kFieldNames covers, so the round trip without
  // the comment does not look at them.
  t.hue = static_cast<std::int16_t>(pick(0, 360));
  t.lightness = static_cast<std::int16_t>(pick(0, 255));
  t.saturation = static_cast<std::int16_t>(pick(0, 255));
  return t;
}

// The size check is not fatal and the list is returned whatever its length, so a caller must test
// for an empty list before it touches d[0].
std::vector<ReadDeclaration> ReadOne(const std::string& text, int target) {
  std::vector<ReadDeclaration> d = exports::ReadDeclarations(text, FamilyOf(target));
  EXPECT_EQ(d.size(), 1u) << text;
  return d;
}

// The fields each target's text folds or leaves out, and only those, may
// come back estimated.
const std::set<std::string>& MayEstimate(int target) {
  // Ambient, diffuse and brilliance are missing at alpha 255, where PoV 1.0 writes neither the
  // ambient line nor the diffuse line that brilliance shares. Refraction and transmit are missing
  // for an opaque texture.
  static const std::set<std::string> kPov = {"ambient", "diffuse", "brilliance", "transmit", "refraction"};
  // PoV 3.7 folds both weights into one grey, such as (200 + 100) / 255 times a power of alpha, so
  // the sum cannot be split again.
  static const std::set<std::string> kPov37 = {"transmit", "refraction"};
  // The transmission number is alpha times the root of the summed weights, which hides all three
  // of them. Ambient and diffuse are written times 1 - alpha and so depend on the alpha that was
  // estimated.
  static const std::set<std::string> kPolyRay = {"ambient", "diffuse", "alpha", "transmit", "refraction"};
  // Vivid writes ambient and diffuse already multiplied by the colour, so neither factor stands
  // alone. Phong is here because a reflecting texture gets a shine line without its weights.
  // Refraction is not: the transparent line holds it.
  static const std::set<std::string> kVivid = {"red",   "green",    "blue",       "ambient", "diffuse",
                                               "alpha", "transmit", "brilliance", "phong"};
  // The Rayce text has no place for these four; an opaque and a see-through texture that differ
  // only in them give the same lines.
  static const std::set<std::string> kRayce = {"alpha", "transmit", "refraction", "brilliance"};
  switch (target) {
    case exports::kExportPov37:
      return kPov37;
    case exports::kExportPolyRay:
      return kPolyRay;
    case exports::kExportVivid:
      return kVivid;
    case exports::kExportRayce:
      return kRayce;
    default:
      return kPov;
  }
}

// One step of the slider; at two decimals PolyRay's ambient and diffuse,
// written times 1 - alpha, come back with the text's half unit divided by
// 1 - alpha.
int Tolerance(int target, int precision, std::size_t field, const TextureParams& t) {
  // Fields 0 and 1 are ambient and diffuse in the order of kFieldNames.
  const bool scaled = target == exports::kExportPolyRay && (field == 0 || field == 1);
  if (precision >= 4 || !scaled) return 1;
  const double keep = 1.0 - t.alpha / 255.0;
  // For alpha 128, keep is about 0.498, so half a unit of the second decimal is 0.005 * 255 /
  // 0.498 = 2.56 steps. That rounds up to 3 and gives a tolerance of 5. At alpha 0 the same sum
  // gives 1.275, then 2, then 4.
  return 2 + static_cast<int>(std::ceil(0.005 * 255.0 / keep));
}

const int kTargets[] = {exports::kExportRayce, exports::kExportPolyRay, exports::kExportPov05,
                        exports::kExportPov10, exports::kExportVivid,   exports::kExportPov37};

// Two decimals cannot hold a value of 0 to 255 exactly, so equality at precision 2 shows that the
// numbers came from the comment. The fixed seed makes a failure repeatable.
TEST(ExportReaderRoundTrip, TheCommentLineGivesBackEveryFieldExactly) {
  std::mt19937 rng(24);
  for (const int target : kTargets) {
    // Skipped before any draw, so Rayce uses up none of the random sequence.
    if (target == exports::kExportRayce) continue;  // no comment syntax
    for (const std::int16_t precision : {std::int16_t{2}, std::int16_t{4}}) {
      for (int i = 0; i < 150; ++i) {
        const TextureParams t = RandomTexture(rng);
        const std::string text = exports::TextureDeclaration(target, t, "glass tex", precision, kIor, true);
        const std::vector<ReadDeclaration> d = ReadOne(text, target);
        // ReadOne has already reported the wrong count; going on keeps the remaining textures
        // tested.
        if (d.empty()) continue;
        ASSERT_TRUE(d[0].mapped) << d[0].problem << "\n" << text;
        EXPECT_EQ(d[0].target, target);
        EXPECT_TRUE(d[0].fromComment) << text;
        EXPECT_TRUE(d[0].estimated.empty());
        EXPECT_EQ(exports::EstimateNote(d[0]), "");
        // Starting from a copy of t means that a difference can come only from a field
        // ApplyReadTexture sets to another value.
        TextureParams back = t;
        exports::ApplyReadTexture(back, d[0].texture);
        EXPECT_EQ(back, t) << text;
        // Rayce and Vivid declarations carry no name. For the others the blank in the name passed
        // in must come back as an underscore.
        if (exports::ExportNeedsTextureName(target)) {
          EXPECT_EQ(d[0].name, "glass_tex");
        }
      }
    }
  }
}

// Here the reader has only the rounded numbers. Each of the twelve words must either be listed as
// estimated, and be one that MayEstimate permits, or lie within Tolerance; a field that is off and
// not listed fails.
TEST(ExportReaderRoundTrip, WithoutTheCommentEveryFieldNotNamedComesBackWithinOneStep) {
  std::mt19937 rng(1991);
  for (const int target : kTargets) {
    for (const std::int16_t precision : {std::int16_t{2}, std::int16_t{4}}) {
      for (int i = 0; i < 150; ++i) {
        const TextureParams t = RandomTexture(rng);
        const std::string text = exports::TextureDeclaration(target, t, "T", precision, kIor);
        const std::vector<ReadDeclaration> d = ReadOne(text, target);
        if (d.empty()) continue;
        ASSERT_TRUE(d[0].mapped) << d[0].problem << "\n" << text;
        EXPECT_FALSE(d[0].fromComment);
        const std::set<std::string> named(d[0].estimated.begin(), d[0].estimated.end());
        for (const std::string& n : named) {
          EXPECT_TRUE(MayEstimate(target).count(n)) << exports::ExportTargetName(target) << " estimates " << n << "\n"
                                                    << text;
        }
        for (std::size_t k = 0; k < 12; ++k) {
          // An estimated field may hold any value, so only the claim that it was estimated is
          // checked, in the loop above.
          if (named.count(kFieldNames[k])) continue;
          const int want = shade::TextureWord(t, k);
          const int got = shade::TextureWord(d[0].texture, k);
          EXPECT_LE(std::abs(want - got), Tolerance(target, precision, k, t))
              << exports::ExportTargetName(target) << " precision " << precision << " " << kFieldNames[k] << "\n"
              << text;
        }
      }
    }
  }
}

// What each target must name for one texture: the fields its text cannot
// hold for it.
TEST(ExportReaderRoundTrip, NamesTheFieldsTheTextCannotHold) {
  // Both see-through weights are set along with a middle alpha, so each target writes its full
  // see-through form.
  TextureParams glass = shade::StartupTexture(shade::kSphereTexture);
  glass.alpha = 128;
  glass.refraction = 100;
  glass.transmit = 60;
  TextureParams opaque = shade::StartupTexture(shade::kSphereTexture);
  opaque.refraction = 30;  // unused at alpha 0, so not in the PoV texts
  struct Case {
    int target;
    const TextureParams* t;
    const char* note;
  };
  // The same glass loses nothing in PoV 1.0, two weights in PoV 3.7, which folds them into one
  // grey, and five fields in PolyRay, which also scales by alpha. The notes are compared whole, so
  // they fix the order of the names too, which follows kFieldNames.
  const Case cases[] = {
      {exports::kExportPov10, &glass, ""},
      {exports::kExportPov10, &opaque, "estimated: transmit, refraction"},
      {exports::kExportPov05, &opaque, "estimated: transmit, refraction"},
      {exports::kExportPov37, &glass, "estimated: transmit, refraction"},
      {exports::kExportPov37, &opaque, "estimated: transmit, refraction"},
      {exports::kExportPolyRay, &glass, "estimated: ambient, diffuse, transmit, refraction, alpha"},
      {exports::kExportPolyRay, &opaque, "estimated: transmit, refraction"},
      {exports::kExportRayce, &opaque, "estimated: brilliance, transmit, refraction, alpha"},
      {exports::kExportVivid, &opaque, "estimated: ambient, diffuse, brilliance, transmit, red, green, blue, alpha"},
  };
  for (const Case& c : cases) {
    const std::string text = exports::TextureDeclaration(c.target, *c.t, "T", 4, kIor);
    const std::vector<ReadDeclaration> d = ReadOne(text, c.target);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(exports::EstimateNote(d[0]), c.note) << text;
  }
}

// Sliders configured past 0 to 1 give Vivid numbers that fill their six
// places; the export still reads back, with its comment and without.
TEST(ExportReaderRoundTrip, VividNumbersPastTheShippedRangesReadBack) {
  // A weight is the slider value over 255: 3060 gives 12, 2805 gives 11 and 2550 gives 10. The
  // start-up sphere's red and green are at 255, so its diffuse line holds the plain 12 in those
  // channels.
  TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.diffuse = 3060;  // 12
  t.ambient = -128;  // -0.50
  t.reflection = 2805;
  t.refraction = 2550;
  for (const bool comment : {true, false}) {
    const std::string text = exports::TextureDeclaration(exports::kExportVivid, t, "", 2, kIor, comment);
    const std::vector<ReadDeclaration> d = ReadOne(text, exports::kExportVivid);
    ASSERT_EQ(d.size(), 1u);
    ASSERT_TRUE(d[0].mapped) << d[0].problem << "\n" << text;
    TextureParams back = t;
    exports::ApplyReadTexture(back, d[0].texture);
    // The comment holds whole slider values, so this path has to be exact; the text path below
    // allows one step.
    if (comment) {
      EXPECT_EQ(back, t) << text;
      continue;
    }
    EXPECT_NEAR(back.diffuse, t.diffuse, 1) << text;
    EXPECT_NEAR(back.reflection, t.reflection, 1) << text;
    EXPECT_NEAR(back.refraction, t.refraction, 1) << text;
  }
}

// Compares each text written with the comment to the one without it, so that asking for the
// comment can change nothing else.
TEST(ExportCommentLine, AddsOneLineAfterTheOpeningEmptyLine) {
  const TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  for (const int target : kTargets) {
    const std::string plain = exports::TextureDeclaration(target, t, "my tex", 2, kIor);
    const std::string with = exports::TextureDeclaration(target, t, "my tex", 2, kIor, true);
    const std::string line = exports::ExportCommentLine(target, t);
    if (target == exports::kExportRayce) {
      EXPECT_EQ(line, "");
      EXPECT_EQ(with, plain);
      continue;
    }
    // The plain text opens with a line end. It is cut off with substr(1) and put back in front of
    // the comment, which therefore stands directly above the declaration.
    EXPECT_EQ(with, "\n" + line + plain.substr(1));
  }
  // Fifteen numbers: the twelve words in the order of kFieldNames, here ambient 76 to alpha 0,
  // then three more. PoV 0.5 has brace comments, so its line needs a closing brace as well.
  EXPECT_EQ(exports::ExportCommentLine(exports::kExportPov10, t),
            "// LUSTR texture 76 128 64 0 1 0 0 20 255 255 0 0 100 200 255\n");
  EXPECT_EQ(exports::ExportCommentLine(exports::kExportPov05, t),
            "{ LUSTR texture 76 128 64 0 1 0 0 20 255 255 0 0 100 200 255 }\n");
  // The target count is one past the last target, and an unknown target gets no comment.
  EXPECT_EQ(exports::ExportCommentLine(exports::kExportTargetCount, t), "");
}

// ---------------------------------------------------------------------------
// Hand edits

std::string Replace(const std::string& s, const std::string& pattern, const std::string& with) {
  // The pattern is a regular expression, so a literal brace must be escaped, and $1 in the
  // replacement stands for a group. Every match is replaced; without a match the text comes back
  // unchanged.
  return std::regex_replace(s, std::regex(pattern), with);
}

// What the reader makes of a declaration, its line aside.
std::string Reading(const ReadDeclaration& d) {
  // Target, name, mapping or problem, origin and estimates go into one string, so a single
  // comparison covers them all. The position is left out as well.
  std::string s = std::to_string(d.target) + " " + d.name + " " + (d.mapped ? "mapped" : d.problem) +
                  (d.fromComment ? " comment" : "") + " [" + exports::EstimateNote(d) + "]";
  for (std::size_t k = 0; k < exports::kCommentWords; ++k) s += " " + std::to_string(shade::TextureWord(d.texture, k));
  return s;
}

// Each edit is compared with the reading of the unedited text, not with t, so fields the target
// can only estimate must be estimated the same way after the edit. The values set here switch on
// the optional lines.
TEST(ExportReaderHandEdits, LayoutCommentsAndOtherDeclarationsChangeNothing) {
  TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.alpha = 90;
  t.refraction = 120;
  t.transmit = 40;
  t.reflection = 30;
  t.brilliance = 7;
  struct Edit {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything; what they need has
    // to come in as an argument.
    std::string (*apply)(const std::string&, int target);
  };
  // The line-breaking edit splits only between a digit and a small letter or an angle bracket. The
  // numbers in LUSTR's own comment follow each other directly, so that line stays whole.
  const Edit edits[] = {
      {"CR LF line ends", [](const std::string& s, int) { return Replace(s, "\n", "\r\n"); }},
      {"CR line ends", [](const std::string& s, int) { return Replace(s, "\n", "\r"); }},
      {"reindented", [](const std::string& s, int) { return Replace(s, "\n[ ]*", "\n\t  \t"); }},
      {"joined lines",
       [](const std::string& s, int) {
         // LUSTR's comment line ends with its line.
         std::string out;
         std::size_t from = 0;
         // Walks the text by line ends, with from at the start of the current line; whatever
         // follows the last line end is added after the loop.
         for (std::size_t end = s.find('\n'); end != std::string::npos; from = end + 1, end = s.find('\n', from)) {
           const std::string line = s.substr(from, end - from);
           // Joining the next line to a // comment would make the declaration part of the comment,
           // so this one line keeps its end. The brace form for PoV 0.5 closes itself and can be
           // joined.
           out += line + (line.rfind("// LUSTR", 0) == 0 ? "\n" : " ");
         }
         return out + s.substr(from);
       }},
      {"every line broken in two",
       [](const std::string& s, int) { return Replace(s, "([0-9]) ([a-z<])", "$1\n      $2"); }},
      {"comments",
       [](const std::string& s, int target) {
         // Rayce has no comment syntax, so its text passes through unedited.
         if (target == exports::kExportRayce) return s;
         const std::string c =
             target == exports::kExportPov05 ? " { a remark }" : " /* a /* nested */ remark */ // end";
         // Appended to every line but LUSTR's own comment, which stays a line of its own.
         std::string out;
         std::size_t from = 0;
         for (std::size_t end = s.find('\n'); end != std::string::npos; from = end + 1, end = s.find('\n', from)) {
           const std::string line = s.substr(from, end - from);
           out += line + (line.rfind("// LUSTR", 0) == 0 ? "" : c) + "\n";
         }
         return out + s.substr(from);
       }},
      {"other declarations around",
       [](const std::string& s, int target) {
         // The neighbours are valid statements of each format that must not be counted as
         // declarations, since the test still expects exactly one.
         switch (target) {
           case exports::kExportRayce:
             return "1  Plane\n  0 0 1 0\n" + s + "\n2 Sphere 0 0 0 1\n";
           case exports::kExportPolyRay:
             return "define radius 3\ndefine thing object { sphere <0, 0, 0>, 1 }\n" + s + "\nobject { thing }\n";
           case exports::kExportVivid:
             return "studio { from 0 -6 1 at 0 0 0 }\nlight { center 5 -5 6 }\n" + s +
                    "\nsphere { center 0 0 0 radius 1 }\n";
           default:
             // Gold is a colour, not a texture, and Ball holds a texture inside an object; neither
             // may be reported.
             return "#include \"colors.inc\"\n#declare Radius = 3;\ndeclare Gold = colour red 1 green 0.8 blue 0\n"
                    "#declare Ball = sphere { <0, 0, 0>, 1 texture { pigment { rgb 1 } } }\n" +
                    s + "\nobject { Ball }\n";
         }
       }},
  };
  for (const int target : kTargets) {
    for (const bool comment : {false, true}) {
      const std::string text = exports::TextureDeclaration(target, t, "T", 4, kIor, comment);
      const std::vector<ReadDeclaration> want = exports::ReadDeclarations(text, FamilyOf(target));
      ASSERT_EQ(want.size(), 1u);
      ASSERT_TRUE(want[0].mapped);
      for (const Edit& e : edits) {
        const std::string edited = e.apply(text, target);
        const std::vector<ReadDeclaration> got = exports::ReadDeclarations(edited, FamilyOf(target));
        ASSERT_EQ(got.size(), 1u) << e.what << "\n" << edited;
        EXPECT_EQ(Reading(got[0]), Reading(want[0])) << exports::ExportTargetName(target) << ", " << e.what << "\n"
                                                     << edited;
      }
    }
  }
}

// Keywords in another order, where the target reads them in any order.
TEST(ExportReaderHandEdits, KeywordsInAnyOrder) {
  struct Case {
    ExportFamily family;
    const char* text;
    TextureParams want;  // ambient diffuse phong reflection brilliance transmit refraction phong-size r g b alpha
  };
  // Expected words are the numbers times 255, rounded: 0.6 gives 153 and 0.5 gives 128. In the
  // material, an ior on an opaque pigment reads as refraction 255. PolyRay's angle of 5 degrees
  // gives -ln 2 / ln cos(10 degrees) = 45.3, hence phong size 45. In Vivid the strongest channel
  // becomes the weight: diffuse 0.8 0.8 0 is 204 with colour 255 255 0.
  const Case cases[] = {
      {ExportFamily::kPov,
       "declare Amber = texture {\n  phong_size 30 phong 0.4\n  diffuse 0.6 ambient 0.2 reflection 0.2\n"
       "  colour blue 0 alpha 0.4 red 1 green 0.6\n  transmit 0.2 ior 1.33 refraction 0.8 brilliance 3\n}\n",
       {51, 153, 102, 51, 3, 51, 204, 30, 255, 153, 0, 102}},
      {ExportFamily::kPov,
       "declare Old = texture\n  phongsize 5 phong 1.0 diffuse 1 ambient 0\n  colour green 1 red 0 blue "
       "0\nend_texture\n",
       {0, 255, 255, 0, 1, 0, 0, 5, 0, 255, 0, 0}},
      {ExportFamily::kPov,
       "#declare M = material {\n  interior { ior 1.5 }\n  texture { finish { phong_size 12 reflection 0.2 phong 0.4"
       " diffuse 0.8 ambient 0.2 }\n    pigment { color rgb <0.2, 0.4, 0.6> } }\n}\n",
       {51, 204, 102, 51, 1, 0, 255, 12, 51, 102, 153, 0}},
      {ExportFamily::kPolyRay,
       "define P texture { surface {\n  microfacet Phong 5.0\n  specular white, 0.5\n  brilliance 2\n"
       "  diffuse 0.6\n  ambient 0.2\n  color <1, 0, 0.5>\n} }\n",
       {51, 153, 128, 0, 2, 0, 0, 45, 255, 0, 128, 0}},
      {ExportFamily::kVivid,
       "surface {\n  shine 40 0.4 0.4 0.4\n  ambient 0.2 0.2 0\n  diffuse 0.8 0.8 0\n}\n",
       {51, 204, 102, 0, 1, 0, 0, 40, 255, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<ReadDeclaration> d = exports::ReadDeclarations(c.text, c.family);
    ASSERT_EQ(d.size(), 1u) << c.text;
    ASSERT_TRUE(d[0].mapped) << d[0].problem;
    for (std::size_t k = 0; k < 12; ++k) {
      EXPECT_EQ(shade::TextureWord(d[0].texture, k), shade::TextureWord(c.want, k)) << kFieldNames[k] << "\n" << c.text;
    }
  }
}

// The comment still says 76 while the text now says 0.60, so the two disagree and the text wins:
// 0.60 * 255 = 153. The note must say that the comment was passed over.
TEST(ExportReaderHandEdits, AnEditedDeclarationIsReadFromItsTextNotItsComment) {
  const TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  const std::string text = exports::TextureDeclaration(exports::kExportPov10, t, "T", 2, kIor, true);
  const std::string edited = Replace(text, "ambient   0.30", "ambient   0.60");
  // Guards the test itself: if the writer's spacing changed, the replacement would match nothing
  // and the checks below would say little.
  ASSERT_NE(edited, text);
  const std::vector<ReadDeclaration> d = exports::ReadDeclarations(edited, ExportFamily::kPov);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0].fromComment);
  EXPECT_EQ(d[0].texture.ambient, 153);
  EXPECT_EQ(d[0].texture.diffuse, 128);
  EXPECT_EQ(exports::EstimateNote(d[0]),
            "estimated: transmit, refraction; the LUSTR comment does not match the declaration, which is read instead");
  // A comment before some other statement belongs to no declaration.
  const std::string moved = "// LUSTR texture 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n#declare X = 3;\n" +
                            exports::TextureDeclaration(exports::kExportPov10, t, "T", 2, kIor);
  const std::vector<ReadDeclaration> m = exports::ReadDeclarations(moved, ExportFamily::kPov);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0].fromComment);
  // The stray comment would have given ambient 1; 76 is what the declaration's own 0.30 reads as.
  EXPECT_EQ(m[0].texture.ambient, 76);
}

TEST(ExportReaderFiles, PositionsNamesAndLinesOfSeveralDeclarations) {
  TextureParams a = shade::StartupTexture(shade::kSphereTexture);
  TextureParams b = shade::StartupTexture(shade::kFloorTexture);
  const std::string pov = exports::TextureDeclaration(exports::kExportPov10, a, "first one", 2, kIor) +
                          "declare Bad = texture { normal { bumps } }\n" +
                          exports::TextureDeclaration(exports::kExportPov37, b, "Second", 4, kIor) +
                          exports::TextureDeclaration(exports::kExportPov05, a, "Third", 2, kIor);
  const std::vector<ReadDeclaration> d = exports::ReadDeclarations(pov, ExportFamily::kPov);
  ASSERT_EQ(d.size(), 4u);
  const struct {
    int target;
    const char* name;
    bool mapped;
    int line;
  } want[] = {{exports::kExportPov10, "first_one", true, 2},
              {exports::kExportPov10, "Bad", false, 10},
              {exports::kExportPov37, "Second", true, 12},
              {exports::kExportPov05, "Third", true, 19}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d[i].position, static_cast<int>(i) + 1);
    EXPECT_EQ(d[i].target, want[i].target) << i;
    EXPECT_EQ(d[i].name, want[i].name) << i;
    EXPECT_EQ(d[i].mapped, want[i].mapped) << i;
    EXPECT_EQ(d[i].line, want[i].line) << i;
  }
  EXPECT_EQ(d[2].texture.ambient, b.ambient);

  const std::string vivid = exports::TextureDeclaration(exports::kExportVivid, a, "", 2, kIor) +
                            exports::TextureDeclaration(exports::kExportVivid, b, "", 2, kIor);
  const std::vector<ReadDeclaration> v = exports::ReadDeclarations(vivid, ExportFamily::kVivid);
  // Vivid surfaces have no names, so the position is what tells them apart.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].position, 2);
  EXPECT_EQ(v[1].texture.phongSize, b.phongSize);
}

// The extension is matched without regard to case and taken from the last path component only, so
// the dot in dir.v counts for nothing. Without a known extension the text itself must reveal the
// family.
TEST(ExportReaderFiles, FamilyByExtensionOrByText) {
  EXPECT_EQ(exports::FamilyOfFileName("dir.v/GLASS.DAT"), ExportFamily::kPov);
  EXPECT_EQ(exports::FamilyOfFileName("glass.inc"), ExportFamily::kPov);
  EXPECT_EQ(exports::FamilyOfFileName("a.Pl"), ExportFamily::kPolyRay);
  EXPECT_EQ(exports::FamilyOfFileName("a.v"), ExportFamily::kVivid);
  EXPECT_EQ(exports::FamilyOfFileName("a.WLD"), ExportFamily::kRayce);
  EXPECT_EQ(exports::FamilyOfFileName("a.txt"), ExportFamily::kUnknown);
  EXPECT_EQ(exports::FamilyOfFileName("dir.v/noext"), ExportFamily::kUnknown);
  const TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  for (const int target : kTargets) {
    EXPECT_EQ(exports::GuessFamily(exports::TextureDeclaration(target, t, "T", 2, kIor)), FamilyOf(target)) << target;
  }
}

// ---------------------------------------------------------------------------
// Refusals

TEST(ExportReaderRefusals, WhatCannotBeMappedIsNamedInOneLine) {
  struct Case {
    ExportFamily family;
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {ExportFamily::kPov, "declare T = texture {\n  colour red 1 green 0 blue 0\n  normal { bumps 0.4 }\n}\n",
       "cannot map \"normal\" (line 3)"},
      {ExportFamily::kPov, "declare T = texture {\n  colour White\n}\n", "cannot map \"colour White\" (line 2)"},
      {ExportFamily::kPov, "declare T = texture { ambient 0.1 diffuse 0.5 metallic }",
       "cannot map \"metallic\" (line 1)"},
      {ExportFamily::kPov, "declare T = texture { ambient high }", "cannot map \"ambient high\" (line 1)"},
      {ExportFamily::kPov, "declare T = texture { ambient 400 }", "\"ambient 400\" is out of range (line 1)"},
      {ExportFamily::kPov, "declare T = texture\n  ambient 0.1\n", "the file ends inside the declaration (line 3)"},
      {ExportFamily::kPov, "declare T = texture { ambient 0.1\n", "the file ends inside the declaration (line 2)"},
      {ExportFamily::kPov,
       "#declare M = material { texture {\n  pigment { checker rgb <1, 1, 1> rgb <0, 0, 0> }\n} }\n",
       "cannot map \"checker\" (line 2)"},
      {ExportFamily::kPov, "#declare M = material { texture { pigment { rgbt <1, 1, 1, 0.5> } } }",
       "cannot map \"rgbt\" (line 1)"},
      {ExportFamily::kPov, "#declare M = material { texture { pigment { rgb <1, 1, 1> } normal { bumps } } }",
       "cannot map \"normal\" (line 1)"},
      {ExportFamily::kPov, "#declare M = material { texture { pigment { rgb <1, 1, 1> } finish { specular 0.5 } } }",
       "cannot map \"specular\" (line 1)"},
      {ExportFamily::kPov,
       "#declare M = material { texture { pigment { rgbf <1, 1, 1, 0.5> } }\n"
       "  interior_texture { pigment { rgbf <1, 0, 0, 1> } } }",
       "cannot map \"interior_texture\" (line 2)"},
      {ExportFamily::kPov,
       "#declare M = material { texture { pigment { rgb <1, 1, 1> } }\n  interior { ior 1.5 caustics 1 } }",
       "cannot map \"caustics\" (line 2)"},
      {ExportFamily::kPov, "#declare M = material { interior { ior 1.5 } }", "a texture without a pigment (line 1)"},
      {ExportFamily::kPolyRay, "define P texture {\n  surface { color <1, 0, 0> microfacet Cook 5 }\n}",
       "cannot map \"microfacet Cook\" (line 2)"},
      {ExportFamily::kPolyRay, "define P texture { checker matte_white, matte_black }",
       "cannot map \"checker\" (line 1)"},
      {ExportFamily::kPolyRay, "define P texture { surface { color red } }", "cannot map \"color red\" (line 1)"},
      // A special surface's light terms may carry the front-face mask the
      // export writes, and no other expression.
      {ExportFamily::kPolyRay, "define P texture { special surface { color <1, 0, 0> ambient 0.2 * 2 } }",
       "cannot map \"2\" (line 1)"},
      {ExportFamily::kPolyRay,
       "define P texture { special surface { color <1, 0, 0>\n  diffuse 0.5 * ceil(-(N . I) / (3 * |I|)) } }",
       "cannot map \"3\" (line 2)"},
      {ExportFamily::kPolyRay, "define P texture { special { color <1, 0, 0> } }", "cannot map \"special\" (line 1)"},
      {ExportFamily::kVivid, "surface {\n  diffuse 1 1 1\n  fuzz 0.5\n}", "cannot map \"fuzz\" (line 3)"},
      {ExportFamily::kVivid, "surface { transparent 0.5 0.2 0.5 }", "cannot map \"transparent 0.5\" (line 1)"},
      {ExportFamily::kRayce, "0  Transparent Texture\n 1 0 0\n", "cannot map \"Transparent Texture\" (line 1)"},
      {ExportFamily::kRayce,
       "0  Opaque Texture\n 2.000 0 0\n 0 1 0\n 0 0 1\n 0 0 0\n 0.3\n 0.5\n 0.25 20\n 0 0\n 1 1 1\n"
       "Constant Shading\n 0\n 0\n 1.5\n 1 1 0\n",
       "cannot map \"2.000\" (line 2)"},
      {ExportFamily::kRayce,
       "0  Opaque Texture\n 1 0 0\n 0 1 0\n 0 0 1\n 0 0 0\n 0.3\n 0.5\n 0.25 20\n 0 0\n 1 1 1\n"
       "Phong Shading\n 0\n 0\n 1.5\n 1 1 0\n",
       "cannot map \"Phong Shading\" (line 11)"},
  };
  for (const Case& c : cases) {
    const std::vector<ReadDeclaration> d = exports::ReadDeclarations(c.text, c.family);
    ASSERT_EQ(d.size(), 1u) << c.text;
    EXPECT_FALSE(d[0].mapped) << c.text;
    EXPECT_EQ(d[0].problem, c.problem) << c.text;
    // The problem has to stay a single line whatever text it quotes.
    EXPECT_EQ(d[0].problem.find('\n'), std::string::npos);
  }
}

// Puts a spoiled copy before a good one. The reader has to find the end of the refused declaration
// to start on the next, in Rayce as well, where no closing brace marks it.
TEST(ExportReaderRefusals, TheDeclarationsAfterARefusedOneAreStillRead) {
  const TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  for (const int target : kTargets) {
    const std::string good = exports::TextureDeclaration(target, t, "Good", 2, kIor);
    std::string bad;
    switch (target) {
      case exports::kExportRayce:
        bad = Replace(good, "Constant Shading", "Phong Shading");
        break;
      case exports::kExportVivid:
        // Adds an unknown keyword right after the opening brace, so the refusal comes while the
        // rest of the surface is still unread.
        bad = Replace(good, "surface \\{", "surface { fuzz 1");
        break;
      default:
        bad = Replace(good, "ambient", "dull");
    }
    // Makes sure the replacement matched; otherwise both copies would be good and the first check
    // below would mislead.
    ASSERT_NE(bad, good);
    const std::vector<ReadDeclaration> d = exports::ReadDeclarations(bad + good, FamilyOf(target));
    ASSERT_EQ(d.size(), 2u) << bad + good;
    EXPECT_FALSE(d[0].mapped);
    EXPECT_TRUE(d[1].mapped) << d[1].problem;
    // A refused declaration still takes up a position, so the good one is second.
    EXPECT_EQ(d[1].position, 2);
    EXPECT_EQ(d[1].texture.phongSize, t.phongSize);
  }
}

}  // namespace
