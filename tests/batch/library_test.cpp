// lustr-batch's import and list: exports read back into the textures, and
// the declarations of export files listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/batch_program.h"
#include "export/export_reader.h"
#include "export/export_text.h"
#include "tests/batch/batch_support.h"

namespace {

using batch_test::RunBatchIn;

// Both arrays are indexed by the export target number, so their order must follow it and a new
// target needs an entry in each: the loops run up to kExportTargetCount.
const char* const kTargetWords[] = {"rayce", "polyray", "pov05", "pov10", "vivid", "pov37"};
// PoV 0.5 and 1.0 both use .DAT here, and an export appends to a file that exists. The separate
// name old.DAT keeps each file to a single declaration, which the import then finds.
const char* const kFiles[] = {"lib.WLD", "lib.PL", "old.DAT", "lib.DAT", "lib.V", "lib.INC"};

// Counts line breaks, not lines, so a last line without its break would not be counted; 1 means
// one finished line.
std::size_t Lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// The sphere as the options file holds it, ambient to saturation.
shade::TextureParams SavedSphere(const lustr_test::Workspace& ws) {
  // Read from LUSTR.OPT again at each call, so an import shows up here only after a save.
  shade::TextureParams t = ws.Options().textures[shade::kSphereTexture];
  t.shadedRed = t.shadedGreen = t.shadedBlue = 0;
  return t;
}

// Clears the shaded colours, which are results of shading and not settings, so that == compares
// just the fields a user edits. The copy leaves the caller's record as it was; both sides of a
// comparison need the same clearing.
shade::TextureParams Editable(shade::TextureParams t) {
  t.shadedRed = t.shadedGreen = t.shadedBlue = 0;
  return t;
}

// Export the glass texture to every target, then start again from the
// start-up textures and import each: with the comment line every field
// comes back; without it, what the text holds (checked field by field in
// the reader's own tests) and a note naming the rest.
TEST(BatchImport, EveryTargetReadsBackWhatItsExportWrote) {
  // Each pass has a workspace of its own; in a shared one the second pass would append its exports
  // to the files of the first.
  for (const bool comment : {true, false}) {
    lustr_test::Workspace ws;
    ASSERT_TRUE(ws.ready);
    if (comment) ws.EditConfig("PRECISION 2", "PRECISION 2\nEXPORT COMMENT ON");
    exports::PersistentOptions o;
    o.textures = shade::StartupTextures();
    o.textures[shade::kSphereTexture] = batch_test::GlassTexture();
    batch_test::WriteOptions(ws, o);
    // All exports come before the first import, since the loop below overwrites the glass in the
    // options file that they are made from.
    for (int target = 0; target < exports::kExportTargetCount; ++target) {
      const batch_test::BatchResult r =
          RunBatchIn(ws, {"export", kTargetWords[target], kFiles[target], "--name", "Glass Tex"});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (int target = 0; target < exports::kExportTargetCount; ++target) {
      // Back to the start-up textures before each import, so that a glass left by the target
      // before it cannot make this one pass.
      o.textures = shade::StartupTextures();
      batch_test::WriteOptions(ws, o);
      const bool named = exports::ExportNeedsTextureName(target);
      std::vector<std::string> args = {"import", kFiles[target]};
      // Only a text that carries a name can be searched by one; the others are imported without a
      // selection. "Glass Tex" is given as typed at the export, though the declaration holds
      // Glass_Tex.
      if (named) args.insert(args.end(), {"--name", "Glass Tex"});
      args.push_back("save");
      const batch_test::BatchResult r = RunBatchIn(ws, args);
      ASSERT_EQ(r.exitCode, 0) << kTargetWords[target] << ": " << r.err;
      const shade::TextureParams got = SavedSphere(ws);
      // RAYCE is left out even with the comment line on: its import still estimates fields, as the
      // list test below shows for lib.WLD.
      const bool exact = comment && target != exports::kExportRayce;
      if (exact) {
        EXPECT_EQ(got, Editable(batch_test::GlassTexture())) << kTargetWords[target];
        EXPECT_EQ(r.err, "") << kTargetWords[target];
      } else {
        // The PoV 0.5 and 1.0 texts hold every field of a glass.
        const bool whole = target == exports::kExportPov05 || target == exports::kExportPov10;
        if (whole) {
          EXPECT_EQ(r.err, "") << kTargetWords[target];
        } else {
          // The note names the declaration as the file spells it, with the underscore, or by its
          // position when it has no name.
          const std::string head =
              std::string("lustr-batch: ") + kFiles[target] + (named ? ": Glass_Tex" : ": declaration 1");
          // rfind from position 0 tests for a prefix: which fields follow differs from target to
          // target and is not checked here.
          EXPECT_EQ(r.err.rfind(head + ": estimated: ", 0), 0u) << r.err;
          EXPECT_EQ(Lines(r.err), 1u) << r.err;
        }
        // The phong size must come back from every target's text, whatever else had to be
        // estimated.
        EXPECT_EQ(got.phongSize, batch_test::GlassTexture().phongSize) << kTargetWords[target];
      }
      // The floor is left alone.
      EXPECT_EQ(ws.Options().textures[shade::kFloorTexture], shade::StartupTexture(shade::kFloorTexture));
    }
  }
}

// The phong size serves as a mark of which declaration was imported: the four exports put 5, 6, 7
// and 8 at positions 1 to 4 of both files, so position n holds n + 4.
TEST(BatchImport, ByNameByPlaceOrTheLastOne) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  const struct {
    const char* name;
    const char* phongSize;
  } exported[] = {{"First", "5"}, {"Second", "6"}, {"First", "7"}, {"Third", "8"}};
  for (const auto& e : exported) {
    // The set acts on the export that follows it in the same run. There is no save, so the options
    // file keeps its own phong size and the next run starts from that.
    ASSERT_EQ(RunBatchIn(ws, {"set", std::string("sphere.phong-size=") + e.phongSize, "export", "pov10", "lib",
                              "--name", e.name})
                  .exitCode,
              0);
    ASSERT_EQ(
        RunBatchIn(ws, {"set", std::string("sphere.phong-size=") + e.phongSize, "export", "vivid", "lib"}).exitCode, 0);
  }
  // Positions count from 1, and without a selection the last declaration is taken. First stands at
  // positions 1 and 3: by name it gives 7, while --index 1 still reaches the earlier one with 5.
  const struct {
    std::vector<std::string> args;
    std::int16_t phongSize;
  } cases[] = {
      {{"import", "lib.DAT", "--name", "First"}, 7},  // the later one, as a tracer reads it
      {{"import", "lib.DAT", "--name", "Second"}, 6},
      {{"import", "lib.DAT", "--index", "1"}, 5},
      {{"import", "lib.DAT"}, 8},
      {{"import", "lib.V"}, 8},
      {{"import", "lib.V", "--index", "2"}, 6},
      {{"import", "lib.v", "--index", "3"}, 7},  // the name's case found as LUSTR finds it
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("save");
    const batch_test::BatchResult r = RunBatchIn(ws, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ws.Options().textures[shade::kSphereTexture].phongSize, c.phongSize) << args[1] << " " << args.size();
  }
}

TEST(BatchImport, IntoTheFloorWhichKeepsItsAlpha) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  // With the comment line on nothing is estimated, so the note about alpha is the only line
  // expected in standard error.
  ws.EditConfig("PRECISION 2", "PRECISION 2\nEXPORT COMMENT ON");
  exports::PersistentOptions o;
  o.textures = shade::StartupTextures();
  o.textures[shade::kSphereTexture] = batch_test::GlassTexture();
  batch_test::WriteOptions(ws, o);
  ASSERT_EQ(RunBatchIn(ws, {"export", "pov37", "glass", "--name", "Glass"}).exitCode, 0);
  const batch_test::BatchResult r = RunBatchIn(ws, {"import", "glass.INC", "--floor", "save"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "lustr-batch: glass.INC: Glass: the floor keeps its alpha\n");
  // The floor should become the glass in every editable field but alpha, which stays at the
  // floor's start-up value.
  shade::TextureParams want = Editable(batch_test::GlassTexture());
  want.alpha = shade::StartupTexture(shade::kFloorTexture).alpha;
  EXPECT_EQ(Editable(ws.Options().textures[shade::kFloorTexture]), want);
  // The sphere is the source of the export and not the goal of the import, so its record must be
  // unchanged, shaded colours included.
  EXPECT_EQ(ws.Options().textures[shade::kSphereTexture], batch_test::GlassTexture());
}

// What cannot be imported ends the run with one line and changes nothing.
TEST(BatchImport, WhatCannotBeImportedIsSaidInOneLine) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.WriteFile(
      "hand.DAT",
      "declare Bumpy = texture {\n  colour red 1 green 0 blue 0\n  normal { bumps 0.4 }\n}\n"
      "declare Plain = texture { colour red 1 green 1 blue 1 phong 0.5 phong_size 9 ambient 0.1 diffuse 0.7 }\n");
  ws.WriteFile("empty.V", "studio { }\n");
  ws.WriteFile("esc.DAT", "declare Esc = texture {\n  \x1b[31mred\n}\n");
  exports::PersistentOptions o;
  o.textures = shade::StartupTextures();
  batch_test::WriteOptions(ws, o);
  // The file's bytes before the cases run. Each case ends in save, so a run that went on after its
  // failed import could rewrite them.
  const std::string saved = ws.ReadFile("LUSTR.OPT");
  // Exit code 2 stands for a file that was read but gives no usable texture for the request, 3 for
  // one that could not be read at all.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"import", "hand.DAT", "--name", "Bumpy", "save"},
       2,
       "lustr-batch: import: hand.DAT: Bumpy: cannot map \"normal\" (line 3)\n"},
      {{"import", "hand.DAT", "--name", "Nobody", "save"},
       2,
       "lustr-batch: import: hand.DAT has no texture named Nobody\n"},
      {{"import", "hand.DAT", "--index", "3", "save"},
       2,
       "lustr-batch: import: hand.DAT holds 2 texture declarations, not 3\n"},
      {{"import", "empty.V", "save"}, 2, "lustr-batch: import: empty.V holds no texture declaration\n"},
      {{"import", "gone.DAT", "save"}, 3, "lustr-batch: cannot read gone.DAT: file not found\n"},
      // What a file or the command line holds reaches the terminal escaped,
      // on one line: no control character of a file, no line break of a name.
      {{"import", "esc.DAT", "save"}, 2, "lustr-batch: import: esc.DAT: Esc: cannot map \"\\x1b\" (line 2)\n"},
      {{"import", "hand.DAT", "--name", "A\nB", "save"},
       2,
       "lustr-batch: import: hand.DAT has no texture named A\\nB\n"},

      {{"import", ".", "save"}, 3, "lustr-batch: cannot read .: is a directory\n"},
  };
  for (const auto& c : cases) {
    const batch_test::BatchResult r = RunBatchIn(ws, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.err, c.says);
    EXPECT_EQ(ws.ReadFile("LUSTR.OPT"), saved) << "the save after it never ran";
  }
  // The one that maps, by name, after the refused one.
  const batch_test::BatchResult r = RunBatchIn(ws, {"import", "hand.DAT", "--name", "Plain", "show"});
  // A declaration that cannot be mapped does not spoil the others in its file. The show prints the
  // imported value, 9 in place of the start-up 20, without a save.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("phong-size         9"), std::string::npos) << r.out;
}

TEST(BatchList, EveryDeclarationOfEveryFileAndWhyAFileCannotBeRead) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.EditConfig("PRECISION 2", "PRECISION 2\nEXPORT COMMENT ON");
  // Two exports in one run: the PoV 3.7 one carries a name, the RAYCE one has none and is listed
  // with a dash.
  ASSERT_EQ(RunBatchIn(ws, {"export", "pov37", "lib", "--name", "Glass Tex", "export", "rayce", "lib"}).exitCode, 0);
  ws.WriteFile("hand.DAT", "declare Bumpy = texture {\n  normal { bumps 0.4 }\n}\n");
  const batch_test::BatchResult r = RunBatchIn(ws, {"list", "lib.INC", "lib.WLD", "hand.DAT", "gone.DAT"});
  // The missing file decides the exit code, but the lines of the other files are still printed,
  // and its own error stands in standard output among them.
  EXPECT_EQ(r.exitCode, batch::kExitReadFailed);
  EXPECT_EQ(r.out,
            "lib.INC  1  PoV 3.7  Glass_Tex\n"
            "lib.WLD  1  RAYCE  -  (estimated: brilliance, transmit, refraction, alpha)\n"
            "hand.DAT  1  PoV 1.0  Bumpy  cannot map \"normal\" (line 2)\n"
            "gone.DAT  cannot be read: file not found\n");

  const batch_test::BatchResult j = RunBatchIn(ws, {"list", "--json", "lib.INC", "hand.DAT", "gone.DAT"});
  EXPECT_EQ(j.exitCode, batch::kExitReadFailed);
  EXPECT_EQ(j.out,
            "{\"files\": [{\"file\": \"lib.INC\", \"declarations\": [{\"position\": 1, \"line\": 3, \"target\": "
            "\"PoV 3.7\", \"target_word\": \"pov37\", \"name\": \"Glass_Tex\", \"mapped\": true, \"exact\": true, "
            "\"estimated\": [], \"note\": \"\", \"texture\": {\"ambient\": 0.30, \"diffuse\": 0.50, \"phong\": 0.25, "
            "\"phong-size\": 20, \"red\": 1.00, \"green\": 1.00, \"blue\": 0.00, \"hue\": 60, \"lightness\": 50, "
            "\"saturation\": 100, \"alpha\": 0.00, \"reflection\": 0.00, \"brilliance\": 1, \"transmit\": 0.00, "
            "\"refraction\": 0.00}}]}, {\"file\": \"hand.DAT\", \"declarations\": [{\"position\": 1, \"line\": 1, "
            "\"target\": \"PoV 1.0\", \"target_word\": \"pov10\", \"name\": \"Bumpy\", \"mapped\": false, "
            "\"problem\": \"cannot map \\\"normal\\\" (line 2)\"}]}, {\"file\": \"gone.DAT\", \"error\": \"file not "
            "found\"}]}\n");

  ws.WriteFile("esc.DAT", "declare Esc = texture {\n  \x1b[31mred\n}\n");
  EXPECT_EQ(RunBatchIn(ws, {"list", "esc.DAT"}).out, "esc.DAT  1  PoV 1.0  Esc  cannot map \"\\x1b\" (line 2)\n");

  const batch_test::BatchResult ok = RunBatchIn(ws, {"list", "lib.INC", "show"});
  EXPECT_EQ(ok.exitCode, 0);
  // The show's table, which begins with "field", follows the list line directly: a list that
  // succeeds lets the commands after it run.
  EXPECT_EQ(ok.out.rfind("lib.INC  1  PoV 3.7  Glass_Tex\nfield", 0), 0u) << ok.out;
}

}  // namespace
