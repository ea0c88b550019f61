// CPU use of LUSTR's idle main menu in a real window: LUSTR runs under a
// private Xvfb server with the shipped configuration; once its first render
// is done and the pointer rests over the window, its user and system time
// are measured over ten seconds of wall time. Target: under 3 % of one core.
//
// LUSTR_EXE names the program; by default it is taken from the build
// directory next to GLAZBAKE.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/window/x_session.h"

namespace {

namespace ws = window_session;

std::string LustrExe() {
  if (const char* env = std::getenv("LUSTR_EXE")) return env;
  std::string glazbake = GLAZBAKE_EXE;
  std::string tail = "precalc/glazbake";
  if (glazbake.size() >= tail.size() && glazbake.compare(glazbake.size() - tail.size(), tail.size(), tail) == 0)
    return glazbake.substr(0, glazbake.size() - tail.size()) + "render/lustr";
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
  std::printf("idle main menu: %.2f %% of one core over ten seconds (target under 3 %%)\n", percent);
}

BENCHMARK(BM_IdleMainMenuCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
