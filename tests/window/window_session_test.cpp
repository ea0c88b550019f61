// LUSTR in a real window, driven as a person would: under a private Xvfb
// server, with xdotool moving the pointer, clicking and typing. The
// positions of the widgets come from the shipped configuration through the
// real menu loader, so the test follows the layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/types.h"
#include "export/export_text.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/menu_loader.h"
#include "gui/object_list.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "lustr/lustr_program.h"
#include "lustr/preview_place.h"
#include "lustr/settings.h"
#include "lustr/texture_widgets.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "shade/slider_fields.h"
#include "shade/texture.h"
#include "tests/lustr/lustr_support.h"
#include "tests/support/scratch_dir.h"
#include "tests/window/x_session.h"

namespace {

namespace ws = window_session;
using common::Rect;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Spot {
  int x = 0;
  int y = 0;
};

Spot Centre(const Rect& r) { return Spot{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}; }

// Where the widgets of one menu lie in the mode of the given file, found
// with the loader on the headless backend.
class Layout {
 public:
  explicit Layout(const std::string& config) : config_(config) {
    common::ResetConfigState();
    platform::ResetPlatformState();
    platform::ResetGraphicsState();
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend->SetQuitTimeout(0);
    platform::InstallBackend(std::move(backend));
    gui::ResetScreenState();
    gui::ResetFontState();
    gui::ResetPointerState();
    gui::InitScreen(config_);
  }
  ~Layout() {
    gui::CloseScreen();
    platform::ResetPlatformState();
  }

  // The mode's frame width, which narrows a slider's track.
  std::int16_t FrameWidth() const { return gui::FrameWidth(); }

  // Where the program places the design's 101 x 67 preview in this mode.
  shade::PreviewPlace Preview() {
    lustr::ReadRendererSettings(config_);
    const lustr::ProgramState& p = lustr::Program();
    std::int16_t maxX = 0;
    std::int16_t maxY = 0;
    gui::GetScreenSize(maxX, maxY);
    const std::int16_t edge = static_cast<std::int16_t>(1 + 2 * gui::FrameWidth());
    const Rect desktop{edge, edge, static_cast<std::int16_t>(maxX - edge), static_cast<std::int16_t>(maxY - edge)};
    std::vector<Rect> widgets;
    if (gui::Menu* m = gui::LoadMenu(config_, "RENDER")) {
      for (gui::ListNode* n = m->First(); n != nullptr; n = gui::ObjectList::Next(n))
        widgets.push_back(static_cast<gui::Widget*>(n)->bounds);
      gui::Dispose(m);
    }
    return lustr::PlacePreview(p.hasPreviewRect ? &p.previewRect : nullptr, 101, 67, desktop, widgets);
  }

  // The bounds of widget id in section menu; all zero when it is missing.
  Rect Bounds(const std::string& menu, std::int16_t id) {
    gui::Menu* m = gui::LoadMenu(config_, menu);
    Rect r;
    if (m != nullptr) {
      if (gui::Widget* w = m->FindById(id)) r = w->bounds;
      gui::Dispose(m);
    }
    return r;
  }

 private:
  std::string config_;
};

#ifdef LUSTR_EXE
// The shipped configuration in 640x480, whatever mode it ships with, and
// the scene GLAZBAKE traces from it with index 1.5, in dir.
void PrepareSessionDir(const std::filesystem::path& dir) {
  ASSERT_FALSE(dir.empty()) << "no scratch directory";
  {
    std::ofstream cfg(dir / "LUSTR.CFG", std::ios::binary);
    cfg << "[SCREEN]\r\nMODE 640X480\r\n" << ReadFile(std::string(LUSTR_SOURCE_DIR) + "/data/LUSTR.CFG");
  }
  std::string out;
  ASSERT_EQ(ws::RunCapture({"/bin/sh", "-c", "cd '" + dir.string() + "' && echo 1.5 | '" GLAZBAKE_EXE "'"}, {}, out), 0)
      << out;
  ASSERT_TRUE(std::filesystem::exists(dir / "TRACE.PRE"));
}

// LUSTR in a window of a private X server, started in dir and stopped (if
// it has not ended) before the server goes.
struct WindowedLustr {
  ws::XServer x;
  pid_t pid = -1;
  std::string log;
  std::unique_ptr<ws::Xdo> xdo;
  std::string window;

  WindowedLustr() = default;
  WindowedLustr(const WindowedLustr&) = delete;
  WindowedLustr& operator=(const WindowedLustr&) = delete;
  ~WindowedLustr() { ws::Stop(pid); }

  void Start(const std::string& xvfb, const std::string& xdotool, const std::filesystem::path& dir) {
    std::string error;
    ASSERT_TRUE(x.Start(xvfb, error)) << error;
    log = (dir / "lustr.log").string();
    pid = ws::Spawn({LUSTR_EXE}, {x.DisplayEnv(), "LUSTR_BACKEND=sdl", "LUSTR_SCALE=1", "SDL_AUDIODRIVER=dummy"},
                    dir.string(), log);
    ASSERT_GT(pid, 0);
    xdo = std::make_unique<ws::Xdo>(xdotool, x.DisplayEnv());
    window = xdo->FindWindow("LUSTR", 20000);
    ASSERT_FALSE(window.empty()) << "no LUSTR window; its output:\n" << ReadFile(log);
    ws::SleepMs(1000);  // the first render
  }

  // True when LUSTR ended within 10 s, with its status.
  bool WaitForEnd(int& status) {
    if (!ws::WaitFor(pid, 10000, status)) return false;
    pid = -1;
    return true;
  }
};
#endif

TEST(WindowSession, EditRenderDialogsExportAndQuit) {
#ifndef LUSTR_EXE
  GTEST_SKIP() << "the lustr program is not part of this build";
#else
  const std::string xvfb = ws::FindProgram("Xvfb");
  const std::string xdotool = ws::FindProgram("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool";

  const test_support::ScratchDir scratch("lustr_window");
  const std::filesystem::path& dir = scratch.path();
  ASSERT_NO_FATAL_FAILURE(PrepareSessionDir(dir));

  Spot red, options, link, help, exportButton, quit, nextTarget, helpTopic, helpClose, topicClose, render;
  Rect redSlider;
  {
    Layout layout((dir / "LUSTR.CFG").string());
    redSlider = layout.Bounds("RENDER", 5);
    red = Centre(redSlider);
    options = Centre(layout.Bounds("RENDER", 24));
    link = Centre(layout.Bounds("RENDER", 25));
    help = Centre(layout.Bounds("RENDER", 20));
    exportButton = Centre(layout.Bounds("RENDER", 22));
    quit = Centre(layout.Bounds("RENDER", 29));
    nextTarget = Centre(layout.Bounds("OPTIONS", 1));
    helpTopic = Centre(layout.Bounds("HELP0", 1));
    helpClose = Centre(layout.Bounds("HELP1", 99));
    topicClose = helpClose;
    render = Centre(layout.Bounds("RENDER", 12));  // a label: nothing to hit
  }
  ASSERT_GT(redSlider.x2, redSlider.x1);

  WindowedLustr lustr;
  ASSERT_NO_FATAL_FAILURE(lustr.Start(xvfb, xdotool, dir));
  ws::Xdo& xdo = *lustr.xdo;
  const std::string& window = lustr.window;
  const std::string& log = lustr.log;

  auto moveTo = [&](Spot s) {
    ASSERT_TRUE(xdo.Run({"mousemove", "--window", window, std::to_string(s.x), std::to_string(s.y)}));
    ws::SleepMs(150);
  };
  auto click = [&](Spot s, int button) {
    moveTo(s);
    ASSERT_TRUE(xdo.Run({"click", std::to_string(button)}));
    ws::SleepMs(400);
  };

  // Drag the red slider from its right end (red is 1.0 at start) to a
  // quarter of the track.
  int left = redSlider.x1 + 8;
  int right = redSlider.x2 - 8;
  moveTo(Spot{right, red.y});
  ASSERT_TRUE(xdo.Run({"mousedown", "1"}));
  ws::SleepMs(150);
  for (int step = 1; step <= 6; ++step) {
    int xPos = right - (right - left) * 3 * step / 24;
    moveTo(Spot{xPos, red.y});
  }
  ASSERT_TRUE(xdo.Run({"mouseup", "1"}));
  ws::SleepMs(300);

  // Render with the right button.
  click(render, 3);
  ws::SleepMs(500);

  // Options: step the target from PoV 1.0 through Vivid 2.0, RAYCE and
  // PolyRay 1.0 round to PoV 0.5, close with the right button.
  click(options, 1);
  for (int target = 3; target != 2; target = (target + 1) % exports::kExportTargetCount) click(nextTarget, 1);
  click(nextTarget, 3);
  // Link: open and close.
  click(link, 1);
  click(link, 3);
  // Help: the index, a topic, then its close button.
  click(help, 1);
  click(helpTopic, 1);
  click(topicClose, 1);

  // Export: the file name, then the texture name.
  click(exportButton, 1);
  ASSERT_TRUE(xdo.Run({"type", "--delay", "60", "GLASS"}));
  ASSERT_TRUE(xdo.Run({"key", "Return"}));
  ws::SleepMs(400);
  ASSERT_TRUE(xdo.Run({"type", "--delay", "60", "my tex"}));
  ASSERT_TRUE(xdo.Run({"key", "Return"}));
  ws::SleepMs(400);

  click(quit, 1);
  int status = 0;
  ASSERT_TRUE(lustr.WaitForEnd(status)) << "LUSTR did not end; its output:\n" << ReadFile(log);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 99) << ReadFile(log);

  // The export: a PoV 0.5 declaration (the target stepped round from PoV 1.0)
  // under the typed name, blanks as underscores, with the lower-case
  // extension the shipped configuration asks for.
  std::string exported = ReadFile(dir / "GLASS.dat");
  EXPECT_NE(exported.find("declare my_tex = texture \n"), std::string::npos) << exported;
  EXPECT_NE(exported.find("end_texture"), std::string::npos) << exported;

  // The options file keeps the target, both names and the dragged colour.
  std::string opt = ReadFile(dir / "LUSTR.OPT");
  ASSERT_GE(opt.size(), 122u);
  EXPECT_EQ(opt.substr(0, 4), "LSTO");
  EXPECT_EQ(static_cast<unsigned char>(opt[117]), 2u) << "export target";
  std::size_t n = static_cast<unsigned char>(opt[118]);
  ASSERT_EQ(opt.size(), 122u + n + static_cast<unsigned char>(opt[120 + n]));
  EXPECT_EQ(opt.substr(120, n), "my tex");
  EXPECT_EQ(opt.substr(122 + n), "GLASS.dat");
  int sphereRed = static_cast<unsigned char>(opt[42 + 16]) | (static_cast<unsigned char>(opt[42 + 17]) << 8);
  EXPECT_GT(sphereRed, 10) << "red was dragged to about a quarter";
  EXPECT_LT(sphereRed, 160) << "red was dragged to about a quarter";
#endif
}

// With PREVIEW LIVE (the shipped setting) the preview follows a slider
// while its button is still held: two screenshots (F12) taken in the middle
// of one drag show the previews the independent model makes for the values
// under the pointer.
TEST(WindowSession, LiveDragShowsEachValueWhileTheButtonIsHeld) {
#ifndef LUSTR_EXE
  GTEST_SKIP() << "the lustr program is not part of this build";
#else
  const std::string xvfb = ws::FindProgram("Xvfb");
  const std::string xdotool = ws::FindProgram("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool";

  const test_support::ScratchDir scratch("lustr_window");
  const std::filesystem::path& dir = scratch.path();
  ASSERT_NO_FATAL_FAILURE(PrepareSessionDir(dir));

  Rect diffuse;
  std::int16_t frame = 0;
  shade::PreviewPlace place;
  {
    Layout layout((dir / "LUSTR.CFG").string());
    diffuse = layout.Bounds("RENDER", 2);
    frame = layout.FrameWidth();
    place = layout.Preview();
  }
  ASSERT_GT(diffuse.x2, diffuse.x1);
  // The track and the value the program's slider takes at pointer x.
  const int trackX1 = diffuse.x1 + 3 * frame;
  const int trackX2 = diffuse.x2 - 3 * frame;
  auto fieldAt = [&](int x) {
    const float v = static_cast<float>(static_cast<long double>(x - trackX1) / (trackX2 - trackX1));
    return shade::ByteField(v);
  };
  const int y = (diffuse.y1 + diffuse.y2) / 2;
  const int xs[2] = {trackX1 + (trackX2 - trackX1) / 5, trackX1 + (trackX2 - trackX1) * 4 / 5};

  WindowedLustr lustr;
  ASSERT_NO_FATAL_FAILURE(lustr.Start(xvfb, xdotool, dir));
  ws::Xdo& xdo = *lustr.xdo;
  const std::string& window = lustr.window;
  const std::string& log = lustr.log;

  auto moveTo = [&](int px) {
    ASSERT_TRUE(xdo.Run({"mousemove", "--window", window, std::to_string(px), std::to_string(y)}));
    ws::SleepMs(300);
  };
  // Press in the middle of the track, then two stops with the button held.
  moveTo((trackX1 + trackX2) / 2);
  ASSERT_TRUE(xdo.Run({"mousedown", "1"}));
  ws::SleepMs(200);
  for (int i = 0; i < 2; ++i) {
    moveTo(xs[i]);
    ASSERT_TRUE(xdo.Run({"key", "F12"}));
    ws::SleepMs(300);
  }
  ASSERT_TRUE(xdo.Run({"mouseup", "1"}));
  ws::SleepMs(200);
  ASSERT_TRUE(xdo.Run({"key", "q"}));
  int status = 0;
  ASSERT_TRUE(lustr.WaitForEnd(status)) << "LUSTR did not end; its output:\n" << ReadFile(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << ReadFile(log);

  for (int i = 0; i < 2; ++i) {
    const std::string shot = (dir / ("LUSTR00" + std::to_string(i) + ".PNG")).string();
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(lustr_test::ReadPng(shot, w, h, rgb)) << shot;
    shade::TextureTable t = shade::StartupTextures();
    t[shade::kSphereTexture].diffuse = fieldAt(xs[i]);
    const std::vector<std::uint8_t> expected =
        lustr_test::ExpectPicture((dir / "TRACE.PRE").string(), t, lustr_test::View::kOptimal, place);
    EXPECT_EQ(lustr_test::PictureMismatches(rgb, w, place, expected), 0) << shot << " with diffuse " << fieldAt(xs[i]);
  }
  // And the drag left the last value.
  std::string opt = ReadFile(dir / "LUSTR.OPT");
  ASSERT_GE(opt.size(), 122u);
  const int saved = static_cast<unsigned char>(opt[42 + 2]) | (static_cast<unsigned char>(opt[42 + 3]) << 8);
  EXPECT_EQ(saved, fieldAt(xs[1]));
#endif
}

}  // namespace
