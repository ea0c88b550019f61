// Screen modes from the SCREEN section and the drawing primitives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "tests/support/scratch_dir.h"

namespace gui_test {
namespace {

using gui::Screen;

// Drives the screen module on a headless platform and reads back pixels, colours, pen position and
// mode fields. Mode tests go through gui::InitScreen with a configuration file, while most drawing
// tests call Open for a bare surface, so the primitives are checked apart from mode choice. Tests
// that loop over cases call SetUp and TearDown around each one, on top of the framework's own
// calls, so both must bear repeating. The image size test needs no fixture because it only
// computes a number.
class ScreenTest : public GuiTest {};

struct ModeCase {
  const char* label;
  const char* config;  // nullptr: no file at all
  int width;
  int height;
  std::int16_t frameWidth;
  const std::uint8_t* (*font)();
  bool directVideo;
  bool tweaked;
  // Compared with twkMode when tweaked is true and with svgaMode otherwise.
  std::int16_t driverMode;
};

TEST_F(ScreenTest, ModeTableFromTheScreenSection) {
  // Only the first line after the section header decides the mode: a COLORS line or a blank line
  // there leaves 320x200, even with a valid MODE line below it. Of two sizes on the line the first
  // one counts, and case and a trailing comment do not matter.
  const ModeCase cases[] = {
      {"no file", nullptr, 320, 200, 1, gui::Font320x200, true, false, 0},
      {"no section", "[OTHER]\nMODE 640X480\n", 320, 200, 1, gui::Font320x200, true, false, 0},
      {"other first word", "[SCREEN]\nCOLORS 256\nMODE 640X480\n", 320, 200, 1, gui::Font320x200, true, false, 0},
      {"lower case", "[SCREEN]\nmode 640x480\n", 640, 480, 2, gui::Font640x480, false, false, 2},
      {"explicit 320x200", "[screen]\nMODE 320X200\n", 320, 200, 1, gui::Font320x200, true, false, 0},
      {"800x600", "[SCREEN]\r\nMODE 800X600 ; big\r\n", 800, 600, 2, gui::Font800x600, false, false, 3},
      {"320x400", "[SCREEN]\nMODE 320X400\n", 320, 400, 1, gui::Font320x400, false, true, 0},
      {"320x480", "[SCREEN]\nMODE 320X480\n", 320, 480, 1, gui::Font800x600, false, true, 1},
      {"360x480", "[SCREEN]\nMODE 360X480\n", 360, 480, 1, gui::Font800x600, false, true, 2},
      {"blank first line", "[SCREEN]\n  \nMODE 320X240\n", 320, 200, 1, gui::Font320x200, true, false, 0},
      {"320x240 first", "[SCREEN]\nMODE 320X240 640X480\n", 320, 240, 1, gui::Font320x400, false, true, 6},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Replaces the state left by the framework's SetUp or by the previous case, so no mode, font
    // or backend carries over.
    SetUp();
    std::string name = c.config != nullptr ? WriteConfig(c.config) : "/nonexistent/LUSTR.CFG";
    gui::InitScreen(name);
    EXPECT_EQ(platform::GetMaxX(), c.width - 1);
    EXPECT_EQ(platform::GetMaxY(), c.height - 1);
    // The limits stop one pixel short of the last column and row: 640x480 has 639 and 479 as
    // maxima but 638 and 478 as limits.
    EXPECT_EQ(Screen().limitX, c.width - 2);
    EXPECT_EQ(Screen().limitY, c.height - 2);
    EXPECT_EQ(gui::FrameWidth(), c.frameWidth);
    // Pointers are compared, so the same font table must be in use, not merely an equal one.
    EXPECT_EQ(gui::CurrentFont(), c.font());
    EXPECT_EQ(Screen().directVideo, c.directVideo);
    EXPECT_EQ(c.tweaked ? Screen().twkMode : Screen().svgaMode, c.driverMode);
    EXPECT_TRUE(Screen().screenOpen);
    EXPECT_EQ(headless_->Title(), "LUSTR");
    EXPECT_EQ(platform::GetColor(), 15);
    gui::CloseScreen();
    EXPECT_FALSE(Screen().screenOpen);
    EXPECT_FALSE(platform::GraphicsOpen());
    // Also deletes the configuration directory and clears dir_, so the next WriteConfig creates it
    // again.
    TearDown();
  }
}

TEST_F(ScreenTest, UnsupportedModeWarnsWaitsForAKeyAndRunsIn320x200) {
  std::string name = WriteConfig("[SCREEN]\nMODE 1024X768\n");
  headless_->QueueKey(0x1C0D);
  headless_->QueueKey(0x1E61);  // a second key stays for the program
  ::testing::internal::CaptureStdout();
  gui::InitScreen(name);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\n1024X768 Resolution not supported! Using 320x200, Press a key. ");
  EXPECT_EQ(platform::GetMaxX(), 319);
  EXPECT_EQ(platform::GetMaxY(), 199);
  // The ordinary 320x200 mode expects true here; the fallback has the same size but leaves direct
  // video off.
  EXPECT_FALSE(Screen().directVideo);
  EXPECT_EQ(gui::FrameWidth(), 1);
  EXPECT_EQ(gui::CurrentFont(), gui::Font320x200());
  // Exactly one keystroke was taken.
  ASSERT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKeyCode(), 0x1E61);
}

TEST_F(ScreenTest, UnsupportedModeWithoutAnyKeyStillStarts) {
  std::string name = WriteConfig("[SCREEN]\nMODE VGA\n");
  ::testing::internal::CaptureStdout();
  gui::InitScreen(name);  // the closed input ends the wait
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\nVGA Resolution not supported! Using 320x200, Press a key. ");
  EXPECT_TRUE(Screen().screenOpen);
}

TEST_F(ScreenTest, GraphicsFailureReportsTheCauseAndEndsWithCodeZero) {
  headless_->SetOpenFailure("no VGA adapter");
  std::string name = WriteConfig("[SCREEN]\nMODE 640X480\n");
  // InitScreen ends the process here, so it runs in a child. A death test matches standard error
  // only, hence the redirection, and exit code 9 would show that InitScreen had returned instead
  // of ending with 0.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);  // the message goes to standard output
        gui::InitScreen(name);
        std::exit(9);
      },
      ::testing::ExitedWithCode(0), "^Graphics error no VGA adapter\n$");
}

struct FrameCase {
  std::int16_t width;
  std::vector<std::string> expect;  // columns 0..7, rows 0..6
};

TEST_F(ScreenTest, DrawFrameDrawsNestedEdgesInOrder) {
  // Colour a = 1 ('b'), b = 2 ('c'): the top-right and bottom-left corners
  // belong to the second colour, which is drawn last.
  const FrameCase cases[] = {
      {1, {"........", ".bbbbbc.", ".b....c.", ".b....c.", ".b....c.", ".cccccc.", "........"}},
      {2, {"........", ".bbbbbc.", ".bbbbcc.", ".bb..cc.", ".bccccc.", ".cccccc.", "........"}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.width);
    SetUp();
    Open(20, 20);
    gui::SetFrameWidth(c.width);
    // Colour 9 and pen (15,16) are used nowhere in the frame, so finding them afterwards shows
    // that DrawFrame puts both back.
    platform::SetColor(9);
    platform::MoveTo(15, 16);
    gui::DrawFrame(common::Rect{1, 1, 6, 5}, 1, 2);
    // The rows reach one pixel beyond the rectangle on each side, so drawing outside it would show
    // too.
    EXPECT_EQ(Rows(0, 0, 7, 6), c.expect);
    EXPECT_EQ(platform::GetColor(), 9);
    EXPECT_EQ(platform::GetX(), 15);
    EXPECT_EQ(platform::GetY(), 16);
    TearDown();
  }
}

TEST_F(ScreenTest, BevelColoursAndFillRectCorners) {
  Open(20, 20);
  gui::DrawBevel(common::Rect{0, 0, 3, 3}, true);
  // The samples lie on the left and right edges away from the corners, where the second colour
  // covers the first.
  EXPECT_EQ(platform::GetPixel(0, 1), 254);  // sunken: dark top-left
  EXPECT_EQ(platform::GetPixel(3, 2), 253);
  gui::DrawBevel(common::Rect{0, 0, 3, 3}, false);
  EXPECT_EQ(platform::GetPixel(0, 1), 253);
  EXPECT_EQ(platform::GetPixel(3, 2), 254);

  gui::SetDrawColour(3);  // 'd'
  // Both corners belong to the rectangle: 6 to 9 by 2 to 4 gives four columns and three rows.
  gui::FillRect(common::Rect{6, 2, 9, 4});
  EXPECT_EQ(Rows(5, 1, 10, 5), (std::vector<std::string>{"......", ".dddd.", ".dddd.", ".dddd.", "......"}));
  EXPECT_EQ(platform::GetColor(), 3);
}

TEST_F(ScreenTest, ClearScreenPaintsTheBackgroundUpToTheLimits) {
  // A name in a fresh directory is sure to be missing.
  const test_support::ScratchDir dir("no_config");
  gui::InitScreen(dir.File("NO_SUCH_LUSTR.CFG"));
  // In 320x200 the fill ends at 318 and 198, so this mark must survive it.
  platform::PutPixel(319, 199, 7);
  gui::ClearScreen();
  EXPECT_EQ(platform::GetPixel(0, 0), 252);
  EXPECT_EQ(platform::GetPixel(318, 198), 252);
  EXPECT_EQ(platform::GetPixel(319, 199), 7);  // beyond limitX, limitY
}

TEST_F(ScreenTest, PlotPixelRowWritesExactlyNPixelsInBothPaths) {
  std::vector<std::uint8_t> row(101);
  // The values run from 100 to 200 and are never 0, so counting non-zero pixels counts the written
  // ones.
  for (int i = 0; i < 101; ++i) row[i] = static_cast<std::uint8_t>(100 + i);
  std::vector<std::vector<std::uint8_t>> pictures;
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct);
    SetUp();
    Open(320, 200);
    Screen().directVideo = direct;
    gui::PlotPixelRow(row.data(), 9, 42, 101);
    // A count of zero must write nothing; a stray pixel would upset the total below.
    gui::PlotPixelRow(row.data(), 200, 43, 0);
    gui::PlotPixelRow(row.data(), 300, 60, 101);  // cut at the edge, never on the next line
    int written = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) written += platform::GetPixel(x, y) != 0 ? 1 : 0;
    // The row at x 300 has room for columns 300 to 319 only, so 20 of its 101 pixels land.
    EXPECT_EQ(written, 101 + 20);
    EXPECT_EQ(platform::GetPixel(0, 61), 0);
    EXPECT_EQ(platform::GetPixel(9, 42), 100);
    EXPECT_EQ(platform::GetPixel(109, 42), 200);
    EXPECT_EQ(platform::GetPixel(110, 42), 0);
    // The copy is taken before TearDown closes the surface.
    pictures.push_back(Snapshot());
    TearDown();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(ScreenTest, LineByAndSinglePixels) {
  Open(10, 10);
  platform::SetColor(4);
  platform::MoveTo(2, 2);
  // The end point is drawn as well: from x 2 by 3 covers columns 2 to 5, four pixels, and leaves
  // the pen at 5.
  gui::DrawLineBy(3, 0);
  gui::PlotPixel(0, 9, 5);
  EXPECT_EQ(Rows(0, 2, 6, 2), std::vector<std::string>{"..eeee."});
  EXPECT_EQ(platform::GetX(), 5);
  EXPECT_EQ(platform::GetPixel(0, 9), 5);
}

// The size is width times height plus 4, with both corners included: 0 to 17 is 18 pixels, and 18
// * 18 + 4 = 328. The coordinates are 16 bits wide but the product must not be.
TEST(SavedImageSizeTest, CountsPixelsPlusHeaderWithoutWrap) {
  struct Case {
    std::int16_t x1, y1, x2, y2;
    std::int32_t bytes;
  };
  const Case cases[] = {
      {0, 0, 17, 17, 328},       // the cursor block
      {0, 0, 319, 199, 64004},   // beyond 16 bits
      {0, 0, 799, 599, 480004},  // the largest screen
      {10, 20, 10, 20, 5},       // one pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gui::SavedImageSize(c.x1, c.y1, c.x2, c.y2), c.bytes) << c.x2 << "x" << c.y2;
  }
}

}  // namespace
}  // namespace gui_test
