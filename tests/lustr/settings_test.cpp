/*
 * Feeds short configuration texts to the renderer's settings reader and checks what each one
 * leaves behind. A case's text goes into a temporary file, ReadRendererSettings reads it, and the
 * test then compares the program state, the light texture and the text printed on standard output
 * with the case's row. The state is global, so the fixture resets the modules before and after
 * each case and puts in known values first; a setting that was left alone can then be told from
 * one that was read. One last test does without the fixture and covers a file that does not exist.
 */
#include "lustr/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "gui/screen.h"
#include "lustr/lustr_program.h"
#include "lustr_support.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "shade/texture.h"

namespace {

namespace fs = std::filesystem;

// One row of the table: the text to read and the complete state expected afterwards. Rows are
// filled by position, so a new field belongs at the end with a default, or every row has to
// change.
struct Case {
  const char* name;
  std::string config;
  bool transmitIsFlag;
  // The fixture does not set this itself; 2 is what a row expects when no PRECISION line was read.
  std::int16_t precision;
  common::Rect dialogRect;
  std::int16_t light[3];
  // Compared with the whole of standard output, so an empty string also demands that the reader
  // prints nothing.
  std::string out;
  bool livePreview;
  bool exportComment = false;
  // Without a value the test requires hasPreviewRect to be false and does not look at the
  // rectangle.
  std::optional<common::Rect> previewRect = std::nullopt;
  bool shadingTarget = false;
};

// A 640 x 480 screen (maxX 639, maxY 479) and the defaults the main program
// sets before it reads the settings.
class SettingsTest : public testing::TestWithParam<Case> {
 protected:
  // The order matters: the screen must be set up from the file before the test body overwrites
  // that file with the case's own text.
  void SetUp() override {
    lustr::ResetAllModules();
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
    // The process number keeps test processes that run at the same time from overwriting each
    // other's file.
    file_ = fs::temp_directory_path() / ("lustr_settings_" + std::to_string(::getpid()) + ".cfg");
    Write("[SCREEN]\nMODE 640X480\n");
    gui::InitScreen(file_.string());
    lustr::Program().dialogRect = kDefaultRect;
    shade::TextureParams& light = shade::Textures().textures[shade::kLightTexture];
    // Three different values, none of them 0 or 255, show up swapped channels as well as a light
    // that was wrongly changed to white.
    light.red = 10;
    light.green = 20;
    light.blue = 30;
  }
  void TearDown() override {
    // With an error code, remove reports a failure there instead of throwing out of the clean-up.
    std::error_code ec;
    fs::remove(file_, ec);
    lustr::ResetAllModules();
  }
  // Replaces the whole file. The stream is flushed and closed when it goes out of scope, so the
  // text is complete on disk before the caller reads it.
  void Write(const std::string& text) {
    std::ofstream out(file_, std::ios::trunc);
    out << text;
  }
  static constexpr common::Rect kDefaultRect{239, 221, 399, 257};
  fs::path file_;
};

TEST_P(SettingsTest, ReadsLightAndSettings) {
  const Case& c = GetParam();
  Write(c.config);
  // The capture starts just before the read, so the output compared below is the reader's alone.
  testing::internal::CaptureStdout();
  lustr::ReadRendererSettings(file_.string());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
  const lustr::ProgramState& p = lustr::Program();
  EXPECT_EQ(p.transmitIsFlag, c.transmitIsFlag);
  EXPECT_EQ(p.precision, c.precision);
  EXPECT_EQ(p.livePreview, c.livePreview);
  EXPECT_EQ(p.exportComment, c.exportComment);
  EXPECT_EQ(p.shadingTargetSetting, c.shadingTarget);
  EXPECT_EQ(p.dialogRect, c.dialogRect);
  EXPECT_EQ(p.hasPreviewRect, c.previewRect.has_value());
  // An empty optional must not be dereferenced; the line above has already checked that both sides
  // agree on whether there is a rectangle.
  if (c.previewRect) {
    EXPECT_EQ(p.previewRect, *c.previewRect);
  }
  const shade::TextureParams& light = shade::Textures().textures[shade::kLightTexture];
  EXPECT_EQ(light.red, c.light[0]);
  EXPECT_EQ(light.green, c.light[1]);
  EXPECT_EQ(light.blue, c.light[2]);
}

// The same numbers as the fixture's kDefaultRect, which is protected and cannot be named from the
// table. Change both together.
constexpr common::Rect kCentred{239, 221, 399, 257};

// Rectangles are given in thousandths of maxX and maxY and cut to whole pixels: 250 x 639 / 1000 =
// 159.75 gives 159. The relative form adds its offset before scaling: 100 + 100 = 200 gives 127.8,
// so 127, where adding two cut values would give 63 + 63 = 126. Several cases switch a setting on
// first, so that the second line has to switch it back and the default cannot hide a failure. The
// case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTest,
    testing::Values(
        Case{"NoSections", "[OTHER]\nX 1\n", false, 2, kCentred, {10, 20, 30}, "", false},
        Case{"LightColour", "[LIGHT]\n; a comment line first\ncolor 1 2 3\n", false, 2, kCentred, {1, 2, 3}, "", false},
        Case{"LightFirstLineNotColour",
             "[LIGHT]\nBRIGHT 1 2 3\nCOLOR 4 5 6\n",
             false,
             2,
             kCentred,
             {255, 255, 255},
             "",
             false},
        Case{"TransmitFlagLowerCase", "[SETTINGS]\ntransmit flag\n", true, 2, kCentred, {10, 20, 30}, "", false},
        Case{"TransmitAlone", "[SETTINGS]\nTRANSMIT\n", true, 2, kCentred, {10, 20, 30}, "", false},
        Case{"TransmitOther", "[SETTINGS]\nTRANSMIT MAYBE\n", true, 2, kCentred, {10, 20, 30}, "", false},
        Case{"TransmitFloatAfterFlag",
             "[SETTINGS]\nTRANSMIT FLAG\nTRANSMIT FLOAT\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false},
        Case{"Precision", "[SETTINGS]\nPRECISION 4\n", false, 4, kCentred, {10, 20, 30}, "", false},
        Case{"PrecisionNotANumber", "[SETTINGS]\nPRECISION three\n", false, 0, kCentred, {10, 20, 30}, "", false},
        Case{"StrDialog",
             "[SETTINGS]\nSTRDIALOG (250,400,750,600)\n",
             false,
             2,
             common::Rect{159, 191, 479, 287},
             {10, 20, 30},
             "",
             false},
        // 32-bit products: 30000 x 639 does not fit 16 bits.
        Case{"StrDialogLarge",
             "[SETTINGS]\nSTRDIALOG (0,0,30000,1000)\n",
             false,
             2,
             common::Rect{0, 0, 19170, 479},
             {10, 20, 30},
             "",
             false},
        // Thousandths of the screen as STRDIALOG, relative form too.
        Case{"PreviewRect",
             "[SETTINGS]\nPREVIEWRECT (10,10,560,560)\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false,
             common::Rect{6, 4, 357, 268}},
        Case{"PreviewRectRelative",
             "[SETTINGS]\nPREVIEWRECT (100,100,500,500)\nPREVIEWRECT +(100,0)\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false,
             common::Rect{127, 47, 383, 239}},
        Case{"UnknownTokenGoesOn",
             "[SETTINGS]\nFOO 1\nPRECISION 5\n",
             false,
             5,
             kCentred,
             {10, 20, 30},
             "Unknown token <FOO>\n",
             false},
        Case{"SectionEnds",
             "[SETTINGS]\nPRECISION 1\n[NEXT]\nPRECISION 7\n",
             false,
             1,
             kCentred,
             {10, 20, 30},
             "",
             false},
        // PREVIEW LIVE in any case; CLICK, another word or none keeps the
        // render for the right button alone.
        Case{"PreviewLive", "[SETTINGS]\npreview live\n", false, 2, kCentred, {10, 20, 30}, "", true},
        Case{"PreviewClick", "[SETTINGS]\nPREVIEW LIVE\nPREVIEW CLICK\n", false, 2, kCentred, {10, 20, 30}, "", false},
        Case{"PreviewOtherWord",
             "[SETTINGS]\nPREVIEW LIVE\nPREVIEW FAST\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false},
        Case{"PreviewAlone", "[SETTINGS]\nPREVIEW LIVE\nPREVIEW\n", false, 2, kCentred, {10, 20, 30}, "", false},
        // SHADING TARGET in any case; DESIGN, another word or none keeps
        // the old program's preview.
        Case{"ShadingTarget",
             "[SETTINGS]\nshading target\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false,
             std::nullopt,
             true},
        Case{"ShadingDesign",
             "[SETTINGS]\nSHADING TARGET\nSHADING DESIGN\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false,
             std::nullopt,
             false},
        Case{"ShadingOtherWord",
             "[SETTINGS]\nSHADING TARGET\nSHADING POV\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false,
             std::nullopt,
             false},
        Case{"ShadingAlone",
             "[SETTINGS]\nSHADING TARGET\nSHADING\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false,
             std::nullopt,
             false},
        // EXPORT COMMENT ON in any case; OFF or another word leaves it off.
        Case{"ExportCommentOn", "[SETTINGS]\nexport comment on\n", false, 2, kCentred, {10, 20, 30}, "", false, true},
        Case{"ExportCommentOff",
             "[SETTINGS]\nEXPORT COMMENT ON\nEXPORT COMMENT OFF\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false},
        Case{"ExportCommentOtherWord",
             "[SETTINGS]\nEXPORT COMMENT YES\n",
             false,
             2,
             kCentred,
             {10, 20, 30},
             "",
             false,
             false},
        Case{"ExportSomethingElse",
             "[SETTINGS]\nEXPORT NAMES ON\nPRECISION 3\n",
             false,
             3,
             kCentred,
             {10, 20, 30},
             "Unknown token <EXPORT NAMES>\n",
             false,
             false},
        Case{"BothSectionsAnyOrder",
             "[SETTINGS]\nPRECISION 3\n[LIGHT]\nCOLOR 7 8 9\n",
             false,
             3,
             kCentred,
             {7, 8, 9},
             "",
             false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Stands outside the fixture and so does its own reset. The precision is set to 9, which differs
// from the usual 2, so a reader that restored defaults for a missing file would be noticed.
TEST(SettingsFile, MissingFileChangesNothing) {
  lustr::ResetAllModules();
  lustr::Program().precision = 9;
  lustr::ReadRendererSettings("/nonexistent/LUSTR.CFG");
  EXPECT_EQ(lustr::Program().precision, 9);
  // The light must keep its start-up values too, and not turn white as it does when a [LIGHT]
  // section starts with something other than COLOR.
  EXPECT_EQ(shade::Textures().textures[shade::kLightTexture], shade::StartupTexture(shade::kLightTexture));
}

}  // namespace
