// The preview as LUSTR shows it at a PREVIEWRECT larger than the design's
// frame, in each of its three views: every screen pixel of the scaled
// picture against the tests' own model of the shading, the quantiser, the
// dither and the exact colours; a frame drawn round it; and the true-colour
// view kept for the next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lustr/lustr_program.h"
#include "lustr_support.h"
#include "shade/render_pass.h"
#include "shade/texture.h"
#include "tests/lustr/baked_scene.h"

namespace {

using lustr_test::View;

struct ViewCase {
  const char* name;
  const char* keys;  // typed before the right click that renders again
  View view;
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class PreviewScaleTest : public ::testing::TestWithParam<ViewCase> {};

// The test configuration in the 640 x 480 mode with a preview rectangle
// whose area holds the 101 x 67 scene twice (a widget of the menu cuts
// its bottom).
void UseLargePreview(lustr_test::Workspace& ws) {
  ws.EditConfig("[LIGHT]", "[SCREEN]\nMODE 640X480\n\n[LIGHT]");
  ws.EditConfig("PRECISION 2", "PRECISION 2\nPREVIEWRECT (0,0,490,440)");
}

TEST_P(PreviewScaleTest, EveryScreenPixelShowsTheModel) {
  const ViewCase& c = GetParam();
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  UseLargePreview(ws);
  const std::string shot = ws.Path("shot.png");
  const lustr_test::InProcessResult r = lustr_test::RunInProcess(
      ws, {}, std::string(c.keys) + lustr_test::RightClick() + "move 635 475\nwait 50\nscreenshot " + shot + "\n");
  EXPECT_EQ(r.out.find("do not fit"), std::string::npos) << r.out;
  const shade::PreviewPlace place = shade::RenderPass().place;
  EXPECT_EQ(place.scale, 2);
  EXPECT_FALSE(place.cut);
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(lustr_test::ReadPng(shot, w, h, rgb));
  ASSERT_EQ(w, 640);
  const std::vector<std::uint8_t> expected =
      lustr_test::ExpectPicture(ws.Path("TRACE.PRE"), shade::StartupTextures(), c.view, place);
  EXPECT_EQ(lustr_test::PictureMismatches(rgb, w, place, expected), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Views, PreviewScaleTest,
    ::testing::Values(ViewCase{"OptimalMap", "", View::kOptimal}, ViewCase{"Dither", "type d\n", View::kDithered},
                      ViewCase{"TrueColour", "type t\n", View::kTrueColour},
                      ViewCase{"DitherLeavesTrueColour", "type t\nclick right\ntype d\n", View::kDithered}));

// The sunken frame goes round the rectangle, not round the design's place,
// and the pop-up over the true-colour picture shows on top of it.
TEST(PreviewScale, TheFrameFollowsTheRectangleAndAPopUpCoversTheTrueColours) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  UseLargePreview(ws);
  const std::string shot = ws.Path("help.png");
  lustr_test::RunInProcess(
      ws, {}, "type t\n" + lustr_test::RightClick() + "key F1\nmove 635 475\nwait 50\nscreenshot " + shot + "\n");
  const shade::PreviewPlace place = shade::RenderPass().place;
  EXPECT_EQ(place.frame, (common::Rect{5, 5, 313, 206}));
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(lustr_test::ReadPng(shot, w, h, rgb));
  const std::vector<std::uint8_t> colours =
      lustr_test::ExpectPicture(ws.Path("TRACE.PRE"), shade::StartupTextures(), View::kTrueColour, place);
  // The test's help pop-up starts at (120, 95): above it the picture shows
  // its exact colours, under it the pop-up.
  const common::Rect picture = place.Picture();
  const int pw = picture.x2 - picture.x1 + 1;
  int exact = 0;
  int above = 0;
  int covered = 0;
  int under = 0;
  for (int y = picture.y1; y <= picture.y2; ++y) {
    for (int x = picture.x1; x <= picture.x2; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 3;
      const std::size_t e = (static_cast<std::size_t>(y - picture.y1) * pw + (x - picture.x1)) * 3;
      const bool same = rgb[at] == colours[e] && rgb[at + 1] == colours[e + 1] && rgb[at + 2] == colours[e + 2];
      if (y < 95) {
        ++above;
        exact += same ? 1 : 0;
      } else if (x >= 130 && y >= 105) {
        ++under;
        covered += same ? 0 : 1;
      }
    }
  }
  EXPECT_GT(above, 0);
  EXPECT_EQ(exact, above);
  EXPECT_GT(covered, under * 9 / 10) << covered << " of " << under;
}

// Scenes of other sizes: 202 x 134 at scale 1 in the rectangle and in the
// design's place, and one too large for the rectangle, cut to its middle
// and told at start-up; every view against the model.
struct SizeCase {
  const char* name;
  int columns;
  int rows;
  bool rect;  // the test's PREVIEWRECT; else the design's place
  const char* keys;
  View view;
  int left, top;  // where the picture starts
  bool cut;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class PreviewSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PreviewSizeTest, EveryScreenPixelShowsTheModel) {
  const SizeCase& c = GetParam();
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ASSERT_TRUE(lustr_test::BakeSizedScene(ws.Dir(), c.columns, c.rows));
  if (c.rect) {
    UseLargePreview(ws);
  } else {
    ws.EditConfig("[LIGHT]", "[SCREEN]\nMODE 640X480\n\n[LIGHT]");
  }
  const std::string shot = ws.Path("shot.png");
  const lustr_test::InProcessResult r = lustr_test::RunInProcess(
      ws, {}, std::string(c.keys) + lustr_test::RightClick() + "move 635 475\nwait 50\nscreenshot " + shot + "\n");
  const shade::PreviewPlace place = shade::RenderPass().place;
  EXPECT_EQ(place.scale, 1);
  EXPECT_EQ(place.left, c.left);
  EXPECT_EQ(place.top, c.top);
  EXPECT_EQ(place.cut, c.cut);
  const std::string told = "The scene's " + std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                           " pixels do not fit the preview (" + std::to_string(place.columns) + "x" +
                           std::to_string(place.rows) + " shown)\n";
  EXPECT_EQ(r.out.find(told) != std::string::npos, c.cut) << r.out;
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(lustr_test::ReadPng(shot, w, h, rgb));
  const std::vector<std::uint8_t> expected =
      lustr_test::ExpectPicture(ws.Path("TRACE.PRE"), shade::StartupTextures(), c.view, place);
  EXPECT_EQ(lustr_test::PictureMismatches(rgb, w, place, expected), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PreviewSizeTest,
    ::testing::Values(
        SizeCase{"OptimalMapInTheRectangle", 202, 134, true, "", View::kOptimal, 58, 39, false},
        SizeCase{"DitherInTheRectangle", 202, 134, true, "type d\n", View::kDithered, 58, 39, false},
        SizeCase{"TrueColourInTheRectangle", 202, 134, true, "type t\n", View::kTrueColour, 58, 39, false},
        SizeCase{"OptimalMapInTheDesignsPlace", 202, 134, false, "", View::kOptimal, 9, 9, false},
        SizeCase{"DitherInTheDesignsPlace", 202, 134, false, "type d\n", View::kDithered, 9, 9, false},
        SizeCase{"TrueColourInTheDesignsPlace", 202, 134, false, "type t\n", View::kTrueColour, 9, 9, false},
        SizeCase{"TooLargeIsCut", 404, 268, true, "", View::kOptimal, 7, 7, true}));

TEST(PreviewScale, TheTrueColourViewIsKeptForTheNextStart) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  lustr_test::RunInProcess(ws, {}, "type t\n" + lustr_test::RightClick() + "type q\n");
  EXPECT_TRUE(ws.Options().trueColourView);
  lustr_test::RunInProcess(ws, {}, "wait 50\n");
  EXPECT_TRUE(shade::RenderPass().trueColourMode);
  EXPECT_EQ(shade::RenderPass().lastPath, shade::RenderPath::kTrueColour);
  lustr_test::RunInProcess(ws, {}, "type t\n" + lustr_test::RightClick() + "type q\n");
  EXPECT_FALSE(ws.Options().trueColourView);
}

}  // namespace
