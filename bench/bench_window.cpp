// LUSTR in a real window under a private Xvfb server, with the shipped
// configuration (PREVIEW LIVE):
// - CPU use of the idle main menu: once the first render is done and the
//   pointer rests over the window, the user and system time of the lustr
//   process over ten seconds of wall time. Target: under 0.5 % of one core.
// - Latencies, with the program in this process on the SDL backend and
//   xdotool sending real X events from a second thread: from the right
//   button's release, and from a pointer move of a held slider, to the
//   presenting of the new picture (target: under 8 ms each); and the
//   start-up to the first complete picture on the screen, less the time the
//   SDL backend takes to open its window (target: under 60 ms); the two
//   latencies also with a 404 x 268 scene in the 800 x 600 mode.
//
// LUSTR_EXE names the program; by default it is taken from the build
// directory next to GLAZBAKE.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/quiet_stdout.h"
#include "common/types.h"
#include "gui/menu_loader.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "lustr/lustr_program.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/sdl2/windowed_backend.h"
#include "shade/render_pass.h"
#ifdef LUSTR_BENCH_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif
#include "lustr/startup.h"
#include "tests/lustr/baked_scene.h"
#include "tests/window/x_session.h"

namespace {

namespace ws = window_session;

std::string LustrExe() {
  if (const char* env = std::getenv("LUSTR_EXE")) return env;
  std::string glazbake = GLAZBAKE_EXE;
  std::string tail = "precalc/glazbake";
  if (glazbake.size() >= tail.size() && glazbake.compare(glazbake.size() - tail.size(), tail.size(), tail) == 0)
    return glazbake.substr(0, glazbake.size() - tail.size()) + "lustr/lustr";
  return "";
}

void BM_IdleMainMenuCpu(benchmark::State& state) {
  const std::string xvfb = ws::FindProgram("Xvfb");
  const std::string xdotool = ws::FindProgram("xdotool");
  const std::string lustrExe = LustrExe();
  if (xvfb.empty() || xdotool.empty()) {
    state.SkipWithError("needs Xvfb and xdotool");
    return;
  }
  if (lustrExe.empty() || ::access(lustrExe.c_str(), X_OK) != 0) {
    state.SkipWithError("lustr is not built (set LUSTR_EXE)");
    return;
  }

  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lustr_bench_window_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(LUSTR_SOURCE_DIR) + "/data/LUSTR.CFG", dir / "LUSTR.CFG",
                             std::filesystem::copy_options::overwrite_existing);
  std::string out;
  if (ws::RunCapture({"/bin/sh", "-c", "cd '" + dir.string() + "' && echo 1.5 | '" GLAZBAKE_EXE "'"}, {}, out) != 0) {
    state.SkipWithError("GLAZBAKE failed");
    return;
  }

  double percent = 0.0;
  for (auto _ : state) {
    ws::XServer x;
    std::string error;
    if (!x.Start(xvfb, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    pid_t lustr = ws::Spawn({lustrExe}, {x.DisplayEnv(), "LUSTR_BACKEND=sdl", "LUSTR_SCALE=1", "SDL_AUDIODRIVER=dummy"},
                            dir.string(), (dir / "lustr.log").string());
    ws::Xdo xdo(xdotool, x.DisplayEnv());
    std::string window = xdo.FindWindow("LUSTR", 20000);
    if (window.empty()) {
      ws::Stop(lustr);
      state.SkipWithError("no LUSTR window");
      break;
    }
    xdo.Run({"mousemove", "--window", window, "320", "300"});
    ws::SleepMs(2000);  // the first render and the start-up are over

    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = ws::CpuSeconds(lustr);
    ws::SleepMs(10000);
    double cpuEnd = ws::CpuSeconds(lustr);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    percent = 100.0 * (cpuEnd - cpuStart) / wall;

    ws::Stop(lustr);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  state.counters["cpu_percent"] = percent;
  std::printf("idle main menu: %.2f %% of one core over ten seconds (target under 0.5 %%)\n", percent);
}

using bench_support::QuietStdout;
using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The SDL backend with a watch on it: after every call the program makes,
// a new present that follows a new render is noted with its time, for the
// thread that plays the user. The program itself runs unchanged.
class WatchedBackend : public platform::Backend {
 public:
  explicit WatchedBackend(std::unique_ptr<platform::Backend> inner)
      : inner_(std::move(inner)), window_(dynamic_cast<platform::WindowedBackend*>(inner_.get())) {}

  bool OpenScreen(const platform::Surface& surface, const std::string& title, std::string& error) override {
    const std::int64_t start = NowNs();
    const bool ok = inner_->OpenScreen(surface, title, error);
    openNs.store(NowNs() - start);
    Watch();
    return ok;
  }
  void CloseScreen() override { inner_->CloseScreen(); }
  void SurfaceChanged() override { inner_->SurfaceChanged(); }
  void PresentNow() override {
    inner_->PresentNow();
    Watch();
  }
  bool MousePresent() override { return inner_->MousePresent(); }
  void MouseReset() override { inner_->MouseReset(); }
  std::uint16_t MouseButtons() override {
    const std::uint16_t b = inner_->MouseButtons();
    Watch();
    return b;
  }
  void MouseMotion(std::int16_t& dx, std::int16_t& dy) override {
    inner_->MouseMotion(dx, dy);
    Watch();
  }
  bool KeyWaiting() override {
    const bool k = inner_->KeyWaiting();
    Watch();
    return k;
  }
  std::uint16_t PeekKey() override { return inner_->PeekKey(); }
  std::uint16_t ReadKey() override { return inner_->ReadKey(); }
  bool QuitRequested() override { return inner_->QuitRequested(); }
  void ToneOn(int hz) override { inner_->ToneOn(hz); }
  void ToneOff() override { inner_->ToneOff(); }
  void Delay(int ms) override {
    inner_->Delay(ms);
    Watch();
  }
  std::uint32_t Ticks() override { return inner_->Ticks(); }

  bool Windowed() const { return window_ != nullptr; }

  std::atomic<std::int64_t> openNs{0};
  std::atomic<std::uint32_t> shownRenders{0};  // renders whose picture was presented
  std::atomic<std::int64_t> lastShownNs{0};    // when the last of them was

 private:
  void Watch() {
    if (window_ == nullptr) return;
    const std::uint64_t presents = window_->Presents();
    if (presents == seenPresents_) return;
    seenPresents_ = presents;
    const std::uint32_t renders = shade::RenderPass().renders;
    if (renders == shownRenders.load()) return;
    lastShownNs.store(NowNs());
    shownRenders.store(renders);
  }

  std::unique_ptr<platform::Backend> inner_;
  platform::WindowedBackend* window_ = nullptr;
  std::uint64_t seenPresents_ = 0;
};

// The centre of a widget of the main menu in the shipped 640x480 layout.
common::Point CentreOf(const std::string& config, std::int16_t id) {
  common::Point c{0, 0};
  auto backend = std::make_unique<platform::HeadlessBackend>();
  backend->SetQuitTimeout(0);
  lustr::ResetAllModules();
  platform::InstallBackend(std::move(backend));
  gui::InitScreen(config);
  if (gui::Menu* m = gui::LoadMenu(config, "RENDER")) {
    if (gui::Widget* w = m->FindById(id)) {
      c = common::Point{static_cast<std::int16_t>((w->bounds.x1 + w->bounds.x2) / 2),
                        static_cast<std::int16_t>((w->bounds.y1 + w->bounds.y2) / 2)};
    }
    gui::Dispose(m);
  }
  gui::CloseScreen();
  lustr::ResetAllModules();
  return c;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

#ifdef LUSTR_BENCH_XTEST
// Input sent straight to the X server, as a mouse would: the request goes
// out when Send returns.
class FakeInput {
 public:
  explicit FakeInput(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
  ~FakeInput() {
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  FakeInput(const FakeInput&) = delete;
  FakeInput& operator=(const FakeInput&) = delete;
  bool Ok() const { return d_ != nullptr; }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(d_, button, down ? True : False, CurrentTime);
    XFlush(d_);
  }
  void MoveBy(int dx, int dy) {
    XTestFakeRelativeMotionEvent(d_, dx, dy, CurrentTime);
    XFlush(d_);
  }

 private:
  Display* d_;
};
#endif

// sized: a 404 x 268 scene in the 800 x 600 mode, whose shipped preview
// holds it at scale 1; else the design's scene in the shipped mode.
void BM_WindowLatency(benchmark::State& state, bool sized) {
#ifndef LUSTR_BENCH_XTEST
  state.SkipWithError("built without the X test extension (libxtst-dev)");
  return;
#else
  const std::string xvfb = ws::FindProgram("Xvfb");
  const std::string xdotool = ws::FindProgram("xdotool");
  if (xvfb.empty() || xdotool.empty()) {
    state.SkipWithError("needs Xvfb and xdotool");
    return;
  }
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lustr_bench_latency_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ifstream in(std::string(LUSTR_SOURCE_DIR) + "/data/LUSTR.CFG", std::ios::binary);
    std::ofstream cfg(dir / "LUSTR.CFG", std::ios::binary | std::ios::trunc);
    if (sized) cfg << "[SCREEN]\r\nMODE 800X600\r\n";
    cfg << in.rdbuf();
  }
  std::string out;
  const bool baked =
      sized ? lustr_test::BakeSizedScene(dir, 404, 268)
            : ws::RunCapture({"/bin/sh", "-c", "cd '" + dir.string() + "' && echo 1.5 | '" GLAZBAKE_EXE "'"}, {},
                             out) == 0;
  if (!baked) {
    state.SkipWithError("GLAZBAKE failed");
    return;
  }
  const std::string config = (dir / "LUSTR.CFG").string();
  const common::Point label = CentreOf(config, 12);  // the first label: nothing to hit
  const common::Point diffuse = CentreOf(config, 2);

  std::vector<double> rightMs;
  std::vector<double> slideMs;
  double startupMs = -1.0;
  double openMs = -1.0;
  int code = -1;
  for (auto _ : state) {
    ws::XServer x;
    std::string error;
    if (!x.Start(xvfb, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    ::setenv("DISPLAY", x.Display().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("LUSTR_SCALE", "1", 1);
    lustr::ResetAllModules();
    auto inner = platform::MakeBackend("sdl", error);
    if (inner == nullptr) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto watched = std::make_unique<WatchedBackend>(std::move(inner));
    WatchedBackend* watch = watched.get();
    if (!watch->Windowed()) {
      state.SkipWithError("the sdl backend is not a window");
      break;
    }
    platform::InstallBackend(std::move(watched));

    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::int64_t startNs = NowNs();
    // The user: waits for the first picture, then clicks and drags.
    std::thread user([&] {
      auto waitShown = [&](std::uint32_t after, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs * 10; ++waited) {
          if (watch->shownRenders.load() > after) return true;
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
      };
      if (!waitShown(0, 20000)) return;
      startupMs = static_cast<double>(watch->lastShownNs.load() - startNs) / 1e6;
      openMs = static_cast<double>(watch->openNs.load()) / 1e6;
      ws::Xdo xdo(xdotool, x.DisplayEnv());
      const std::string window = xdo.FindWindow("LUSTR", 20000);
      if (window.empty()) return;
      auto move = [&](int px, int py) {
        xdo.Run({"mousemove", "--window", window, std::to_string(px), std::to_string(py)});
      };
      FakeInput input(x.Display());
      if (!input.Ok()) return;
      move(label.x, label.y);
      ws::SleepMs(500);
      for (int i = 0; i < 10; ++i) {
        input.Button(3, true);
        ws::SleepMs(100);
        const std::uint32_t before = watch->shownRenders.load();
        const std::int64_t t0 = NowNs();
        input.Button(3, false);
        if (waitShown(before, 2000)) rightMs.push_back(static_cast<double>(watch->lastShownNs.load() - t0) / 1e6);
        ws::SleepMs(300);
      }
      move(diffuse.x - 20, diffuse.y);
      ws::SleepMs(300);
      input.Button(1, true);
      ws::SleepMs(300);
      for (int i = 0; i < 10; ++i) {
        const std::uint32_t before = watch->shownRenders.load();
        const std::int64_t t0 = NowNs();
        input.MoveBy(4, 0);
        if (waitShown(before, 2000)) slideMs.push_back(static_cast<double>(watch->lastShownNs.load() - t0) / 1e6);
        ws::SleepMs(300);
      }
      input.Button(1, false);
      ws::SleepMs(300);
      xdo.Run({"key", "q"});
    });
    {
      QuietStdout quiet;
      code = lustr::RunRenderer({});
    }
    user.join();
    std::filesystem::current_path(old);
    lustr::ResetAllModules();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (code != 99) {
    state.SkipWithError("the program did not end normally");
    return;
  }
  const double rightMax = rightMs.empty() ? -1.0 : *std::max_element(rightMs.begin(), rightMs.end());
  const double slideMax = slideMs.empty() ? -1.0 : *std::max_element(slideMs.begin(), slideMs.end());
  state.counters["right_release_ms"] = Median(rightMs);
  state.counters["right_release_max_ms"] = rightMax;
  state.counters["live_slide_ms"] = Median(slideMs);
  state.counters["live_slide_max_ms"] = slideMax;
  state.counters["startup_beyond_sdl_ms"] = startupMs - openMs;
  std::printf(
      "right button release to the new picture: median %.2f ms, at most %.2f ms over %zu clicks (target under 8 ms)\n",
      Median(rightMs), rightMax, rightMs.size());
  std::printf(
      "live slider move to the new picture: median %.2f ms, at most %.2f ms over %zu moves (target under 8 ms)\n",
      Median(slideMs), slideMax, slideMs.size());
  std::printf(
      "start-up to the first complete picture: %.1f ms, of which %.1f ms SDL's window: %.1f ms beyond it (target under "
      "60 ms)\n",
      startupMs, openMs, startupMs - openMs);
#endif
}

BENCHMARK_CAPTURE(BM_WindowLatency, design_scene, false)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowLatency, scene_404x268, true)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(BM_IdleMainMenuCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
