// The headless backend: script parsing, scripted polls, the virtual clock
// and the quit fallback, driven through the platform's free functions.
#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "tests/platform/program_pointer.h"

namespace platform {
namespace {

// Checks the scripted backend at two levels. The parsers are called directly with tables of input
// and expected results. The later tests install a backend, queue events on it and then act as the
// program, reading them back through free functions such as MouseButtons and ReadKeyCode. Queued
// events take effect as the program polls, so the number and order of reads in a test is part of
// what it checks. The installed backend is global state, so both fixtures reset it after each
// test; the last one selects it through environment variables instead.
TEST(ScriptParse, GoodLinesGiveTheirEvents) {
  std::vector<ScriptEvent> events;
  std::string error;
  const std::string script =
      "# a comment\n"
      "  MOVE 10 -20\r\n"
      "\n"
      "motion 3 4\n"
      "click right\n"
      "press middle\n"
      "key Shift+F1\n"
      "key 0x1c0d\n"
      "key a\n"
      "type Hi !\n"
      "wait 250\n"
      "screenshot out dir/shot.png  \n"
      "quit";
  ASSERT_TRUE(ParseScript(script, events, error)) << error;
  auto ev = [](ScriptOp op, int x, int y, std::uint16_t v, std::string path, int line) {
    ScriptEvent e;
    e.op = op;
    e.x = x;
    e.y = y;
    e.value = v;
    e.path = std::move(path);
    e.line = line;
    return e;
  };
  const std::vector<ScriptEvent> expect = {
      ev(ScriptOp::kMove, 10, -20, 0, "", 2),
      ev(ScriptOp::kMotion, 3, 4, 0, "", 4),
      ev(ScriptOp::kPress, 0, 0, buttons::kRight, "", 5),
      ev(ScriptOp::kRelease, 0, 0, buttons::kRight, "", 5),
      ev(ScriptOp::kPress, 0, 0, buttons::kMiddle, "", 6),
      ev(ScriptOp::kKey, 0, 0, 0x5400, "", 7),
      ev(ScriptOp::kKey, 0, 0, 0x1C0D, "", 8),
      ev(ScriptOp::kKey, 0, 0, 0x1E61, "", 9),
      ev(ScriptOp::kKey, 0, 0, 0x2348, "", 10),
      ev(ScriptOp::kKey, 0, 0, 0x1769, "", 10),
      ev(ScriptOp::kKey, 0, 0, 0x3920, "", 10),
      ev(ScriptOp::kKey, 0, 0, 0x0221, "", 10),
      ev(ScriptOp::kWait, 250, 0, 0, "", 11),
      ev(ScriptOp::kScreenshot, 0, 0, 0, "out dir/shot.png", 12),
      ev(ScriptOp::kQuit, 0, 0, 0, "", 13),
  };
  EXPECT_EQ(events, expect);
}

TEST(ScriptParse, BadLinesAreNamedAndNothingIsQueued) {
  struct Case {
    std::string script;
    std::string error;
  };
  // The first case has a good line before the bad one, so it shows that a failure leaves no events
  // at all, not even those already parsed. The text case reports C3h because that is the first
  // byte of the two-byte character.
  const Case cases[] = {
      {"move 1 2\njump 3", "line 2: unknown command \"jump\""},
      {"move 1", "line 1: move takes 2 arguments"},
      {"move 1 x", "line 1: move needs two whole numbers from -32768 to 32767"},
      {"move 1 40000", "line 1: move needs two whole numbers from -32768 to 32767"},
      {"click up", "line 1: unknown button \"up\" (left, right or middle)"},
      {"\n\nkey F13", "line 3: unknown key \"F13\""},
      {"key", "line 1: key takes 1 argument"},
      {"type", "line 1: type needs the text to type"},
      {"type caf\xC3\xA9", "line 1: type cannot type the character with code C3h"},
      {"wait -1", "line 1: wait needs milliseconds from 0 to 3600000"},
      {"wait 5 6", "line 1: wait takes 1 argument"},
      {"screenshot   ", "line 1: screenshot needs a file name"},
      {"quit now", "line 1: quit takes 0 arguments"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, events, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_TRUE(events.empty()) << c.script;
  }
}

TEST(KeyCodes, NamesAndCharactersGiveBiosCodes) {
  struct Case {
    const char* name;
    std::uint16_t code;
  };
  // The high byte is the scan code and the low byte the character: "a" is 1Eh with 61h, and "A"
  // keeps 1Eh with 41h. Keys without a character have a zero low byte. Ctrl with a letter gives
  // the letter's position in the alphabet, so Ctrl+Z is 2Ch with 1Ah (26). Four hex digits are
  // taken as the code itself, with or without 0x.
  const Case cases[] = {
      {"Enter", 0x1C0D},    {"esc", 0x011B},    {"Backspace", 0x0E08}, {"F1", 0x3B00},     {"F10", 0x4400},
      {"Shift+F1", 0x5400}, {"Left", 0x4B00},   {"Right", 0x4D00},     {"Home", 0x4700},   {"End", 0x4F00},
      {"PgUp", 0x4900},     {"PgDn", 0x5100},   {"Del", 0x5300},       {"a", 0x1E61},      {"A", 0x1E41},
      {"z", 0x2C7A},        {"q", 0x1071},      {"m", 0x326D},         {"1", 0x0231},      {"0", 0x0B30},
      {"9", 0x0A39},        {"S", 0x1F53},      {"K", 0x254B},         {".", 0x342E},      {"~", 0x297E},
      {"1c0d", 0x1C0D},     {"0x4800", 0x4800}, {"Ctrl+Z", 0x2C1A},    {"ctrl+y", 0x1519}, {"CTRL+a", 0x1E01},
  };
  for (const Case& c : cases) {
    std::uint16_t code = 0;
    EXPECT_TRUE(ParseKeyName(c.name, code)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  std::uint16_t code = 0;
  // Refused are a function key past F10, a hex number of more than four digits, and Ctrl with a
  // digit or with nothing after it.
  EXPECT_FALSE(ParseKeyName("F11", code));
  EXPECT_FALSE(ParseKeyName("0x12345", code));
  EXPECT_FALSE(ParseKeyName("Ctrl+1", code));
  EXPECT_FALSE(ParseKeyName("Ctrl+", code));
  EXPECT_EQ(BiosCodeForChar('\x80'), 0);
  EXPECT_EQ(BiosCodeForChar('\x01'), 0);
  // Every printable character has a key, and its scan code is that of its
  // unshifted twin.
  EXPECT_EQ(BiosCodeForChar('!') >> 8, BiosCodeForChar('1') >> 8);
  EXPECT_EQ(BiosCodeForChar('?') >> 8, BiosCodeForChar('/') >> 8);
  // Only the high byte is tested, because the character in the low byte is nonzero anyway and
  // would hide a missing scan code.
  for (int c = 32; c <= 126; ++c) EXPECT_NE(BiosCodeForChar(static_cast<char>(c)) >> 8, 0) << c;
}

class HeadlessTest : public ::testing::Test {
 protected:
  // Resets before installing, so a second call within one test, as in the loop over the modes,
  // starts afresh. The reference is taken before the move, which empties the local pointer while
  // the object stays where it is. The check is an EXPECT because a fatal ASSERT cannot be used in
  // a function that returns a value.
  HeadlessBackend& Open(int w, int h) {
    ResetPlatformState();
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend& ref = *backend;
    InstallBackend(std::move(backend));
    std::string error;
    EXPECT_TRUE(InitGraphics(w, h, "LUSTR", error)) << error;
    MouseReset();
    return ref;
  }
  void TearDown() override { ResetPlatformState(); }
};

TEST_F(HeadlessTest, MovesLandThePointerExactlyInEveryMode) {
  struct Mode {
    int w, h, mickeysPerPixel;
  };
  const Mode modes[] = {{320, 200, 8}, {640, 480, 2}, {800, 600, 1}, {320, 400, 8},
                        {320, 480, 8}, {360, 480, 8}, {320, 240, 8}};
  for (const Mode& m : modes) {
    EXPECT_EQ(MickeysPerPixel(m.w), m.mickeysPerPixel) << m.w;
    HeadlessBackend& b = Open(m.w, m.h);
    ProgramPointer program(m.w, m.h);
    // Targets include the limits, points beyond them and a fraction left
    // behind by raw motion.
    const int targets[][2] = {{10, 10}, {m.w - 2, m.h - 2}, {0, 0}, {m.w + 50, -9}, {m.w / 3, m.h / 2}, {1, 1}};
    for (const auto& t : targets) {
      // At 8 mickeys per pixel, 3 and -5 are both less than a pixel. The move that follows must
      // allow for this remainder or the program's pointer would end beside the target.
      b.QueueMotion(3, -5);
      b.QueueMove(t[0], t[1]);
      // The program sees only relative motion, so its position is the sum of what these reads hand
      // out. Four reads must be enough for the raw motion and the whole move.
      for (int read = 0; read < 4; ++read) {
        std::int16_t dx = 0;
        std::int16_t dy = 0;
        MouseMotion(dx, dy);
        program.Read(dx, dy);
      }
      // The pointer is kept one pixel inside the screen edge. At 320x200 the target (370, -9) ends
      // at (318, 1), and (0, 0) ends at (1, 1).
      const int ex = std::clamp(t[0], 1, m.w - 2);
      const int ey = std::clamp(t[1], 1, m.h - 2);
      EXPECT_EQ(program.X(), ex) << m.w << "x" << m.h << " to " << t[0];
      EXPECT_EQ(program.Y(), ey) << m.w << "x" << m.h << " to " << t[1];
      EXPECT_EQ(b.PointerX(), ex);
      EXPECT_EQ(b.PointerY(), ey);
    }
  }
}

TEST_F(HeadlessTest, ButtonStatesStayVisibleForTheHoldAndKeepTheirOrder) {
  HeadlessBackend& b = Open(320, 200);
  b.SetButtonHoldReads(3);
  // The click queues its press and release together; the hold is what lets separate reads see
  // both. The right press waits behind the release, so the reads go from 1 through 0 to 2.
  b.QueueClick(buttons::kLeft);
  b.QueuePress(buttons::kRight);
  std::vector<int> seen;
  for (int i = 0; i < 10; ++i) seen.push_back(MouseButtons());
  // The press takes effect at the first read and holds for 3 more, the
  // release likewise, then the right press.
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 2, 2}));
}

TEST_F(HeadlessTest, AHoldEndsByTimeForAProgramThatStopsReadingButtons) {
  HeadlessBackend& b = Open(320, 200);
  b.QueueClick(buttons::kLeft);
  b.QueueKey(keys::kEnter);
  EXPECT_EQ(MouseButtons(), 1);
  // Only keys are polled from here on: the hold runs out by virtual time.
  EXPECT_EQ(ReadKeyCode(), keys::kEnter);
  // The key is queued behind the press and the release. Each of them is held for the fallback
  // time, so Enter cannot arrive before twice that time has passed.
  EXPECT_GE(Ticks(), HeadlessBackend::kHoldFallbackMs * 2);
  EXPECT_EQ(MouseButtons(), 0);
}

TEST_F(HeadlessTest, KeysArriveInOrderAndExtendedKeysComeInTwoReads) {
  HeadlessBackend& b = Open(320, 200);
  ASSERT_TRUE(b.QueueText("aZ"));
  b.QueueKey(keys::kLeft);
  b.QueueKey(keys::kEnter);
  EXPECT_TRUE(KeyWaiting());
  // Peeking leaves the key in place, so the next read still returns it.
  EXPECT_EQ(PeekKey(), 0x1E61);
  EXPECT_EQ(ReadKeyChar(), 'a');
  EXPECT_EQ(ReadKeyCode(), 0x2C5A);
  // Left is 4B00h. Its character byte is zero, so the first read gives 0 and the second gives the
  // scan code 4Bh, which is the letter K.
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_TRUE(KeyWaiting());  // the scan code half is still to come
  EXPECT_EQ(ReadKeyChar(), 'K');
  EXPECT_EQ(ReadKeyChar(), '\r');
  EXPECT_FALSE(b.QueueText("\x01"));
  EXPECT_EQ(b.PendingEvents(), 0u);
}

TEST_F(HeadlessTest, TheClockMovesOnlyWhenTheProgramWaits) {
  HeadlessBackend& b = Open(320, 200);
  b.QueueWait(50);
  b.QueueKey(keys::kEsc);
  const std::uint32_t start = Ticks();
  Delay(100);
  ToneOn(2000);
  Delay(100);
  ToneOff();
  EXPECT_EQ(b.Delays(), (std::vector<int>{100, 100}));
  ASSERT_EQ(b.Tones().size(), 1u);
  EXPECT_EQ(b.Tones()[0].hz, 2000);
  EXPECT_EQ(b.Tones()[0].endMs - b.Tones()[0].startMs, 100u);
  // The wait started when it reached the head, at the first poll.
  EXPECT_FALSE(KeyWaiting());
  const std::uint32_t waitStart = Ticks();
  EXPECT_GE(waitStart - start, 200u);
  // The loop calls no Delay, so the polls that find nothing must move the virtual clock
  // themselves, or the 50 ms would never pass.
  while (!KeyWaiting()) {
  }
  EXPECT_EQ(Ticks() - waitStart, 50u);
}

TEST_F(HeadlessTest, ARunDryScriptRequestsQuitOnceItsLastInputWasSeen) {
  HeadlessBackend& b = Open(320, 200);
  b.SetButtonHoldReads(2);
  b.QueueClick(buttons::kRight);
  b.QueueKey(keys::kEnter);
  EXPECT_FALSE(QuitRequested());
  EXPECT_EQ(MouseButtons(), 2);
  EXPECT_FALSE(QuitRequested());  // the press is still to be seen
  // These two reads use up the hold of the press, so the next one shows the release. The release
  // is then held for two reads as well before Enter can arrive.
  MouseButtons();
  MouseButtons();
  EXPECT_EQ(MouseButtons(), 0);
  MouseButtons();
  MouseButtons();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_FALSE(QuitRequested());  // Enter not yet taken
  EXPECT_EQ(ReadKeyCode(), keys::kEnter);
  EXPECT_TRUE(QuitRequested());
  // A program that waits for a key after the end gets Esc, not a hang.
  EXPECT_EQ(ReadKeyCode(), keys::kEsc);
  // New input withdraws the request, for the next loop of a test.
  b.QueueKey(keys::kF1);
  EXPECT_FALSE(QuitRequested());
  EXPECT_EQ(ReadKeyCode(), keys::kF1);
}

TEST_F(HeadlessTest, AnUnwantedKeyDoesNotKeepTheProgramAlive) {
  HeadlessBackend& b = Open(320, 200);
  b.QueueKey(keys::kF10);
  int polls = 0;
  while (!QuitRequested()) {
    MouseButtons();
    // The limit turns a request that never comes into a failure instead of a hang.
    ASSERT_LT(++polls, 1000000);
  }
  // The request comes although the key was never read, and it leaves the key in the buffer.
  EXPECT_EQ(PeekKey(), keys::kF10);
}

TEST_F(HeadlessTest, QuitDropsTheRestOfTheScript) {
  HeadlessBackend& b = Open(320, 200);
  std::string error;
  ASSERT_TRUE(b.LoadScript("key a\nquit\nkey b\n", error)) << error;
  EXPECT_EQ(ReadKeyCode(), 0x1E61);
  // Without the quit line, "key b" would be waiting here.
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(QuitRequested());
  EXPECT_EQ(b.PendingEvents(), 0u);
}

TEST_F(HeadlessTest, AProgramThatIgnoresTheQuitIsStopped) {
  // The statement runs in a child process, since the backend ends the whole process. The test
  // passes only if the exit code is 3 and the error output contains "still runs".
  EXPECT_EXIT(
      {
        HeadlessBackend& b = Open(320, 200);
        b.SetQuitTimeout(1000);
        while (true) {
          QuitRequested();
          MouseButtons();
        }
      },
      ::testing::ExitedWithCode(3), "still runs");
}

TEST_F(HeadlessTest, OpenFailureAndScriptErrorsReachTheCaller) {
  HeadlessBackend& b = Open(320, 200);
  // Open has already opened the screen, so it is closed before the failing attempts.
  CloseGraphics();
  b.SetOpenFailure("no display");
  std::string error;
  EXPECT_FALSE(OpenVideo(320, 200, "LUSTR", error));
  EXPECT_EQ(error, "no display");
  EXPECT_FALSE(VideoOpen());
  // The unsupported size is reported with its own message, not with the failure set above.
  EXPECT_FALSE(OpenVideo(1024, 768, "LUSTR", error));
  EXPECT_EQ(error, "screen size 1024x768 not supported");
  EXPECT_FALSE(b.LoadScriptFile("/nonexistent/script.txt", error));
  EXPECT_EQ(error, "cannot read the script /nonexistent/script.txt");
}

TEST_F(HeadlessTest, PaletteKeepsSixBitsAndIgnoresEntriesOutOfRange) {
  HeadlessBackend& b = Open(320, 200);
  const std::uint8_t rgb[9] = {3, 63, 64, 255, 0, 1, 10, 20, 30};
  // Only the low six bits of a value are kept: 64 becomes 0 and 255 becomes 63. Entry 254
  // therefore reads 3, 63, 0 and entry 255 reads 63, 0, 1.
  SetPaletteBlock(254, 3, rgb);  // the third entry would be 256
  // A skipped entry still uses up its triple, so entry 0 gets 255, 0, 1 and not the first three
  // values.
  SetPaletteBlock(-1, 2, rgb);   // only entry 0 gets the second triple
  std::uint8_t r = 0, g = 0, bl = 0;
  b.PaletteEntry(254, r, g, bl);
  EXPECT_EQ((std::vector<int>{r, g, bl}), (std::vector<int>{3, 63, 0}));
  b.PaletteEntry(255, r, g, bl);
  EXPECT_EQ((std::vector<int>{r, g, bl}), (std::vector<int>{63, 0, 1}));
  b.PaletteEntry(0, r, g, bl);
  EXPECT_EQ((std::vector<int>{r, g, bl}), (std::vector<int>{63, 0, 1}));
  // Entry 1 is still black, so neither block ran on past its range.
  b.PaletteEntry(1, r, g, bl);
  EXPECT_EQ((std::vector<int>{r, g, bl}), (std::vector<int>{0, 0, 0}));
}

// The programs pick their backend from the environment on first use.
class EnvironmentTest : public ::testing::Test {
 protected:
  // The variables outlive a test within the process, so they are removed before the reset;
  // otherwise a later first use could pick them up.
  void TearDown() override {
    unsetenv("LUSTR_BACKEND");
    unsetenv("LUSTR_SCRIPT");
    std::remove(path_.c_str());
    ResetPlatformState();
  }
  void Script(const std::string& text) {
    FILE* f = std::fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    setenv("LUSTR_SCRIPT", path_.c_str(), 1);
  }
  // The process id keeps test processes that run at the same time from sharing a script file.
  std::string path_ = "/tmp/lustr_env_script_" + std::to_string(::getpid()) + ".txt";
};

TEST_F(EnvironmentTest, TheHeadlessBackendRunsTheNamedScript) {
  setenv("LUSTR_BACKEND", "headless", 1);
  Script("key F1\nclick left\n");
  // The variables are set before the reset, so that the first use, in OpenVideo, finds them.
  ResetPlatformState();
  std::string error;
  ASSERT_TRUE(OpenVideo(320, 200, "LUSTR", error)) << error;
  EXPECT_EQ(ReadKeyCode(), keys::kF1);
  EXPECT_EQ(MouseButtons(), 1);
}

TEST_F(EnvironmentTest, BadSettingsComeBackAsTheOpenFailure) {
  struct Case {
    const char* backend;
    std::string script;  // empty: no LUSTR_SCRIPT
    std::string cause;   // what the error must contain
  };
  const Case cases[] = {
      {"vga", "", "unknown LUSTR_BACKEND \"vga\" (use sdl or headless)"},
      {"headless", "move 1 2\nclick sideways\n", ": line 2: unknown button \"sideways\""},
  };
  for (const Case& c : cases) {
    setenv("LUSTR_BACKEND", c.backend, 1);
    if (c.script.empty()) {
      unsetenv("LUSTR_SCRIPT");
    } else {
      Script(c.script);
    }
    // Each case needs a fresh first use, or the choice made for the case before would still stand.
    ResetPlatformState();
    std::string error;
    EXPECT_FALSE(OpenVideo(320, 200, "LUSTR", error)) << c.backend;
    // Only a part is compared, because the script error follows other text in the message.
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  setenv("LUSTR_SCRIPT", "/nonexistent/lustr.script", 1);
  std::string error;
  // Calling the factory directly shows that an unreadable script gives a null backend and the
  // reason in error.
  EXPECT_EQ(MakeBackend("headless", error), nullptr);
  EXPECT_EQ(error, "cannot read the script /nonexistent/lustr.script");
}

}  // namespace
}  // namespace platform
