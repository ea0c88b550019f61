// The SDL window under a private Xvfb server: the picture it shows matches
// the headless screenshot, and the host pointer drives the program's
// pointer to the same screen pixel in each mode.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "platform/sdl2/windowed_backend.h"
#include "tests/platform/program_pointer.h"
#ifdef LUSTR_TEST_XLIB
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs xdotool with the arguments; retried, as a busy X server refuses a
// connection now and then.
bool Xdo(const std::string& args) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (std::system(("xdotool " + args).c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class SdlWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return;
    std::string error;
    if (MakeBackend("sdl", error) == nullptr) return;
    // Xvfb picks a free display itself and writes its number to the pipe,
    // so test programs running side by side never share a server.
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      TearDownTestSuite();
      return;
    }
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("LUSTR_SCALE");
  }
  static void TearDownTestSuite() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    xvfb_ = -1;
  }
  void SetUp() override {
    if (xvfb_ <= 0) GTEST_SKIP() << "needs Xvfb, xdotool and the SDL2 backend";
  }
  void TearDown() override { ResetPlatformState(); }

  WindowedBackend* OpenWindow(int w, int h) {
    ResetPlatformState();
    std::string error;
    std::unique_ptr<Backend> backend = MakeBackend("sdl", error);
    auto* windowed = dynamic_cast<WindowedBackend*>(backend.get());
    if (windowed == nullptr) return nullptr;
    InstallBackend(std::move(backend));
    if (!InitGraphics(w, h, "LUSTR window test", error)) {
      ADD_FAILURE() << "opening " << w << "x" << h << ": " << error;
      return nullptr;
    }
    return windowed;
  }

  static void DrawPicture() {
    std::uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) {
      palette[i * 3] = static_cast<std::uint8_t>(i % 64);
      palette[i * 3 + 1] = static_cast<std::uint8_t>((i * 7) % 64);
      palette[i * 3 + 2] = static_cast<std::uint8_t>(63 - i % 64);
    }
    SetPaletteBlock(0, 256, palette);
    for (int i = 0; i < 16; ++i) {
      SetFillStyle(FillPattern::kSolid, i * 16 + 3);
      Bar(i * 20, 0, i * 20 + 19, 199);
    }
    SetFillStyle(FillPattern::kWideDot, 255);
    Bar(0, 50, 319, 120);
    SetColor(1);
    Line(0, 0, 319, 199);
    // A true-colour picture over the second bar (index 19) and beyond it:
    // it shows only where the bar's index is left.
    std::vector<std::uint8_t> rgb(60 * 150 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    SetTrueColourArea(10, 30, 60, 150, 19, rgb.data());
  }

  // What the surface shows, one RGB triple per screen pixel, as the
  // headless screenshot composes it.
  static std::vector<std::uint8_t> ExpectedScreen() {
    const Surface& s = GetSurface();
    std::vector<std::uint8_t> expect;
    for (int i = 0; i < s.width * s.height; ++i) {
      for (int c = 0; c < 3; ++c) expect.push_back(Expand6(s.palette[s.pixels[i] * 3 + c]));
    }
    ForEachTrueColourPixel(s, [&expect](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
      expect[static_cast<std::size_t>(i) * 3] = r;
      expect[static_cast<std::size_t>(i) * 3 + 1] = g;
      expect[static_cast<std::size_t>(i) * 3 + 2] = b;
    });
    return expect;
  }

  // Sends the keys to the window under the pointer with xdotool and
  // returns the keystrokes that arrive.
  static std::vector<std::uint16_t> Typed(const std::string& keys) {
    std::vector<std::uint16_t> got;
    if (!Xdo("key --delay 20 " + keys)) {
      ADD_FAILURE() << "xdotool key " << keys;
      return got;
    }
    // Half a second of polls; an idle poll itself waits for the next event.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
      while (KeyWaiting()) got.push_back(ReadKeyCode());
    }
    return got;
  }

  // Puts the host pointer on the window pixel (wx, wy), or on the root
  // window's (wx, wy) when root, and waits until the backend reports it on
  // screen pixel (x, y).
  static void HostTo(WindowedBackend* window, int wx, int wy, int x, int y, bool root = false) {
    const std::string where = root ? "" : "--window " + std::to_string(window->NativeWindowId()) + " ";
    ASSERT_TRUE(Xdo("mousemove " + where + std::to_string(wx) + " " + std::to_string(wy)));
    int hx = -1, hy = -1;
    for (int i = 0; i < 400 && (hx != x || hy != y); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      window->PumpEvents();
      window->HostPointer(hx, hy);
    }
    ASSERT_EQ(hx, x) << "window " << wx << "," << wy;
    ASSERT_EQ(hy, y) << "window " << wx << "," << wy;
  }

  // Reads the motion counters a few times, as the program's polls do.
  static void Follow(ProgramPointer& program) {
    for (int read = 0; read < 3; ++read) {
      std::int16_t dx = 0, dy = 0;
      MouseMotion(dx, dy);
      program.Read(dx, dy);
    }
  }

  struct Mode {
    int w, h;
  };
  static constexpr Mode kModes[] = {{320, 200}, {640, 480}, {800, 600}, {320, 400}, {320, 480}, {360, 480}, {320, 240}};

  static inline pid_t xvfb_ = -1;
};

TEST_F(SdlWindowTest, TheWindowShowsWhatTheHeadlessScreenshotHolds) {
  WindowedBackend* window = OpenWindow(320, 200);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Scale(), 4);  // 1280 x 1024 fits 320 x 200 four times
  std::string title;
  for (int attempt = 0; attempt < 10 && title.empty(); ++attempt) {
    FILE* p = popen(("xdotool getwindowname " + std::to_string(window->NativeWindowId())).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    if (std::fgets(line, sizeof line, p) != nullptr) title = line;
    pclose(p);
  }
  EXPECT_EQ(title, "LUSTR window test\n");
  DrawPicture();
  std::vector<std::uint8_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(window->ReadWindow(shown, w, h));

  ResetPlatformState();
  InstallBackend(std::make_unique<HeadlessBackend>());
  std::string error;
  ASSERT_TRUE(InitGraphics(320, 200, "LUSTR", error));
  DrawPicture();
  const std::string path = (fs::temp_directory_path() / ("lustr_window_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(WritePng(GetSurface(), path, error)) << error;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> saved(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, saved.data(), 0, nullptr), 0);
  fs::remove(path);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  int differing = 0;
  for (std::size_t i = 0; i < saved.size(); ++i) differing += saved[i] != shown[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

// Jumps, many small steps, and leaving the window and coming back.
TEST_F(SdlWindowTest, TheProgramPointerFollowsTheHostPointerInEveryMode) {
  for (const Mode& m : kModes) {
    WindowedBackend* window = OpenWindow(m.w, m.h);
    ASSERT_NE(window, nullptr);
    MouseReset();
    ProgramPointer program(m.w, m.h);
    const int scale = window->Scale();
    const int spots[][2] = {{5, 7}, {m.w / 2 + 3, m.h / 3}, {m.w - 1, m.h - 1}, {0, 0}, {m.w / 4, m.h - 10}};
    for (const auto& spot : spots) {
      // Aim at the middle of the screen pixel's block of window pixels.
      HostTo(window, spot[0] * scale + scale / 2, spot[1] * scale + scale / 2, spot[0], spot[1]);
      Follow(program);
      EXPECT_EQ(program.X(), std::clamp(spot[0], 1, m.w - 2)) << m.w << "x" << m.h;
      EXPECT_EQ(program.Y(), std::clamp(spot[1], 1, m.h - 2)) << m.w << "x" << m.h;
    }
    // One window pixel at a time, each a fraction of a screen pixel when
    // the window is scaled, to the right and down, then back diagonally.
    const int x0 = m.w / 2 * scale;
    const int y0 = m.h / 2 * scale;
    for (int step = 0; step <= 60; ++step) {
      const int wx = step <= 30 ? x0 + step : x0 + 60 - step;
      const int wy = step <= 30 ? y0 + step / 2 : y0 + 15 - (step - 30);
      HostTo(window, wx, wy, wx / scale, wy / scale);
      Follow(program);
      ASSERT_EQ(program.X(), wx / scale) << m.w << "x" << m.h << " step " << step;
      ASSERT_EQ(program.Y(), wy / scale) << m.w << "x" << m.h << " step " << step;
    }
    // Out of the window over its top-left corner (the window is centred on
    // the larger root window), then back in somewhere else.
    ASSERT_TRUE(Xdo("mousemove 2 2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window->PumpEvents();
    Follow(program);
    const int back[2] = {m.w / 5, m.h / 6};
    HostTo(window, back[0] * scale, back[1] * scale, back[0], back[1]);
    Follow(program);
    EXPECT_EQ(program.X(), back[0]) << m.w << "x" << m.h;
    EXPECT_EQ(program.Y(), back[1]) << m.w << "x" << m.h;
  }
}

TEST_F(SdlWindowTest, HostKeysArriveAsBiosCodesAndF12TakesAScreenshot) {
  const fs::path dir = fs::temp_directory_path() / ("lustr_keys_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  WindowedBackend* window = OpenWindow(320, 200);
  ASSERT_NE(window, nullptr);
  const std::string id = std::to_string(window->NativeWindowId());
  // Keys go to the window under the pointer (there is no window manager).
  ASSERT_TRUE(Xdo("mousemove --window " + id + " 10 10"));
  // Two bursts, as the keyboard buffer holds 15 keystrokes.
  const char* bursts[] = {"a shift+a 1 Return Escape BackSpace F1 F10 shift+F1",
                          "Left Right Home End Prior Next Delete F12 space"};
  const std::vector<std::uint16_t> expect = {0x1E61, 0x1E41, 0x0231, 0x1C0D, 0x011B, 0x0E08, 0x3B00, 0x4400, 0x5400,
                                             0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5300, 0x3920};
  std::vector<std::uint16_t> got;
  for (const char* burst : bursts) {
    const std::vector<std::uint16_t> part = Typed(burst);
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(got, expect);
  EXPECT_TRUE(fs::exists(dir / "LUSTR000.PNG"));
  ResetPlatformState();
  fs::current_path(before);
  fs::remove_all(dir);
}

TEST_F(SdlWindowTest, AResizedWindowIsRepaintedAtAWholeScaleAndThePointerFollowsIt) {
  WindowedBackend* window = OpenWindow(320, 200);
  ASSERT_NE(window, nullptr);
  DrawPicture();
  Delay(1);
  const std::vector<std::uint8_t> expect = ExpectedScreen();
  const std::string id = std::to_string(window->NativeWindowId());
  struct Case {
    int ww, wh;         // new window size
    int scale, ox, oy;  // the largest whole scale that fits, centred
  };
  const Case cases[] = {{1000, 700, 3, 20, 50}, {700, 1000, 2, 30, 300}, {330, 210, 1, 5, 5}, {1280, 800, 4, 0, 0}};
  for (const Case& c : cases) {
    const std::uint64_t presents = window->Presents();
    ASSERT_TRUE(Xdo("windowsize " + id + " " + std::to_string(c.ww) + " " + std::to_string(c.wh)));
    // Polls only: nothing on the screen changes, yet it is shown again.
    for (int i = 0; i < 400 && (window->Scale() != c.scale || window->Presents() == presents); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      KeyWaiting();
    }
    EXPECT_EQ(window->Scale(), c.scale) << c.ww << "x" << c.wh;
    EXPECT_GT(window->Presents(), presents) << c.ww << "x" << c.wh;
    int ox = -1, oy = -1;
    window->Origin(ox, oy);
    EXPECT_EQ(ox, c.ox);
    EXPECT_EQ(oy, c.oy);
    std::vector<std::uint8_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadWindow(shown, w, h));
    EXPECT_EQ(shown, expect) << c.ww << "x" << c.wh;
    const int spots[][2] = {{0, 0}, {319, 199}, {101, 67}};
    for (const auto& spot : spots) {
      HostTo(window, c.ox + spot[0] * c.scale + c.scale / 2, c.oy + spot[1] * c.scale + c.scale / 2, spot[0], spot[1]);
    }
  }
}

#ifdef LUSTR_TEST_XLIB
// The window's pixels as the X server holds them, every one of them: the
// screen's scaled blocks and the black border around them. False with the
// cause when they cannot be read.
bool XWindowMatches(WindowedBackend* window, const std::vector<std::uint8_t>& screen, int w, int h,
                    std::string& cause) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    cause = "no connection to the X server";
    return false;
  }
  // An X error (a window not mapped yet) makes XGetImage fail instead of
  // ending the test program.
  XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto id = static_cast<Window>(window->NativeWindowId());
  XWindowAttributes a{};
  XImage* image = nullptr;
  if (XGetWindowAttributes(d, id, &a) != 0) image = XGetImage(d, id, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  XSetErrorHandler(old);
  if (image == nullptr) {
    XCloseDisplay(d);
    cause = "the window cannot be read";
    return false;
  }
  auto component = [](unsigned long pixel, unsigned long mask) {
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      pixel >>= 1;
    }
    return static_cast<int>(pixel & mask);
  };
  const int scale = window->Scale();
  int ox = 0, oy = 0;
  window->Origin(ox, oy);
  int wrong = 0;
  for (int wy = 0; wy < a.height; ++wy) {
    for (int wx = 0; wx < a.width; ++wx) {
      const int x = (wx - ox) / scale;
      const int y = (wy - oy) / scale;
      const bool inside = wx >= ox && wy >= oy && x < w && y < h;
      const std::uint8_t* want = inside ? &screen[(static_cast<std::size_t>(y) * w + x) * 3] : nullptr;
      const unsigned long p = XGetPixel(image, wx, wy);
      const int got[3] = {component(p, image->red_mask), component(p, image->green_mask),
                          component(p, image->blue_mask)};
      for (int c = 0; c < 3; ++c) {
        if (got[c] == (want != nullptr ? want[c] : 0)) continue;
        if (wrong++ == 0) cause = "first at window pixel " + std::to_string(wx) + "," + std::to_string(wy);
        break;
      }
    }
  }
  XDestroyImage(image);
  XCloseDisplay(d);
  if (wrong != 0) cause = std::to_string(wrong) + " window pixels differ, " + cause;
  return wrong == 0;
}

// A present sends only what changed since the last: after each step of
// each case the X server's copy of the window shows the whole screen as
// the headless screenshot does, unscaled and scaled.
TEST_F(SdlWindowTest, EveryChangeReachesTheWindowAndNothingElseIsLeftBehind) {
  std::vector<std::uint8_t> popup(static_cast<std::size_t>(ImageSize(40, 20, 139, 99)));
  std::vector<std::uint8_t> picture(60 * 150 * 3);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7);
  const std::uint8_t grey[3] = {40, 41, 42};
  const std::uint8_t reds[6] = {63, 0, 0, 50, 0, 0};
  struct Case {
    const char* name;
    std::vector<std::function<void()>> steps;  // each followed by a present and a look
  };
  const Case cases[] = {
      {"a pixel, then the palette entry of a bar elsewhere",
       {[] { PutPixel(300, 190, 200); }, [&] { SetPaletteBlock(3, 1, grey); }}},
      {"two palette entries alone, one of them the key of the true-colour picture",
       {[&] { SetPaletteBlock(19, 2, reds); }}},
      {"a pop-up over the true-colour picture drawn and taken away",
       {[&] { GetImage(40, 20, 139, 99, popup.data()); },
        [] {
          SetFillStyle(FillPattern::kSolid, 7);
          Bar(40, 20, 139, 99);
          SetColor(15);
          Line(45, 25, 134, 94);
        },
        [&] { PutImage(40, 20, popup.data()); }}},
      {"the true-colour picture taken away, put back, moved and repainted",
       {[] { ClearTrueColourArea(); }, [&] { SetTrueColourArea(10, 30, 60, 150, 19, picture.data()); },
        [&] { SetTrueColourArea(15, 40, 60, 150, 19, picture.data()); },
        [&] {
          picture[(70 * 60 + 8) * 3] ^= 0xFF;
          SetTrueColourArea(15, 40, 60, 150, 19, picture.data());
        }}},
      {"pixels written straight into the surface", {[] {
         Surface& s = GetSurface();
         for (int x = 100; x < 220; ++x) s.pixels[150 * s.width + x] = 255;
         s.pixels[199 * s.width + 319] = 1;
         SurfaceChanged();
       }}},
  };
  const char* scales[] = {"1", "3"};
  for (const char* scale : scales) {
    for (const Case& c : cases) {
      setenv("LUSTR_SCALE", scale, 1);
      WindowedBackend* window = OpenWindow(320, 200);
      unsetenv("LUSTR_SCALE");
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(window->Scale(), std::atoi(scale));
      DrawPicture();
      PresentNow();
      for (std::size_t step = 0; step < c.steps.size(); ++step) {
        c.steps[step]();
        PresentNow();
        std::string cause;
        EXPECT_TRUE(XWindowMatches(window, ExpectedScreen(), 320, 200, cause))
            << c.name << ", step " << step + 1 << ", scale " << scale << ": " << cause;
      }
    }
  }
}
#endif

TEST_F(SdlWindowTest, AWindowLargerThanTheDesktopShowsItsTopLeftCorner) {
  // 800 x 600 twice over is larger than the 1280 x 1024 desktop.
  setenv("LUSTR_SCALE", "2", 1);
  WindowedBackend* window = OpenWindow(800, 600);
  unsetenv("LUSTR_SCALE");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Scale(), 2);
  HostTo(window, 1, 1, 0, 0, true);
}

TEST_F(SdlWindowTest, AWindowUncoveredDuringADelayIsRepaintedBeforeTheDelayEnds) {
  WindowedBackend* window = OpenWindow(320, 200);
  ASSERT_NE(window, nullptr);
  DrawPicture();
  // Polls until the window has settled, its first exposure painted (an
  // idle poll waits for the next event itself).
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < settled) KeyWaiting();
  const std::uint64_t presents = window->Presents();
  // The window is resized (and so uncovered) while the program waits.
  ASSERT_EQ(std::system(("(xdotool sleep 0.1 windowsize " + std::to_string(window->NativeWindowId()) +
                         " 1000 700 >/dev/null 2>&1 &)")
                            .c_str()),
            0);
  Delay(800);
  EXPECT_EQ(window->Scale(), 3);
  EXPECT_GT(window->Presents(), presents);
}

TEST_F(SdlWindowTest, ModifiedAndKeypadKeysGiveTheirBiosCodesAndNoStrayCharacters) {
  WindowedBackend* window = OpenWindow(320, 200);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Xdo("mousemove --window " + std::to_string(window->NativeWindowId()) + " 10 10"));
  struct Case {
    const char* keys;
    std::vector<std::uint16_t> expect;
  };
  const Case cases[] = {
      // Ctrl with a letter gives its control character (Shift or not);
      // otherwise Ctrl, Alt and the logo key with a printable key type nothing.
      {"ctrl+1 ctrl+a alt+a alt+1 super+b ctrl+shift+x b ctrl+z ctrl+y", {0x1E01, 0x2D18, 0x3062, 0x2C1A, 0x1519}},
      // The keypad without NumLock is the cursor block.
      {"KP_Left KP_Right KP_Up KP_Down KP_Home KP_End KP_Prior KP_Next KP_Delete KP_Insert KP_Enter",
       {0x4B00, 0x4D00, 0x4800, 0x5000, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5300, 0x5200, 0x1C0D}},
      // With NumLock it types digits and the point, and nothing else.
      {"Num_Lock KP_Left KP_Home KP_Delete Num_Lock", {0x0534, 0x0837, 0x342E}},
      // With Shift the keypad is the cursor block even under NumLock.
      {"shift+KP_Left Num_Lock shift+KP_Left shift+KP_Delete Num_Lock", {0x4B00, 0x4B00, 0x5300}},
      {"shift+1 shift+slash Tab shift+Tab", {0x0221, 0x353F, 0x0F09, 0x0F00}},
  };
  for (const Case& c : cases) EXPECT_EQ(Typed(c.keys), c.expect) << c.keys;
}

TEST_F(SdlWindowTest, DelayPresentsAndWaitsAndTheToneStartsAndStops) {
  // A working sound device, one that does not exist and the host's default
  // (none here): the beep never stops or breaks the program.
  const char* drivers[] = {"dummy", "no-such-driver", nullptr};
  for (const char* driver : drivers) {
    if (driver != nullptr) {
      setenv("SDL_AUDIODRIVER", driver, 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    const std::string name = driver != nullptr ? driver : "default";
    WindowedBackend* window = OpenWindow(320, 200);
    ASSERT_NE(window, nullptr);
    const std::uint8_t white[3] = {63, 63, 63};
    SetPaletteBlock(7, 1, white);
    PutPixel(3, 3, 7);
    const std::uint32_t t0 = Ticks();
    for (int beep = 0; beep < 2; ++beep) {
      ToneOn(2000);
      Delay(60);
      ToneOff();
    }
    EXPECT_GE(Ticks() - t0, 120u) << name;
    EXPECT_LT(Ticks() - t0, 2000u) << name;
    std::vector<std::uint8_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadWindow(shown, w, h));
    EXPECT_EQ(shown[(3 * 320 + 3) * 3], 255) << name;
    ResetPlatformState();
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SdlWindowTest, WithoutADisplayOpeningFailsWithTheCause) {
  const std::string saved = std::getenv("DISPLAY");
  setenv("DISPLAY", ":199", 1);  // nothing listens there
  ResetPlatformState();
  std::string error;
  InstallBackend(MakeBackend("sdl", error));
  EXPECT_FALSE(OpenVideo(320, 200, "LUSTR", error));
  EXPECT_EQ(error.rfind("no display", 0), 0u) << error;
  EXPECT_FALSE(VideoOpen());
  setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace platform
