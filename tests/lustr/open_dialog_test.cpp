// Open: the pop-up of the working folder's exports, driven headless in
// this process: the list and its order, the highlighted declaration on the
// preview scene against the tests' model of the shading, Enter, Esc, the
// Load button and undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "baked_scene.h"
#include "export/export_text.h"
#include "export/texture_library.h"
#include "lustr/lustr_program.h"
#include "lustr/open_dialog.h"
#include "lustr/preview_place.h"
#include "lustr_support.h"
#include "shade/render_pass.h"
#include "shade/texture.h"

namespace {

// The test configuration in 640 x 480 (maxX 639, maxY 479), with an Open
// button on F3 and the pop-up over the whole screen. The preview label
// (500,100,980,700) takes (319,47)-(626,335): 304 x 285 pixels inside its
// frame, so the scene is drawn three times its size from (321, 91).
const char* const kOpenSection =
    "[OPEN]\n"
    "POPMENU 0 0 1000 1000\n"
    "LIST     1 (20,100,480,700) 10\n"
    "LABEL    2 (500,100,980,700)   CM 2 ''\n"
    "LABEL    3 (500,720,980,850)   LT 0 ''\n"
    "TEXT     4 (20,860,300,960)    CM NO 1 0 'Load'   ; (12,411)-(191,459)\n"
    "\n"
    "[OPTIONS]";
constexpr lustr_test::ShotPlace kPopUpPicture{321, 91, 3};
const std::string kLoadButton = "move 100 435\nwait 20\npress left\nwait 40\nrelease left\nwait 100\n";

const std::string kOpen = "key F3\nwait 200\n";
const std::string kDown = "key Down\nwait 100\n";
const std::string kUp = "key Up\nwait 100\n";
const std::string kEnter = "key Enter\nwait 200\n";
const std::string kEsc = "key Esc\nwait 200\n";
const std::string kUndo = "key Ctrl+Z\nwait 100\n";
const std::string kRedo = "key Ctrl+Y\nwait 100\n";

shade::TextureParams Glass() {
  shade::TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.red = 90;
  t.green = 160;
  t.blue = 250;
  t.alpha = 170;
  t.refraction = 200;
  t.transmit = 40;
  t.reflection = 60;
  t.phong = 230;
  t.phongSize = 90;
  shade::UpdateHlsFromColour(t);
  return t;
}

shade::TextureParams Matte() {
  shade::TextureParams t = shade::StartupTexture(shade::kFloorTexture);
  t.red = 200;
  t.green = 40;
  t.blue = 30;
  t.ambient = 50;
  t.diffuse = 220;
  t.phong = 0;
  t.brilliance = 4;
  shade::UpdateHlsFromColour(t);
  return t;
}

shade::TextureParams Mirror() {
  shade::TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.reflection = 240;
  t.red = t.green = t.blue = 200;
  shade::UpdateHlsFromColour(t);
  return t;
}

// The editable words of a texture, ambient to saturation, with the HLS
// view made from the colour as the main menu shows it.
std::vector<int> Words(shade::TextureParams t) {
  shade::UpdateHlsFromColour(t);
  std::vector<int> w;
  for (std::size_t i = 0; i < exports::kCommentWords; ++i) w.push_back(shade::TextureWord(t, i));
  return w;
}

class OpenDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws_.ready) << "GLAZBAKE did not make a scene";
    ws_.EditConfig("[OPTIONS]", kOpenSection);
    ws_.EditConfig("[PRECALC]", "[SCREEN]\nMODE 640X480\n\n[PRECALC]");
    ws_.EditConfig(
        "TEXT   29 (753,845,985,945)      CM YES 1 0 'Quit  Q'",
        "TEXT   29 (753,845,985,945)      CM YES 1 0 'Quit  Q'\nTEXT   27 (7,900,120,990)  CM F3 1 0 'Open'");
    // In file order: a directory under an export's name, a declaration
    // that cannot be mapped, two in one file, one by its place.
    std::filesystem::create_directory(ws_.Path("BROKEN.DAT"));
    ws_.WriteFile("HAND.DAT", "declare Bumpy = texture {\n  normal { bumps 0.4 }\n}\n");
    ws_.WriteFile("LIB.INC", exports::TextureDeclaration(exports::kExportPov37, Glass(), "Glass", 2, 1.5f, true) +
                                 exports::TextureDeclaration(exports::kExportPov37, Matte(), "Matte", 2, 1.5f, true));
    ws_.WriteFile("LIB.V", exports::TextureDeclaration(exports::kExportVivid, Mirror(), "", 2, 1.5f, true));
  }
  void TearDown() override { lustr::ResetAllModules(); }

  lustr_test::InProcessResult Run(const std::string& script) {
    lustr_test::InProcessResult r = lustr_test::RunInProcess(ws_, {}, "wait 200\n" + script + "wait 200\n");
    EXPECT_EQ(r.exitCode, 99) << r.out;
    return r;
  }
  static const shade::TextureParams& Sphere() { return shade::Textures().textures[shade::kSphereTexture]; }
  static const shade::TextureParams& Floor() { return shade::Textures().textures[shade::kFloorTexture]; }

  lustr_test::Workspace ws_;
};

TEST_F(OpenDialogTest, TheFolderIsListedFileByFileWithWhatCannotBeRead) {
  const std::vector<exports::LibraryFile> files = exports::ScanLibraryFolder(ws_.Dir().string());
  const std::vector<exports::LibraryEntry> entries = exports::LibraryEntries(files);
  std::vector<std::string> rows;
  std::vector<std::string> infos;
  for (const exports::LibraryEntry& e : entries) {
    rows.push_back(lustr::OpenRowText(e));
    infos.push_back(lustr::OpenInfoText(e));
  }
  EXPECT_EQ(rows,
            (std::vector<std::string>{"BROKEN.DAT: is a directory", "Bumpy  HAND.DAT  PoV 1.0  (cannot load)",
                                      "Glass  LIB.INC  PoV 3.7", "Matte  LIB.INC  PoV 3.7", "#1  LIB.V  Vivid 2.0"}));
  EXPECT_EQ(infos,
            (std::vector<std::string>{
                "BROKEN.DAT cannot be read: is a directory", "HAND.DAT line 1, PoV 1.0: cannot map \"normal\" (line 2)",
                "LIB.INC line 3, PoV 3.7: every field exact", "LIB.INC line 13, PoV 3.7: every field exact",
                "LIB.V line 3, Vivid 2.0: every field exact"}));
}

// What Enter (or the Load button) loads, by the row highlighted, and what
// Esc, the right button and undo leave.
struct LoadCase {
  const char* name;
  std::string script;
  shade::TextureParams (*sphere)();           // null: the start-up sphere
  shade::TextureParams (*floor)() = nullptr;  // the floor's fields, its alpha kept; null: the start-up floor
};

class OpenLoadTest : public OpenDialogTest, public testing::WithParamInterface<LoadCase> {};

shade::TextureParams StartSphere() { return shade::StartupTexture(shade::kSphereTexture); }

TEST_P(OpenLoadTest, LoadsTheHighlightedRowAsOneStep) {
  const LoadCase& c = GetParam();
  Run(c.script);
  const shade::TextureParams want = c.sphere != nullptr ? c.sphere() : StartSphere();
  EXPECT_EQ(Words(Sphere()), Words(want));
  shade::TextureParams floor = shade::StartupTexture(shade::kFloorTexture);
  if (c.floor != nullptr) exports::ApplyReadTexture(floor, c.floor());
  floor.alpha = shade::StartupTexture(shade::kFloorTexture).alpha;
  EXPECT_EQ(Words(Floor()), Words(floor));
  // What the run leaves is what LUSTR.OPT keeps.
  EXPECT_EQ(Words(ws_.Options().textures[shade::kSphereTexture]), Words(want));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenLoadTest,
    testing::Values(
        LoadCase{"EnterOnAFileThatCannotBeReadLoadsNothing", kOpen + kEnter + kEsc, nullptr},
        LoadCase{"EnterOnARefusedDeclarationLoadsNothing", kOpen + kDown + kEnter + kEsc, nullptr},
        LoadCase{"Glass", kOpen + kDown + kDown + kEnter, Glass},
        LoadCase{"MatteIntoTheSphere", kOpen + kDown + kDown + kDown + kEnter, Matte},
        LoadCase{"DownDownUp", kOpen + kDown + kDown + kDown + kUp + kEnter, Glass},
        LoadCase{"PastTheEnd", kOpen + kDown + kDown + kDown + kDown + kDown + kDown + kEnter, Mirror},
        LoadCase{"End", kOpen + "key End\nwait 100\n" + kEnter, Mirror},
        LoadCase{"EndThenHome", kOpen + "key End\nwait 100\nkey Home\nwait 100\n" + kDown + kDown + kEnter, Glass},
        LoadCase{"TheLoadButton", kOpen + kDown + kDown + kLoadButton, Glass},
        LoadCase{"EscChangesNothing", kOpen + kDown + kDown + kEsc, nullptr},
        LoadCase{"TheRightButtonChangesNothing", kOpen + kDown + kDown + "click right\nwait 200\n", nullptr},
        LoadCase{"UndoBringsTheTextureBack", kOpen + kDown + kDown + kEnter + kUndo, nullptr},
        LoadCase{"RedoLoadsItAgain", kOpen + kDown + kDown + kEnter + kUndo + kRedo, Glass},
        LoadCase{"IntoTheFloorWhichKeepsItsAlpha", "type f\nwait 100\n" + kOpen + kDown + kDown + kEnter, nullptr,
                 Glass}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The highlighted row on the preview scene, in the active texture's place,
// three times its size: against the model with that texture, in the
// optimal map and, with the true-colour view on, in true colour. After Esc
// the main preview shows the textures as they were.
TEST_F(OpenDialogTest, ThePopUpShowsTheHighlightedTextureOnThePreviewScene) {
  for (const bool trueColour : {false, true}) {
    const std::string shot = ws_.Path(trueColour ? "true.png" : "optimal.png");
    Run(std::string(trueColour ? "type t\nwait 200\n" : "") + kOpen + kDown + kDown + kDown +
        "move 630 470\nwait 100\nscreenshot " + shot + "\n" + kEsc);
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(lustr_test::ReadPng(shot, w, h, rgb)) << shot;
    shade::TextureTable candidate = shade::StartupTextures();
    exports::ApplyReadTexture(candidate[shade::kSphereTexture], Matte());
    const std::string scene = ws_.Path("TRACE.PRE");
    const lustr_test::ExpectedPreview e =
        trueColour ? lustr_test::ExpectTrueColour(scene, candidate) : lustr_test::ExpectOptimal(scene, candidate);
    EXPECT_EQ(lustr_test::ShotPictureMismatches(rgb, w, e, kPopUpPicture), 0) << (trueColour ? "true colour" : "");
    EXPECT_EQ(Words(Sphere()), Words(StartSphere()));
    if (!trueColour) {
      EXPECT_EQ(lustr_test::PreviewMismatches(lustr_test::ExpectOptimal(scene, shade::Textures().textures)), 0);
    }
    lustr::ResetAllModules();
  }
}

// A scene of another size is drawn at its own size in the pop-up: 202 x
// 134 fits the label's (319,47)-(626,335) once, centred.
TEST_F(OpenDialogTest, APopUpPreviewTakesTheScenesOwnSize) {
  ASSERT_TRUE(lustr_test::BakeSizedScene(ws_.Dir(), 202, 134));
  const std::string shot = ws_.Path("sized.png");
  Run(kOpen + kDown + kDown + kDown + "move 630 470\nwait 100\nscreenshot " + shot + "\n" + kEsc);
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(lustr_test::ReadPng(shot, w, h, rgb)) << shot;
  const common::Rect label{319, 47, 626, 335};
  const shade::PreviewPlace place = lustr::PlacePreview(&label, 202, 134, label, {});
  ASSERT_EQ(place.scale, 1);
  ASSERT_FALSE(place.cut);
  shade::TextureTable candidate = shade::StartupTextures();
  exports::ApplyReadTexture(candidate[shade::kSphereTexture], Matte());
  const std::vector<std::uint8_t> expected =
      lustr_test::ExpectPicture(ws_.Path("TRACE.PRE"), candidate, lustr_test::View::kOptimal, place);
  EXPECT_EQ(lustr_test::PictureMismatches(rgb, w, place, expected), 0);
}

// The preview follows a load at once, also when only the right button
// renders.
TEST_F(OpenDialogTest, ThePreviewFollowsTheLoad) {
  Run(kOpen + kDown + kDown + kEnter);
  EXPECT_EQ(lustr_test::PreviewMismatches(lustr_test::ExpectOptimal(ws_.Path("TRACE.PRE"), shade::Textures().textures)),
            0);
  EXPECT_EQ(Words(Sphere()), Words(Glass()));
}

}  // namespace
