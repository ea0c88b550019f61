// Every command of lustr-batch with good and bad arguments: exit codes, the
// messages, and which files a run leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_command_line.h"
#include "batch/batch_program.h"
#include "export/export_text.h"
#include "export/options_file.h"
#include "tests/batch/batch_support.h"

namespace {

using batch_test::RunBatchIn;

// One row of the table below: a command line and what a run of it must give. The rows are written
// as aggregates, so the order of the members is the order of the values in each row, and a new
// member belongs at the end with a default.
struct CommandCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  // Matched as a part of the text, not as the whole. An empty string is found in any text, so a
  // row with "" checks the exit code and the files but not the wording.
  std::string says;                  // in standard error, or in standard output for exit 0
  std::vector<std::string> written;  // files that must exist afterwards
  // An empty list makes no claim about leftover files.
  std::vector<std::string> absent;   // files that must not
  // Left out in rows whose failure prints one line. SaveIntoMissingDirectory gives 2: the notice
  // about the absent options file, then the write error.
  std::size_t lines = 1;             // of standard error for a failure: the notices, then the error
};

// GoogleTest builds a new fixture object for each row, so each row gets a workspace of its own and
// a file left by one case cannot satisfy or spoil another.
class BatchCommand : public testing::TestWithParam<CommandCase> {
 protected:
  lustr_test::Workspace ws_;
};

// Runs the row's arguments in the workspace, then checks the exit code, the text and the files in
// turn. The checks after the run are EXPECTs, so one failing row reports its wrong code, its
// message and its leftover files together.
TEST_P(BatchCommand, ExitsWithItsCodeAndMessage) {
  ASSERT_TRUE(ws_.ready);
  const CommandCase& c = GetParam();
  const batch_test::BatchResult r = RunBatchIn(ws_, c.args);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  // A success is judged by standard output. Its standard error is printed when a check fails but
  // is not compared, so a notice does not fail a row with exit code 0.
  const std::string& text = c.exitCode == 0 ? r.out : r.err;
  EXPECT_NE(text.find(c.says), std::string::npos) << "out: " << r.out << "\nerr: " << r.err;
  if (c.exitCode != 0) {
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for the prefix.
    EXPECT_EQ(r.err.rfind("lustr-batch: ", 0), 0u) << r.err;
    // Counting line ends also checks that quoted arguments are escaped. The name in
    // TextureNameInjectingDirectives holds two newlines; printed raw, they would raise the count
    // from 1 to 3.
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.err.begin(), r.err.end(), '\n')), c.lines) << r.err;
    // Together with the count this rules out an unfinished last line: the text is exactly c.lines
    // complete lines.
    EXPECT_EQ(r.err.back(), '\n') << r.err;
  }
  for (const std::string& f : c.written) EXPECT_TRUE(ws_.Exists(f)) << f;
  for (const std::string& f : c.absent) EXPECT_FALSE(ws_.Exists(f)) << f;
}

// The files that the table's usual arguments would leave: LUSTR.OPT from save, out.png from
// render, and x.DAT or x.WLD from an export named x to a POV-Ray 1.0 or rayce target. A row whose
// command would write another name, such as x.PL, x.INC or s.pov, has to list that name itself,
// since this list would not notice it.
const std::vector<std::string> kNothing = {"LUSTR.OPT", "out.png", "x.DAT", "x.WLD"};

// The codes fall into groups: 0 for success, 1 for a file that cannot be written, 2 for a mistake
// in the arguments, 3 for a scene, configuration or import file that cannot be read. Several rows
// put a good command ahead of a bad one to show that nothing is written before the whole line is
// accepted: in PovExportWithoutName the rayce export comes first, yet x.WLD must be absent. Limits
// are tried from both sides where it matters, as with texture names of 40 characters (taken) and
// 41 (refused). The function at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Commands, BatchCommand,
    testing::Values(
        CommandCase{"Help", {"--help"}, 0, "Usage: lustr-batch", {}, kNothing},
        CommandCase{"HelpAfterACommand", {"show", "--help"}, 0, "Exit codes:", {}, kNothing},
        CommandCase{"Version", {"--version"}, 0, "lustr-batch 1.5", {}, kNothing},
        CommandCase{"NoCommand", {}, 2, "no command given", {}, kNothing},
        CommandCase{"OnlySwitches", {"-Tscene", "-Cmy"}, 2, "no command given", {}, kNothing},
        CommandCase{"UnknownCommand", {"shw"}, 2, "unknown command \"shw\"", {}, kNothing},
        CommandCase{"UnknownSwitch", {"-x", "show"}, 2, "unknown option \"-x\"", {}, kNothing},
        CommandCase{"SwitchWithoutName", {"-T", "show"}, 2, "-T needs a file name", {}, kNothing},
        CommandCase{"SwitchAfterACommand", {"show", "-Tx"}, 2, "unknown command \"-Tx\"", {}, kNothing},

        CommandCase{"SetWithoutField", {"set"}, 2, "set needs FIELD=VALUE", {}, kNothing},
        CommandCase{"SetFollowedByCommand", {"set", "save"}, 2, "set needs FIELD=VALUE", {}, kNothing},
        CommandCase{"SetWithoutValue", {"set", "sphere.red"}, 2, "\"sphere.red\" is not FIELD=VALUE", {}, kNothing},
        CommandCase{"SetUnknownSlider", {"set", "sphere.shine=1"}, 2, "unknown field \"sphere.shine\"", {}, kNothing},
        CommandCase{"SetUnknownObject", {"set", "cube.red=1"}, 2, "unknown field \"cube.red\"", {}, kNothing},
        CommandCase{"SetWeightAboveOne",
                    {"set", "sphere.red=1.5"},
                    2,
                    "sphere.red: 1.5 is out of range (0 to 1)",
                    {},
                    kNothing},
        CommandCase{"SetWeightBelowZero",
                    {"set", "floor.ambient=-0.1"},
                    2,
                    "floor.ambient: -0.1 is out of range",
                    {},
                    kNothing},
        CommandCase{
            "SetHueAbove360", {"set", "sphere.hue=361"}, 2, "sphere.hue: 361 is out of range (0 to 360)", {}, kNothing},
        CommandCase{"SetLightnessAbove100", {"set", "floor.lightness=101"}, 2, "(0 to 100)", {}, kNothing},
        CommandCase{"SetPhongSizeZero", {"set", "sphere.phong-size=0"}, 2, "(1 to 200)", {}, kNothing},
        CommandCase{"SetBrillianceAbove100", {"set", "sphere.brilliance=101"}, 2, "(1 to 100)", {}, kNothing},
        CommandCase{"SetNotANumber", {"set", "sphere.red=half"}, 2, "\"half\" is not a number", {}, kNothing},
        CommandCase{"SetTrailingText", {"set", "sphere.red=0.5x"}, 2, "\"0.5x\" is not a number", {}, kNothing},
        CommandCase{"SetNan", {"set", "sphere.red=nan"}, 2, "\"nan\" is not a number", {}, kNothing},
        CommandCase{"SetHex", {"set", "sphere.red=0x1p-1"}, 2, "is not a number", {}, kNothing},
        CommandCase{"SetEmptyValue", {"set", "sphere.red="}, 2, "\"\" is not a number", {}, kNothing},
        CommandCase{
            "LightAbove255", {"set", "light=256,0,0"}, 2, "\"256\" is not a whole number from 0 to 255", {}, kNothing},
        CommandCase{"LightTwoValues", {"set", "light=1,2"}, 2, "light needs R,G,B", {}, kNothing},
        CommandCase{"LightFourValues", {"set", "light=1,2,3,4"}, 2, "light needs R,G,B", {}, kNothing},
        CommandCase{"LightFraction", {"set", "light=1.5,2,3"}, 2, "\"1.5\" is not a whole number", {}, kNothing},
        // A mistake late in the line stops the run before the save before it.
        CommandCase{"BadValueAfterSave",
                    {"set", "sphere.red=0.5", "save", "set", "sphere.red=2"},
                    2,
                    "out of range",
                    {},
                    kNothing},
        CommandCase{
            "SetAndShow", {"set", "sphere.red=0", "sphere.green=0.5", "show"}, 0, "green           0.50", {}, kNothing},
        // Field names are compared without case, "-" or "_".
        CommandCase{"SetFieldSpelledAnotherWay",
                    {"set", "Sphere.Phong_Size=30", "FLOOR.phongsize=40", "Light=1,2,3", "show"},
                    0,
                    "phong-size        30      40",
                    {},
                    kNothing},
        // The window keeps the floor's Alpha slider disabled.
        CommandCase{"SetFloorAlpha", {"set", "floor.alpha=0.5"}, 2, "floor.alpha cannot be set", {}, kNothing},
        CommandCase{
            "SetFloorAlphaToZero", {"set", "Floor.Alpha=0", "save"}, 2, "floor.alpha cannot be set", {}, kNothing},

        CommandCase{"RenderWithoutFile", {"render"}, 2, "render needs the name of the PNG file", {}, kNothing},
        CommandCase{"RenderOptionAsFile", {"render", "--dither"}, 2, "render needs the name", {}, kNothing},
        CommandCase{"RenderScaleZero",
                    {"render", "out.png", "--scale", "0"},
                    2,
                    "--scale needs a whole number from 1 to 16",
                    {},
                    kNothing},
        CommandCase{"RenderScaleTooLarge", {"render", "out.png", "--scale", "17"}, 2, "from 1 to 16", {}, kNothing},
        CommandCase{"RenderScaleMissing", {"render", "out.png", "--scale"}, 2, "--scale needs", {}, kNothing},
        CommandCase{
            "RenderUnknownOption", {"render", "out.png", "--big"}, 2, "render: unknown option \"--big\"", {}, kNothing},
        CommandCase{"RenderDitherAndTrueColour",
                    {"render", "out.png", "--dither", "--true-colour"},
                    2,
                    "exclude each other",
                    {},
                    kNothing},
        CommandCase{
            "RenderWithoutScene", {"-Tnone", "render", "out.png"}, 3, "cannot load scene none.PRE", {}, kNothing},
        CommandCase{"RenderIntoMissingDirectory", {"render", "nodir/out.png"}, 1, "nodir/out.png", {}, kNothing},
        CommandCase{"Render", {"render", "out.png", "--scale", "2", "--dither"}, 0, "", {"out.png"}, {"LUSTR.OPT"}},

        CommandCase{"ExportWithoutTarget", {"export"}, 2, "export needs a target and a file name", {}, kNothing},
        CommandCase{"ExportUnknownTarget",
                    {"export", "pov99", "x"},
                    2,
                    "unknown target \"pov99\" (0 rayce, 1 polyray",
                    {},
                    kNothing},
        CommandCase{"ExportTargetNumberTooLarge", {"export", "9", "x"}, 2, "unknown target \"9\"", {}, kNothing},
        CommandCase{"ExportWithoutFile", {"export", "vivid"}, 2, "export needs the name of the file", {}, kNothing},
        CommandCase{"ExportNameWithoutValue",
                    {"export", "pov10", "x", "--name"},
                    2,
                    "--name needs the texture's name",
                    {},
                    kNothing},
        CommandCase{"ExportUnknownOption",
                    {"export", "vivid", "x", "--sphere"},
                    2,
                    "unknown option \"--sphere\"",
                    {},
                    kNothing},
        CommandCase{"PovExportWithoutName",
                    {"export", "rayce", "x", "export", "pov10", "x"},
                    2,
                    "export pov10 needs a texture name: give --name NAME (LUSTR.OPT remembers none)",
                    {},
                    kNothing},
        CommandCase{"PovExportNamedEarlierInTheRun",
                    {"export", "pov05", "x", "--name", "glass", "export", "pov10", "x"},
                    0,
                    "",
                    {"x.DAT"},
                    {}},
        // The texture name lands in the scene text as an identifier of the
        // target: anything else is refused before anything is written.
        CommandCase{"TextureNameInjectingDirectives",
                    {"export", "pov37", "INJ.INC", "--name", "T=1;\n#fopen F \"x.txt\" write\n#declare U"},
                    2,
                    "export pov37: the texture name \"T=1;\\n#fopen F \\\"x.txt\\\" write\\n#declare U\" is refused: "
                    "letters, digits, _ only",
                    {},
                    {"INJ.INC", "LUSTR.OPT"}},
        CommandCase{"TextureNameEmpty",
                    {"export", "pov37", "e.inc", "--name", ""},
                    2,
                    "export pov37 needs a texture name: --name is empty",
                    {},
                    {"e.inc", "LUSTR.OPT"}},
        CommandCase{
            "TextureNameWithTab", {"export", "pov10", "x", "--name", "a\tb"}, 2, "letters, digits", {}, kNothing},
        CommandCase{
            "TextureNameClosingTheBlock", {"export", "pov05", "x", "--name", "a}b"}, 2, "letters", {}, kNothing},
        CommandCase{"TextureNameEndingTheStatement",
                    {"export", "polyray", "x", "--name", "a;b"},
                    2,
                    "letters, digits",
                    {},
                    {"x.PL", "LUSTR.OPT"}},
        CommandCase{"TextureNameStartingWithADigit",
                    {"export", "pov37", "x", "--name", "9lives"},
                    2,
                    "no digit first",
                    {},
                    {"x.INC", "LUSTR.OPT"}},
        CommandCase{"TextureNameAPovRay37Keyword",
                    {"export", "pov37", "x", "--name", "pigment"},
                    2,
                    "reserved: pigment",
                    {},
                    {"x.INC", "LUSTR.OPT"}},
        CommandCase{
            "TextureNameAPov10Keyword", {"export", "pov10", "x", "--name", "texture"}, 2, "reserved", {}, kNothing},
        CommandCase{"TextureNameAPov05Keyword",
                    {"export", "pov05", "x", "--name", "end_texture"},
                    2,
                    "reserved: end_texture",
                    {},
                    kNothing},
        CommandCase{"TextureNameAPolyRayKeyword",
                    {"export", "polyray", "x", "--name", "surface"},
                    2,
                    "reserved: surface",
                    {},
                    {"x.PL", "LUSTR.OPT"}},
        CommandCase{"TextureNameTooLongForPovRay37",
                    {"export", "pov37", "x", "--name", std::string(41, 'n')},
                    2,
                    "at most 40 long",
                    {},
                    {"x.INC", "LUSTR.OPT"}},
        // A refusal late in the line stops the exports before it too.
        CommandCase{"TextureNameRefusedAfterAGoodExport",
                    {"export", "pov10", "x", "--name", "good", "export", "pov10", "x", "--name", "sphere"},
                    2,
                    "reserved: sphere",
                    {},
                    kNothing},
        // Blanks become "_"; the case of a keyword makes it a name.
        CommandCase{"TextureNameWithBlanks", {"export", "pov37", "x", "--name", "my glass 2"}, 0, "", {"x.INC"}, {}},
        CommandCase{
            "TextureNameAKeywordInCapitals", {"export", "pov37", "x", "--name", "Texture"}, 0, "", {"x.INC"}, {}},
        CommandCase{"TextureNameOfFortyCharacters",
                    {"export", "pov37", "x", "--name", std::string(40, 'n')},
                    0,
                    "",
                    {"x.INC"},
                    {}},
        // Targets that write no name take any.
        CommandCase{"TextureNameIgnoredByVivid", {"export", "vivid", "x", "--name", "a;b"}, 0, "", {"x.V"}, {}},

        // No file name may hold a control character: it would land in the
        // text written (the scene's comment) or name a file no one can type.
        CommandCase{"SceneFileNameWithANewline",
                    {"scene", "pov37", "a\nb"},
                    2,
                    "scene: the file name \"a\\nb\" holds a control character",
                    {},
                    {"a\nb.pov", "a", "LUSTR.OPT"}},
        CommandCase{"RenderFileNameWithATab", {"render", "a\tb.png"}, 2, "render: the file name", {}, {"a\tb.png"}},
        CommandCase{"ExportFileNameWithDelete",
                    {"export", "vivid", "x\x7f"},
                    2,
                    "export: the file name \"x\\x7f\" holds a control character",
                    {},
                    {"x\x7f.V"}},
        CommandCase{
            "ExportFileNameWithCarriageReturn", {"export", "rayce", "x\r"}, 2, "control character", {}, kNothing},
        CommandCase{"OptionsSwitchWithANewline", {"-Ox\ny", "save"}, 2, "-O: the file name", {}, {"x\ny.OPT"}},
        CommandCase{"SceneSwitchWithEscape", {"-Tx\x1b", "show"}, 2, "-T: the file name \"x\\x1b\"", {}, kNothing},
        CommandCase{"ConfigurationSwitchWithBell", {"-Cx\a", "show"}, 2, "holds a control character", {}, kNothing},
        CommandCase{"ImportFileNameWithANewline", {"import", "x\n.DAT"}, 2, "import: the file name", {}, kNothing},
        CommandCase{"ListFileNameWithATab", {"list", "a.DAT", "b\t.DAT"}, 2, "list: the file name", {}, kNothing},
        // A message stays one line whatever the argument it quotes.
        CommandCase{"UnknownTargetWithANewline",
                    {"export", "po\n#declare", "x"},
                    2,
                    "unknown target \"po\\n#declare\"",
                    {},
                    kNothing},
        CommandCase{"UnknownCommandWithATab", {"sh\tow"}, 2, "unknown command \"sh\\tow\"", {}, kNothing},
        CommandCase{"ExportByNumber", {"export", "0", "x"}, 0, "", {"x.WLD"}, {"LUSTR.OPT"}},
        CommandCase{"ExportTargetInCapitals", {"export", "VIVID", "x"}, 0, "", {"x.V"}, {}},
        CommandCase{"ExportIntoMissingDirectory", {"export", "vivid", "nodir/x"}, 1, "nodir/x.V", {}, kNothing},
        CommandCase{"ExportWithoutScene", {"-Tnone", "export", "vivid", "x"}, 3, "cannot load scene", {}, {"x.V"}},

        CommandCase{"SceneWithoutTarget", {"scene"}, 2, "scene needs a target (pov37) and a file name", {}, kNothing},
        CommandCase{"SceneUnknownTarget", {"scene", "pov10", "s"}, 2, "scene: unknown target \"pov10\"", {}, {"s.pov"}},
        CommandCase{
            "SceneWithoutFile", {"scene", "pov37"}, 2, "scene needs the name of the file to write", {}, kNothing},
        CommandCase{
            "SceneWithAnOption", {"scene", "pov37", "s", "--big"}, 2, "scene: unknown option \"--big\"", {}, {"s.pov"}},
        CommandCase{"SceneWithoutScene", {"-Tnone", "scene", "pov37", "s"}, 3, "cannot load scene", {}, {"s.pov"}},
        CommandCase{"SceneIntoMissingDirectory", {"scene", "pov37", "nodir/s"}, 1, "nodir/s.pov", {}, {}},
        CommandCase{
            "Scene", {"scene", "pov37", "s", "scene", "POV37", "t.inc"}, 0, "", {"s.pov", "t.inc"}, {"LUSTR.OPT"}},
        CommandCase{"ImportWithoutFile", {"import"}, 2, "import needs the name of the export file", {}, kNothing},
        CommandCase{"ImportOptionAsFile", {"import", "--floor"}, 2, "import needs the name", {}, kNothing},
        CommandCase{"ImportNameAndIndex",
                    {"import", "x.DAT", "--name", "a", "--index", "2"},
                    2,
                    "--name and --index exclude each other",
                    {},
                    kNothing},
        CommandCase{"ImportIndexZero", {"import", "x.DAT", "--index", "0"}, 2, "--index needs", {}, kNothing},
        CommandCase{"ImportIndexMissing", {"import", "x.DAT", "--index"}, 2, "--index needs", {}, kNothing},
        CommandCase{"ImportNameMissing", {"import", "x.DAT", "--name"}, 2, "--name needs", {}, kNothing},
        CommandCase{
            "ImportUnknownOption", {"import", "x.DAT", "--all"}, 2, "import: unknown option \"--all\"", {}, kNothing},
        CommandCase{"ImportMissingFile", {"import", "none.DAT", "save"}, 3, "cannot read none.DAT", {}, kNothing},
        CommandCase{"ListWithoutFiles", {"list"}, 2, "list needs the names of the export files", {}, kNothing},
        CommandCase{"ListJsonOnly", {"list", "--json", "show"}, 2, "list needs the names", {}, kNothing},
        CommandCase{"ListUnknownOption", {"list", "x.DAT", "--xml"}, 2, "list: unknown option \"--xml\"", {}, kNothing},
        CommandCase{"ShowUnknownOption", {"show", "--xml"}, 2, "show: unknown option \"--xml\"", {}, kNothing},
        CommandCase{"ShowNeedsNoScene", {"-Tnone", "show"}, 0, "light       255,255,255", {}, kNothing},
        // The notice that the named options file does not exist, then the error.
        CommandCase{"SaveIntoMissingDirectory", {"-Onodir/x", "save"}, 1, "nodir/x.OPT", {}, kNothing, 2},
        CommandCase{"Save", {"save"}, 0, "", {"LUSTR.OPT"}, {}},
        CommandCase{"MissingNamedConfiguration",
                    {"-Cnone", "show"},
                    3,
                    "cannot read the configuration none.CFG",
                    {},
                    kNothing}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// An unknown field names the nearest one when it is close enough to be meant.
TEST(BatchUnknownField, SuggestsTheNearestField) {
  // A mistyped field, without its value, and the field that the message should offer for it.
  struct Case {
    const char* typed;
    const char* suggestion;  // empty: none
  };
  // The rows vary the place of the mistake: in the object (sphre.red), in the field
  // (sphere.phongsiz), in a name without a dot (lihgt), and in spelling that also differs in case
  // (Sphere.Lightnes). The rows with an empty suggestion hold the other side: a word too far from
  // each field, or one that begins several, must get no guess. A change to the matching limit has
  // to satisfy both groups.
  const Case cases[] = {
      {"sphere.phong_sise", "sphere.phong-size"},
      {"sphere.phongsiz", "sphere.phong-size"},
      {"sphre.red", "sphere.red"},
      {"flor.diffuse", "floor.diffuse"},
      {"floor.refl", "floor.reflection"},  // the one field it begins
      {"sphere.trans", "sphere.transmit"},
      {"lihgt", "light"},
      {"Sphere.Lightnes", "sphere.lightness"},
      {"floor.alfa", ""},  // the floor's alpha cannot be set: not offered
      {"sphere.shine", ""},
      {"sphere.ior", ""},
      {"sphere.re", ""},  // begins red, reflection and refraction
      {"cube.red", ""},
      {"transparency", ""},
  };
  for (const Case& c : cases) {
    // The parser is called directly, so this test needs no workspace and touches no files.
    batch::BatchCommandLine cl;
    std::string error;
    // The added "=1" matters: without it the argument would be refused earlier as not being
    // FIELD=VALUE, and the field name would not be looked up.
    EXPECT_FALSE(batch::ParseBatchCommandLine({"set", std::string(c.typed) + "=1"}, cl, error)) << c.typed;
    // The parser's text starts with the command's name. The "lustr-batch: " prefix that the runs
    // above print is not part of it.
    EXPECT_EQ(error.rfind("set: unknown field \"" + std::string(c.typed) + "\"", 0), 0u) << error;
    const std::size_t hint = error.find("did you mean ");
    if (*c.suggestion == '\0') {
      // No suggestion at all may appear, whichever field it would name.
      EXPECT_EQ(hint, std::string::npos) << error;
    } else {
      // The semicolon before and the question mark after enclose the name, so a longer field that
      // merely begins with the expected one does not pass.
      EXPECT_NE(error.find("; did you mean " + std::string(c.suggestion) + "?"), std::string::npos) << error;
    }
  }
}

// Swapping two neighbouring characters counts as one change, like an insertion, a removal or a
// replacement. That is what makes "lihgt" one step from "light" instead of two, and keeps such
// slips within reach of a suggestion.
TEST(BatchUnknownField, EditDistanceCountsSingleCharacterChanges) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  // The empty strings fix the base cases: the distance is then the length of the other word.
  // "kitten" to "sitting" takes two replacements and one insertion, and "flaw" to "lawn" one
  // removal and one insertion. "abc" to "ca" pins down the kind of distance: 3, because a swapped
  // pair may not be edited again. If it could, removing b and swapping the rest would give 2.
  const Case cases[] = {
      {"", "", 0},
      {"red", "", 3},
      {"", "red", 3},
      {"red", "red", 0},
      {"red", "rde", 1},
      {"phongsise", "phongsize", 1},
      {"sphre", "sphere", 1},
      {"kitten", "sitting", 3},
      {"flaw", "lawn", 2},
      {"lihgt", "light", 1},
      {"ab", "ba", 1},
      {"abc", "ca", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batch::EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    // The distance must not depend on which word is given first, so each row is also tried the
    // other way round.
    EXPECT_EQ(batch::EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

// A missing LUSTR.OPT is a first run; a missing file named with -O is said,
// as it is more likely a typing mistake, and a save still creates it.
TEST(BatchFiles, AMissingNamedOptionsFileIsSaid) {
  // A run that names an options file or leaves the default, with the exact notice it should print.
  struct Case {
    std::vector<std::string> args;
    std::string err;  // empty: nothing on standard error
    // The file that the run must create; null skips the check that reads it back.
    const char* written;
  };
  // The notice depends on the rest of the line: with a save in it, the text adds that the save
  // creates the file. The third row has no options file either but stays silent, because the name
  // was not given by the user.
  const Case cases[] = {
      {{"-Omissing", "show"},
       "lustr-batch: the options file missing.OPT does not exist; the start-up textures are used\n",
       nullptr},
      {{"-Omissing", "save"},
       "lustr-batch: the options file missing.OPT does not exist; the start-up textures are used (save creates it)\n",
       "missing.OPT"},
      {{"show"}, "", nullptr},
      {{"-OLUSTR", "show"}, "", nullptr},  // named and there
  };
  for (const Case& c : cases) {
    lustr_test::Workspace ws;
    ASSERT_TRUE(ws.ready);
    // This row needs its file to exist, so a first run saves it under the default name. Since
    // -OLUSTR stands for LUSTR.OPT, the second run finds that file. The modules are reset between
    // the two, so the file on disk is what connects them.
    if (c.args[0] == "-OLUSTR") {
      ASSERT_EQ(RunBatchIn(ws, {"save"}).exitCode, 0);
    }
    const batch_test::BatchResult r = RunBatchIn(ws, c.args);
    // The absent file is a notice and not an error, so the run still succeeds.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Compared as a whole, so an additional line on standard error fails the test too.
    EXPECT_EQ(r.err, c.err);
    if (c.args.back() == "show") {
      // The start-up ambient weights, sphere first and then floor: 76 / 255 is 0.298 and 96 / 255
      // is 0.376, shown with two decimals.
      EXPECT_NE(r.out.find("ambient         0.30    0.38"), std::string::npos) << r.out;
    }
    if (c.written != nullptr) {
      ASSERT_TRUE(ws.Exists(c.written));
      // A second run with the same name must find the file and therefore print no notice.
      const batch_test::BatchResult again = RunBatchIn(ws, {"-Omissing", "show"});
      EXPECT_EQ(again.err, "") << "the saved file is read back";
    }
  }
}

// Each target must be reachable by its word and by its number, and both must lead back to the same
// index. Looping up to kExportTargetCount means a newly added target is tested without a change
// here.
TEST(BatchExportTarget, NamesAndNumbersGiveTheSameTarget) {
  for (int t = 0; t < exports::kExportTargetCount; ++t) {
    const std::string word = batch::ExportTargetWord(t);
    // Stops at a target without a word; its parse would fail anyway, since the empty string names
    // no target.
    ASSERT_FALSE(word.empty()) << t;
    EXPECT_EQ(batch::ParseExportTarget(word), t);
    EXPECT_EQ(batch::ParseExportTarget(std::to_string(t)), t);
  }
  // -1 is the answer for text that names no target, so "-1" must be refused as a number and not
  // taken as an index. "pov" begins the names of several targets, and a mere beginning is not
  // accepted.
  EXPECT_EQ(batch::ParseExportTarget("-1"), -1);
  EXPECT_EQ(batch::ParseExportTarget(""), -1);
  EXPECT_EQ(batch::ParseExportTarget("pov"), -1);
}

TEST(BatchFiles, AWriteThatFailsKeepsTheOldFile) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  // A directory in the way of the temporary's rename: the PNG cannot
  // replace it, and nothing else of that name appears.
  std::filesystem::create_directory(ws.Dir() / "out.png");
  // Keeps the directory from being empty, so it cannot be removed with a plain delete, and gives
  // the test something to look for afterwards.
  ws.WriteFile("out.png/keep", "x");
  const batch_test::BatchResult r = RunBatchIn(ws, {"render", "out.png"});
  EXPECT_EQ(r.exitCode, batch::kExitWriteFailed);
  EXPECT_NE(r.err.find("out.png"), std::string::npos) << r.err;
  // The content is still there, so the directory was neither deleted nor replaced on the way to
  // the failure.
  EXPECT_EQ(ws.ReadFile("out.png/keep"), "x");
  // Looks through the top level of the workspace, where out.png would go, for a temporary left
  // behind. It searches for ".tmp" anywhere in the name, so the test does not depend on how the
  // rest of the name is formed.
  for (const auto& e : std::filesystem::directory_iterator(ws.Dir())) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// A damaged options file costs the user the stored settings but not the run: the program says so,
// goes on with the start-up textures and exits with 0. A named configuration that cannot be read
// is treated differently and ends with 3, as the table above shows.
TEST(BatchFiles, AnUnreadableOptionsFileIsSaidAndTheStartUpTexturesUsed) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.WriteFile("LUSTR.OPT", "not an options file");
  const batch_test::BatchResult r = RunBatchIn(ws, {"show"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("LUSTR.OPT is not an options file"), std::string::npos) << r.err;
  // The start-up weights in the listing show that nothing from the damaged file reached the
  // textures.
  EXPECT_NE(r.out.find("ambient         0.30    0.38"), std::string::npos) << r.out;
}

// A loop of links as the file to write is refused as the kernel refuses
// it, for every command that replaces a file, and the links stay.
TEST(BatchFiles, ALoopOfLinksIsRefusedAndLeftAsItIs) {
  // A command line that writes one file, and the name of that file in the workspace.
  struct Case {
    std::vector<std::string> args;
    std::string file;
  };
  // One row for each kind of output that replaces a file: the image, the scene text and the
  // options file.
  const Case cases[] = {
      {{"render", "a.png"}, "a.png"}, {{"scene", "pov37", "a.pov"}, "a.pov"}, {{"-Oa.OPT", "save"}, "a.OPT"}};
  for (const Case& c : cases) {
    lustr_test::Workspace ws;
    ASSERT_TRUE(ws.ready);
    // The two links point at each other, so following either one never reaches a file. The first
    // may be created before its target exists, since a symbolic link is not checked when it is
    // made. The targets are plain names and are resolved from the directory that holds the links.
    std::filesystem::create_symlink("b", ws.Dir() / c.file);
    std::filesystem::create_symlink(c.file, ws.Dir() / "b");
    const batch_test::BatchResult r = RunBatchIn(ws, c.args);
    EXPECT_EQ(r.exitCode, 1) << c.file << ": " << r.err;
    // The message names the file as the user gave it, not the other link of the loop.
    EXPECT_NE(r.err.find("Cannot write " + c.file + ": too many levels of symbolic links"), std::string::npos) << r.err;
    // is_symlink looks at the entry itself without following it. Had the write replaced the link
    // by renaming a new file over it, a regular file would be found here.
    EXPECT_TRUE(std::filesystem::is_symlink(ws.Dir() / c.file)) << c.file;
    EXPECT_TRUE(std::filesystem::is_symlink(ws.Dir() / "b")) << c.file;
  }
}

// A save over an options file that cannot be used (a later version, a
// damaged file) keeps that file as NAME.BAK first, with LUSTR's message, so
// the save loses nothing; a later save of the same run keeps the backup.
TEST(BatchFiles, ASaveOverARefusedOptionsFileKeepsItAsBackup) {
  // Starts from a valid encoding of the default options and changes just the version, so the
  // version is the sole reason for the refusal.
  std::string newer = exports::EncodeOptions(exports::PersistentOptions{});
  // Both bytes are set to 1, which makes 1 x 256 + 1 = 257 whichever of them is the high byte.
  newer[4] = 0x01;
  newer[5] = 0x01;  // version 257
  // A starting options file, the commands run over it, and whether the file must end up as the
  // backup.
  struct Case {
    const char* name;
    std::string old;  // the options file before the run
    std::vector<std::string> args;
    // When false, the backup that was there before must be left as it was.
    bool backup;
  };
  // The two_saves row guards the order of events: the first save sets the refused file aside and
  // writes a good one, and the second must not copy that good file over the backup. The sound row
  // shows that a usable file is replaced without a backup, and no_save that reading a refused file
  // alone changes nothing on disk.
  const Case cases[] = {
      {"later_version", newer, {"save"}, true},
      {"damaged", "not an options file", {"set", "sphere.red=0.5", "save"}, true},
      {"two_saves", newer, {"save", "set", "sphere.red=0.5", "save"}, true},
      {"sound", exports::EncodeOptions(exports::PersistentOptions{}), {"save"}, false},
      {"no_save", newer, {"show"}, false},
  };
  for (const Case& c : cases) {
    lustr_test::Workspace ws;
    ASSERT_TRUE(ws.ready);
    ws.WriteFile("LUSTR.OPT", c.old);
    // A backup with known content exists from the start. It lets the test tell a backup that was
    // replaced from one that was left alone, and shows that an older backup does not block a new
    // one.
    ws.WriteFile("LUSTR.OPT.BAK", "an older backup");
    const batch_test::BatchResult r = RunBatchIn(ws, c.args);
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    const std::string note = "The options file LUSTR.OPT could not be used; it is kept as LUSTR.OPT.BAK.";
    // Both sides are truth values, so this checks two things at once: the message appears when a
    // backup is due, and does not appear otherwise.
    EXPECT_EQ(r.err.find(note) != std::string::npos, c.backup) << c.name << ": " << r.err;
    // The backup must hold the refused file byte for byte, including content that the program
    // could not read.
    EXPECT_EQ(ws.ReadFile("LUSTR.OPT.BAK"), c.backup ? c.old : "an older backup") << c.name;
    if (c.args.back() == "save") {
      exports::PersistentOptions saved;
      // The saved file must be accepted by the reader itself, so a refused version number or
      // damaged text cannot have survived the save. The path goes through the workspace because
      // the working directory is already restored.
      EXPECT_EQ(exports::ReadOptions(ws.Path("LUSTR.OPT"), saved), exports::OptionsRead::kTaken) << c.name;
    } else {
      // Without a save the options file keeps its bytes, even though it was refused.
      EXPECT_EQ(ws.ReadFile("LUSTR.OPT"), c.old) << c.name;
    }
  }
}

// When the refused file cannot be kept aside, nothing is written over it.
TEST(BatchFiles, ARefusedOptionsFileThatCannotBeKeptIsLeftAlone) {
  // The counterpart of the test above: the backup itself fails, and the save must then give up.
  // Writing anyway would destroy the one copy of the settings that the program could not read.
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.WriteFile("LUSTR.OPT", "not an options file");
  // A directory holding a file occupies the backup's name, so the options file cannot be moved
  // there.
  std::filesystem::create_directory(ws.Dir() / "LUSTR.OPT.BAK");
  ws.WriteFile("LUSTR.OPT.BAK/keep", "x");
  const batch_test::BatchResult r = RunBatchIn(ws, {"save"});
  // Reported as a failed write, unlike the damaged file that is merely shown, which exits with 0.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Cannot keep LUSTR.OPT as LUSTR.OPT.BAK: "), std::string::npos) << r.err;
  // The refused content is still under its own name, so the user can rescue it by hand.
  EXPECT_EQ(ws.ReadFile("LUSTR.OPT"), "not an options file");
}

// A camera direction that yields no screen axes stops the scene command, and the render placed
// before it on the line must leave no image either. This shows that the scene is checked before
// the first output is written.
TEST(BatchScene, ACameraWithoutScreenAxesWritesNothing) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  // Changes the camera in the workspace's configuration before the run, because the modules take
  // their settings from it while the run lasts.
  ws.EditConfig("CAMERADIR  -0.07 1 -0.2", "CAMERADIR  0 0 -1");
  const batch_test::BatchResult r = RunBatchIn(ws, {"render", "out.png", "scene", "pov37", "s"});
  // The arguments are correct and the fault lies in what was read, so the code is the one for
  // reading and not the one for a bad command line.
  EXPECT_EQ(r.exitCode, batch::kExitReadFailed);
  // The message carries the name of the command that cannot work with this camera, although render
  // stands first on the line.
  EXPECT_NE(r.err.find("lustr-batch: scene: "), std::string::npos) << r.err;
  EXPECT_FALSE(ws.Exists("out.png"));
  EXPECT_FALSE(ws.Exists("s.pov"));
}

}  // namespace
