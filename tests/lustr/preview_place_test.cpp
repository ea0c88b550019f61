// The preview's place: the design's frame without a PREVIEWRECT, the
// largest whole scale that fits a given rectangle with the picture centred,
// a frame kept on the desktop and off the menu, and a scene too large for
// its rectangle cut to it.
#include "lustr/preview_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using common::Rect;

// The desktop of the 640 x 480 mode: inside its double bevel.
constexpr Rect kDesktop{5, 5, 634, 474};
// A large frame on that screen, its area 348 x 260 pixels.
constexpr Rect kLarge{6, 5, 357, 268};

// One scene size placed on the desktop, with the whole result expected for it. Rectangles include
// both of their corners, so a frame from 7 to 111 is 105 pixels wide: 101 for the picture and two
// on each side.
struct PlaceCase {
  const char* what;
  // Empty stands for a configuration without a PREVIEWRECT, which the test passes on as a null
  // pointer.
  std::optional<Rect> rect;
  int columns;
  int rows;
  // Widget rectangles the frame must stay clear of; one starting at x 300 ends the frame at 299.
  std::vector<Rect> menu;
  Rect frame;
  // The screen pixel where the picture starts, and the screen pixels per scene pixel in each
  // direction.
  int left, top, scale;
  // Counted in scene pixels, not screen pixels: 101 columns at scale 3 are still 101 here, though
  // they cover 303 on the screen.
  int firstColumn, firstRow, shownColumns, shownRows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description when a
// check fails, instead of the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PreviewPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PreviewPlaceTest, FrameScaleAndPicture) {
  const PlaceCase& c = GetParam();
  const shade::PreviewPlace place =
      lustr::PlacePreview(c.rect ? &*c.rect : nullptr, c.columns, c.rows, kDesktop, c.menu);
  EXPECT_EQ(place.frame, c.frame);
  EXPECT_EQ(place.left, c.left);
  EXPECT_EQ(place.top, c.top);
  EXPECT_EQ(place.scale, c.scale);
  // The first scene pixel shown. A cut picture starts at 0, 0 without a rectangle, but in a given
  // one it is the middle part: 404 columns in 348 leave out (404 - 348) / 2 = 28 on the left.
  EXPECT_EQ(place.firstColumn, c.firstColumn);
  EXPECT_EQ(place.firstRow, c.firstRow);
  EXPECT_EQ(place.columns, c.shownColumns);
  EXPECT_EQ(place.rows, c.shownRows);
  // The flag must agree with the counts: it is set as soon as either direction loses pixels.
  EXPECT_EQ(place.cut, c.shownColumns < c.columns || c.shownRows < c.rows);
  // The picture stays inside the frame's two-pixel margin.
  const Rect picture = place.Picture();
  EXPECT_GE(picture.x1, place.frame.x1 + 2);
  EXPECT_GE(picture.y1, place.frame.y1 + 2);
  EXPECT_LE(picture.x2, place.frame.x2 - 2);
  EXPECT_LE(picture.y2, place.frame.y2 - 2);
}

// With a rectangle, the scale is the smaller whole quotient of the two directions. For 101 x 67 in
// 348 x 260 both give 3, so the picture is 303 x 201 and starts at 8 + 45 / 2 = 30 and 7 + 59 / 2
// = 36, halves rounded down.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPlaceTest,
    ::testing::Values(
        PlaceCase{"the design's place", std::nullopt, 101, 67, {}, {7, 7, 111, 77}, 9, 9, 1, 0, 0, 101, 67},
        PlaceCase{"another size keeps the top-left corner",
                  std::nullopt,
                  202,
                  134,
                  {},
                  {7, 7, 212, 144},
                  9,
                  9,
                  1,
                  0,
                  0,
                  202,
                  134},
        PlaceCase{"too large for the room left by the menu: its top-left part",
                  std::nullopt,
                  404,
                  268,
                  {{300, 30, 600, 60}},
                  {7, 7, 299, 278},
                  9,
                  9,
                  1,
                  0,
                  0,
                  289,
                  268},
        PlaceCase{"too large for the screen", std::nullopt, 800, 600, {}, {7, 7, 634, 474}, 9, 9, 1, 0, 0, 624, 464},
        PlaceCase{"the design's size three times, centred", kLarge, 101, 67, {}, kLarge, 30, 36, 3, 0, 0, 101, 67},
        PlaceCase{"twice the size once, centred", kLarge, 202, 134, {}, kLarge, 81, 70, 1, 0, 0, 202, 134},
        PlaceCase{"exactly the area", kLarge, 348, 260, {}, kLarge, 8, 7, 1, 0, 0, 348, 260},
        PlaceCase{"too large: its middle part", kLarge, 404, 268, {}, kLarge, 8, 7, 1, 28, 4, 348, 260},
        PlaceCase{"a rectangle beyond the desktop is cut to it",
                  Rect{0, 0, 700, 500},
                  101,
                  67,
                  {},
                  kDesktop,
                  17,
                  39,
                  6,
                  0,
                  0,
                  101,
                  67},
        PlaceCase{"a widget inside the rectangle is left out",
                  kLarge,
                  101,
                  67,
                  {{200, 100, 400, 120}, {400, 300, 500, 320}},
                  {6, 5, 199, 268},
                  52,
                  103,
                  1,
                  0,
                  0,
                  101,
                  67},
        PlaceCase{"a widget over the top-left corner moves the frame past it",
                  kLarge,
                  101,
                  67,
                  {{0, 0, 357, 40}},
                  {6, 41, 357, 268},
                  30,
                  54,
                  3,
                  0,
                  0,
                  101,
                  67},
        PlaceCase{"the smallest scene at a large scale", kLarge, 2, 2, {}, kLarge, 52, 7, 130, 0, 0, 2, 2}));

// The line gives the scene's full size and then the part shown; a picture that fits yields an
// empty string, so a caller can test for that.
TEST(CutPreviewLine, OneLineForACutPictureOnly) {
  const shade::PreviewPlace whole = lustr::PlacePreview(&kLarge, 202, 134, kDesktop, {});
  EXPECT_EQ(lustr::CutPreviewLine(whole, 202, 134), "");
  const shade::PreviewPlace cut = lustr::PlacePreview(&kLarge, 404, 268, kDesktop, {});
  EXPECT_EQ(lustr::CutPreviewLine(cut, 404, 268), "The scene's 404x268 pixels do not fit the preview (348x260 shown)");
}

}  // namespace
