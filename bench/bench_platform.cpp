// Platform costs: presenting a changed frame in the SDL window, one poll
// that finds nothing, and the CPU an idle menu loop burns in the window.
// The window cases need a display (DISPLAY set, e.g. under Xvfb) and are
// skipped without one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool OpenWindow(benchmark::State& state, int w, int h) {
  platform::ResetPlatformState();
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY: run under Xvfb for the window cases");
    return false;
  }
  std::string error;
  std::unique_ptr<platform::Backend> backend = platform::MakeBackend("sdl", error);
  if (backend == nullptr) {
    state.SkipWithError(error.c_str());
    return false;
  }
  platform::InstallBackend(std::move(backend));
  if (!platform::InitGraphics(w, h, "LUSTR bench", error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

// A changed surface presented at once (Delay presents before it waits).
void BM_PresentChangedFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  if (!OpenWindow(state, w, h)) return;
  int colour = 0;
  for (auto _ : state) {
    platform::SetFillStyle(platform::FillPattern::kSolid, ++colour);
    platform::Bar(0, 0, 31, 31);
    platform::Delay(0);
  }
  platform::ResetPlatformState();
}
BENCHMARK(BM_PresentChangedFrame)->Args({320, 200})->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMicrosecond);

// One pointer read as the pointer module makes it (motion, then buttons)
// while the user is active; in the window the idle sleep is kept off by
// the frames the loop draws now and then.
void BM_PollWithNoEventsWindow(benchmark::State& state) {
  if (!OpenWindow(state, 640, 480)) return;
  std::int64_t n = 0;
  for (auto _ : state) {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    platform::MouseMotion(dx, dy);
    benchmark::DoNotOptimize(platform::MouseButtons());
    if ((++n & 255) == 0) platform::PutPixel(0, 0, static_cast<int>(n >> 8));
  }
  platform::ResetPlatformState();
}
BENCHMARK(BM_PollWithNoEventsWindow)->Unit(benchmark::kMicrosecond);

void BM_PollWithNoEventsHeadless(benchmark::State& state) {
  platform::ResetPlatformState();
  auto backend = std::make_unique<platform::HeadlessBackend>();
  backend->SetQuitTimeout(0);
  platform::InstallBackend(std::move(backend));
  std::string error;
  platform::InitGraphics(640, 480, "LUSTR bench", error);
  for (auto _ : state) {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    platform::MouseMotion(dx, dy);
    benchmark::DoNotOptimize(platform::MouseButtons());
  }
  platform::ResetPlatformState();
}
BENCHMARK(BM_PollWithNoEventsHeadless);

// A menu left alone for ten seconds: a pass of 40 widgets, each reading the
// pointer and testing the keyboard. Reports the CPU share of one core
// (target: below 3 %).
void BM_IdleMenuCpu(benchmark::State& state) {
  if (!OpenWindow(state, 640, 480)) return;
  auto pass = [] {
    for (int widget = 0; widget < 40; ++widget) {
      std::int16_t dx = 0;
      std::int16_t dy = 0;
      platform::MouseMotion(dx, dy);
      benchmark::DoNotOptimize(platform::MouseButtons());
      benchmark::DoNotOptimize(platform::KeyWaiting());
    }
  };
  // The window's opening events count as activity; let them pass first.
  const auto warm = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - warm < std::chrono::seconds(1)) pass();
  for (auto _ : state) {
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::int64_t polls = 0;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
      pass();
      polls += 120;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
    state.counters["polls_per_s"] = static_cast<double>(polls) / wall;
  }
  platform::ResetPlatformState();
}
BENCHMARK(BM_IdleMenuCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
