// The graphics kernel, pixel by pixel, on the headless backend.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Gives each test a blank 40 x 30 screen. The drawing state is global, so a test that needs a
// clean screen or another size halfway through calls Open again.
class GraphicsTest : public ::testing::Test {
 protected:
  // Old platform and graphics state goes first, then the backend is installed, because
  // InitGraphics needs one to open the screen on.
  void Open(int w, int h) {
    ResetPlatformState();
    ResetGraphicsState();
    InstallBackend(std::make_unique<HeadlessBackend>());
    std::string error;
    ASSERT_TRUE(InitGraphics(w, h, "test", error)) << error;
  }
  void SetUp() override { Open(40, 30); }
  // The reverse of Open: the graphics are closed while the platform state they were opened on
  // still stands.
  void TearDown() override {
    CloseGraphics();
    ResetPlatformState();
  }

  // The screen as rows of characters: '.' for 0, the index's digit else.
  std::vector<std::string> Rows(int x1, int y1, int x2, int y2) const {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
      std::string row;
      for (int x = x1; x <= x2; ++x) {
        const int p = GetPixel(x, y);
        // Only the last digit of the index is shown, so 1 and 11 look the same; tests that compare
        // rows use small colours.
        row += p == 0 ? '.' : static_cast<char>('0' + p % 10);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Goes over the entire screen, so an exact count also catches pixels drawn where no test looks.
  int Count(int colour) const {
    int n = 0;
    for (int y = 0; y <= GetMaxY(); ++y)
      for (int x = 0; x <= GetMaxX(); ++x) n += GetPixel(x, y) == colour ? 1 : 0;
    return n;
  }
};

TEST_F(GraphicsTest, LinesIncludeBothEndPointsInEveryDirection) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> expect;  // rows 0..4, columns 0..6
  };
  // The shallow line from (0,0) to (6,2) rises one row in three columns, and rounding to the
  // nearest row splits it 2, 3, 2. Drawn backwards it must cover the same pixels. The last case is
  // a line of one point.
  const Case cases[] = {
      {1, 1, 5, 1, {".......", ".11111.", ".......", ".......", "......."}},
      {5, 3, 1, 3, {".......", ".......", ".......", ".11111.", "......."}},
      {2, 0, 2, 4, {"..1....", "..1....", "..1....", "..1....", "..1...."}},
      {0, 0, 4, 4, {"1......", ".1.....", "..1....", "...1...", "....1.."}},
      {0, 0, 6, 2, {"11.....", "..111..", ".....11", ".......", "......."}},
      {6, 2, 0, 0, {"11.....", "..111..", ".....11", ".......", "......."}},
      {3, 3, 3, 3, {".......", ".......", ".......", "...1...", "......."}},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case, or the lines before it would show up in the rows.
    Open(40, 30);
    SetColor(1);
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Rows(0, 0, 6, 4), c.expect) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST_F(GraphicsTest, LineToAndLineRelMoveTheCurrentPosition) {
  SetColor(2);
  MoveTo(1, 1);
  LineTo(4, 1);
  EXPECT_EQ(GetX(), 4);
  EXPECT_EQ(GetY(), 1);
  // Relative to where LineTo ended: (4,1) plus (0,2) gives (4,3).
  LineRel(0, 2);
  EXPECT_EQ(GetX(), 4);
  EXPECT_EQ(GetY(), 3);
  EXPECT_EQ(Rows(0, 0, 5, 3), (std::vector<std::string>{"......", ".2222.", "....2.", "....2."}));
}

TEST_F(GraphicsTest, LinesAreClippedAtEveryEdgeAndFarLinesStayCheap) {
  SetColor(3);
  Line(-10, 5, 100, 5);           // across, both ends off screen
  Line(7, -1000000, 7, 1000000);  // far beyond top and bottom
  // The ends are 4,000,000,000 apart, more than 32 bits with a sign can hold, so the clipping
  // needs wider arithmetic.
  Line(-2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_EQ(GetPixel(0, 5), 3);
  EXPECT_EQ(GetPixel(39, 5), 3);
  EXPECT_EQ(GetPixel(7, 0), 3);
  EXPECT_EQ(GetPixel(7, 29), 3);
  EXPECT_EQ(GetPixel(0, 0), 3);
  EXPECT_EQ(GetPixel(29, 29), 3);
  // The row has 40 pixels, the column 30 and the diagonal 30. They cross in pairs at (7,5), (5,5)
  // and (7,7), which leaves 97.
  EXPECT_EQ(Count(3), 40 + 30 + 30 - 3);  // the crossings counted once
  // The current position may lie off the screen.
  MoveTo(-5, -5);
  LineTo(2, 2);
  EXPECT_EQ(GetPixel(0, 0), 3);
}

TEST_F(GraphicsTest, BarCornersAreInclusiveInAnyOrderAndClipped) {
  SetFillStyle(FillPattern::kSolid, 4);
  Bar(3, 2, 1, 1);  // corners swapped
  EXPECT_EQ(Rows(0, 0, 4, 3), (std::vector<std::string>{".....", ".444.", ".444.", "....."}));
  Open(40, 30);
  SetFillStyle(FillPattern::kSolid, 5);
  Bar(-5, -5, 100, 100);
  EXPECT_EQ(Count(5), 40 * 30);
  Open(40, 30);
  SetFillStyle(FillPattern::kSolid, 5);
  Bar(50, 50, 60, 60);  // wholly off
  Bar(-3, 10, -1, 12);
  EXPECT_EQ(Count(5), 0);
}

TEST_F(GraphicsTest, WideDotsOverlayAlignedToTheScreen) {
  SetFillStyle(FillPattern::kSolid, 7);
  Bar(0, 0, 39, 29);
  SetFillStyle(FillPattern::kWideDot, 1);
  // The bar starts at (1,1), yet its first dots fall at (4,2) and (12,2), then (8,4) and (16,4):
  // the pattern is counted from the screen's corner, not the bar's.
  Bar(1, 1, 17, 9);
  // Dots at x mod 8 = 0 on rows y mod 8 = 0 and at x mod 8 = 4 on rows
  // y mod 4 = 2; everything else keeps the 7 under it.
  for (int y = 0; y <= 10; ++y) {
    for (int x = 0; x <= 18; ++x) {
      const bool inside = x >= 1 && x <= 17 && y >= 1 && y <= 9;
      const bool dot = ((y % 8) == 0 && (x % 8) == 0) || ((y % 8) == 2 && (x % 8) == 4) ||
                       ((y % 8) == 4 && (x % 8) == 0) || ((y % 8) == 6 && (x % 8) == 4);
      EXPECT_EQ(GetPixel(x, y), inside && dot ? 1 : 7) << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, PixelsOffTheScreenAreIgnoredAndReadAsZero) {
  // One step past each edge, then a point far to the left.
  const int spots[][2] = {{-1, 0}, {0, -1}, {40, 0}, {0, 30}, {-100000, 5}};
  for (const auto& p : spots) {
    PutPixel(p[0], p[1], 9);
    EXPECT_EQ(GetPixel(p[0], p[1]), 0);
  }
  EXPECT_EQ(Count(9), 0);
  PutPixel(39, 29, 0x1FF);  // the low byte is the index
  EXPECT_EQ(GetPixel(39, 29), 0xFF);
}

TEST_F(GraphicsTest, ImageSizeDoesNotWrap) {
  struct Case {
    int x1, y1, x2, y2;
    std::int32_t size;
  };
  // The size is width times height plus 4 bytes of header, held at INT32_MAX when it grows larger.
  // Corners 0 to 65535 by 0 to 32767 give 65536 x 32768 = 2^31, just one too many before the
  // header; the last case reaches 2^64, which overflows even 64 bits.
  const Case cases[] = {
      {0, 0, 799, 599, 800 * 600 + 4},
      {0, 0, 17, 17, 18 * 18 + 4},
      {5, 5, 5, 5, 5},
      {10, 10, 0, 0, 11 * 11 + 4},
      {-32768, -32768, 32767, 32767, INT32_MAX},
      {0, 0, 65535, 32767, INT32_MAX},
      {INT32_MIN, 0, INT32_MAX, 0, INT32_MAX},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageSize(c.x1, c.y1, c.x2, c.y2), c.size) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST_F(GraphicsTest, ImageRoundTripRestoresExactlyTheBlock) {
  // The values run from 1 to 251 and are never 0, so a restored pixel cannot be mistaken for a
  // cleared one.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) PutPixel(x, y, (x * 7 + y * 3) % 251 + 1);
  std::vector<std::uint8_t> saved(static_cast<std::size_t>(ImageSize(5, 6, 14, 11)));
  GetImage(5, 6, 14, 11, saved.data());
  // The header holds the width and then the height, two bytes each with the low byte first: 14 - 5
  // + 1 = 10 and 11 - 6 + 1 = 6.
  EXPECT_EQ(saved[0] | (saved[1] << 8), 10);
  EXPECT_EQ(saved[2] | (saved[3] << 8), 6);
  std::vector<std::vector<int>> before(30, std::vector<int>(40));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) before[y][x] = GetPixel(x, y);
  SetFillStyle(FillPattern::kSolid, 0);
  Bar(0, 0, 39, 29);
  PutImage(5, 6, saved.data());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inBlock = x >= 5 && x <= 14 && y >= 6 && y <= 11;
      EXPECT_EQ(GetPixel(x, y), inBlock ? before[y][x] : 0) << x << "," << y;
    }
}

TEST_F(GraphicsTest, ImagesAreClippedAtTheEdges) {
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) PutPixel(x, y, 1 + (x + y) % 9);
  // A block hanging over the top-left corner: the off-screen part reads 0.
  std::vector<std::uint8_t> corner(static_cast<std::size_t>(ImageSize(-2, -2, 2, 2)));
  GetImage(-2, -2, 2, 2, corner.data());
  EXPECT_EQ(corner[4], 0);
  // Skips the 4 header bytes, two rows of 5 and two columns to reach screen pixel (0,0), which
  // lies at (2,2) in the block.
  EXPECT_EQ(corner[4 + 2 * 5 + 2], GetPixel(0, 0));
  std::vector<std::uint8_t> block(static_cast<std::size_t>(ImageSize(0, 0, 4, 4)));
  GetImage(0, 0, 4, 4, block.data());
  // Put back over each edge: only the on-screen pixels change.
  SetFillStyle(FillPattern::kSolid, 0);
  Bar(0, 0, 39, 29);
  PutImage(-2, -2, corner.data());   // 3 x 3 visible, its saved pixels
  PutImage(37, 27, block.data());    // 3 x 3 visible over the bottom right
  PutImage(-100, 10, block.data());  // nothing visible
  PutImage(10, 1000, block.data());
  EXPECT_EQ(GetPixel(0, 0), 1);
  EXPECT_EQ(GetPixel(2, 2), 5);
  EXPECT_EQ(GetPixel(37, 27), 1);
  EXPECT_EQ(GetPixel(39, 29), 5);
  // The saved colours on the screen are 1 to 9, so each of the two visible 3 x 3 corners takes
  // exactly 9 pixels away from the zeros.
  EXPECT_EQ(Count(0), 40 * 30 - 9 - 9);
}

TEST_F(GraphicsTest, WriteRowCopiesExactlyNPixelsAndStaysOnItsLine) {
  std::vector<std::uint8_t> row(101);
  for (int i = 0; i < 101; ++i) row[i] = static_cast<std::uint8_t>(i + 1);
  // The default 40 columns could not hold the 101 pixels of the first row.
  Open(320, 200);
  WriteRow(row.data(), 9, 9, 101);
  EXPECT_EQ(GetPixel(8, 9), 0);
  EXPECT_EQ(GetPixel(9, 9), 1);
  EXPECT_EQ(GetPixel(109, 9), 101);
  EXPECT_EQ(GetPixel(110, 9), 0);
  WriteRow(row.data(), 300, 20, 101);  // runs off the right edge
  // Column 319 is the 20th pixel from 300; the rest is dropped and must not run on into the next
  // line.
  EXPECT_EQ(GetPixel(319, 20), 20);
  EXPECT_EQ(GetPixel(0, 21), 0);
  WriteRow(row.data(), -5, 30, 10);
  // Five pixels lie left of the screen, so column 0 shows the sixth, and the source has to advance
  // along with the clipping.
  EXPECT_EQ(GetPixel(0, 30), 6);
  EXPECT_EQ(GetPixel(5, 30), 0);
}

TEST_F(GraphicsTest, WriteRowsCopiesABlockClippedRowByRow) {
  std::vector<std::uint8_t> block(3 * 4);
  for (int i = 0; i < 12; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  Open(40, 30);
  WriteRows(block.data(), 4, 2, 3, 4, 3);
  EXPECT_EQ(GetPixel(2, 3), 1);
  EXPECT_EQ(GetPixel(5, 3), 4);
  EXPECT_EQ(GetPixel(6, 3), 0);
  EXPECT_EQ(GetPixel(2, 5), 9);
  EXPECT_EQ(GetPixel(5, 5), 12);
  EXPECT_EQ(GetPixel(2, 6), 0);
  // Off the top, the bottom and the left: only what lies on the screen.
  WriteRows(block.data(), 4, -2, 28, 4, 3);
  EXPECT_EQ(GetPixel(0, 28), 3);
  EXPECT_EQ(GetPixel(1, 29), 8);
  EXPECT_EQ(GetPixel(2, 29), 0);
  WriteRows(block.data(), 4, 10, -2, 4, 3);
  EXPECT_EQ(GetPixel(10, 0), 9);
  EXPECT_EQ(GetPixel(10, 1), 0);
  // A stride of 0 repeats the first row.
  WriteRows(block.data(), 0, 20, 10, 2, 3);
  EXPECT_EQ(GetPixel(20, 12), 1);
  EXPECT_EQ(GetPixel(21, 12), 2);
}

TEST_F(GraphicsTest, EveryChangeReachesTheBackend) {
  auto backend = std::make_unique<HeadlessBackend>();
  // Ownership moves to the platform on the next line; this pointer is for reading the change
  // counter while the backend stays installed.
  HeadlessBackend* headless = backend.get();
  InstallBackend(std::move(backend));
  std::string error;
  ASSERT_TRUE(InitGraphics(40, 30, "test", error));
  std::uint64_t last = headless->SurfaceChanges();
  // Tells whether the counter has risen since the last call and moves the mark, so each check
  // covers only the drawing call just before it.
  auto changed = [&] {
    const bool yes = headless->SurfaceChanges() > last;
    last = headless->SurfaceChanges();
    return yes;
  };
  const std::uint8_t row[3] = {1, 2, 3};
  const std::uint8_t rgb[3] = {1, 2, 3};
  std::vector<std::uint8_t> img(static_cast<std::size_t>(ImageSize(0, 0, 1, 1)));
  PutPixel(1, 1, 1);
  EXPECT_TRUE(changed());
  Line(0, 0, 3, 3);
  EXPECT_TRUE(changed());
  Bar(0, 0, 3, 3);
  EXPECT_TRUE(changed());
  WriteRow(row, 0, 0, 3);
  EXPECT_TRUE(changed());
  // A block of rows is one change; nothing on the screen is none.
  WriteRows(row, 0, 0, 0, 3, 20);
  EXPECT_EQ(headless->SurfaceChanges(), last + 1);
  // The exact check above did not go through changed(), so the mark is moved by hand; otherwise
  // the next check would see the old change.
  last = headless->SurfaceChanges();
  WriteRows(row, 0, 100, 0, 3, 20);
  EXPECT_FALSE(changed());
  // Reading pixels must not count as a change.
  GetImage(0, 0, 1, 1, img.data());
  EXPECT_FALSE(changed());
  PutImage(0, 0, img.data());
  EXPECT_TRUE(changed());
  // Changes no pixel index, but the colours seen on the screen depend on the palette, so it must
  // be reported as well.
  SetPaletteBlock(3, 1, rgb);
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace platform
