// lustr-batch against LUSTR itself for the same files: the rendered preview
// against a headless LUSTR screenshot, the exports against the export
// button's, and the options file `save` writes against LUSTR's reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_command_line.h"
#include "export/export_text.h"
#include "export/options_file.h"
#include "shade/shading.h"
#include "tests/batch/batch_support.h"
#include "tests/lustr/baked_scene.h"
#include "tests/support/shading_model.h"

namespace {

using batch_test::RunBatchIn;
using lustr_test::Workspace;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

Picture Load(const std::string& path) {
  Picture p;
  EXPECT_TRUE(lustr_test::ReadPng(path, p.width, p.height, p.rgb)) << path;
  return p;
}

// Pixels of the picture (scaled by n) that differ from the screenshot's
// preview area; the first few are reported.
int Mismatches(const Picture& shot, const Picture& batch, int n) {
  EXPECT_EQ(batch.width, 101 * n);
  EXPECT_EQ(batch.height, 67 * n);
  if (batch.width != 101 * n || batch.height != 67 * n || shot.width < 110 || shot.height < 76) return -1;
  int bad = 0;
  for (int y = 0; y < batch.height; ++y) {
    for (int x = 0; x < batch.width; ++x) {
      const std::uint8_t* a = shot.At(x / n + 9, y / n + 9);
      const std::uint8_t* b = batch.At(x, y);
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
        if (++bad <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": LUSTR " << int(a[0]) << "," << int(a[1]) << "," << int(a[2])
                        << " batch " << int(b[0]) << "," << int(b[1]) << "," << int(b[2]);
      }
    }
  }
  return bad;
}

struct RenderCase {
  const char* name;
  bool glass;   // the sphere is GlassTexture
  bool dither;  // LUSTR's dither button, lustr-batch's --dither
  int scale;
  bool asPov37 = false;  // the options file holds PoV 3.7 and the choice of its shading
};

class RenderMatchesLustr : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderMatchesLustr, SamePixelsAsTheScreen) {
  const RenderCase& c = GetParam();
  Workspace ws;
  ASSERT_TRUE(ws.ready);
  if (c.glass) {
    exports::PersistentOptions o;
    o.textures[shade::kSphereTexture] = batch_test::GlassTexture();
    o.textures[shade::kFloorTexture].reflection = 120;
    if (c.asPov37) {
      o.exportTarget = exports::kExportPov37;
      o.shadingTarget = true;
    }
    batch_test::WriteOptions(ws, o);
  }
  std::vector<std::string> args = {"render", "batch.png", "--scale", std::to_string(c.scale)};
  if (c.dither) args.push_back("--dither");
  const batch_test::BatchResult b = RunBatchIn(ws, args);
  ASSERT_EQ(b.exitCode, 0) << b.err;

  std::string script = "wait 300\n";
  if (c.dither) script += lustr_test::Click(lustr_test::kDitherButton) + lustr_test::RightClick() + "wait 300\n";
  script += "screenshot " + ws.Path("lustr.png") + "\n";
  const lustr_test::ProcessResult l = lustr_test::RunLustr(ws, {}, script);
  ASSERT_EQ(l.exitCode, 99) << l.out;
  EXPECT_EQ(Mismatches(Load(ws.Path("lustr.png")), Load(ws.Path("batch.png")), c.scale), 0);
}

INSTANTIATE_TEST_SUITE_P(Previews, RenderMatchesLustr,
                         testing::Values(RenderCase{"StartUpTextures", false, false, 1},
                                         RenderCase{"GlassySphere", true, false, 1},
                                         RenderCase{"Dithered", false, true, 1},
                                         RenderCase{"GlassyDitheredScaled", true, true, 3},
                                         RenderCase{"StartUpScaled", false, false, 4},
                                         RenderCase{"GlassAsPov37Renders", true, false, 1, true},
                                         RenderCase{"GlassAsPov37RendersDithered", true, true, 2, true}),
                         [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

TEST(TrueColourRender, IsTheShadedColoursWithBlackWhereNothingWasHit) {
  Workspace ws;
  ASSERT_TRUE(ws.ready);
  exports::PersistentOptions o;
  o.textures[shade::kSphereTexture] = batch_test::GlassTexture();
  batch_test::WriteOptions(ws, o);
  const batch_test::BatchResult b = RunBatchIn(ws, {"render", "true.png", "--true-colour"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const Picture p = Load(ws.Path("true.png"));
  ASSERT_EQ(p.width, 101);
  ASSERT_EQ(p.height, 67);
  lustr_test::LoadedScene scene;
  ASSERT_TRUE(scene.Load(ws.Path("TRACE.PRE")));
  shade::TextureTable t = o.textures;
  int bad = 0;
  int sky = 0;
  for (int y = 0; y < 67; ++y) {
    for (int x = 0; x < 101; ++x) {
      shade::Rgb c;
      const std::uint8_t s = precalc::GetRayPar(scene.scene.blocks.primary, scene.scene.blocks.size, x, y).surface;
      shade::ShadePixel(scene.scene, t, x, y, s, c);
      if (s == 0) ++sky;
      const std::uint8_t* q = p.At(x, y);
      if (q[0] != c.red || q[1] != c.green || q[2] != c.blue) ++bad;
    }
  }
  EXPECT_EQ(bad, 0);
  EXPECT_GT(sky, 0) << "the default camera sees sky in the top rows";
  EXPECT_EQ(p.At(0, 0)[0] + p.At(0, 0)[1] + p.At(0, 0)[2], 0);
}

// The true-colour preview in the shading each way of choosing it names:
// --as whatever the options and configuration say, else the configuration's
// SHADING setting and the options file's choice, for the options file's
// export target. Against the tests' own model of each shading; show --json
// names the shading when no --as overrides it.
TEST(TrueColourRender, InTheShadingChosen) {
  using shading_model::RefTarget;
  struct Case {
    const char* what;
    const char* setting;  // the SHADING line, or null
    std::optional<bool> choice;
    int target;
    const char* as;                     // render --as, or null
    std::optional<RefTarget> expected;  // none: the design's shading
    const char* shown;                  // show --json's shading
  };
  const Case cases[] = {
      {"--as pov37", nullptr, std::nullopt, exports::kExportPov10, "pov37", RefTarget::kPov37, "design"},
      {"--as polyray", nullptr, std::nullopt, exports::kExportPov10, "polyray", RefTarget::kPolyRay, "design"},
      {"--as design over the choice", "SHADING TARGET", true, exports::kExportPov37, "design", std::nullopt, "pov37"},
      {"SHADING TARGET for PoV 3.7", "SHADING TARGET", std::nullopt, exports::kExportPov37, nullptr, RefTarget::kPov37,
       "pov37"},
      {"SHADING TARGET for PolyRay", "SHADING TARGET", std::nullopt, exports::kExportPolyRay, nullptr,
       RefTarget::kPolyRay, "polyray"},
      {"SHADING TARGET for a target without a model", "SHADING TARGET", std::nullopt, exports::kExportVivid, nullptr,
       std::nullopt, "design"},
      {"SHADING DESIGN", "SHADING DESIGN", std::nullopt, exports::kExportPov37, nullptr, std::nullopt, "design"},
      {"the choice kept over SHADING TARGET", "SHADING TARGET", false, exports::kExportPov37, nullptr, std::nullopt,
       "design"},
      {"the choice kept over no setting", nullptr, true, exports::kExportPolyRay, nullptr, RefTarget::kPolyRay,
       "polyray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ASSERT_TRUE(ws.ready);
    if (c.setting != nullptr) ws.EditConfig("PRECISION 2", std::string("PRECISION 2\n") + c.setting);
    exports::PersistentOptions o;
    o.textures[shade::kSphereTexture] = batch_test::GlassTexture();
    o.textures[shade::kSphereTexture].brilliance = 4;
    o.exportTarget = static_cast<std::uint8_t>(c.target);
    o.shadingTarget = c.choice;
    batch_test::WriteOptions(ws, o);
    std::vector<std::string> args = {"render", "true.png", "--true-colour"};
    if (c.as != nullptr) args.insert(args.end(), {"--as", c.as});
    args.insert(args.end(), {"show", "--json"});
    const batch_test::BatchResult b = RunBatchIn(ws, args);
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_NE(b.out.find(std::string("\"shading\": \"") + c.shown + "\"}"), std::string::npos) << b.out;
    const Picture p = Load(ws.Path("true.png"));
    ASSERT_EQ(p.width, 101);
    lustr_test::LoadedScene scene;
    ASSERT_TRUE(scene.Load(ws.Path("TRACE.PRE")));
    int bad = 0;
    int differ = 0;  // pixels where the shading shown is not the design's
    for (int y = 0; y < 67; ++y) {
      for (int x = 0; x < 101; ++x) {
        shading_model::RefPixelInput in;
        const precalc::SceneBlocks& blocks = scene.scene.blocks;
        const std::uint8_t* block[] = {blocks.primary, blocks.reflected, blocks.refracted, blocks.transmitted};
        for (int k = 0; k < 4; ++k) in.rays[k] = precalc::GetRayPar(block[k], blocks.size, x, y);
        if (in.rays[shading_model::kPrimary].surface == 0) continue;
        const shade::Rgb design = shading_model::ToRgb(shading_model::RefPixel(in, o.textures));
        const shade::Rgb expected =
            c.expected ? shading_model::ToRgb(shading_model::RefPixelAsTarget(in, o.textures, *c.expected)) : design;
        const std::uint8_t* q = p.At(x, y);
        if (q[0] != expected.red || q[1] != expected.green || q[2] != expected.blue) ++bad;
        if (!(expected == design)) ++differ;
      }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(differ > 1000, c.expected.has_value()) << differ;
  }
}

TEST(BatchRender, AsNeedsAKnownShading) {
  Workspace ws;
  ASSERT_TRUE(ws.ready);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"render", "x.png", "--as"},
                                               std::vector<std::string>{"render", "x.png", "--as", "vivid"},
                                               std::vector<std::string>{"render", "x.png", "--as", "--dither"}}) {
    const batch_test::BatchResult b = RunBatchIn(ws, args);
    EXPECT_EQ(b.exitCode, 2) << args.back();
    EXPECT_NE(b.err.find("--as needs pov37, polyray or design"), std::string::npos) << b.err;
    EXPECT_FALSE(ws.Exists("x.png"));
  }
}

// The export button writes the sphere's texture for the options file's
// target, asking for the file and (for PoV) the texture name; lustr-batch
// must write the same bytes for the same files.
class ExportMatchesLustr : public testing::TestWithParam<int> {};

TEST_P(ExportMatchesLustr, ByteForByte) {
  const int target = GetParam();
  const bool named = exports::ExportNeedsTextureName(target);
  const std::string ext(exports::ExportExtension(target));
  for (const bool floor : {false, true}) {
    SCOPED_TRACE(floor ? "floor" : "sphere");
    Workspace ws;
    ASSERT_TRUE(ws.ready);
    ws.EditConfig("PRECISION 2", "PRECISION 3");
    shade::TextureParams glass = batch_test::GlassTexture();
    exports::PersistentOptions o;
    o.exportTarget = static_cast<std::uint8_t>(target);
    o.textureName = "glass tex";
    // The button exports the sphere; --floor must give the floor the same way.
    o.textures[shade::kSphereTexture] = glass;
    batch_test::WriteOptions(ws, o);
    const std::string script = lustr_test::Click(lustr_test::kExportButton) + "type GUI\nkey Enter\nwait 50\n" +
                               (named ? "key Enter\nwait 50\n" : "");
    const lustr_test::ProcessResult l = lustr_test::RunLustr(ws, {}, script);
    ASSERT_EQ(l.exitCode, 99) << l.out;
    const std::string gui = ws.ReadFile("GUI." + ext);
    EXPECT_TRUE(target == exports::kExportPolyRay || !gui.empty()) << "the button wrote nothing";

    if (floor) {
      o.textures[shade::kSphereTexture] = shade::StartupTexture(shade::kSphereTexture);
      o.textures[shade::kFloorTexture] = glass;
    }
    batch_test::WriteOptions(ws, o);
    std::vector<std::string> args = {"export", batch::ExportTargetWord(target), "cli"};
    if (floor) args.push_back("--floor");
    const batch_test::BatchResult b = RunBatchIn(ws, args);
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(ws.ReadFile("cli." + ext), gui);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, ExportMatchesLustr, testing::Range(0, exports::kExportTargetCount),
                         [](const testing::TestParamInfo<int>& info) { return batch::ExportTargetWord(info.param); });

TEST(BatchExport, AppendsAndRemembersTheNamesAsTheButtonDoes) {
  Workspace ws;
  ASSERT_TRUE(ws.ready);
  const batch_test::BatchResult b = RunBatchIn(ws, {"export", "pov10", "lib", "--name", "my glass", "export", "pov05",
                                                    "lib.inc", "export", "pov10", "lib", "save"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const std::string text = ws.ReadFile("lib.DAT");
  // Two declarations, one after the other.
  const std::size_t first = text.find("declare my_glass = texture {");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("declare my_glass = texture {", first + 1), text.size() / 2 + first) << text;
  EXPECT_NE(ws.ReadFile("lib.inc").find("declare my_glass = texture \n"), std::string::npos);
  const exports::PersistentOptions o = ws.Options();
  EXPECT_EQ(o.textureName, "my glass");
  EXPECT_EQ(o.outputName, "LIB.DAT");
  EXPECT_EQ(o.exportTarget, 3) << "the remembered target is the options dialog's, not the command's";
}

// With EXTENSIONS LOWER the default extension is lower case and the name is
// remembered as typed, as the export button does.
TEST(BatchExport, LowerCaseExtensionsAsTheButtonDoes) {
  Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.EditConfig("PRECISION 2\n", "PRECISION 2\nEXTENSIONS LOWER\n");
  const batch_test::BatchResult b = RunBatchIn(ws, {"export", "pov10", "lib", "--name", "my glass", "save"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_TRUE(ws.Exists("lib.dat"));
  EXPECT_FALSE(ws.Exists("lib.DAT"));
  EXPECT_EQ(ws.Options().outputName, "lib.dat");
}

// `set` stores values as the main menu's dispatch does; `save` writes them
// in a file that LUSTR reads back and saves again unchanged.
struct SetCase {
  const char* name;
  std::vector<std::string> assignments;
  const char* configFrom;  // an edit of the configuration, or null
  const char* configTo;
  int texture;                                     // shade::kSphereTexture, kFloorTexture or kLightTexture
  std::vector<std::pair<std::size_t, int>> words;  // word index, value
};

class SetStores : public testing::TestWithParam<SetCase> {};

TEST_P(SetStores, AsTheDispatchAndThroughLustr) {
  const SetCase& c = GetParam();
  Workspace ws;
  ASSERT_TRUE(ws.ready);
  if (c.configFrom != nullptr) ws.EditConfig(c.configFrom, c.configTo);
  std::vector<std::string> args = {"set"};
  args.insert(args.end(), c.assignments.begin(), c.assignments.end());
  args.push_back("save");
  const batch_test::BatchResult b = RunBatchIn(ws, args);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const exports::PersistentOptions saved = ws.Options();
  const shade::TextureParams& t = saved.textures[static_cast<std::size_t>(c.texture)];
  for (const auto& [word, value] : c.words) EXPECT_EQ(shade::TextureWord(t, word), value) << "word " << word;

  // LUSTR starts on the file and quits: what it saves is what it read, but
  // for the shaded colours its render leaves in the records.
  const lustr_test::ProcessResult l = lustr_test::RunLustr(ws, {}, "");
  ASSERT_EQ(l.exitCode, 99) << l.out;
  const exports::PersistentOptions again = ws.Options();
  for (int i = 1; i <= 3; ++i) {
    for (std::size_t w = 0; w < 15; ++w) {
      EXPECT_EQ(shade::TextureWord(again.textures[static_cast<std::size_t>(i)], w),
                shade::TextureWord(saved.textures[static_cast<std::size_t>(i)], w))
          << "texture " << i << " word " << w;
    }
  }
}

// Word indices of the record.
constexpr std::size_t kAmbient = 0, kDiffuse = 1, kPhong = 2, kReflection = 3, kBrilliance = 4, kTransmit = 5,
                      kPhongSize = 7, kRed = 8, kGreen = 9, kBlue = 10, kAlpha = 11, kHue = 12, kLightness = 13,
                      kSaturation = 14;

INSTANTIATE_TEST_SUITE_P(
    Fields, SetStores,
    testing::Values(
        // 0.5 x 255 = 127.5: halves go to the even neighbour.
        SetCase{"WeightHalfToEven", {"sphere.ambient=0.5", "sphere.red=1"}, nullptr, nullptr, 2, {{kAmbient, 128}}},
        SetCase{"WeightRounded",
                {"sphere.diffuse=0.25", "sphere.phong=0.002", "sphere.red=1"},
                nullptr,
                nullptr,
                2,
                {{kDiffuse, 64}, {kPhong, 1}}},
        SetCase{"ExponentHalfToEven",
                {"floor.phong-size=20.5", "floor.brilliance=3.5", "sphere.red=1"},
                nullptr,
                nullptr,
                1,
                {{kPhongSize, 20}, {kBrilliance, 4}}},
        // A colour brings the HLS view along: (128, 255, 0) is hue 90.
        SetCase{"ColourSetsHls",
                {"sphere.red=0.5"},
                nullptr,
                nullptr,
                2,
                {{kRed, 128}, {kGreen, 255}, {kBlue, 0}, {kHue, 90}, {kLightness, 50}, {kSaturation, 100}}},
        // A hue recolours: yellow turned to 240 degrees is blue.
        SetCase{"HueSetsColour",
                {"sphere.hue=240"},
                nullptr,
                nullptr,
                2,
                {{kRed, 0}, {kGreen, 0}, {kBlue, 255}, {kHue, 240}, {kLightness, 50}, {kSaturation, 100}}},
        // The floor's alpha is refused, as the window keeps its slider disabled.
        SetCase{"FloorReflection",
                {"floor.reflection=0.1", "sphere.red=1"},
                nullptr,
                nullptr,
                1,
                {{kAlpha, 0}, {kReflection, 26}}},
        SetCase{"TransmitFloat", {"sphere.transmit=0.1", "sphere.red=1"}, nullptr, nullptr, 2, {{kTransmit, 26}}},
        SetCase{"TransmitFlag",
                {"sphere.transmit=0.1", "sphere.red=1"},
                "TRANSMIT FLOAT",
                "TRANSMIT FLAG",
                2,
                {{kTransmit, 255}}},
        // The light of the configuration's LIGHT section is read at start
        // as LUSTR reads it; without the section the options file's stays.
        SetCase{"Light",
                {"light=1,2,3", "sphere.red=1"},
                "[LIGHT]\nCOLOR 255 255 255",
                "[NOLIGHT]",
                3,
                {{kRed, 1}, {kGreen, 2}, {kBlue, 3}}}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(BatchShow, JsonHasTheTexturesAndLightAsTheSlidersShowThem) {
  Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.EditConfig("COLOR 255 255 255", "COLOR 10 20 30");
  const batch_test::BatchResult b = RunBatchIn(ws, {"set", "floor.hue=120", "show", "--json"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(b.out.rfind("{\"sphere\": {\"ambient\": 0.30, \"diffuse\": 0.50, \"phong\": 0.25, \"phong-size\": 20, "
                        "\"red\": 1.00, \"green\": 1.00, \"blue\": 0.00, \"hue\": 60, \"lightness\": 50, ",
                        0),
            0u)
      << b.out;
  EXPECT_NE(b.out.find("\"floor\": {\"ambient\": 0.38,"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("\"hue\": 120, \"lightness\": 70, \"saturation\": 100"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("\"light\": {\"red\": 10, \"green\": 20, \"blue\": 30}, \"shading\": \"design\"}\n"),
            std::string::npos)
      << b.out;
  EXPECT_EQ(b.out.find('\n'), b.out.size() - 1) << "one line";
  // The size of the scene the run would render, from its file's header.
  EXPECT_NE(b.out.find(", \"size\": {\"columns\": 101, \"rows\": 67}, \"light\": "), std::string::npos) << b.out;
  const batch_test::BatchResult none = RunBatchIn(ws, {"-Tnothing", "show", "--json"});
  ASSERT_EQ(none.exitCode, 0) << none.err;
  EXPECT_NE(none.out.find(", \"size\": null, \"light\": "), std::string::npos) << none.out;
}

}  // namespace

// The sliders' ranges and decimals are the RENDER menu's of the
// configuration the run reads, as the window's are: a user's menu with
// other ones changes what set takes and how show writes the values.
TEST(BatchSliders, TakeTheirRangesAndDecimalsFromTheConfigurationsMenu) {
  struct Case {
    const char* name;
    const char* from;  // in the shipped RENDER menu
    const char* to;
    std::vector<std::string> args;
    int exitCode;
    std::string says;  // in standard error, or standard output for exit 0
  };
  const Case cases[] = {
      {"NarrowerHue",
       "SLIDER  8 (126,598,458,639)      0 360 3 0",
       "SLIDER  8 (126,598,458,639)      0 180 3 0",
       {"set", "sphere.hue=200"},
       2,
       "sphere.hue: 200 is out of range (0 to 180)"},
      {"WiderBrilliance",
       "SLIDER 14 (627,297,960,337)      1 100 3 0",
       "SLIDER 14 (627,297,960,337)      1 250 3 0",
       {"set", "sphere.brilliance=200", "show", "--json"},
       0,
       "\"brilliance\": 200,"},
      {"MoreDecimals",
       "SLIDER  1 (627,21,960,61)        0 1 4 2",
       "SLIDER  1 (627,21,960,61)        0 1 4 4",
       {"show", "--json"},
       0,
       "{\"sphere\": {\"ambient\": 0.2980, \"diffuse\": 0.50,"},
      {"NoSlider",
       "SLIDER 16 (627,352,960,392)      0 1 4 2 ''",
       "",
       {"set", "sphere.refraction=0.5"},
       2,
       "sphere.refraction: the RENDER menu of LUSTR.CFG has no slider for it"},
  };
  for (const Case& c : cases) {
    Workspace ws;
    ASSERT_TRUE(ws.ready);
    ASSERT_NE(ws.ReadFile("LUSTR.CFG").find(c.from), std::string::npos) << c.name << ": the tests' menu changed";
    ws.EditConfig(c.from, c.to);
    const batch_test::BatchResult b = RunBatchIn(ws, c.args);
    EXPECT_EQ(b.exitCode, c.exitCode) << c.name << ": " << b.err;
    EXPECT_NE((c.exitCode == 0 ? b.out : b.err).find(c.says), std::string::npos) << c.name << ": " << b.out << b.err;
  }
}
