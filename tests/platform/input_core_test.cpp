// The input every backend shares: the key translation a host backend feeds,
// the key buffer, the button queue behind its hold, and the pointer feed.
#include "platform/input_core.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/keycodes.h"
#include "platform/platform.h"
#include "tests/platform/program_pointer.h"

namespace platform {
namespace {

KeyModifiers Mods(const char* held) {
  KeyModifiers m;
  for (const char* p = held; *p != '\0'; ++p) {
    if (*p == 's') m.shift = true;
    if (*p == 'c') m.ctrl = true;
    if (*p == 'a') m.alt = true;
    if (*p == 'g') m.alt = m.altGr = true;
    if (*p == 'l') m.logo = true;
    if (*p == 'n') m.numLock = true;
  }
  return m;
}

TEST(KeyTranslation, KeysWithoutTextGiveTheirBiosCodes) {
  struct Case {
    HostKey key;
    const char* mods;
    std::uint16_t code;
  };
  const Case cases[] = {
      {HostKey::kEnter, "", 0x1C0D},
      {HostKey::kKeypadEnter, "n", 0x1C0D},
      {HostKey::kEscape, "", 0x011B},
      {HostKey::kBackspace, "", 0x0E08},
      {HostKey::kTab, "", 0x0F09},
      {HostKey::kTab, "s", 0x0F00},
      {HostKey::kF1, "", 0x3B00},
      {HostKey::kF10, "", 0x4400},
      {HostKey::kF1, "s", 0x5400},
      {HostKey::kF10, "s", 0x5D00},
      {HostKey::kLeft, "", 0x4B00},
      {HostKey::kDelete, "s", 0x5300},
      // The keypad: a cursor block without NumLock or with Shift, text with
      // NumLock alone; its 5 is never a cursor key.
      {HostKey::kKeypad4, "", 0x4B00},
      {HostKey::kKeypad4, "ns", 0x4B00},
      {HostKey::kKeypad4, "n", 0},
      {HostKey::kKeypad0, "", 0x5200},
      {HostKey::kKeypadPeriod, "", 0x5300},
      {HostKey::kKeypad9, "", 0x4900},
      {HostKey::kKeypad5, "", 0},
      // Letters come as text; Ctrl with a letter is its control character
      // with the letter's scan code, Shift or not; Ctrl with anything else,
      // and Alt, AltGr or the logo key give nothing.
      {HostKey::kA, "", 0},
      {HostKey::kF1, "c", 0},
      {HostKey::kEnter, "a", 0},
      {HostKey::kLeft, "g", 0},
      {HostKey::kEscape, "l", 0},
      {HostKey::kOther, "", 0},
      {HostKey::kZ, "c", 0x2C1A},
      {static_cast<HostKey>(static_cast<int>(HostKey::kA) + 24), "c", 0x1519},
      {HostKey::kA, "c", 0x1E01},
      {HostKey::kZ, "cs", 0x2C1A},
      {HostKey::kZ, "ca", 0},
      {HostKey::kZ, "cl", 0},
      {HostKey::kZ, "cg", 0},
      {HostKey::kEnter, "c", 0},
      {HostKey::kKeypad4, "c", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyDownCode(c.key, Mods(c.mods)), c.code) << static_cast<int>(c.key) << " " << c.mods;
  }
}

TEST(KeyTranslation, TextIsTypedExceptAfterCtrlAltOrLogoButAfterAltGr) {
  EXPECT_TRUE(KeyDownTypesText(Mods("")));
  EXPECT_TRUE(KeyDownTypesText(Mods("sn")));
  EXPECT_FALSE(KeyDownTypesText(Mods("c")));
  EXPECT_FALSE(KeyDownTypesText(Mods("a")));
  EXPECT_FALSE(KeyDownTypesText(Mods("l")));
  EXPECT_TRUE(KeyDownTypesText(Mods("g")));
}

TEST(KeyBufferTest, HoldsFifteenKeystrokesAndDropsTheRest) {
  KeyBuffer keys;
  for (int i = 0; i < 17; ++i) keys.Push(static_cast<std::uint16_t>(0x1E61 + i));
  EXPECT_EQ(keys.Size(), 15u);
  EXPECT_EQ(keys.Dropped(), 2u);
  EXPECT_EQ(keys.Peek(), 0x1E61);
  EXPECT_EQ(keys.Pop(), 0x1E61);
  EXPECT_EQ(keys.Size(), 14u);
  while (!keys.Empty()) keys.Pop();
  EXPECT_EQ(keys.Pop(), 0);
  EXPECT_EQ(keys.Peek(), 0);
}

TEST(KeyBufferTest, HostTextKeepsOnlyWhatTheKeyboardTypes) {
  KeyBuffer keys;
  keys.PushText("A1 \xC3\xA9~\t");
  const std::uint16_t expect[] = {0x1E41, 0x0231, 0x3920, 0x297E};
  ASSERT_EQ(keys.Size(), 4u);
  for (std::uint16_t code : expect) EXPECT_EQ(keys.Pop(), code);
}

TEST(ButtonQueueTest, EachChangeIsHeldForItsReadsOrItsTime) {
  ButtonQueue queue(40000);
  queue.Host(buttons::kLeft, true);
  queue.Host(buttons::kLeft, false);
  queue.Host(buttons::kRight, true);
  EXPECT_TRUE(queue.Pending());
  // The press shows at the read that applies it and at kButtonHoldReads
  // reads after it; the release comes at the next.
  std::uint64_t now = 1000;
  EXPECT_EQ(queue.Read(now), buttons::kLeft);
  for (int i = 0; i < kButtonHoldReads; ++i) ASSERT_EQ(queue.Read(now), buttons::kLeft) << i;
  EXPECT_EQ(queue.Read(now), 0);
  // A hold ends early when its time runs out.
  EXPECT_EQ(queue.Read(now + 40000), buttons::kRight);
  EXPECT_FALSE(queue.Pending());
  EXPECT_EQ(queue.Read(now + 40001), buttons::kRight);
}

TEST(PointerFeedTest, MovesLandTheProgramPointerAndRawMotionIsHandedOutWhole) {
  PointerFeed feed;
  feed.Reset(319, 199);
  ProgramPointer program(320, 200);
  feed.MoveTo(5, 190);
  std::int16_t dx = 0;
  std::int16_t dy = 0;
  for (int i = 0; i < 4 && feed.HasTarget(); ++i) {
    feed.Read(dx, dy);
    program.Read(dx, dy);
  }
  EXPECT_FALSE(feed.HasTarget());
  EXPECT_EQ(program.X(), 5);
  EXPECT_EQ(program.Y(), 190);
  EXPECT_EQ(feed.X(), 5);

  // Raw mickeys beyond the 16-bit range take two reads; a reset drops what
  // is left.
  feed.AddMotion(40000, -3);
  feed.Read(dx, dy);
  EXPECT_EQ(dx, 32767);
  EXPECT_EQ(dy, -3);
  EXPECT_TRUE(feed.MotionLeft());
  feed.Reset(319, 199);
  EXPECT_FALSE(feed.MotionLeft());
  feed.Read(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

}  // namespace
}  // namespace platform
