// The SDL window under a private Xvfb server: the picture it shows matches
// the headless screenshot, and the host pointer drives the program's
// pointer to the same screen pixel in each mode.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "platform/sdl2/windowed_backend.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class SdlWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return;
    std::string error;
    if (MakeBackend("sdl", error) == nullptr) return;
    for (int n = 87; n < 200; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      display_ = n;
      break;
    }
    if (display_ < 0) return;
    const std::string name = ":" + std::to_string(display_);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!fs::exists(socket)) {
      TearDownTestSuite();
      return;
    }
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
      ADD_FAILURE() << error;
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
  }

  static inline pid_t xvfb_ = -1;
  static inline int display_ = -1;
};

TEST_F(SdlWindowTest, TheWindowShowsWhatTheHeadlessScreenshotHolds) {
  WindowedBackend* window = OpenWindow(320, 200);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Scale(), 4);  // 1280 x 1024 fits 320 x 200 four times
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

TEST_F(SdlWindowTest, TheProgramPointerFollowsTheHostPointerInEveryMode) {
  struct Mode {
    int w, h;
  };
  const Mode modes[] = {{320, 200}, {640, 480}, {800, 600}, {360, 480}, {320, 240}};
  for (const Mode& m : modes) {
    WindowedBackend* window = OpenWindow(m.w, m.h);
    ASSERT_NE(window, nullptr);
    MouseReset();
    // The pointer module, written out: 16.16 fixed point from the middle,
    // speed shift from the limits (1, 1, maxX - 1, maxY - 1), clamped.
    const int maxX = m.w - 1;
    const int maxY = m.h - 1;
    const int width = maxX - 2;
    const int shift = width >= 768 ? 16 : width >= 512 ? 15 : width >= 384 ? 14 : width >= 256 ? 13 : 12;
    std::int64_t fx = maxX * 32768;
    std::int64_t fy = maxY * 32768;
    const unsigned long id = window->NativeWindowId();
    ASSERT_NE(id, 0u);
    const int scale = window->Scale();
    const int spots[][2] = {{5, 7}, {m.w / 2 + 3, m.h / 3}, {m.w - 1, m.h - 1}, {0, 0}, {m.w / 4, m.h - 10}};
    for (const auto& spot : spots) {
      // Aim at the middle of the screen pixel's block of window pixels.
      const std::string command = "xdotool mousemove --window " + std::to_string(id) + " " +
                                  std::to_string(spot[0] * scale + scale / 2) + " " +
                                  std::to_string(spot[1] * scale + scale / 2);
      ASSERT_EQ(std::system(command.c_str()), 0);
      int hx = -1, hy = -1;
      for (int i = 0; i < 400 && (hx != spot[0] || hy != spot[1]); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        window->PumpEvents();
        window->HostPointer(hx, hy);
      }
      ASSERT_EQ(hx, spot[0]);
      ASSERT_EQ(hy, spot[1]);
      for (int read = 0; read < 3; ++read) {
        std::int16_t dx = 0, dy = 0;
        MouseMotion(dx, dy);
        fx += static_cast<std::int64_t>(dx) * (1 << shift);
        fy += static_cast<std::int64_t>(dy) * (1 << shift);
        if ((fx >> 16) < 1) fx = 65536;
        if ((fx >> 16) > maxX - 1) fx = static_cast<std::int64_t>(maxX - 1) * 65536;
        if ((fy >> 16) < 1) fy = 65536;
        if ((fy >> 16) > maxY - 1) fy = static_cast<std::int64_t>(maxY - 1) * 65536;
      }
      EXPECT_EQ(fx >> 16, std::clamp(spot[0], 1, maxX - 1)) << m.w << "x" << m.h;
      EXPECT_EQ(fy >> 16, std::clamp(spot[1], 1, maxY - 1)) << m.w << "x" << m.h;
    }
  }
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
