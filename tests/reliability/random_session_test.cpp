// A long random session: LUSTR on the headless backend with the shipped
// configuration, driven by thousands of random pointer moves, button presses
// and releases and keystrokes over the whole screen, pop-ups included, then
// the quit button. It must end normally, with no sanitizer report, and leave
// an options file that loads back.
//
//   LUSTR_SESSION_SEED    the seed (printed; default a fixed one)
//   LUSTR_SESSION_EVENTS  script lines before the closing ones (default 20000)
//   LUSTR_SESSION_SCRIPT  also write the script to this file, for replaying
//                         it by hand (LUSTR_BACKEND=headless LUSTR_SCRIPT=...)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "export/options_file.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/menu_loader.h"
#include "gui/object_list.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "tests/reliability/reliability_support.h"

namespace {

using reliability::RunProgram;
using reliability::RunResult;

struct Layout {
  int width = 0;
  int height = 0;
  common::Rect quit;  // the quit button of the main menu
};

// The screen size and the quit button's place, from the shipped
// configuration through the real loader.
Layout ShippedLayout() {
  Layout l;
  reliability::OpenHeadlessScreen(reliability::ShippedConfig());
  std::int16_t maxX = 0;
  std::int16_t maxY = 0;
  gui::GetScreenSize(maxX, maxY);
  l.width = maxX + 1;
  l.height = maxY + 1;
  gui::Menu* menu = gui::LoadMenu(reliability::ShippedConfig(), "RENDER");
  if (menu != nullptr) {
    if (gui::Widget* quit = menu->FindById(29)) l.quit = quit->bounds;
    gui::Dispose(menu);
  }
  reliability::CloseHeadlessScreen();
  return l;
}

bool Inside(const common::Rect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// Keys of every kind the dialogs and hotkeys react to; not q, the quit
// button's hotkey, which would end the session early.
const char* const kKeys[] = {"a",     "b",    "c",   "d",     "e",        "h",      "l",         "o",   "s",
                             "t",     "x",    "z",   "E",     "O",        "L",      "D",         "0",   "1",
                             "5",     "9",    ".",   "Space", "Enter",    "Esc",    "Backspace", "Del", "Left",
                             "Right", "Home", "End", "Up",    "Down",     "PgUp",   "PgDn",      "Ins", "Tab",
                             "F1",    "F2",   "F5",  "F10",   "Shift+F1", "0x0000", "0xFFFF"};

// The script; shot is where its last line but the quit takes a screenshot,
// so a session that ended early shows by its absence.
std::string RandomScript(std::uint32_t seed, int events, const Layout& l, const std::string& shot, int& lines) {
  std::mt19937 rng(seed);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
  std::ostringstream s;
  s << "# random session, seed " << seed << "\n";
  int x = l.width / 2;
  int y = l.height / 2;
  bool known = true;  // whether x, y is where the pointer is
  lines = 0;
  while (lines < events) {
    const int roll = below(100);
    if (roll < 40) {
      // Mostly anywhere; now and then just off the screen's edges.
      x = below(l.width + 20) - 10;
      y = below(l.height + 20) - 10;
      s << "move " << x << " " << y << "\n";
      x = std::clamp(x, 0, l.width - 1);
      y = std::clamp(y, 0, l.height - 1);
      // Off the screen the pointer stops short of the edge, near the quit
      // button when that lies at an edge.
      known = x > 1 && y > 1 && x < l.width - 2 && y < l.height - 2;
    } else if (roll < 48) {
      // Small steps, as a drag along a slider makes them.
      s << "motion " << (below(41) - 20) << " " << (below(21) - 10) << "\n";
      known = false;
    } else if (roll < 80) {
      // Never a button over the quit button, which would end the session.
      if (!known || Inside(l.quit, x, y)) continue;
      static const char* const kButtonOps[] = {"press left", "release left", "click left", "press middle",
                                               "release middle"};
      s << kButtonOps[below(5)] << "\n";
    } else if (roll < 83) {
      if (!known || Inside(l.quit, x, y)) continue;
      s << (below(2) == 0 ? "click right" : (below(2) == 0 ? "press right" : "release right")) << "\n";
    } else if (roll < 97) {
      s << "key " << kKeys[below(static_cast<int>(std::size(kKeys)))] << "\n";
    } else {
      s << "wait " << below(300) << "\n";
    }
    ++lines;
  }
  // Close whatever is open, acknowledge a message, then quit by the button.
  s << "move 2 " << (l.height - 3) << "\nrelease left\nrelease right\nkey Esc\nkey Esc\nclick right\n";
  s << "key Esc\nclick right\nclick left\nkey Esc\nclick right\nwait 500\nscreenshot " << shot << "\n";
  s << "move " << (l.quit.x1 + l.quit.x2) / 2 << " " << (l.quit.y1 + l.quit.y2) / 2 << "\nclick left\nquit\n";
  lines += 17;
  return s.str();
}

std::uint32_t SessionSeed() {
  const char* env = std::getenv("LUSTR_SESSION_SEED");
  return env != nullptr ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 0)) : 20240517u;
}

int SessionEvents() {
  const char* env = std::getenv("LUSTR_SESSION_EVENTS");
  return env != nullptr ? std::atoi(env) : 20000;
}

TEST(RandomSession, EndsNormallyAndLeavesALoadableOptionsFile) {
  const std::string lustr = reliability::LustrExe();
  if (lustr.empty()) GTEST_SKIP() << "no LUSTR built";
  const std::string& scene = reliability::BakedScene();
  ASSERT_FALSE(scene.empty()) << "GLAZBAKE could not write a scene";
  const Layout layout = ShippedLayout();
  ASSERT_GT(layout.width, 0);
  ASSERT_NE(layout.quit, common::Rect{}) << "no quit button in the shipped main menu";

  reliability::ScratchDir dir("session");
  const std::uint32_t seed = SessionSeed();
  int lines = 0;
  const std::string script = RandomScript(seed, SessionEvents(), layout, dir.File("end.png"), lines);
  std::cout << "random session: seed " << seed << " (LUSTR_SESSION_SEED), " << lines << " script lines, " << lustr
            << std::endl;
  RecordProperty("seed", std::to_string(seed));

  // LUSTR's default file names, in a directory of the session's own.
  std::filesystem::copy_file(reliability::ShippedConfig(), dir.File("LUSTR.CFG"));
  std::filesystem::copy_file(scene, dir.File("TRACE.PRE"));
  reliability::WriteFile(dir.File("session.txt"), script);
  if (const char* keep = std::getenv("LUSTR_SESSION_SCRIPT")) reliability::WriteFile(keep, script);
  const RunResult r = RunProgram(lustr, {}, dir.path(), "", reliability::HeadlessEnv(dir.File("session.txt")), 1200);
  EXPECT_FALSE(reliability::HasSanitizerReport(r)) << "seed " << seed << "\n" << reliability::Describe(r);
  ASSERT_EQ(r.exitCode, 99) << "seed " << seed << "\n" << reliability::Describe(r);
  EXPECT_TRUE(std::filesystem::exists(dir.File("end.png"))) << "seed " << seed << ": the session ended early";

  exports::PersistentOptions options;
  options.textureName = "not from the file";
  ASSERT_TRUE(exports::LoadOptions(dir.File("LUSTR.OPT"), options)) << "seed " << seed;
  EXPECT_NE(options.textureName, "not from the file");
}

}  // namespace
