// The pointer (mickeys to a fixed-point position) and the software cursor
// with its save-under, on the headless backend.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui_fixture.h"

namespace gui_test {
namespace {

using gui::Pointer;

class CursorTest : public GuiTest {
 protected:
  void OpenWithCursor(int w, int h) {
    Open(w, h);
    gui::InitCursor();
  }
  // One read of the pointer after queueing one motion.
  common::Point Move(int dx, int dy) {
    headless_->QueueMotion(dx, dy);
    common::Point p;
    std::uint16_t buttons = 0;
    gui::PollPointer(p, buttons, false);
    return p;
  }
  static int Changed(const std::vector<std::uint8_t>& before) {
    std::vector<std::uint8_t> now = Snapshot();
    int n = 0;
    for (std::size_t i = 0; i < now.size(); ++i) n += now[i] != before[i] ? 1 : 0;
    return n;
  }
};

TEST_F(CursorTest, ShowAndHideNestAndRestoreTheFirstSavedPixels) {
  OpenWithCursor(320, 200);
  FillPattern();
  const std::vector<std::uint8_t> clean = Snapshot();
  gui::MoveCursor(100, 80);  // hidden: only recorded
  EXPECT_EQ(Changed(clean), 0);
  EXPECT_EQ(Pointer().showCount, 0);

  gui::ShowCursor();
  EXPECT_EQ(platform::GetPixel(101, 81), 254);  // arrow tip, row 0 column 0
  EXPECT_EQ(platform::GetPixel(102, 82), 255);
  const std::vector<std::uint8_t> shown = Snapshot();
  gui::ShowCursor();  // nested: must not save the cursor itself
  gui::HideCursor();
  EXPECT_EQ(Snapshot(), shown);
  EXPECT_EQ(Pointer().showCount, 1);
  gui::HideCursor();
  EXPECT_EQ(Snapshot(), clean);
  EXPECT_EQ(Pointer().showCount, 0);
}

TEST_F(CursorTest, EveryShapeIsRestoredExactlyNearEveryEdge) {
  struct Case {
    std::int16_t x, y;
  };
  const Case places[] = {{160, 100}, {3, 100}, {160, 2}, {1, 1}, {318, 198}, {312, 190}};
  OpenWithCursor(320, 200);
  FillPattern();
  const std::vector<std::uint8_t> clean = Snapshot();
  for (std::int16_t shape = 1; shape <= 5; ++shape) {
    gui::SetCursorShape(shape);
    for (const Case& c : places) {
      SCOPED_TRACE(testing::Message() << "shape " << shape << " at " << c.x << "," << c.y);
      gui::MoveCursor(c.x, c.y);
      gui::ShowCursor();
      EXPECT_GT(Changed(clean), 0);
      gui::HideCursor();
      EXPECT_EQ(Changed(clean), 0);
    }
  }
}

TEST_F(CursorTest, APositionOffTheScreenSavesNoMoreThanTheBlock) {
  // The save buffer holds one 17 x 17 block; a cursor placed beyond the
  // right or bottom edge must not save a wider one into it.
  struct Case {
    std::int16_t x, y;
  };
  const Case places[] = {{2000, 50}, {50, 2000}, {32767, 32767}};
  OpenWithCursor(320, 200);
  FillPattern();
  const std::vector<std::uint8_t> clean = Snapshot();
  for (const Case& c : places) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    gui::MoveCursor(c.x, c.y);
    gui::ShowCursor();
    gui::HideCursor();
    EXPECT_EQ(Changed(clean), 0);
    gui::MoveCursor(160, 100);  // and the cursor still works
    gui::ShowCursor();
    EXPECT_GT(Changed(clean), 0);
    gui::HideCursor();
    EXPECT_EQ(Changed(clean), 0);
  }
}

TEST_F(CursorTest, ClippedCornerCarriesTheShape) {
  OpenWithCursor(320, 200);
  // Hourglass at x = 3: the block starts at left 0 instead of -5, so the
  // top row of the glass (columns 4..11 of the bitmap) starts at x = 5.
  gui::SetCursorShape(5);
  gui::MoveCursor(3, 50);
  gui::ShowCursor();
  EXPECT_EQ(platform::GetPixel(4, 43), 0);
  EXPECT_EQ(platform::GetPixel(5, 43), 254);
  EXPECT_EQ(platform::GetPixel(12, 43), 254);
  EXPECT_EQ(platform::GetPixel(13, 43), 0);
  gui::HideCursor();

  // Cross at the top edge: block top 0, the white row on line 4.
  gui::SetCursorShape(4);
  gui::MoveCursor(50, 3);
  gui::ShowCursor();
  const int left = 42;
  EXPECT_EQ(Rows(left, 0, left + 9, 0), std::vector<std::string>{"...uvu...."});
  EXPECT_EQ(Rows(left, 3, left + 9, 5), (std::vector<std::string>{"uuuuvuuuu.", "vvvvvvvvv.", "uuuuvuuuu."}));
  EXPECT_EQ(Rows(left, 8, left + 9, 9), (std::vector<std::string>{"...uvu....", ".........."}));
}

TEST_F(CursorTest, MoveToTheSamePlaceDrawsNothingAndShapesChangeWhileHidden) {
  OpenWithCursor(320, 200);
  gui::MoveCursor(60, 60);
  gui::SetCursorShape(3);  // hidden: count goes to -1 and back, nothing drawn
  EXPECT_EQ(Pointer().showCount, 0);
  EXPECT_EQ(Changed(std::vector<std::uint8_t>(320 * 200, 0)), 0);

  gui::ShowCursor();
  std::uint64_t before = platform::GetSurface().generation;
  gui::MoveCursor(60, 60);
  EXPECT_EQ(platform::GetSurface().generation, before);
  gui::MoveCursor(61, 60);
  EXPECT_NE(platform::GetSurface().generation, before);
  EXPECT_EQ(Pointer().cursorX, 61);
}

TEST_F(CursorTest, WithoutTheSaveBufferTheCursorIsNotDrawn) {
  Open(320, 200);
  platform::SetHeapLimit(0);
  gui::InitCursor();
  const std::vector<std::uint8_t> clean = Snapshot();
  gui::ShowCursor();
  gui::MoveCursor(10, 10);
  gui::SetCursorShape(5);
  EXPECT_EQ(Changed(clean), 0);
  EXPECT_EQ(Pointer().showCount, 1);
  gui::HideCursor();
}

TEST_F(CursorTest, SpeedShiftFollowsTheWidthOfTheLimits) {
  struct Case {
    std::int16_t width;
    std::uint8_t shift;
  };
  const Case cases[] = {{797, 16}, {768, 16}, {767, 15}, {512, 15}, {511, 14}, {384, 14},
                        {383, 13}, {317, 13}, {256, 13}, {255, 12}, {16, 12},  {0, 12}};
  OpenWithCursor(800, 600);
  for (const Case& c : cases) {
    gui::SetPointerLimits(1, 1, static_cast<std::int16_t>(1 + c.width), 500);
    common::Point p;
    std::uint16_t buttons = 0;
    gui::PollPointer(p, buttons, false);
    EXPECT_EQ(Pointer().speedShift, c.shift) << c.width;
  }
}

TEST_F(CursorTest, MickeysToPixelsIn320x200) {
  OpenWithCursor(320, 200);
  // The driver reset centres the pointer: 319 * 32768 is 159.5 pixels.
  EXPECT_EQ(Pointer().fixedX, 319 * 32768);
  EXPECT_EQ(Pointer().pointerX, 159);
  EXPECT_EQ(Pointer().pointerLimits, (common::Rect{1, 1, 318, 198}));

  // Far left: clamped at x = 1 with the fraction cleared (the count is a
  // negative 16-bit number, sign-extended).
  EXPECT_EQ(Move(-32768, 0).x, 1);
  EXPECT_EQ(Pointer().fixedX, 65536);
  // 7 mickeys are 7/8 pixel: nothing shows yet...
  EXPECT_EQ(Move(7, 0).x, 1);
  EXPECT_EQ(Pointer().fixedX, 65536 + 7 * 8192);
  // ...until one more arrives.
  EXPECT_EQ(Move(1, 0).x, 2);
  EXPECT_EQ(Move(16, 0).x, 4);
  EXPECT_EQ(Move(-8, 0).x, 3);
  // Far down and right: clamped at the limits.
  common::Point p = Move(32767, 32767);
  EXPECT_EQ(p, (common::Point{318, 198}));
  EXPECT_EQ(Pointer().fixedY, 198 * 65536);
  // The cursor followed the pointer.
  EXPECT_EQ(Pointer().cursorX, 318);
  EXPECT_EQ(Pointer().cursorY, 198);
}

TEST_F(CursorTest, OneMickeyPerPixelIn800x600AndTwoIn640x480) {
  struct Case {
    int w, h, mickeys, pixels;
  };
  const Case cases[] = {{800, 600, 10, 10}, {640, 480, 10, 5}, {360, 480, 16, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    SetUp();
    OpenWithCursor(c.w, c.h);
    int start = Pointer().pointerX;
    EXPECT_EQ(Move(c.mickeys, 0).x, start + c.pixels);
    TearDown();
  }
}

TEST_F(CursorTest, WaitingPollReturnsOnAButtonOrAKey) {
  OpenWithCursor(320, 200);
  common::Point p{Pointer().pointerX, Pointer().pointerY};
  std::uint16_t buttons = 0;
  headless_->QueueWait(50);
  headless_->QueuePress(2);
  gui::PollPointer(p, buttons, true);
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(p, (common::Point{159, 99}));

  // A key ends the wait as well and is left for the caller.
  headless_->QueueWait(50);
  headless_->QueueKey(0x011B);
  gui::PollPointer(p, buttons, true);
  EXPECT_EQ(buttons, 2);
  ASSERT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKeyCode(), 0x011B);

  // With nothing more to come the wait ends too.
  gui::PollPointer(p, buttons, true);
}

TEST_F(CursorTest, WithoutADriverThePointerStaysAtZero) {
  headless_->SetMousePresent(false);
  OpenWithCursor(320, 200);
  EXPECT_FALSE(Pointer().mousePresent);
  EXPECT_EQ(Pointer().pointerLimits, (common::Rect{0, 0, 0, 0}));
  EXPECT_FALSE(gui::InitPointer(319, 199, 319, 199));
  common::Point p{5, 5};
  std::uint16_t buttons = 6;
  headless_->QueueMotion(100, 100);
  gui::PollPointer(p, buttons, false);
  EXPECT_EQ(p, (common::Point{0, 0}));
  EXPECT_EQ(buttons, 6);
}

std::vector<common::Point>& CursorPosCalls() {
  static std::vector<common::Point> calls;
  return calls;
}
void RecordCursorPos(std::int16_t x, std::int16_t y) { CursorPosCalls().push_back(common::Point{x, y}); }

TEST_F(CursorTest, PollTellsTheCursorRoutineTheOldPositionThenTheNewOne) {
  // The cursor is brought to the pointer before the read (a wait shows it
  // where the pointer is) and to the new position after it.
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    SetUp();
    OpenWithCursor(800, 600);  // one mickey per pixel
    gui::InstallSetCursorPos(RecordCursorPos);
    CursorPosCalls().clear();
    common::Point p{Pointer().pointerX, Pointer().pointerY};
    std::uint16_t buttons = 0;
    headless_->QueueMotion(5, -3);
    gui::PollPointer(p, buttons, wait);
    EXPECT_EQ(CursorPosCalls(), (std::vector<common::Point>{{399, 299}, {404, 296}}));
    EXPECT_EQ(p, (common::Point{404, 296}));
    TearDown();
  }
}

TEST_F(CursorTest, PollWithoutASetCursorPosRoutineStops) {
  Open(320, 200);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        common::Point p;
        std::uint16_t buttons = 0;
        gui::PollPointer(p, buttons, false);
        std::exit(9);
      },
      ::testing::ExitedWithCode(212), "^\nNo SetCursorPos routine installed\n$");
}

// Reports every driver reset, so that the one at exit can be seen.
class ResetCountingBackend : public platform::HeadlessBackend {
 public:
  void MouseReset() override {
    ++resets_;
    std::fprintf(stderr, "reset %d\n", resets_);
    platform::HeadlessBackend::MouseReset();
  }

 private:
  int resets_ = 0;
};

TEST_F(CursorTest, TheMouseIsResetWhenTheProgramEnds) {
  EXPECT_EXIT(
      {
        platform::InstallBackend(std::make_unique<ResetCountingBackend>());
        OpenWithCursor(320, 200);
        std::exit(5);
      },
      ::testing::ExitedWithCode(5), "reset 1\nreset 2\n");
}

}  // namespace
}  // namespace gui_test
